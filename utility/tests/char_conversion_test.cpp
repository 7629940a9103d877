// Character conversion and text cleaning: every example through the C++ routine and through its export of
// libFerrix01.so.
#include "utility/char_conversion.h"

#include <gtest/gtest.h>

#include "ferrix01_call.h"
#include "ferrix01_characters.h"
#include "rtl/codepage.h"

namespace qxs::utility {
namespace {

using teste::Arg;
using teste::chamaTexto;
using teste::chamaValor;
using teste::deuTexto;

using ExportTexto = void (*)(FxTexto *, const FxTexto *);
using RotinaTexto = QString (*)(const QString &);

// Each row pairs an export with the C++ routine it must agree with, so a single loop can drive six
// different conversions. A new conversion needs only rows here, provided it takes one text and
// gives one text back.
TEST(CharConversion, OneTextInOneTextOut) {
    struct Caso {
        ExportTexto exportacao;
        RotinaTexto rotina;
        // The texts are read up to their terminating zero by fromUtf16, so a row cannot carry an
        // embedded U+0000.
        const char16_t *entradaU;
        const char16_t *esperadoU;
    };
    // The first two groups differ in how they show a converted byte. AsciiPCodePage850 leaves the
    // byte number as the code point, so Ç gives U+0080; StrToAscii shows the character code page
    // 1252 has at that byte, so Ç gives €. LimpaString turns ç and ã into capitals but leaves
    // plain letters in their case, while RetiraInvalidos keeps the case and puts one space for
    // each rejected character. VerificaNumeroEndereco wants the number at the very end: "Rua 1.5"
    // stops at the point and gives "5", and a trailing " A" gives nothing.
    const Caso casos[] = {
        {DLL_AsciiPCodePage850, asciiPCodePage850, u"Ç", u"\u0080"},
        {DLL_AsciiPCodePage850, asciiPCodePage850, u"ã", u"\u00c6"},
        {DLL_AsciiPCodePage850, asciiPCodePage850, u"ñ", u"ñ"},  // not among the 55
        {DLL_AsciiPCodePage850, asciiPCodePage850, u"a¢ü", u"a\u00bd\u0081"},
        {DLL_AsciiPCodePage850, asciiPCodePage850, u"", u""},
        {DLL_StrToAscii, strToAscii, u"", u""},
        {DLL_StrToAscii, strToAscii, u"+-_=", u"+-_="},
        {DLL_StrToAscii, strToAscii, u"Ç", u"€"},    // byte 128
        {DLL_StrToAscii, strToAscii, u"ñ", u"¤"},    // byte 164
        {DLL_StrToAscii, strToAscii, u"ãõ", u"Æä"},  // bytes 198, 228
        {DLL_StrToAscii, strToAscii, u"ºª§°¦", u"§¦õøÝ"},
        {DLL_StrToAscii, strToAscii, u"é", u"\u201a"},                 // byte 130
        {DLL_StrToAscii, strToAscii, u"░╬ı‗■\u00a0", u"░╬ı‗■\u00a0"},  // excluded bytes and byte 255
        {DLL_StrToAscii, strToAscii, u"Ω", u"Ω"},
        {DLL_LimpaString, limpaString, u"ação", u"aCAo"},
        {DLL_LimpaString, limpaString, u"1.234/5-6,7:8\\9", u"123456789"},
        {DLL_LimpaString, limpaString, u"a@b&c%d*e$f_gªhº", u"abcdefgh"},
        {DLL_LimpaString, limpaString, u"ÇÃÁÀÉÍÓÕÚ", u"CAAAEIOOU"},
        {DLL_LimpaString, limpaString, u"âêôüÂ", u"âêôüÂ"},
        {DLL_RetiraInvalidos, retiraInvalidos, u"São Paulo!", u"Sao Paulo "},
        {DLL_RetiraInvalidos, retiraInvalidos, u"Ação[1]", u"Acao[1]"},
        {DLL_RetiraInvalidos, retiraInvalidos, u"ÀÁÂÃàáâãéêÉÊíÍóôõÓÔÕúÚçÇ", u"AAAAaaaaeeEEiIoooOOOuUcC"},
        {DLL_RetiraInvalidos, retiraInvalidos, u"üè€\t|", u"     "},
        {DLL_RetiraInvalidos, retiraInvalidos, u".:;-\\/[]()*,@_", u".:;-\\/[]()*,@_"},
        {DLL_UpperCaseQorv, upperCaseQorv, u"ação", u"AÇÃO"},
        {DLL_UpperCaseQorv, upperCaseQorv, u"÷", u"×"},
        {DLL_UpperCaseQorv, upperCaseQorv, u"ÿýþß", u"ÿýþß"},
        {DLL_UpperCaseQorv, upperCaseQorv, u"abc123Z", u"ABC123Z"},
        {DLL_VerificaNumeroEndereco, verificaNumeroEndereco, u"Rua Sete, 120", u"120"},
        {DLL_VerificaNumeroEndereco, verificaNumeroEndereco, u"Av. Brasil 12-14", u"12-14"},
        {DLL_VerificaNumeroEndereco, verificaNumeroEndereco, u"Rua Sete, 120 A", u""},
        {DLL_VerificaNumeroEndereco, verificaNumeroEndereco, u"Rua 1.5", u"5"},
        {DLL_VerificaNumeroEndereco, verificaNumeroEndereco, u"123", u"123"},
        {DLL_VerificaNumeroEndereco, verificaNumeroEndereco, u"", u""},
    };
    for (const Caso &caso : casos) {
        const QString texto = QString::fromUtf16(caso.entradaU),
                      esperado = QString::fromUtf16(caso.esperadoU);
        // All rows share the same assertions, so the trace is what tells which input failed.
        SCOPED_TRACE(texto.toStdString());
        EXPECT_EQ(caso.rotina(texto), esperado);
        const Arg entrada(texto);
        // The lambda binds the row's export and its argument, leaving only the result pointer for
        // chamaTexto to supply.
        EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) { caso.exportacao(r, &entrada); }), esperado));
    }
}

// The cleaner under its three text types: the same result for the same (code page 1252) text.
TEST(CharConversion, InvalidCharacterCleaner) {
    struct Caso {
        const char16_t *textoU;
        // Characters to be kept although the cleaner would otherwise replace them: "aªb" gives "a
        // b", but stays "aªb" when ª is listed here.
        const char16_t *extrasU;
        const char16_t *esperadoU;
    };
    // Replacement comes before trimming: a lone ª turns into a space and then vanishes, while the
    // one inside "aªb" leaves its space behind. The similar º is mapped to o instead, and & to e.
    const Caso casos[] = {
        {u"  Ação & Cia  ", u"", u"Acao e Cia"},
        {u"aªb", u"", u"a b"},
        {u"aªb", u"ª", u"aªb"},
        {u"ª", u"", u""},
        {u"AÃ§Ãºcar Ã£", u"", u"Acucar a"},  // UTF-8 read as Latin-1
        {u"O'Neil", u"", u"O\"Neil"},
        {u"Ñandú º", u"", u"Nandu o"},
        {u"ÀÄÈËÌÏÒÖÙÜàäèëìïòöùü", u"", u"AAEEIIOOUUaaeeiioouu"},
        {u"x€y", u"€", u"x y"},  // the euro sign is mapped before the set is tested
        {u"~^`ÿ", u"", u""},
        {u"~^`", u"~", u"~"},
        {u"\tab\n", u"", u"ab"},
        {u"!@#$%*()_+-=\\,.;/[]|<>:?{}\"", u"", u"!@#$%*()_+-=\\,.;/[]|<>:?{}\""},
        {u"", u"", u""},
    };
    for (const Caso &c : casos) {
        const struct {
            QString texto, extras, esperado;
        } caso{QString::fromUtf16(c.textoU), QString::fromUtf16(c.extrasU), QString::fromUtf16(c.esperadoU)};
        SCOPED_TRACE(caso.texto.toStdString());
        EXPECT_EQ(limpaCaracterInvalidoTx(caso.texto, caso.extras), caso.esperado);
        const Arg texto(caso.texto), extras(caso.extras);
        // Tx and Wi take the same wide descriptors, so one pair of arguments serves both exports.
        EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) { DLL_LimpaCaracterInvalidoTx(r, &texto, &extras); }),
                             caso.esperado));
        EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) { DLL_LimpaCaracterInvalidoWi(r, &texto, &extras); }),
                             caso.esperado));

        // Not const, because FxTexto8 holds a plain char pointer. The descriptor below borrows
        // this buffer, so the array has to outlive the call.
        QByteArray bytes = rtl::toCodePage(caso.texto, rtl::kCodePageWindowsLatin1);
        const QByteArray esperado = rtl::toCodePage(caso.esperado, rtl::kCodePageWindowsLatin1);
        EXPECT_EQ(limpaCaracterInvalidoAn(bytes, caso.extras), esperado);
        const FxTexto8 entrada{bytes.data(), int32_t(bytes.size())};
        // The result starts with a bogus pointer and length, so an export that left it unwritten,
        // or used its old content, would not pass unnoticed.
        FxTexto8 resultado{reinterpret_cast<char *>(1), 99};
        DLL_LimpaCaracterInvalidoAn(&resultado, &entrada, &extras);
        EXPECT_EQ(FX_UltimoErro(nullptr), FX_SEM_ERRO);
        // QByteArray copies the bytes here, which must happen before the release below takes the
        // buffer away.
        EXPECT_EQ(QByteArray(resultado.dados, resultado.tamanho), esperado);
        FX_LiberaTexto8(&resultado);
        // Releasing must also clear the pointer, so the descriptor does not keep a stale address.
        EXPECT_EQ(resultado.dados, nullptr);
    }
}

TEST(CharConversion, EightBitTextsAtTheInterface) {
    // «Pará» in code page 1252 comes back as its cleaned 1252 bytes.
    const char para[] = "Par\xe1 \x80";
    // The length is six, without the literal's terminating zero: á becomes a, the euro byte
    // becomes a space, and trimming leaves the four letters of "Para".
    const FxTexto8 entrada{const_cast<char *>(para), 6};
    FxTexto8 resultado{nullptr, 0};
    // A null pointer for the extra characters is accepted and means that there are none.
    DLL_LimpaCaracterInvalidoAn(&resultado, &entrada, nullptr);
    EXPECT_EQ(QByteArray(resultado.dados, resultado.tamanho), QByteArray("Para"));
    FX_LiberaTexto8(&resultado);
    const FxTexto8 negativo{const_cast<char *>(para), -1};
    // A negative length has to be refused as an argument error with a null result, not taken as a
    // size.
    DLL_LimpaCaracterInvalidoAn(&resultado, &negativo, nullptr);
    EXPECT_EQ(FX_UltimoErro(nullptr), FX_ERRO_ARGUMENTO);
    EXPECT_EQ(resultado.dados, nullptr);
    // Releasing a null descriptor has to return quietly; a crash is the only way this line can
    // fail.
    FX_LiberaTexto8(nullptr);
}

TEST(CharConversion, LastCharacterAndTags) {
    struct Ultimo {
        QString texto;
        char16_t esperado;
    };
    // An empty text answers with the zero character. The export's error slot is checked as well,
    // since that zero is a regular answer and not a sign of failure.
    for (const Ultimo &caso :
         {Ultimo{"abc", u'c'}, Ultimo{"", u'\0'}, Ultimo{QString::fromUtf16(u"é"), u'é'}}) {
        EXPECT_EQ(ultimoChar(caso.texto), QChar(caso.esperado));
        const Arg texto(caso.texto);
        const auto chamada = chamaValor([&] { return DLL_UltimoChar(&texto); });
        EXPECT_EQ(chamada.valor, caso.esperado);
        EXPECT_EQ(chamada.erro, FX_SEM_ERRO);
    }
    struct Tag {
        QString texto;
        QString tag;
        QString esperado;
    };
    // An empty answer does not tell a missing tag from an empty one: "<a></a>" and "<a>1" both
    // give "". The first closing tag decides, so "</a><a>2</a>" gives nothing even though a
    // complete pair follows.
    const Tag casos[] = {
        {"<a>1</a><a>2</a>", "a", "1"},
        {"<a>1", "a", ""},            // no closing
        {"x</a>", "a", ""},           // no opening
        {"<A>1</A>", "a", ""},        // case-sensitive
        {"<a x='1'>1</a>", "a", ""},  // attributes are not read
        {"</a><a>2</a>", "a", ""},    // the first closing stands before the opening
        {"<nome>Jos\u00e9</nome>", "nome", "Jos\u00e9"},
        {"<a></a>", "a", ""},
    };
    for (const Tag &caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString());
        EXPECT_EQ(obtemTag(caso.texto, caso.tag), caso.esperado);
        const Arg texto(caso.texto), tag(caso.tag);
        EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) { DLL_ObtemTag(r, &texto, &tag); }), caso.esperado));
    }
}

}  // namespace
}  // namespace qxs::utility
