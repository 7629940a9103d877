// Seeded random inputs through the exports of the text and number families: every call returns, or leaves the
// error class its routine names, and the shapes that callers rely on hold (a mask keeps its length, the
// justifier and the amount in words give exactly lines x width characters). The test's time limit bounds
// every call; the sanitizers watch the memory.
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "ferrix01_call.h"
#include "ferrix01_text_number.h"

namespace qxs::utility {
namespace {

using teste::Arg;
using teste::chamaTexto;
using teste::chamaValor;

// Rounds in each test. The seeds 20, 21 and 22 are fixed, so a failing round comes back on the
// next run.
constexpr int kRodadas = 3000;

// All draws come from one generator, so adding, removing or reordering a call changes the inputs
// drawn after it.
class Aleatorio {
public:
    explicit Aleatorio(unsigned semente) : gerador_(semente) {}

    // Both ends are included, and de must not be greater than ate.
    int inteiro(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(gerador_); }

    // The length runs from 0 to maximo, so empty texts do occur. The alphabet must not be empty,
    // or the range for its index would be 0 to -1.
    QString texto(const QString &alfabeto, int maximo) {
        QString s;
        const int n = inteiro(0, maximo);
        for (int i = 0; i < n; ++i) s += alfabeto.at(inteiro(0, int(alfabeto.size()) - 1));
        return s;
    }

    QChar caractere(const QString &alfabeto) { return alfabeto.at(inteiro(0, int(alfabeto.size()) - 1)); }

    // Amounts, cents, any bit pattern and the values at the edges.
    double numero() {
        // The list has values on both sides of 1e9, where the amount in words reaches its limit,
        // and a zero of each sign.
        static const double especiais[] = {std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity(),
                                           0.0,
                                           -0.0,
                                           999999999.99,
                                           999999999.995,
                                           999999999.999,
                                           1e9,
                                           std::numeric_limits<double>::max(),
                                           std::numeric_limits<double>::denorm_min(),
                                           -0.001};
        switch (inteiro(0, 4)) {
            case 0:
                return especiais[inteiro(0, int(std::size(especiais)) - 1)];
            case 1:
                return std::uniform_real_distribution<double>(0, 1e9)(gerador_);
            case 2:
                // Rounded to whole cents: 12.3456 becomes 1234.56, then 1235, then 12.35.
                return std::round(std::uniform_real_distribution<double>(-1e4, 1e6)(gerador_) * 100) / 100;
            case 3: {
                // Any 64 bits form a double, so this can reach NaNs and extreme exponents. memcpy
                // copies the bits without converting the number.
                const std::uint64_t bits = gerador_();
                double valor;
                std::memcpy(&valor, &bits, sizeof valor);
                return valor;
            }
            default:
                return std::uniform_real_distribution<double>(-10, 10)(gerador_);
        }
    }

private:
    std::mt19937_64 gerador_;
};

bool ehSubtexto(const QString &parte, const QString &texto) {
    return parte.isEmpty() || texto.contains(parte);
}

TEST(TextNumberRandomInput, SplittersAndCleaners) {
    Aleatorio a(20);
    // So few characters make separators, brackets and repeated matches frequent.
    const QString alfabeto = "ab;, ]x";
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        const QString texto = a.texto(alfabeto, 14);
        const QString separador = a.texto(";,", 3);
        SCOPED_TRACE(texto.toStdString() + " | " + separador.toStdString());
        const Arg t(texto), s(separador), ignorado("?");

        const int campo = a.inteiro(-3, 6);
        const auto selecionado =
            chamaTexto([&](FxTexto *r) { DLL_SeparaCamposSelecionados(r, campo, &t, &s); });
        ASSERT_EQ(selecionado.erro, FX_SEM_ERRO);
        EXPECT_TRUE(ehSubtexto(selecionado.valor, texto));
        if (campo == 0) {
            EXPECT_TRUE(selecionado.valor.isEmpty());
        }

        // The export fills this empty list. Its items carry their own length, and the list goes
        // back through FX_LiberaListaTextos after the last use.
        FxListaTextos lista{nullptr, 0};
        DLL_StringToStringList(&lista, &t, &ignorado, &s);
        ASSERT_EQ(FX_UltimoErro(nullptr), FX_SEM_ERRO);
        // Each item beyond the first needs at least one separator, so ";;" gives three at most.
        EXPECT_LE(lista.quantidade, texto.size() + 1);
        for (int32_t i = 0; i < lista.quantidade; ++i)
            EXPECT_TRUE(ehSubtexto(
                QString(reinterpret_cast<const QChar *>(lista.itens[i].dados), lista.itens[i].tamanho),
                texto));
        FX_LiberaListaTextos(&lista);

        const auto acertado = chamaTexto([&](FxTexto *r) { DLL_AcertaCampoSel(r, &t); });
        ASSERT_EQ(acertado.erro, FX_SEM_ERRO);
        // Every blank of the result follows a comma.
        EXPECT_FALSE(QString(acertado.valor).replace(", ", ",").contains(QLatin1Char(' ')));

        const auto codigo = chamaTexto([&](FxTexto *r) { DLL_BuscaCodigo(r, &t); });
        ASSERT_EQ(codigo.erro, FX_SEM_ERRO);
        EXPECT_TRUE(ehSubtexto(codigo.valor, texto));
        EXPECT_FALSE(codigo.valor.contains(QLatin1Char(']')));

        const QString ordem = a.texto("0123456789x", 9);
        const Arg o(ordem);
        const auto invertido = chamaTexto([&](FxTexto *r) { DLL_Inverte_Item(r, &t, &o); });
        if (!ordem.contains(QLatin1Char('x'))) {
            ASSERT_EQ(invertido.erro, FX_SEM_ERRO);
            // Two digits give at most one character, so nine digits give at most four.
            EXPECT_LE(invertido.valor.size(), ordem.size() / 2);
        } else {
            // An x may or may not spoil the reading, so both outcomes pass, but no other error
            // class.
            ASSERT_TRUE(invertido.erro == FX_SEM_ERRO || invertido.erro == FX_ERRO_CONVERSAO)
                << invertido.erro;
        }

        // In place: the same text as Qt's left-to-right replacement; the buffer kept when nothing changes.
        const QString antigo = a.texto("ab;", 2), novo = a.texto("ab;", 3);
        const Arg velho(antigo), trocado(novo);
        FxTexto alvo{nullptr, 0};
        if (!texto.isEmpty()) {
            // The buffer comes from malloc and is released by FX_LiberaTexto. It has exactly the
            // text's size, with no NUL after it, so the export must go by tamanho.
            alvo.dados = static_cast<char16_t *>(std::malloc(std::size_t(texto.size()) * sizeof(char16_t)));
            std::memcpy(alvo.dados, texto.utf16(), std::size_t(texto.size()) * sizeof(char16_t));
            alvo.tamanho = int32_t(texto.size());
        }
        const char16_t *antes = alvo.dados;
        DLL_SubstituiStr(&velho, &trocado, &alvo);
        ASSERT_EQ(FX_UltimoErro(nullptr), FX_SEM_ERRO);
        // Qt would insert novo around each character for an empty antigo, whereas the export must
        // leave the text alone, so that case is set apart.
        const QString esperado = antigo.isEmpty() ? texto : QString(texto).replace(antigo, novo);
        EXPECT_EQ(QString(reinterpret_cast<const QChar *>(alvo.dados), alvo.tamanho), esperado);
        if (antigo.isEmpty() || !texto.contains(antigo)) {
            EXPECT_EQ(alvo.dados, antes);
        }
        // Releases whichever buffer alvo holds now, the first one or a replacement.
        FX_LiberaTexto(&alvo);
    }
}

TEST(TextNumberRandomInput, MasksFieldsAndJustifier) {
    Aleatorio a(21);
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        const QString valor = a.texto(" -1234a", 8);
        const QString mascara = a.texto("#90-. a", 10);
        SCOPED_TRACE(valor.toStdString() + " | " + mascara.toStdString());
        const Arg v(valor), m(mascara);
        for (const auto exportacao : {DLL_FormataString, DLL_FormataStringDir}) {
            const auto formatado = chamaTexto([&](FxTexto *r) { exportacao(r, &v, &m); });
            ASSERT_EQ(formatado.erro, FX_SEM_ERRO);
            EXPECT_EQ(formatado.valor.size(), mascara.size());
        }

        const QString linha = a.texto("abc ", 10);
        const int posicao = a.inteiro(-5, 20);
        const Arg l(linha);
        const auto inserido = chamaTexto([&](FxTexto *r) { DLL_InsereCampo(r, &v, &l, posicao); });
        ASSERT_EQ(inserido.erro, FX_SEM_ERRO);
        // A position under 1 acts as 1, and one past the end lengthens the line: 3 characters,
        // position 6 and a value of 2 give max(3, 5 + 2) = 7.
        EXPECT_EQ(inserido.valor.size(),
                  std::max<qsizetype>(linha.size(), std::max(posicao, 1) - 1 + valor.size()));

        const QString busca = a.texto("ab", 2), troca = a.texto("ab", 3);
        const Arg b(busca), tr(troca);
        const auto buscado = chamaTexto([&](FxTexto *r) { DLL_BuscaTroca(r, &l, &b, &tr); });
        ASSERT_EQ(buscado.erro, FX_SEM_ERRO);
        // The length is sure to stay the same when one character replaces one; for other sizes the
        // test checks just that no error is left.
        if (troca.size() == 1 && busca.size() == 1) {
            EXPECT_EQ(buscado.valor.size(), linha.size());
        }

        const int largura = a.inteiro(-3, 20);
        const char16_t modo = a.caractere("RrDd><x").unicode();
        const auto completo = chamaTexto([&](FxTexto *r) { DLL_CompletaString(r, &l, largura, modo); });
        ASSERT_EQ(completo.erro, FX_SEM_ERRO);
        // The width is an upper bound, and a negative one gives an empty text.
        EXPECT_LE(completo.valor.size(), std::max(largura, 0));

        const QString texto = a.texto("UM DOIS. ", 60);
        const int linhas = a.inteiro(-2, 6);
        const int larguraLinha = a.inteiro(-3, 50);
        const Arg t(texto);
        const auto justificado =
            chamaTexto([&](FxTexto *r) { DLL_Formata(r, &t, linhas, larguraLinha, u'*'); });
        ASSERT_EQ(justificado.erro, FX_SEM_ERRO);
        // 3 lines of 20 give 60 characters however short or long the text is; a count or width of
        // 0 or less gives none.
        EXPECT_EQ(justificado.valor.size(), linhas > 0 && larguraLinha > 0 ? linhas * larguraLinha : 0);
    }
}

TEST(TextNumberRandomInput, NumberReadersWritersAndAmounts) {
    Aleatorio a(22);
    const Arg prefixo("("), sufixo(")");
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        // The characters are those of numbers but in random order, so malformed texts are common;
        // conversion is the only error accepted.
        const QString texto = a.texto("0123456789.,-+eE ", 12);
        const Arg t(texto);
        const int32_t erroLeitura = chamaValor([&] { return DLL_StrFToFloat(&t); }).erro;
        ASSERT_TRUE(erroLeitura == FX_SEM_ERRO || erroLeitura == FX_ERRO_CONVERSAO) << texto.toStdString();

        const double valor = a.numero();
        SCOPED_TRACE(std::to_string(valor));
        const int largura = a.inteiro(-5, 30);
        const auto zeros = chamaTexto([&](FxTexto *r) { DLL_StrZero(r, valor, largura, a.inteiro(-3, 20)); });
        ASSERT_EQ(zeros.erro, FX_SEM_ERRO);
        // The width is a minimum: the result may come out longer.
        EXPECT_GE(zeros.valor.size(), largura);

        const int decimais = a.inteiro(-5, 25);
        const auto truncado = chamaValor([&] { return DLL_TruncaValor(valor, decimais); });
        if (std::isfinite(valor)) {
            ASSERT_EQ(truncado.erro, FX_SEM_ERRO);
            // The result may lie a whole unit from the integer part, as 5.96 with no decimals
            // gives 6 while trunc gives 5.
            EXPECT_LE(std::fabs(truncado.valor - std::trunc(valor)), 1.0);
        } else {
            ASSERT_EQ(truncado.erro, FX_ERRO_CONVERSAO);
        }

        const int linhas = a.inteiro(-2, 5);
        const int larguraLinha = a.inteiro(-3, 60);
        // Only 0 to 3 are accepted, so -1, 4 and 5 test the refusal. It is checked first below,
        // because it comes before any complaint about the amount.
        const int moeda = a.inteiro(-1, 5);
        const auto extenso = chamaTexto([&](FxTexto *r) {
            DLL_ValorExtenso(r, valor, &prefixo, &sufixo, linhas, larguraLinha, u'*', moeda);
        });
        if (moeda < 0 || moeda > 3) {
            ASSERT_EQ(extenso.erro, FX_ERRO_ARGUMENTO);
        } else if (valor >= 0 && valor < 999999999.99) {
            ASSERT_EQ(extenso.erro, FX_SEM_ERRO);
        } else if (!(valor >= 0 && valor < 1e9)) {  // negative, NaN, the infinities, 1e9 and beyond
            // The condition is written with a negation so that NaN, for which both comparisons are
            // false, lands here; -0.0 does not, as it equals 0.
            ASSERT_EQ(extenso.erro, FX_ERRO_CONVERSAO);
        } else {
            // What remains is the strip from 999999999.99 up to 1e9, such as 999999999.995, where
            // success and the conversion error both pass.
            ASSERT_TRUE(extenso.erro == FX_SEM_ERRO || extenso.erro == FX_ERRO_CONVERSAO);
        }
        if (extenso.erro == FX_SEM_ERRO) {
            EXPECT_EQ(extenso.valor.size(), linhas > 0 && larguraLinha > 0 ? linhas * larguraLinha : 0);
        }
    }
}

}  // namespace
}  // namespace qxs::utility
