// Many generated texts, formats and numbers from a fixed seed, fed to every date routine that reads a text
// and to DLL_FloatToTime: through the C++ API each call returns or raises the conversion error and nothing
// else; through the exports the error slot holds nothing or the conversion error. The test's time limit
// bounds the calls, the sanitizers watch the memory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "../sql/tests/qstring_printer.h"
#include "date_rows.h"

namespace qxs::utility::testing {
namespace {

// Besides plausible parts of dates, the list has an overlong number and three awkward characters:
// a zero, U+FFFF and half a surrogate pair. They are built from QChar because a zero inside a
// plain literal would end the string.
const QStringList kPedacos = {"0",
                              "1",
                              "5",
                              "9",
                              "12",
                              "24",
                              "31",
                              "49",
                              "50",
                              "99",
                              "124",
                              "2024",
                              "99999",
                              "/",
                              "-",
                              ":",
                              ".",
                              ",",
                              " ",
                              "T",
                              "t",
                              "$",
                              "+",
                              "E",
                              "FEV",
                              "fev",
                              "ENE",
                              "Dez",
                              "Mar",
                              "xx",
                              "AM",
                              "PM",
                              "\u00e7",
                              QString(QChar(0)),
                              QString(QChar(0xFFFF)),
                              QString(QChar(0xD800))};
// "yyyy" is a piece of its own, since four single letters would seldom be drawn in a row.
const QStringList kLetrasDeFormato = {"y", "Y", "m", "M", "d", "D", "h",   "n",
                                      "s", "-", "/", ":", " ", "T", "yyyy"};

// The routines that read a text (first argument), with the text-and-number ones taking the row's number.
const char *const kRotinasDeTexto[] = {"DmaPMda",
                                       "MdaPDma",
                                       "MdaPMa",
                                       "DmaPMa",
                                       "DmaPAm",
                                       "MdaPAm",
                                       "AmPDma",
                                       "AmPMda",
                                       "AmPMa",
                                       "AmdPDma",
                                       "DataPAmdF",
                                       "HoraPHmsF",
                                       "DmaPAmd",
                                       "MdaPData",
                                       "AmPData",
                                       "AmdPData",
                                       "DataHoraStrToDateTime",
                                       "UltimoDiaStr",
                                       "PrimeiroDiaStr",
                                       "SomaMesAnoMes",
                                       "DifAnoMes",
                                       "AmPMesAno",
                                       "MaPMesAno",
                                       "AmPMesAnoO",
                                       "MesPMesExt3Pos",
                                       "RetornaMes",
                                       "MesAnoPAm",
                                       "MesAnoPDma",
                                       "SegPHms"};

// All draws come from one engine, so every value depends on the draws before it. Adding, removing
// or reordering a call changes all the inputs that follow, and a failing input may then no longer
// turn up.
class Gerador {
public:
    explicit Gerador(unsigned semente) : aleatorio_(semente) {}

    // Gives 0 to n - 1, ready to use as an index; n must be at least 1, or the distribution's
    // range would be reversed.
    int escolhe(int n) { return std::uniform_int_distribution<int>(0, n - 1)(aleatorio_); }

    QString de(const QStringList &pedacos, int maximo) {
        QString s;
        // The count runs from 0 to maximo inclusive, so empty texts are among the inputs.
        const int quantos = escolhe(maximo + 1);
        for (int i = 0; i < quantos; ++i) s += pedacos.at(escolhe(int(pedacos.size())));
        return s;
    }

    // Digits and separators shaped like a date, or anything.
    QString texto() {
        // Two texts in three are free mixtures of up to six pieces; the rest go on to the
        // date-like shape below.
        if (escolhe(3) > 0) return de(kPedacos, 6);
        QString s;
        const QString separador = QStringList{"/", "-", ":", "."}.at(escolhe(4));
        // The number of fields, 1 to 4, is drawn once in the loop's initialiser; in the condition
        // it would be drawn anew on each pass.
        for (int campo = 0, campos = 1 + escolhe(4); campo < campos; ++campo) {
            if (campo > 0) s += separador;
            // Cutting to 0 to 5 digits gives short, full and empty fields: 20245 cut to 4 is
            // "2024", cut to 0 it leaves two separators side by side.
            s += QString::number(escolhe(100000)).left(escolhe(6));
        }
        return s;
    }

    int numero() {
        // A quarter of the numbers lie within 2 of the largest int and a quarter within 2 of the
        // smallest, where sums overflow first; the other half run from -100 to 99.
        switch (escolhe(4)) {
            case 0:
                return std::numeric_limits<int32_t>::max() - escolhe(3);
            case 1:
                return std::numeric_limits<int32_t>::min() + escolhe(3);
            default:
                return escolhe(200) - 100;
        }
    }

    double real() {
        switch (escolhe(6)) {
            case 0: {
                const double especiais[] = {std::numeric_limits<double>::quiet_NaN(),
                                            std::numeric_limits<double>::infinity(),
                                            -std::numeric_limits<double>::infinity(),
                                            std::numeric_limits<double>::max(),
                                            std::numeric_limits<double>::denorm_min(),
                                            -0.0,
                                            1e15,
                                            1e-7};
                // The bound must equal the length of the list above; a new special value needs it
                // raised.
                return especiais[escolhe(8)];
            }
            case 1: {
                // The cast comes before the shift so that the upper half has 64 bits to move into.
                quint64 bits = (quint64(aleatorio_()) << 32) | aleatorio_();
                double valor;
                // Copying the bytes turns any bit pattern into a double, NaNs and subnormal
                // numbers included, without a pointer cast that breaks the aliasing rules.
                std::memcpy(&valor, &bits, sizeof valor);
                return valor;
            }
            default:
                return std::uniform_real_distribution<double>(-30, 30)(aleatorio_);
        }
    }

private:
    std::mt19937 aleatorio_;
};

// The values returned are ignored; only the way each side ends is judged, by exception for the C++
// routine and by error slot for the export.
void chamaPelosDoisLados(const Rotina &rotina, const Entrada &e, const char *nome) {
    try {
        rotina.api(e);
    } catch (const rtl::EConvertError &) {
        // the conversion error is an answer
    } catch (const std::exception &erro) {
        ADD_FAILURE() << nome << " (\"" << e.texto.toStdString() << "\", \"" << e.texto2.toStdString()
                      << "\", " << e.numero << ", " << e.data << "): " << erro.what();
    }
    rotina.exportada(e);
    // The slot is read straight after the export, before another call can change it.
    const int32_t classe = FX_UltimoErro(nullptr);
    EXPECT_TRUE(classe == FX_SEM_ERRO || classe == FX_ERRO_CONVERSAO)
        << nome << " (\"" << e.texto.toStdString() << "\") export: error class " << classe;
}

TEST(DateRandomInput, EveryCallReturnsOrRaisesTheConversionError) {
    // Some routines complete a partial date from the clock, so it is held fixed for the whole
    // test; the object has to stay in scope until the end.
    rtl::ScopedClock fixo([] { return kRelogioFixo; });
    const std::map<QString, Rotina> rotinas = todasAsRotinas();
    // The constant seed repeats the same inputs on each run with the same standard library;
    // another library's distributions may draw different ones.
    Gerador gerador(19);
    for (int i = 0; i < 3000; ++i) {
        for (const char *nome : kRotinasDeTexto) {
            Entrada e;
            e.texto = gerador.texto();
            // Only DataHoraStrToDateTime takes its second text as a format, so it gets format
            // letters; the others get a second date-like text.
            e.texto2 = std::strcmp(nome, "DataHoraStrToDateTime") == 0 ? gerador.de(kLetrasDeFormato, 5)
                                                                       : gerador.texto();
            e.numero = gerador.numero();
            // at() throws for a name missing from the table, so a misspelt routine fails the test
            // instead of being skipped.
            chamaPelosDoisLados(rotinas.at(nome), e, nome);
        }
        Entrada e;
        e.data = gerador.real();
        chamaPelosDoisLados(rotinas.at("FloatToTime"), e, "FloatToTime");
        // Checked once per round: the remaining routines of a failing round still report, but
        // later rounds do not flood the log.
        if (::testing::Test::HasFailure()) break;
    }
}

}  // namespace
}  // namespace qxs::utility::testing
