// Text alignment, masks and justification, each example run through the C++ routine and through its export of
// libFerrix01.so.
#include "utility/alignment.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "ferrix01_call.h"
#include "ferrix01_text_number.h"

namespace qxs::utility {
namespace {

using teste::Arg;
using teste::chamaTexto;
using teste::chamaValor;
using teste::deuTexto;

// Both routines trim the text first, tabs and line feeds included, and then add blanks up to the
// width: " 12 " at width 5 is "12" plus three blanks, on the left for alinhaDir and on the right
// for alinhaEsq. The width is a minimum and not a limit, so 1 or -3 returns the trimmed text
// uncut.
TEST(Alignment, AlinhaDirAndAlinhaEsq) {
    struct Caso {
        QString texto;
        int largura;
        QString direita;
        QString esquerda;
    };
    const Caso casos[] = {
        {" 12 ", 5, "   12", "12   "}, {" 12 ", 1, "12", "12"}, {"\t12\n", 3, " 12", "12 "},
        {"", 2, "  ", "  "},           {"12", -3, "12", "12"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString() + " " + std::to_string(caso.largura));
        EXPECT_EQ(alinhaDir(caso.texto, caso.largura), caso.direita);
        EXPECT_EQ(alinhaEsq(caso.texto, caso.largura), caso.esquerda);
        // A named object, because the lambdas below pass its address to the export.
        const Arg texto(caso.texto);
        EXPECT_TRUE(
            deuTexto(chamaTexto([&](FxTexto *r) { DLL_AlinhaDir(r, &texto, caso.largura); }), caso.direita));
        EXPECT_TRUE(
            deuTexto(chamaTexto([&](FxTexto *r) { DLL_AlinhaEsq(r, &texto, caso.largura); }), caso.esquerda));
    }
}

// A width far below the text's length gives what any width below it gives: the text without fill (and for
// CompletaString the first "width" characters, none). The difference of width and length never wraps round
// into a huge fill.
TEST(Alignment, ExtremeWidthsGiveNoFill) {
    // The offsets used in the rows sit where the subtraction leaves the int range: kMenor + 2
    // minus the 3 characters of the trimmed text, and kMenor + 4 minus the 5 of the untrimmed
    // text, are both one below the smallest int. The rows with -1 are the ordinary negative case
    // beside them.
    constexpr int kMenor = std::numeric_limits<int>::min();
    struct Caso {
        const char *rotina;
        int largura;
        char16_t modo;  // CompletaString only
        QString esperado;
    };
    // The outer blanks show that a hopeless width still leaves the trimming of AlinhaDir and
    // AlinhaEsq in force.
    const QString texto = " abc ";
    const Caso casos[] = {
        {"AlinhaDir", kMenor, 0, "abc"},       {"AlinhaDir", kMenor + 1, 0, "abc"},
        {"AlinhaDir", kMenor + 2, 0, "abc"},   {"AlinhaDir", -1, 0, "abc"},
        {"AlinhaEsq", kMenor, 0, "abc"},       {"AlinhaEsq", kMenor + 2, 0, "abc"},
        {"AlinhaEsq", -1, 0, "abc"},           {"CompletaString", kMenor, u'D', ""},
        {"CompletaString", kMenor + 4, u'R', ""}, {"CompletaString", kMenor, u'<', ""},
        {"CompletaString", kMenor + 4, u'<', ""}, {"CompletaString", -1, u'>', ""},
    };
    const Arg argumento(texto);
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.rotina) + " " + std::to_string(caso.largura));
        // Converted to std::string so that == compares characters; on the const char pointers it
        // would compare addresses. A name matching neither comparison falls through to
        // CompletaString.
        const std::string rotina = caso.rotina;
        if (rotina == "AlinhaDir") {
            EXPECT_EQ(alinhaDir(texto, caso.largura), caso.esperado);
            EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) { DLL_AlinhaDir(r, &argumento, caso.largura); }),
                                 caso.esperado));
        } else if (rotina == "AlinhaEsq") {
            EXPECT_EQ(alinhaEsq(texto, caso.largura), caso.esperado);
            EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) { DLL_AlinhaEsq(r, &argumento, caso.largura); }),
                                 caso.esperado));
        } else {
            EXPECT_EQ(completaString(texto, caso.largura, QChar(caso.modo)), caso.esperado);
            EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) {
                                     DLL_CompletaString(r, &argumento, caso.largura, caso.modo);
                                 }),
                                 caso.esperado));
        }
    }
}

// Mode '<' puts the fill on the right; '>', D and R, in either case, put it on the left. Unlike
// the two routines above, the width is also a limit here: a longer text keeps its first
// characters, and a width of 0 or less leaves nothing.
TEST(Alignment, CompletaString) {
    struct Caso {
        QString texto;
        int largura;
        char16_t modo;
        QString esperado;
    };
    // The fill is counted on the untrimmed text: "ab  " has 4 characters, so width 6 adds 2
    // blanks, and trimming then leaves a result of 4. Cutting also comes before trimming: " ab" at
    // width 2 is first " a", then "a".
    const Caso casos[] = {
        {"abc", 5, u'<', "abc  "}, {"abc", 5, u'd', "  abc"}, {"abc", 5, u'R', "  abc"},
        {"abc", 5, u'>', "  abc"}, {"abc", 2, u'<', "ab"},    {"abc", 2, u'D', "ab"},
        {"ab  ", 6, u'D', "  ab"},  // trailing blanks trimmed away are not replaced
        {" ab", 2, u'r', "a"},     {"abc", 0, u'<', ""},      {"abc", -1, u'D', ""},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString() + " " + std::to_string(caso.largura));
        EXPECT_EQ(completaString(caso.texto, caso.largura, QChar(caso.modo)), caso.esperado);
        const Arg texto(caso.texto);
        EXPECT_TRUE(
            deuTexto(chamaTexto([&](FxTexto *r) { DLL_CompletaString(r, &texto, caso.largura, caso.modo); }),
                     caso.esperado));
    }
}

TEST(Alignment, FormataCampoVerificaTamanhoRepete) {
    struct Campo {
        QString texto;
        int largura;
        // True puts the fill on the left, which moves the text to the right: "7" at width 3 with
        // '0' gives "007".
        bool esquerda;
        char16_t preenchimento;
        QString esperado;
    };
    // U+0000 as fill stands for a blank. A text longer than the width keeps its first characters
    // whatever the fill, and width 0 gives the empty text.
    for (const Campo &caso : {Campo{"7", 3, true, u'\0', "  7"}, Campo{"7", 3, true, u'0', "007"},
                              Campo{"7", 3, false, u'*', "7**"}, Campo{"abcd", 2, false, u'x', "ab"},
                              Campo{"ab", 0, true, u'x', ""}}) {
        EXPECT_EQ(formataCampo(caso.texto, caso.largura, caso.esquerda, QChar(caso.preenchimento)),
                  caso.esperado);
        const Arg texto(caso.texto);
        EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) {
                                 DLL_FormataCampo(r, &texto, caso.largura, caso.esquerda, caso.preenchimento);
                             }),
                             caso.esperado));
    }
    struct Tamanho {
        QString texto;
        QString tipo;
        int largura;
        QString esperado;
    };
    // The type matters once a text needs fill: "N" puts zeros on the left, "A" puts blanks on the
    // right, and an unknown type gives the empty text. Types are case-sensitive, so "n" is
    // unknown. A text that is too long is cut even with the unknown type "x".
    for (const Tamanho &caso :
         {Tamanho{"7", "N", 3, "007"}, Tamanho{"abcd", "A", 3, "abc"}, Tamanho{"abcd", "x", 3, "abc"},
          Tamanho{"7", "A", 3, "7  "}, Tamanho{"7", "n", 3, ""}, Tamanho{"7", "", 3, ""}}) {
        SCOPED_TRACE(caso.texto.toStdString() + " " + caso.tipo.toStdString());
        EXPECT_EQ(verificaTamanho(caso.texto, caso.tipo, caso.largura), caso.esperado);
        const Arg texto(caso.texto), tipo(caso.tipo);
        EXPECT_TRUE(
            deuTexto(chamaTexto([&](FxTexto *r) { DLL_VerificaTamanho(r, &texto, &tipo, caso.largura); }),
                     caso.esperado));
    }
    struct Repeticao {
        int quantidade;
        QString esperado;
    };
    // A count of 0 or below is no error and gives the empty text.
    for (const Repeticao &caso : {Repeticao{3, "xxx"}, Repeticao{0, ""}, Repeticao{-2, ""}}) {
        EXPECT_EQ(repete(QLatin1Char('x'), caso.quantidade), caso.esperado);
        EXPECT_TRUE(
            deuTexto(chamaTexto([&](FxTexto *r) { DLL_Repete(r, u'x', caso.quantidade); }), caso.esperado));
    }
}

// Positions count from 1. The field overwrites the line from its position on rather than pushing
// the rest along, and the line grows where the field runs past its end.
TEST(Alignment, InsereCampo) {
    struct Caso {
        QString campo;
        QString linha;
        int posicao;
        QString esperado;
    };
    // "abcd" with "XY" at 2 loses "bc" and keeps "d". At 5, "abc" first needs one blank to reach
    // the position; at 4 the field follows directly, and at 3 it replaces the "c" and adds one
    // character.
    const Caso casos[] = {
        {"XY", "abc", 5, "abc XY"},
        {"XY", "abc", 4, "abcXY"},
        {"XY", "abc", 3, "abXY"},
        {"XY", "abcd", 2, "aXYd"},
        {"XY", "", 2, " XY"},
        // A position below 1 acts as 1 instead of writing before the line.
        {"XY", "abc", 0, "XYc"},
        {"XY", "abc", -5, "XYc"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.linha.toStdString() + " " + std::to_string(caso.posicao));
        EXPECT_EQ(insereCampo(caso.campo, caso.linha, caso.posicao), caso.esperado);
        const Arg campo(caso.campo), linha(caso.linha);
        EXPECT_TRUE(
            deuTexto(chamaTexto([&](FxTexto *r) { DLL_InsereCampo(r, &campo, &linha, caso.posicao); }),
                     caso.esperado));
    }
}

TEST(Alignment, Masks) {
    struct Caso {
        QString valor;
        QString mascara;
        // Recognises '#', '9' and '0' as placeholders. '#' takes characters from the left and
        // leaves blanks at the end, whereas '9' and '0' masks are filled from the right, with
        // blanks or zeros in front.
        QString esquerda;  // formataString
        // Knows '#' alone, filled from the right, so masks of '9' or '0' come back unchanged.
        QString direita;   // formataStringDir
    };
    // The two directions differ when lengths do not match: with "##-##", "123456" keeps its first
    // four digits on the left-hand routine and its last four on the other. A minus sign goes
    // before the zeros, as in "-012". The row with -2147483648 covers the smallest 32-bit integer,
    // whose magnitude does not fit that type. A mask without placeholders is returned as it is.
    const Caso casos[] = {
        {"12345678", "##.###-###", "12.345-678", "12.345-678"},
        {"123", "999-99", "  1-23", "999-99"},
        {"-12", "0000", "-012", "0000"},
        {"12", "0000", "0012", "0000"},
        {"-2147483648", "00000000000", "-2147483648", "00000000000"},
        {"12", "####", "12  ", "  12"},
        {"123", "##-##", "12-3 ", " 1-23"},
        {"123456", "##-##", "12-34", "34-56"},
        {" 7 ", "#9", "79", "79"},  // "#" comes first; the "9" is then no placeholder
        {"abc", "xyz", "xyz", "xyz"},
        {"abc", "", "", ""},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.valor.toStdString() + " / " + caso.mascara.toStdString());
        EXPECT_EQ(formataString(caso.valor, caso.mascara), caso.esquerda);
        EXPECT_EQ(formataStringDir(caso.valor, caso.mascara), caso.direita);
        const Arg valor(caso.valor), mascara(caso.mascara);
        EXPECT_TRUE(
            deuTexto(chamaTexto([&](FxTexto *r) { DLL_FormataString(r, &valor, &mascara); }), caso.esquerda));
        EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) { DLL_FormataStringDir(r, &valor, &mascara); }),
                             caso.direita));
    }
}

// The text is cut into lines of the given width, each line is justified by widening its gaps, and
// the lines are joined without separators. With lines and width above 0, the expected texts are
// exactly lines times width long.
TEST(Alignment, Formata) {
    struct Caso {
        QString texto;
        int linhas;
        int largura;
        char16_t preenchimento;
        QString esperado;
    };
    // "UM DOIS TRES" has 12 characters: width 13 adds one blank to the last gap, and width 14 adds
    // the second to the gap before it. Width 40 lacks 28, so the gaps stay and 28 fill characters
    // follow. In the row with three lines, "AB CD" is widened to 10 and the two lines left over
    // are pure fill.
    const Caso casos[] = {
        {"UM DOIS TRES", 1, 13, u'*', "UM DOIS  TRES"},  // the rightmost gap widened
        {"UM DOIS TRES", 1, 14, u'*', "UM  DOIS  TRES"},
        {"UM DOIS TRES", 1, 40, u'*', "UM DOIS TRES" + QString(28, '*')},  // short by more than 20
        {"FIM.", 2, 6, u'*', "FIM.********"},
        {"ABCDEFGH", 1, 10, u'*', "ABCDEFGH**"},                  // no blank: taken as it is
        {"AB CD", 3, 10, u'-', "AB      CD" + QString(20, '-')},  // more lines than the text fills
        {"UM DOIS TRES", 2, 6, u'*', "UM DOIS TRES"},             // lines cut by count, not at words
        {"", 2, 3, u'.', "......"},
        // Lines or a width of 0 or less give the empty text (a negative width never ended before).
        {"UM DOIS", 1, -1, u'*', ""},
        {"UM DOIS", 1, 0, u'*', ""},
        {"UM DOIS", 0, 10, u'*', ""},
        {"UM DOIS", -3, 10, u'*', ""},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString() + " " + std::to_string(caso.linhas) + "x" +
                     std::to_string(caso.largura));
        EXPECT_EQ(formata(caso.texto, caso.linhas, caso.largura, QChar(caso.preenchimento)), caso.esperado);
        const Arg texto(caso.texto);
        EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) {
                                 DLL_Formata(r, &texto, caso.linhas, caso.largura, caso.preenchimento);
                             }),
                             caso.esperado));
    }
    // A product of lines and width beyond int32_t is an argument error.
    EXPECT_THROW(formata("A", 65536, 65536, QLatin1Char('*')), std::invalid_argument);
    // 65536 * 65536 is 2^32, whose low 32 bits are 0, so a wrapped product would pass for an empty
    // size. The export reports the exception as an error code with an empty result, because a C
    // caller cannot catch it.
    const Arg texto("A");
    const auto chamada = chamaTexto([&](FxTexto *r) { DLL_Formata(r, &texto, 65536, 65536, u'*'); });
    EXPECT_EQ(chamada.erro, FX_ERRO_ARGUMENTO);
    EXPECT_TRUE(chamada.valor.isEmpty());
}

TEST(Alignment, RtrimBuscaDireitaBuscaTroca) {
    // Blanks alone are removed, and from the end alone: the tab in "a \t " stops the trimming and
    // a leading blank stays.
    for (const auto &[texto, esperado] :
         {std::pair<QString, QString>{"a \t ", "a \t"}, {"  ", ""}, {" a", " a"}}) {
        EXPECT_EQ(rtrim(texto), esperado);
        const Arg t(texto);
        EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) { DLL_Rtrim(r, &t); }), esperado));
    }
    struct Busca {
        QString caractere;
        QString texto;
        int posicao;
    };
    // The result is the position, counted from 1, of the last occurrence: 6 for the final "a" of
    // "banana". 0 means not found, and also covers a search text that is not exactly one
    // character, such as "an", although "banana" contains it.
    for (const Busca &caso : {Busca{"a", "banana", 6}, Busca{"x", "banana", 0}, Busca{"an", "banana", 0},
                              Busca{"", "banana", 0}}) {
        EXPECT_EQ(buscaDireita(caso.caractere, caso.texto), caso.posicao);
        const Arg c(caso.caractere), t(caso.texto);
        EXPECT_EQ(chamaValor([&] { return DLL_BuscaDireita(&c, &t); }).valor, caso.posicao);
    }
    struct Troca {
        QString texto;
        QString caractere;
        QString troca;
        QString esperado;
    };
    // The walk visits as many positions as the original text has characters, while the text
    // changes under it. "a-b" with "--" has 3 positions: position 2 gives "a--b", position 3 finds
    // the second dash and gives "a---b", and the walk ends. In "-ab-" with "-y-", replacements at
    // positions 1 and 3 push the last dash beyond position 4, so it is never replaced.
    const Troca trocas[] = {
        {"a-b-c", "-", "+", "a+b+c"},
        {"a-b", "-", "--", "a---b"},  // the walk goes on inside the replacement: positions shift
        {"ab", "-", "+", "ab"},
        {"a-b", "-b", "+", "a-b"},  // a search text that is not one character matches nothing
        // An empty replacement shortens the text; the walk stops at its end instead of reading past it.
        {"aaa", "a", "", "a"},
        {"a--b", "-", "", "a-b"},  // the character that moves into a replaced position is not read
        {"-a", "-", "", "a"},
        // A replacement that holds the character is read again where the walk reaches it, inside earlier
        // replacements as well, until the positions of the text given run out.
        {"--", "-", "x-", "xx--"},
        {"---", "-", "--x", "----xxx--"},
        {"-ab-", "-", "-y-", "-y-y-ab-"},
        {"a-", "-", "-", "a-"},
    };
    for (const Troca &caso : trocas) {
        SCOPED_TRACE(caso.texto.toStdString());
        EXPECT_EQ(buscaTroca(caso.texto, caso.caractere, caso.troca), caso.esperado);
        const Arg t(caso.texto), c(caso.caractere), r(caso.troca);
        EXPECT_TRUE(
            deuTexto(chamaTexto([&](FxTexto *res) { DLL_BuscaTroca(res, &t, &c, &r); }), caso.esperado));
    }
}

}  // namespace
}  // namespace qxs::utility
