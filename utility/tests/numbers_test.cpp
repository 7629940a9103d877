// Number conversion and the amount in words, each example run through the C++ routine and through its export
// of libFerrix01.so.
#include "utility/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>

#include "ferrix01_call.h"
#include "ferrix01_text_number.h"
#include "rtl/errors.h"
#include "rtl/format_settings.h"
#include "utility/strings.h"

namespace qxs::utility {
namespace {

using teste::Arg;
using teste::chamaTexto;
using teste::chamaValor;
using teste::deuTexto;

// Has two uses: an amount that must be refused, and, in the tables of expected numbers, the mark
// for "this text raises a conversion error".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinito = std::numeric_limits<double>::infinity();

// The words between "(" and ")" on one line long enough to be taken as it is, filled with "*".
QString umaLinha(const QString &palavras) {
    // The 200 must equal the line length passed to the routine in SpellsEachAmount. "( UM REAL  )"
    // has 12 characters, so 188 asterisks follow it.
    return palavras + QString(200 - palavras.size(), QLatin1Char('*'));
}

// Checks the wording alone: one line of 200 characters holds every amount whole, so no cut or
// justification can alter the words.
TEST(ValorExtenso, SpellsEachAmount) {
    struct Caso {
        double valor;
        int moeda;
        QString palavras;
    };
    // Codes 0 and 3 both give reais, 1 cruzeiros and 2 dolares. The currency name is followed by
    // two spaces and disappears when there is no whole part, as in 0.01 and 0. Cents change the
    // joining word: 1001 is "UM MIL E UM REAIS", but in 1001.50 the "E" stands before the cents
    // and "UM MIL UM" has none.
    const Caso casos[] = {
        {1.00, 3, "( UM REAL  )"},
        {100, 3, "( CEM REAIS  )"},
        {101, 3, "( CENTO E UM REAIS  )"},
        {1000, 3, "( UM MIL REAIS  )"},
        {1001, 3, "( UM MIL E UM REAIS  )"},
        {1001.50, 3, "( UM MIL UM REAIS  E CINQUENTA CENTAVOS )"},
        {0.01, 3, "( UM CENTAVO )"},
        {2000000, 3, "( DOIS MILHOES REAIS  )"},
        {1234567.89, 3,
         "( UM MILHAO DUZENTOS E TRINTA E QUATRO MIL QUINHENTOS E SESSENTA E SETE REAIS  E OITENTA E NOVE "
         "CENTAVOS )"},
        {0, 3, "(  )"},
        {1234567.89, 0,
         "( UM MILHAO DUZENTOS E TRINTA E QUATRO MIL QUINHENTOS E SESSENTA E SETE REAIS  E OITENTA E NOVE "
         "CENTAVOS )"},
        {1, 1, "( UM CRUZEIRO  )"},
        {2, 1, "( DOIS CRUZEIROS  )"},
        {2, 2, "( DOIS DOLARES  )"},
        {15.10, 3, "( QUINZE REAIS  E DEZ CENTAVOS )"},
        {310.4, 3, "( TREZENTOS E DEZ REAIS  E QUARENTA CENTAVOS )"},
        // The largest amount spelt; its first digit (thousands of millions) is 0.
        {999999999.99, 3,
         "( NOVECENTOS E NOVENTA E NOVE MILHOES NOVECENTOS E NOVENTA E NOVE MIL NOVECENTOS E NOVENTA E NOVE "
         "REAIS  E NOVENTA E NOVE CENTAVOS )"},
    };
    // Built once outside the loop, since the exports only borrow these texts and they must outlive
    // every call.
    const Arg prefixo("("), sufixo(")");
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::to_string(caso.valor) + " moeda " + std::to_string(caso.moeda));
        const QString esperado = umaLinha(caso.palavras);
        EXPECT_EQ(valorExtenso(caso.valor, "(", ")", 1, 200, QLatin1Char('*'), caso.moeda), esperado);
        // deuTexto looks at the error class before the text, so a refused amount is reported as an
        // error and not as a wrong, empty text.
        EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) {
                                 DLL_ValorExtenso(r, caso.valor, &prefixo, &sufixo, 1, 200, u'*', caso.moeda);
                             }),
                             esperado));
    }
}

TEST(ValorExtenso, JustifiedOverTwoLinesOfForty) {
    // Cut by count, not at words: both lines come out exactly 40 characters long and are taken as they are.
    const QString esperado =
        "( UM MILHAO DUZENTOS E TRINTA E QUATRO M"
        "IL QUINHENTOS E SESSENTA E SETE REAIS  E";
    // Guards the hand-split literal itself: two lines of 40 make 80 characters. It asserts,
    // because comparing against a mistyped expectation would say nothing about the routine.
    ASSERT_EQ(esperado.size(), 80);
    // What does not fit in the two lines is dropped without an error: the text stops after "REAIS
    // E", losing the cents and even the closing ")".
    EXPECT_EQ(valorExtenso(1234567.89, "(", ")", 2, 40, QLatin1Char('*'), 3), esperado);
    const Arg prefixo("("), sufixo(")");
    EXPECT_TRUE(deuTexto(
        chamaTexto([&](FxTexto *r) { DLL_ValorExtenso(r, 1234567.89, &prefixo, &sufixo, 2, 40, u'*', 3); }),
        esperado));
}

TEST(ValorExtenso, RaisesOutsideWhatItSpells) {
    struct Caso {
        double valor;
        int moeda;
        std::int32_t erro;
    };
    // Two kinds of refusal: an amount outside the range is a conversion error, an unknown currency
    // code an argument error. The sign is judged before rounding, so -0.001 is refused although it
    // would round to zero, while the upper limit is judged after it.
    const Caso casos[] = {
        {999999999.999, 3, FX_ERRO_CONVERSAO},  // rounds to 1,000,000,000.00
        {1e9, 3, FX_ERRO_CONVERSAO},
        {12345678901.0, 3, FX_ERRO_CONVERSAO},
        {-1, 3, FX_ERRO_CONVERSAO},
        {-0.001, 3, FX_ERRO_CONVERSAO},
        {kNaN, 3, FX_ERRO_CONVERSAO},
        {kInfinito, 3, FX_ERRO_CONVERSAO},
        {-kInfinito, 3, FX_ERRO_CONVERSAO},
        {1, 4, FX_ERRO_ARGUMENTO},
        {1, -1, FX_ERRO_ARGUMENTO},
    };
    const Arg prefixo("("), sufixo(")");
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::to_string(caso.valor) + " moeda " + std::to_string(caso.moeda));
        // EXPECT_THROW needs the exception type at compile time, so the expected class has to be
        // chosen by a branch.
        if (caso.erro == FX_ERRO_CONVERSAO)
            EXPECT_THROW(valorExtenso(caso.valor, "(", ")", 1, 80, QLatin1Char('*'), caso.moeda),
                         rtl::EConvertError);
        else
            EXPECT_THROW(valorExtenso(caso.valor, "(", ")", 1, 80, QLatin1Char('*'), caso.moeda),
                         std::invalid_argument);
        const auto chamada = chamaTexto(
            [&](FxTexto *r) { DLL_ValorExtenso(r, caso.valor, &prefixo, &sufixo, 1, 80, u'*', caso.moeda); });
        EXPECT_EQ(chamada.erro, caso.erro);
        // chamaTexto starts with a non-null pointer and length 99, so an empty text here proves
        // that the failing export overwrote the result.
        EXPECT_TRUE(chamada.valor.isEmpty());
    }
    FxTexto resultado{nullptr, 0}, mensagem{nullptr, 0};
    // Null prefix and suffix are passed along with the bad currency; the message must still name
    // the currency, which shows that the null texts are not what is refused.
    DLL_ValorExtenso(&resultado, 1, nullptr, nullptr, 1, 80, u'*', 4);
    EXPECT_EQ(resultado.dados, nullptr);
    EXPECT_EQ(FX_UltimoErro(&mensagem), FX_ERRO_ARGUMENTO);
    // The QString copies the characters, so the message can be released afterwards.
    EXPECT_TRUE(
        QString(reinterpret_cast<const QChar *>(mensagem.dados), mensagem.tamanho).contains("moeda 4"));
    // Only the message needs releasing; the failed result holds no text.
    FX_LiberaTexto(&mensagem);
}

TEST(NumberTexts, StrFToFloatAndStrToRealUnderBrazilianSettings) {
    struct Caso {
        QString texto;
        double strF;  // NaN: conversion error
        double real;
    };
    // Thousand separators are dropped wherever they stand, which is why "1.2.3" reads as 123 and
    // "1,234.56" as 1.23456. The two readers differ only on the empty text: strFToFloat raises,
    // strToReal gives 0.
    const Caso casos[] = {
        {"1.234,56", 1234.56, 1234.56},
        {"-1,5", -1.5, -1.5},
        {"1.2.3", 123, 123},
        {"", kNaN, 0},
        {"abc", kNaN, kNaN},
        {"1,234.56", 1.23456, 1.23456},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString());
        const Arg texto(caso.texto);
        // Each call keeps its own error class in its Chamada, so the second export cannot hide
        // what the first one left.
        const auto strF = chamaValor([&] { return DLL_StrFToFloat(&texto); });
        const auto real = chamaValor([&] { return DLL_StrToReal(&texto); });
        // NaN is unequal even to itself, so the mark has to be found with isnan and never by
        // comparison.
        if (std::isnan(caso.strF)) {
            EXPECT_THROW(strFToFloat(caso.texto), rtl::EConvertError);
            EXPECT_EQ(strF.erro, FX_ERRO_CONVERSAO);
        } else {
            EXPECT_DOUBLE_EQ(strFToFloat(caso.texto), caso.strF);
            EXPECT_DOUBLE_EQ(strF.valor, caso.strF);
            EXPECT_EQ(strF.erro, FX_SEM_ERRO);
        }
        // Decided separately from strF, because the empty text fails in one reader and succeeds in
        // the other.
        if (std::isnan(caso.real)) {
            EXPECT_THROW(strToReal(caso.texto), rtl::EConvertError);
            EXPECT_EQ(real.erro, FX_ERRO_CONVERSAO);
        } else {
            EXPECT_DOUBLE_EQ(strToReal(caso.texto), caso.real);
            EXPECT_DOUBLE_EQ(real.valor, caso.real);
            EXPECT_EQ(real.erro, FX_SEM_ERRO);
        }
    }
}

TEST(NumberTexts, ReadersAndTrocaSeparadorUnderPointSettings) {
    // Starts from the Brazilian settings and swaps just the two separators, so any change in the
    // results comes from them.
    rtl::FormatSettings ponto = rtl::brazilianFormatSettings();
    ponto.decimalSeparator = QLatin1Char('.');
    ponto.thousandSeparator = QLatin1Char(',');
    rtl::setFormatSettings(ponto);
    EXPECT_DOUBLE_EQ(strFToFloat("1,234.56"), 1234.56);
    EXPECT_DOUBLE_EQ(strToReal("1,234.56"), 1234.56);
    EXPECT_DOUBLE_EQ(strToReal(""), 0);
    // With the roles exchanged, the comma is now the one dropped: "1.234,56" becomes 1.23456.
    EXPECT_DOUBLE_EQ(strFToFloat("1.234,56"), 1.23456);
    EXPECT_THROW(strFToFloat("1.234;56"), rtl::EConvertError);
    // The point is removed and the comma kept even though the point is the decimal separator here,
    // so this routine does not follow the settings as the readers do.
    EXPECT_EQ(trocaSeparador("1,234.56"), "1,23456");
    // Puts back the settings that the other tests take for granted. The checks above do not stop
    // the test when they fail, so this line is still reached.
    rtl::setFormatSettings(rtl::brazilianFormatSettings());
}

TEST(NumberTexts, StrZero) {
    struct Caso {
        double valor;
        int largura;
        int casas;
        QString esperado;
    };
    // Zeros are put before the finished number, sign included: -12.50 takes 6 of 8 places and
    // becomes "00-12.50". A number wider than the field is not cut, negative places count as 0,
    // and the decimal mark is a point even under Brazilian settings.
    const Caso casos[] = {
        {12.5, 8, 2, "00012.50"},
        {-12.5, 8, 2, "00-12.50"},
        {12.5, 2, 2, "12.50"},
        {12.5, 8, 0, "00000013"},
        {12.5, 8, -1, "00000013"},
        {0.005, 5, 2, "00.01"},
        {1234567.89, 13, 2, "0001234567.89"},
    };
    for (const Caso &caso : casos) {
        EXPECT_EQ(strZero(caso.valor, caso.largura, caso.casas), caso.esperado);
        EXPECT_TRUE(
            deuTexto(chamaTexto([&](FxTexto *r) { DLL_StrZero(r, caso.valor, caso.largura, caso.casas); }),
                     caso.esperado));
    }
}

TEST(NumberTexts, Booleans) {
    // The negative odd number matters: -7 % 2 is -1 in C++, so a test for a remainder of 1 would
    // take it for even.
    for (const int numero : {0, -4, 7, -7, 2147483647}) {
        EXPECT_EQ(isPair(numero), numero % 2 == 0);
        EXPECT_EQ(DLL_IsPair(numero), numero % 2 == 0);
    }
    // Fixed answers, so that the checks do not rest only on the same formula as in the loop.
    EXPECT_TRUE(isPair(0));
    EXPECT_TRUE(isPair(-4));
    EXPECT_FALSE(isPair(7));
    for (const int numero : {0, 5, -1}) {
        EXPECT_EQ(intToBool(numero), numero != 0);
        EXPECT_EQ(DLL_IntToBool(numero), numero != 0);
    }
    EXPECT_EQ(boolToInt(true), 1);
    EXPECT_EQ(DLL_BoolToInt(false), 0);
    EXPECT_EQ(boolToStr(true), "True");
    EXPECT_TRUE(deuTexto(chamaTexto([](FxTexto *r) { DLL_BoolToStr(r, false); }), "False"));
    struct Texto {
        QString texto;
        bool valor;
    };
    // Only the exact text "True" counts as true; another case, a leading space or an empty text
    // gives false and raises nothing.
    for (const Texto &caso : {Texto{"True", true}, Texto{"true", false}, Texto{"TRUE", false},
                              Texto{"", false}, Texto{" True", false}}) {
        EXPECT_EQ(strToBool(caso.texto), caso.valor);
        const Arg texto(caso.texto);
        EXPECT_EQ(DLL_StrToBool(&texto), caso.valor);
    }
}

TEST(NumberTexts, PowersAndRounding) {
    struct Caso {
        double (*rotina)(double, int);
        double (*exportacao)(double, int32_t);
        double valor;
        int inteiro;
        double esperado;
    };
    // The integer means something different to each routine. For decimais it is a number of
    // places, for roundToVesk a power of ten: -2 keeps hundredths, 2 rounds 1234 to 1200. With 0
    // places decimais scales by expo(10, 0), which is 10, and so keeps one decimal. 0.125 and
    // 0.375 are exact in binary, which makes them real ties.
    const Caso casos[] = {
        {expo, DLL_Expo, 2, 0, 2},  // an exponent below 1 gives the base
        {expo, DLL_Expo, 2, -5, 2},
        {expo, DLL_Expo, 2, 1, 2},
        {expo, DLL_Expo, 2, 3, 8},
        {expo, DLL_Expo, 10, 2, 100},
        {decimais, DLL_Decimais, 2.345, 0, 2.3},  // places below 1 act as 1, through Expo
        {decimais, DLL_Decimais, 2.344, 2, 2.34},
        {decimais, DLL_Decimais, 0.125, 2, 0.12},  // halves to even
        {decimais, DLL_Decimais, 0.375, 2, 0.38},
        {roundToVesk, DLL_RoundToVesk, 2.345, -2, 2.35},
        {roundToVesk, DLL_RoundToVesk, 2.5, 0, 3},
        {roundToVesk, DLL_RoundToVesk, 1234, 2, 1200},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::to_string(caso.valor) + " " + std::to_string(caso.inteiro));
        EXPECT_DOUBLE_EQ(caso.rotina(caso.valor, caso.inteiro), caso.esperado);
        const auto chamada = chamaValor([&] { return caso.exportacao(caso.valor, caso.inteiro); });
        EXPECT_DOUBLE_EQ(chamada.valor, caso.esperado);
        EXPECT_EQ(chamada.erro, FX_SEM_ERRO);
    }
}

TEST(NumberTexts, Modulo) {
    // Goes down to -2147483647, the lowest value whose absolute value still fits in an int.
    for (const auto &[numero, absoluto] :
         {std::pair{-5, 5}, {5, 5}, {0, 0}, {2147483647, 2147483647}, {-2147483647, 2147483647}}) {
        EXPECT_EQ(modulo(numero), absoluto);
        EXPECT_EQ(chamaValor([&] { return DLL_Modulo(numero); }).valor, absoluto);
    }
    // -2147483648 has no absolute value among the Integers.
    EXPECT_THROW(modulo(std::numeric_limits<int>::min()), rtl::EInvalidCast);
    const auto chamada = chamaValor([] { return DLL_Modulo(std::numeric_limits<int32_t>::min()); });
    // A refused call returns 0, which is also the proper answer for 0, so only the error class
    // tells the two apart.
    EXPECT_EQ(chamada.valor, 0);
    EXPECT_EQ(chamada.erro, FX_ERRO_CONVERSAO_TIPO);
}

}  // namespace
}  // namespace qxs::utility
