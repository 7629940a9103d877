#pragma once

// Tables of worked examples for the date families, each row run through the C++ API and through the export
// of libFerrix01.so. A row names its routine, gives the arguments and the expected result as text (a number
// in decimal, a date-time as "yyyy-mm-dd hh:nn:ss.zzz"), or kErroConversao for a row that raises the
// conversion error.
//
// The C++ side runs under a fixed clock (2024-06-15 10:00); the library keeps a clock of its own, the
// machine's. A row marked Relogio::Ano depends on the clock's year: its export is compared with the C++ API
// run under the machine's clock. A row marked Relogio::Momento gives the clock's moment: its export must lie
// between the machine's time before and after the call.
#include <gtest/gtest.h>

#include <QString>
#include <functional>
#include <map>
#include <vector>

#include "ferrix01_dates.h"
#include "rtl/clock.h"
#include "rtl/datetime.h"
#include "rtl/datetime_format.h"
#include "rtl/errors.h"

namespace qxs::utility::testing {

inline const QString kErroConversao = QStringLiteral("<erro de conversão>");
inline const rtl::DateTime kRelogioFixo = rtl::encodeDateTime(2024, 6, 15, 10, 0, 0, 0);

enum class Relogio { Nenhum, Ano, Momento };

// A routine's arguments: texts, date-times (also a number that is not whole: hours and minutes, a time of
// day, DescMes's month), and a whole number (months, language, year).
struct Entrada {
    QString texto{}, texto2{};
    rtl::DateTime data = 0, data2 = 0;
    int numero = 0;
};

struct Caso {
    const char *rotina;
    Entrada entrada;
    QString esperado;
    const char *emenda = nullptr;  // the fault the row's result mends, when it does
    Relogio relogio = Relogio::Nenhum;
};

struct Rotina {
    std::function<QString(const Entrada &)> api;
    std::function<QString(const Entrada &)> exportada;
};

// Each family's routines by name (defined beside the family's tables).
extern const std::map<QString, Rotina> kRotinasTextos, kRotinasAritmetica, kRotinasMeses;

inline std::map<QString, Rotina> todasAsRotinas() {
    std::map<QString, Rotina> todas = kRotinasTextos;
    todas.insert(kRotinasAritmetica.begin(), kRotinasAritmetica.end());
    todas.insert(kRotinasMeses.begin(), kRotinasMeses.end());
    return todas;
}

inline QString comoTexto(rtl::DateTime valor) {
    return rtl::formatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzz"), valor);
}

// A text argument of an export, alive as long as the object.
class Arg {
public:
    explicit Arg(const QString &texto) : texto_(texto) {
        valor_ = FxTexto{reinterpret_cast<char16_t *>(texto_.data()), int32_t(texto_.size())};
    }
    const FxTexto *operator&() const { return &valor_; }

private:
    QString texto_;
    FxTexto valor_;
};

inline QString resultadoDe(FxTexto &r) {
    const QString texto(reinterpret_cast<const QChar *>(r.dados), r.tamanho);
    FX_LiberaTexto(&r);
    return texto;
}

// Adapters from an export's signature to a row's call.
inline std::function<QString(const Entrada &)> deData(void (*f)(FxTexto *, FxDataHora)) {
    return [f](const Entrada &e) {
        FxTexto r;
        f(&r, e.data);
        return resultadoDe(r);
    };
}
inline std::function<QString(const Entrada &)> deTexto(void (*f)(FxTexto *, const FxTexto *)) {
    return [f](const Entrada &e) {
        const Arg a(e.texto);
        FxTexto r;
        f(&r, &a);
        return resultadoDe(r);
    };
}
template <typename N>
std::function<QString(const Entrada &)> numeroDeData(N (*f)(FxDataHora)) {
    return [f](const Entrada &e) { return QString::number(f(e.data)); };
}
template <typename N>
std::function<QString(const Entrada &)> numeroDeTexto(N (*f)(const FxTexto *)) {
    return [f](const Entrada &e) {
        const Arg a(e.texto);
        return QString::number(f(&a));
    };
}
inline std::function<QString(const Entrada &)> dataDeTexto(FxDataHora (*f)(const FxTexto *)) {
    return [f](const Entrada &e) {
        const Arg a(e.texto);
        return comoTexto(f(&a));
    };
}

inline QString descreve(const Caso &c) {
    QString s = QString::fromUtf8(c.rotina) + "(\"" + c.entrada.texto + "\", \"" + c.entrada.texto2 + "\", " +
                QString::number(c.entrada.data, 'g', 17) + ", " + QString::number(c.entrada.data2, 'g', 17) +
                ", " + QString::number(c.entrada.numero) + ")";
    if (c.emenda) s += QStringLiteral(" [emenda: ") + c.emenda + "]";
    return s;
}

// Runs every row through both sides. The C++ side runs under the fixed clock.
inline void confere(const std::map<QString, Rotina> &rotinas, const std::vector<Caso> &casos) {
    for (const Caso &c : casos) {
        SCOPED_TRACE(descreve(c).toStdString());
        const auto rotina = rotinas.find(QString::fromUtf8(c.rotina));
        ASSERT_NE(rotina, rotinas.end()) << "no routine " << c.rotina;
        const auto api = [&] {
            try {
                return rotina->second.api(c.entrada);
            } catch (const rtl::EConvertError &) {
                return kErroConversao;
            }
        };
        {
            rtl::ScopedClock fixo([] { return kRelogioFixo; });
            EXPECT_EQ(api(), c.esperado) << "C++ API";
        }
        QString esperadoNaBiblioteca = c.esperado;
        if (c.relogio == Relogio::Ano) {
            rtl::ScopedClock maquina(nullptr);
            esperadoNaBiblioteca = api();
        }
        const rtl::DateTime antes = rtl::now();
        const QString exportado = rotina->second.exportada(c.entrada);
        const rtl::DateTime depois = rtl::now();
        const int32_t erro = FX_UltimoErro(nullptr);
        if (c.esperado == kErroConversao) {
            EXPECT_EQ(erro, FX_ERRO_CONVERSAO) << "export";
        } else if (c.relogio == Relogio::Momento) {
            EXPECT_EQ(erro, FX_SEM_ERRO) << "export";
            EXPECT_GE(exportado, comoTexto(antes)) << "export";
            EXPECT_LE(exportado, comoTexto(depois)) << "export";
        } else {
            EXPECT_EQ(erro, FX_SEM_ERRO) << "export";
            EXPECT_EQ(exportado, esperadoNaBiblioteca) << "export";
        }
    }
}

}  // namespace qxs::utility::testing
