// Seeded random inputs through the exports of the SQL value and list builders: every call returns or leaves
// the error class that its routine names, the single quotes of every result pair up and every value outside
// quotes is a numeric literal. The test's time limit bounds every call; the sanitizers watch the memory.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <climits>
#include <cstring>
#include <limits>
#include <random>
#include <set>

#include "ferrix01_call.h"
#include "ferrix01_sql.h"

namespace qxs::sqltext {
namespace {

using utility::teste::Arg;
using utility::teste::chamaTexto;

// Feeds generated text and numbers to the exports and checks rules that hold for any input, as the
// right text for a random one is not known. Aleatorio draws the input, chamaTexto makes the call
// and returns text and error class, erroPermitido judges the class and sqlSeguro the text.
// sqlSeguro uses semLiterais to cut out the quoted literals and numeroLiteral to judge words left
// over. All rounds of a test share one generator, so adding, removing or moving a draw changes the
// input of every later round.
constexpr int kRodadas = 4000;

// The same seed repeats the same input with one standard library; the distributions may yield
// other values with another, so a failing round is best identified by its trace.
class Aleatorio {
public:
    explicit Aleatorio(unsigned semente) : gerador_(semente) {}
    int inteiro(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(gerador_); }
    // N is deduced from the array, and since inteiro includes both ends the last index is N - 1.
    template <typename T, std::size_t N>
    const T &um(const T (&opcoes)[N]) {
        return opcoes[inteiro(0, int(N) - 1)];
    }
    // Mostly numbers and separators, with quotes, letters, blanks, signs, U+0000 and line feeds.
    QString texto(int maximo) {
        // 16 of the 32 characters are digits, so half of the text is digits on average. U+0000 is
        // appended as a QChar of its own.
        static const QString alfabeto = QStringLiteral("0123456789012345.,;|'eE+- aZ()\n") + QChar(0);
        QString s;
        const int n = inteiro(0, maximo);
        for (int i = 0; i < n; ++i) s += alfabeto.at(inteiro(0, int(alfabeto.size()) - 1));
        return s;
    }
    // Pieces that are mostly numbers, joined by the separators the builders split at, so that many lists are
    // well formed and the rest are near misses.
    QString lista() {
        static const char *const pecas[] = {"1",  "23",  "-4",  "5.", ".5", "1e3",
                                            "+7", " 8 ", "999", "x",  "'",  ""};
        // "," and "." stand twice to come up more often: each joins a quarter of the pieces, the
        // other four an eighth each.
        static const char *const juncoes[] = {",", ".", ",", ".", ";", "|", "::", ", "};
        // One list in five is plain random text and skips the pieces altogether.
        if (inteiro(0, 4) == 0) return texto(40);
        QString s;
        const int n = inteiro(0, 12);
        for (int i = 0; i < n; ++i) {
            if (i > 0) s += QString::fromLatin1(um(juncoes));
            // One piece in ten is random text of up to 3 characters, which may bring in a stray
            // quote or U+0000.
            s += inteiro(0, 9) == 0 ? texto(3) : QString::fromLatin1(um(pecas));
        }
        return s;
    }
    double numero() {
        // Random bits reach every kind of double, with NaN, the infinities and very small numbers
        // among them, which a uniform range would not produce. memcpy reinterprets them without
        // breaking the aliasing rules.
        const std::uint64_t bits = gerador_();
        double valor;
        std::memcpy(&valor, &bits, sizeof valor);
        return inteiro(0, 1) == 0 ? valor : std::uniform_real_distribution<double>(-1e6, 1e6)(gerador_);
    }

private:
    std::mt19937_64 gerador_;
};

// The text with every quoted literal taken out (each replaced by a blank); false when a quote stays open.
bool semLiterais(const QString &sql, QString &resto) {
    resto.clear();
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (sql.at(i) != u'\'') {
            resto += sql.at(i);
            continue;
        }
        for (++i;; ++i) {
            if (i >= sql.size()) return false;
            if (sql.at(i) == u'\'') {
                if (i + 1 < sql.size() && sql.at(i + 1) == u'\'') {
                    ++i;
                    continue;
                }
                break;
            }
        }
        // The blank keeps the neighbours apart; without it 1'x'2 would read as the number 12.
        resto += u' ';
    }
    return true;
}

// Needs a digit on at least one side of the point and one in any exponent: "5.", ".5" and "+1e-3"
// pass, while ".", "1e" and "--1" do not.
bool numeroLiteral(const QString &palavra) {
    static const QRegularExpression numero(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    return numero.match(palavra).hasMatch() || palavra.compare(u"NULL", Qt::CaseInsensitive) == 0;
}

// Every word outside the quoted literals is a column name, a keyword or a numeric literal.
::testing::AssertionResult sqlSeguro(const QString &sql, const std::set<QString> &nomes) {
    // An empty text passes, so callers can apply the same check after a call that ended in an
    // error.
    QString resto;
    if (!semLiterais(sql, resto))
        return ::testing::AssertionFailure() << "unpaired quote: " << sql.toStdString();
    static const QRegularExpression separadores(QStringLiteral("[\\s(),=]+"));
    static const std::set<QString> palavrasChave{"in", "or", "and", "not"};
    for (const QString &palavra : resto.split(separadores, Qt::SkipEmptyParts)) {
        if (nomes.count(palavra) || palavrasChave.count(palavra) || numeroLiteral(palavra)) continue;
        return ::testing::AssertionFailure()
               << "unquoted \"" << palavra.toStdString() << "\" in " << sql.toStdString();
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult erroPermitido(std::int32_t erro, std::initializer_list<std::int32_t> permitidos) {
    for (const std::int32_t p : permitidos)
        if (erro == p) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "error class " << erro;
}

TEST(ValuesRandomInput, ListConditions) {
    Aleatorio a(20261217);
    // Includes zero, negative sizes and both ends of int, where arithmetic on the size could
    // overflow.
    const int tamanhos[] = {0, 1, 2, 3, 7, -1, -2, 1000, INT_MIN, INT_MAX};
    // Value and record separators are drawn independently, so they may be empty, equal, or one the
    // beginning of the other, as ";" is of ";;".
    const char *const separadores[] = {"", ";", "|", "::", ";;", "ab"};
    const char *const tipos[] = {"", "N;S", "S;N;N", "N", "S"};
    const char *const colunas[] = {"C1", "C1;C2", "C1;C2;C3", "C1;\"C2\"", "\"C1\";C2"};
    // Holds the names without double quotes, which sqlSeguro does not strip: a column given as
    // "C2" in double quotes has to come out bare.
    const std::set<QString> nomes{"C1", "C2", "C3"};
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        const QString lista = a.lista();
        const int tamanho = a.um(tamanhos);
        const bool aspas = a.inteiro(0, 1) == 1;
        const Arg coluna("C1"), argLista(lista), operador(a.inteiro(0, 1) ? "in" : "not in");
        SCOPED_TRACE(lista.toStdString());

        auto r =
            chamaTexto([&](FxTexto *t) { DLL_AjustaInSelectQtd(t, &coluna, &argLista, tamanho, aspas); });
        EXPECT_TRUE(erroPermitido(r.erro, {FX_SEM_ERRO, FX_ERRO_CONVERSAO, FX_ERRO_DIVISAO_POR_ZERO}));
        // Holds in one direction only: this error implies size 0, but size 0 may also end in
        // another permitted class.
        if (r.erro == FX_ERRO_DIVISAO_POR_ZERO) {
            EXPECT_EQ(tamanho, 0);
        }
        EXPECT_TRUE(sqlSeguro(r.valor, nomes));
        r = chamaTexto(
            [&](FxTexto *t) { DLL_AjustaInSelectIn(t, &coluna, &argLista, &operador, tamanho, aspas); });
        EXPECT_TRUE(erroPermitido(r.erro, {FX_SEM_ERRO, FX_ERRO_CONVERSAO, FX_ERRO_DIVISAO_POR_ZERO}));
        EXPECT_TRUE(sqlSeguro(r.valor, nomes));

        // 0, 1 and 2 are the valid forms; -1 and 3 lie just outside and are the only draws that
        // may give FX_ERRO_ARGUMENTO.
        const int forma = a.inteiro(-1, 3);
        const Arg c1("C1"), c2("C2");
        r = chamaTexto([&](FxTexto *t) { DLL_SQLEmpresaRevendaVeskUtils(t, &argLista, &c1, &c2, forma); });
        EXPECT_TRUE(erroPermitido(r.erro, {FX_SEM_ERRO, FX_ERRO_CONVERSAO, FX_ERRO_ARGUMENTO}));
        if (r.erro == FX_ERRO_ARGUMENTO) {
            EXPECT_TRUE(forma < 0 || forma > 2);
        }
        EXPECT_TRUE(sqlSeguro(r.valor, nomes));
        r = chamaTexto([&](FxTexto *t) { DLL_SQLEmpresaDeEmpresaRevenda(t, &argLista); });
        EXPECT_TRUE(erroPermitido(r.erro, {FX_SEM_ERRO, FX_ERRO_CONVERSAO}));
        EXPECT_TRUE(sqlSeguro(r.valor, nomes));

        const Arg argColunas(a.um(colunas)), sepValor(a.um(separadores)), sepRegistro(a.um(separadores)),
            argTipos(a.um(tipos));
        r = chamaTexto([&](FxTexto *t) {
            DLL_SQLChaveCompostaVeskUtils(t, &argLista, &argColunas, &sepValor, &sepRegistro, &argTipos);
        });
        EXPECT_TRUE(erroPermitido(r.erro, {FX_SEM_ERRO, FX_ERRO_CONVERSAO}));
        EXPECT_TRUE(sqlSeguro(r.valor, nomes));
    }
}

TEST(ValuesRandomInput, ValueLiterals) {
    Aleatorio a(17122026);
    const char *const tipos[] = {"A", "D", "F", "N", "", "a", "Nx"};
    const char *const bancos[] = {"IB", "ORACLE", "SQLSERVER", ""};
    // Words that the date literals leave unquoted. Their format masks, such as 'dd/mm/yyyy', are
    // quoted and vanish with the literals.
    const std::set<QString> nomes{"CAST", "AS", "DATE", "TIMESTAMP", "TO_DATE", "DATETIME"};
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        const QString valor = a.inteiro(0, 1) ? a.lista() : a.texto(12);
        const Arg argValor(valor), tipo(a.um(tipos)), banco(a.um(bancos));
        SCOPED_TRACE(valor.toStdString());
        for (const auto &r : {chamaTexto([&](FxTexto *t) { DLL_AddSQL(t, &argValor, &tipo, &banco); }),
                              chamaTexto([&](FxTexto *t) { DLL_AddSQLValStr(t, &argValor); }),
                              chamaTexto([&](FxTexto *t) { DLL_TrocaValorVeskUtils(t, &argValor); }),
                              chamaTexto([&](FxTexto *t) { DLL_TrocaStringVeskUtils(t, &argValor); })}) {
            EXPECT_TRUE(erroPermitido(r.erro, {FX_SEM_ERRO, FX_ERRO_CONVERSAO}));
            EXPECT_TRUE(sqlSeguro(r.valor, nomes));
        }
        const double numero = a.numero();
        const auto r = chamaTexto([&](FxTexto *t) { DLL_AddSQLValDbl(t, numero, 0); });
        // With marker 0 neither NaN nor an infinity can count as null, so each number that is not
        // finite must be refused.
        if (std::isfinite(numero)) {
            EXPECT_EQ(r.erro, FX_SEM_ERRO);
            EXPECT_TRUE(r.valor.endsWith(u','));
            EXPECT_TRUE(numeroLiteral(r.valor.chopped(1)) || r.valor == "null,") << r.valor.toStdString();
        } else {
            EXPECT_EQ(r.erro, FX_ERRO_CONVERSAO);
        }
    }
}

}  // namespace
}  // namespace qxs::sqltext
