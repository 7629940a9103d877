// Seeded random texts through the exports of the character, tax-number and check-digit families: every call
// returns or leaves the error class its routine names, and the shapes callers rely on hold (the cleaners keep
// the length where they promise it and leave only allowed characters, an extractor gives a piece of its
// text, a printed form has its mask's length, a check digit is one character). The test's time limit bounds
// every call; the sanitizers watch the memory.
#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <cstring>
#include <random>

#include "ferrix01_call.h"
#include "ferrix01_characters.h"
#include "ferrix01_documents.h"

namespace qxs::utility {
namespace {

using teste::Arg;
using teste::chamaTexto;
using teste::chamaValor;

// Rounds per test. With the fixed seeds below, each run of the same build draws the same inputs,
// so a failure can be repeated.
constexpr int kRodadas = 3000;

// Source of all the random inputs of a test. Every draw advances the one generator, so adding,
// removing or reordering a draw changes all the inputs that follow it.
class Aleatorio {
public:
    explicit Aleatorio(unsigned semente) : gerador_(semente) {}
    // Both ends are included, and de must not exceed ate.
    int inteiro(int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(gerador_); }
    QString texto(int maximo) {
        // The digits stand four times in the alphabet so that numbers turn up often. The last
        // symbol takes two UTF-16 units and units are drawn one by one, so half a surrogate pair
        // can appear alone. The zero character is appended separately because fromUtf16 stops at
        // the first zero.
        static const QString alfabeto = QString::fromUtf16(
                                            u"0123456789012345678901234567890123456789abcXYZ<>/a.-,:; "
                                            u"'&\"ÇçãÃ§ºª€ñÿ÷@\t\n\u2591\U0001F600") +
                                        QChar(0);
        QString s;
        const int n = inteiro(0, maximo);
        for (int i = 0; i < n; ++i) s += alfabeto.at(inteiro(0, int(alfabeto.size()) - 1));
        return s;
    }
    QString digitos(int de, int ate) {
        QString s;
        const int n = inteiro(de, ate);
        for (int i = 0; i < n; ++i) s += QChar(u'0' + inteiro(0, 9));
        return s;
    }
    double numero() {
        // Half the draws lie from -1000 to 120 million, which spans the postal codes and some
        // values outside them. The other half use 64 raw bits as a double, which brings in
        // infinities, NaN and extreme magnitudes.
        if (inteiro(0, 1) == 0) return std::uniform_real_distribution<double>(-1e3, 1.2e8)(gerador_);
        const std::uint64_t bits = gerador_();
        double valor;
        std::memcpy(&valor, &bits, sizeof valor);
        return valor;
    }

private:
    std::mt19937_64 gerador_;
};

// True for an empty text, which the check-digit test relies on for the routines that have no
// minimum length.
bool soDigitos(const QString &texto) {
    for (const QChar c : texto)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Compares ASCII ranges on purpose: QChar's own letter test would also accept "Ç" or "ã", which
// the cleaners must not leave behind.
bool letraOuDigito(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

TEST(DocumentsCharsRandomInput, CharacterRoutines) {
    Aleatorio a(5150);
    const QString sinaisRetira = QStringLiteral(" .:;-\\/[]()*,@_");
    const QString sinaisLimpa = QStringLiteral(" \"!@#$%&*()_+-=\\,.;/[]|<>:?{}");
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        const QString texto = a.texto(30);
        // About one round in four offers extra allowed characters, and even then the text may come
        // out empty.
        const QString extras = a.inteiro(0, 3) == 0 ? a.texto(3) : QString();
        const Arg argTexto(texto), argExtras(extras);
        SCOPED_TRACE(texto.toStdString());

        for (const auto exportacao :
             {DLL_RetiraInvalidos, DLL_UpperCaseQorv, DLL_StrToAscii, DLL_AsciiPCodePage850}) {
            // These four replace characters one for one, so the length must hold even for lone
            // surrogates and embedded zeros.
            const auto r = chamaTexto([&](FxTexto *t) { exportacao(t, &argTexto); });
            EXPECT_EQ(r.erro, FX_SEM_ERRO);
            EXPECT_EQ(r.valor.size(), texto.size());
        }
        const auto retirado = chamaTexto([&](FxTexto *t) { DLL_RetiraInvalidos(t, &argTexto); });
        for (const QChar c : retirado.valor) EXPECT_TRUE(letraOuDigito(c) || sinaisRetira.contains(c));

        const auto limpa = chamaTexto([&](FxTexto *t) { DLL_LimpaString(t, &argTexto); });
        EXPECT_EQ(limpa.erro, FX_SEM_ERRO);
        EXPECT_LE(limpa.valor.size(), texto.size());

        const auto tx =
            chamaTexto([&](FxTexto *t) { DLL_LimpaCaracterInvalidoTx(t, &argTexto, &argExtras); });
        EXPECT_EQ(tx.erro, FX_SEM_ERRO);
        for (const QChar c : tx.valor)
            EXPECT_TRUE(letraOuDigito(c) || sinaisLimpa.contains(c) || extras.contains(c));
        if (!tx.valor.isEmpty()) {
            // Blanks and control characters may stay inside the text when they are allowed, but
            // not at either end, even if the extras contain them.
            EXPECT_GT(tx.valor.front().unicode(), u' ');
            EXPECT_GT(tx.valor.back().unicode(), u' ');
        }
        const auto wi =
            chamaTexto([&](FxTexto *t) { DLL_LimpaCaracterInvalidoWi(t, &argTexto, &argExtras); });
        EXPECT_EQ(wi.valor, tx.valor);

        const auto tag = chamaTexto([&](FxTexto *t) {
            // One call in three asks for an empty tag name, the others for "a". The draw sits
            // inside the lambda, so the inputs repeat only if chamaTexto runs it the same number
            // of times.
            const Arg nome(a.inteiro(0, 2) == 0 ? "" : "a");
            DLL_ObtemTag(t, &argTexto, &nome);
        });
        EXPECT_EQ(tag.erro, FX_SEM_ERRO);
        EXPECT_TRUE(tag.valor.isEmpty() || texto.contains(tag.valor));

        const auto numero = chamaTexto([&](FxTexto *t) { DLL_VerificaNumeroEndereco(t, &argTexto); });
        EXPECT_EQ(numero.erro, FX_SEM_ERRO);
        // The number is a run at the very end of the text. An empty result passes too, since every
        // text ends with the empty text.
        EXPECT_TRUE(texto.endsWith(numero.valor));
        for (const QChar c : numero.valor) EXPECT_TRUE((c >= u'0' && c <= u'9') || c == u'-');

        const auto ultimo = chamaValor([&] { return DLL_UltimoChar(&argTexto); });
        // An empty text gives zero, and so does a text whose last drawn character is the zero
        // itself.
        EXPECT_EQ(ultimo.valor, texto.isEmpty() ? u'\0' : texto.back().unicode());
    }
}

TEST(DocumentsCharsRandomInput, TaxNumbersAndCheckDigits) {
    Aleatorio a(1122);
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        // Half the rounds use plain digits, because a mixed text seldom gets past the first digit
        // check. Sixteen exceeds the 14 digits of the longest number, so overlong input is covered
        // as well.
        const QString texto = a.inteiro(0, 1) == 0 ? a.digitos(0, 16) : a.texto(16);
        const Arg argTexto(texto);
        SCOPED_TRACE(texto.toStdString());

        const auto cgc = chamaValor([&] { return DLL_CGCValido(&argTexto); });
        // Only a text of at most 14 characters may raise the conversion error; a longer one has to
        // be answered without an error.
        if (cgc.erro != FX_SEM_ERRO) {
            EXPECT_EQ(cgc.erro, FX_ERRO_CONVERSAO);
            EXPECT_LE(texto.size(), 14);
        }
        for (const auto teste : {DLL_CPFValido, DLL_CUITValido, DLL_CUILValido, DLL_Email_Valido}) {
            EXPECT_EQ(chamaValor([&] { return teste(&argTexto); }).erro, FX_SEM_ERRO);
        }
        // Each width is the digits plus the separators of the mask: 14 + 4, 11 + 3 and 11 + 2. It
        // holds for any input, shorter or longer than the mask.
        const std::pair<void (*)(FxTexto *, const FxTexto *), int> formas[] = {
            {DLL_FormataCGC, 18}, {DLL_FormataCPF, 14}, {DLL_FormataCUIL, 13}};
        for (const auto &[exportacao, largura] : formas) {
            const auto r = chamaTexto([&](FxTexto *t) { exportacao(t, &argTexto); });
            EXPECT_EQ(r.erro, FX_SEM_ERRO);
            EXPECT_EQ(r.valor.size(), largura);
        }

        // The number is how many leading characters the routine reads; 0 marks the routines that
        // read the whole text, whatever its length.
        const std::pair<void (*)(FxTexto *, const FxTexto *), int> digitos[] = {{DLL_CalculaBrasil, 11},
                                                                                {DLL_CalculaBradesco, 14},
                                                                                {DLL_Modulo10, 0},
                                                                                {DLL_DigitoCodigoBarras, 0}};
        for (const auto &[exportacao, minimo] : digitos) {
            const auto r = chamaTexto([&](FxTexto *t) { exportacao(t, &argTexto); });
            // "00000000001x" is readable for DLL_CalculaBrasil, as its first eleven characters are
            // digits, while the same text fails for DLL_Modulo10, which reads the "x" too. An
            // unreadable text must give the conversion error and an empty result.
            const bool legivel =
                texto.size() >= minimo && soDigitos(minimo == 0 ? texto : texto.left(minimo));
            EXPECT_EQ(r.erro, legivel ? FX_SEM_ERRO : FX_ERRO_CONVERSAO);
            EXPECT_EQ(r.valor.size(), legivel ? 1 : 0);
        }

        const double cep = a.numero();
        const auto uf = chamaTexto([&](FxTexto *t) { DLL_CEP_UF(t, cep); });
        // No number may raise an error here, not even NaN or an infinity; one without a state
        // gives an empty text.
        EXPECT_EQ(uf.erro, FX_SEM_ERRO);
        EXPECT_TRUE(uf.valor.isEmpty() || uf.valor.size() == 2);
    }
}

}  // namespace
}  // namespace qxs::utility
