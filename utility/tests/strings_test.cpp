// The string routines, each example run through the C++ routine and through its export of libFerrix01.so.
#include "utility/strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "common/string_routines.h"
#include "ferrix01_call.h"
#include "ferrix01_text_number.h"
#include "rtl/errors.h"
#include "rtl/format_settings.h"

namespace qxs::utility {
namespace {

using teste::Arg;
using teste::chamaTexto;
using teste::chamaValor;
using teste::deuTexto;

using ExportTexto = void (*)(FxTexto *, const FxTexto *);
using RotinaTexto = QString (*)(const QString &);

TEST(StringRoutines, OneTextInOneTextOut) {
    struct Caso {
        ExportTexto exportacao;
        RotinaTexto rotina;
        QString entrada;
        QString esperado;
    };
    // Some rows need a closer look. FiltroVirgula trims, takes one comma off each end and trims
    // again, so ",,a,," keeps a comma on both sides. Ascii_Ebcdic writes two digits per character:
    // "a-1" becomes 11, 03 and 51, and a character without a code adds nothing. TestaVazio answers
    // "-1" for blank text but returns other text untrimmed. Alltrim also removes inner blanks, yet
    // leaves tabs alone.
    const Caso casos[] = {
        {DLL_Alltrim, common::Alltrim, " a b ", "ab"},
        {DLL_Alltrim, common::Alltrim, "\ta\t", "\ta\t"},
        {DLL_FiltroVirgula, filtroVirgula, " ,a,b, ", "a,b"},
        {DLL_FiltroVirgula, filtroVirgula, ",", ""},
        {DLL_FiltroVirgula, filtroVirgula, ",,a,,", ",a,"},
        {DLL_FiltroVirgula, filtroVirgula, "\t, a ,\n", "a"},
        {DLL_LimpaInscEst, limpaInscEst, "12.345/678-9\\0,1:x", "12345678901x"},
        {DLL_RemoveCaracterEspecial, removeCaracterEspecial, "a\u00e7\u00e3o!", "a  o "},
        {DLL_RemoveCaracterEspecial, removeCaracterEspecial, "Ab 9z", "Ab 9z"},
        {DLL_TestaVazio, testaVazio, "   ", "-1"},
        {DLL_TestaVazio, testaVazio, "", "-1"},
        {DLL_TestaVazio, testaVazio, "\t\r\n", "-1"},
        {DLL_TestaVazio, testaVazio, " x ", " x "},
        {DLL_AcertaCampoSel, acertaCampoSel, "A,B,C,", "A, B, C"},
        {DLL_AcertaCampoSel, acertaCampoSel, "A, B,C,", "A, B, C"},
        {DLL_AcertaCampoSel, acertaCampoSel, "A,B", "AB"},
        {DLL_AcertaCampoSel, acertaCampoSel, "A,BCD", "A, BCD"},
        {DLL_AcertaCampoSel, acertaCampoSel, "", ""},
        {DLL_Ascii_Ebcdic, asciiEbcdic, "a-1", "110351"},
        {DLL_Ascii_Ebcdic, asciiEbcdic, "\u00e7", ""},
        {DLL_Ascii_Ebcdic, asciiEbcdic, " .*/Z09", "00010204365059"},
        {DLL_BuscaCodigo, buscaCodigo, "[123] Pe\u00e7as", "123"},
        {DLL_BuscaCodigo, buscaCodigo, "x45", "45"},
        {DLL_BuscaCodigo, buscaCodigo, "[]", ""},
        {DLL_BuscaCodigo, buscaCodigo, "x", ""},
        {DLL_BuscaCodigo, buscaCodigo, "", ""},
        {DLL_TrocaSeparador, trocaSeparador, "1.234,56", "1.23456"},
    };
    // The C++ routine and the export are held to the same expected text, so a difference between
    // them shows up as one of the two checks failing.
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.entrada.toStdString());
        EXPECT_EQ(caso.rotina(caso.entrada), caso.esperado);
        const Arg entrada(caso.entrada);
        EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) { caso.exportacao(r, &entrada); }), caso.esperado));
    }
}

TEST(StringRoutines, TrocaSeparadorTakesTheSeparatorOfTheSettings) {
    rtl::FormatSettings ponto = rtl::brazilianFormatSettings();
    ponto.decimalSeparator = QLatin1Char('.');
    ponto.thousandSeparator = QLatin1Char(',');
    // The format settings are shared by the whole program. TrocaSeparador removes their decimal
    // separator: with a point as separator "1.234,56" loses its point, with the Brazilian comma it
    // loses its comma.
    rtl::setFormatSettings(ponto);
    EXPECT_EQ(trocaSeparador("1.234,56"), "1234,56");
    // Restoring the Brazilian settings is needed for later tests too, since other routines read
    // the same settings.
    rtl::setFormatSettings(rtl::brazilianFormatSettings());
    EXPECT_EQ(trocaSeparador("1.234,56"), "1.23456");
}

TEST(StringRoutines, SharedRoutinesExported) {
    const Arg texto("a;b;;c"), aaa("aaa"), aa("aa");
    struct Campo {
        int numero;
        QString esperado;
    };
    // Fields count from 1. In "a;b;;c" the third is the empty one between two separators, and the
    // fifth lies past the end; both give an empty text.
    for (const Campo &campo : {Campo{2, "b"}, Campo{3, ""}, Campo{4, "c"}, Campo{5, ""}}) {
        EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) { DLL_SeparaCampos(r, &texto, campo.numero, u';'); }),
                             campo.esperado));
        EXPECT_TRUE(deuTexto(
            chamaTexto([&](FxTexto *r) { DLL_SeparaCamposWideString(r, &texto, campo.numero, u';'); }),
            campo.esperado));
    }
    // Overlapping matches count: "aa" is found in "aaa" at the first and at the second character.
    EXPECT_EQ(chamaValor([&] { return DLL_Ocorrencias(&aaa, &aa); }).valor, 2);

    // The export finds the closing tag by "/" and the name: a "/B" inside the value ends the element there.
    const QString xml = "<B>http://h/B/x</B>";
    const Arg documento(xml), tag("B");
    // Looking for "</B" skips the "/B" inside the address, so the C++ routine called this way
    // returns the whole value.
    EXPECT_EQ(common::SeparaTagXml(xml, "B", false, common::ClosingTag::LessThanSlash), "http://h/B/x");
    EXPECT_TRUE(
        deuTexto(chamaTexto([&](FxTexto *r) { DLL_SeparaTagXml(r, &documento, &tag, false); }), "http://"));
    // With the tags kept, the cut falls one character after that "/B", where a closing ">" would
    // stand, so the result ends in "/B/".
    EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) { DLL_SeparaTagXml(r, &documento, &tag, true); }),
                         "<B>http://h/B/"));
}

TEST(StringRoutines, SeparaCamposSelecionados) {
    struct Caso {
        int campo;
        QString texto;
        QString separador;
        QString esperado;
    };
    // Fields count from 1, and a number beyond the last field gives the last one, unlike
    // SeparaCampos, which gives an empty text. Negative numbers also give the last field: -3 on
    // "a,b,c" is "c", not a count from the end. Zero gives an empty text. A separator that is
    // empty or not found leaves the whole text as a single field.
    const Caso casos[] = {
        {1, "a;;b;c", ";;", "a"}, {2, "a;;b;c", ";;", "b;c"},  {5, "a;;b;c", ";;", "b;c"},
        {0, "a;;b;c", ";;", ""},  {-1, "a;;b;c", ";;", "b;c"}, {-3, "a,b,c", ",", "c"},
        {2, "a,,b", ",", ""},     {1, "abc", "", "abc"},       {3, "", ",", ""},
        // The search goes on after the whole separator, so separators that overlap are found once.
        {2, "a;;;b", ";;", ";b"}, {3, "a;;;;b", ";;", "b"},    {2, "ab", "abc", "ab"},
        {4, "x<>y<><>z", "<>", "z"},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::to_string(caso.campo) + " " + caso.texto.toStdString());
        EXPECT_EQ(separaCamposSelecionados(caso.campo, caso.texto, caso.separador), caso.esperado);
        const Arg texto(caso.texto), separador(caso.separador);
        EXPECT_TRUE(deuTexto(
            chamaTexto([&](FxTexto *r) { DLL_SeparaCamposSelecionados(r, caso.campo, &texto, &separador); }),
            caso.esperado));
    }
}

// The list through the C interface: the items as the routine gives them, released by the caller.
QStringList listaPelaExportacao(const QString &texto, const QString &separador, std::int32_t *erro) {
    // The middle text does not influence the result, and its content says so.
    const Arg t(texto), ignorado("ignorado"), s(separador);
    FxListaTextos lista{reinterpret_cast<FxTexto *>(1), 7};  // overwritten without being read
    DLL_StringToStringList(&lista, &t, &ignorado, &s);
    *erro = FX_UltimoErro(nullptr);
    // Items are copied into Qt strings first, because the release below frees the texts they point
    // to.
    QStringList itens;
    for (std::int32_t i = 0; i < lista.quantidade; ++i)
        itens << QString(reinterpret_cast<const QChar *>(lista.itens[i].dados), lista.itens[i].tamanho);
    FX_LiberaListaTextos(&lista);
    // Releasing also clears the list, so the caller is not left with a dangling pointer or an old
    // count.
    EXPECT_EQ(lista.itens, nullptr);
    EXPECT_EQ(lista.quantidade, 0);
    return itens;
}

TEST(StringRoutines, StringToStringList) {
    struct Caso {
        QString texto;
        QString separador;
        QStringList esperado;
    };
    // A separator at the very end adds no empty item, so ",," gives two items, not three. As just
    // one character is skipped after a match, the rest of a longer separator starts the next item:
    // "a<>b<>" gives "a", ">b" and a final ">". An empty text gives an empty list, and an empty
    // separator gives the text as one item.
    const Caso casos[] = {
        {"a,,b,", ",", {"a", "", "b"}}, {",a", ",", {"", "a"}}, {",,", ",", {"", ""}},
        {"a;;b", ";;", {"a", ";b"}},  // only the first character of the separator is skipped
        {"abc", "", {"abc"}},           {"", ",", {}},
        {"a;;;b", ";;", {"a", "", ";b"}}, {"a<>b<>", "<>", {"a", ">b", ">"}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString());
        EXPECT_EQ(stringToStringList(caso.texto, "ignorado", caso.separador), caso.esperado);
        std::int32_t erro = -1;
        EXPECT_EQ(listaPelaExportacao(caso.texto, caso.separador, &erro), caso.esperado);
        EXPECT_EQ(erro, FX_SEM_ERRO);
    }
}

TEST(StringRoutines, CountingAndLetters) {
    struct Conta {
        QString texto;
        QString separador;
        int esperado;
    };
    // The count is the number of separators plus one, so an empty text counts as 1 and ";;" as 3.
    // An empty separator is never found and also gives 1.
    for (const Conta &caso : {Conta{"a;b;c", ";", 3}, Conta{"a;b", ";;", 1}, Conta{"", ";", 1},
                              Conta{";;", ";", 3}, Conta{"a;b", "", 1}}) {
        EXPECT_EQ(contaQuantosSlecionados(caso.texto, caso.separador), caso.esperado);
        const Arg texto(caso.texto), separador(caso.separador);
        EXPECT_EQ(chamaValor([&] { return DLL_ContaQuantosSlecionados(&texto, &separador); }).valor,
                  caso.esperado);
    }
    struct Letra {
        int numero;
        QString letra;
    };
    // Numbers 1 to 26 stand for A to Z. Both neighbours of that range and a negative number are
    // tried, and they give an empty text without raising an error.
    for (const Letra &caso : {Letra{1, "A"}, Letra{26, "Z"}, Letra{27, ""}, Letra{0, ""}, Letra{-1, ""}}) {
        EXPECT_EQ(intToLetra(caso.numero), caso.letra);
        EXPECT_TRUE(deuTexto(chamaTexto([&](FxTexto *r) { DLL_IntToLetra(r, caso.numero); }), caso.letra));
    }
    struct Posicao {
        QString letra;
        int numero;
    };
    // The first character decides, so "BC" gives 2. Lower case, an accented capital and an empty
    // text give 0, which no letter uses.
    for (const Posicao &caso :
         {Posicao{"C", 3}, Posicao{"c", 0}, Posicao{"BC", 2}, Posicao{"", 0}, Posicao{"\u00c7", 0}}) {
        EXPECT_EQ(letraToInt(caso.letra), caso.numero);
        const Arg letra(caso.letra);
        EXPECT_EQ(chamaValor([&] { return DLL_LetraToInt(&letra); }).valor, caso.numero);
    }
}

TEST(StringRoutines, InverteItem) {
    struct Caso {
        QString texto;
        QString ordem;
        QString esperado;
        std::int32_t erro;
    };
    // The order is read two digits at a time as positions counted from 1. "0503010" on "ABCDE"
    // gives 05 for E, 03 for C and 01 for A; the single digit left over is ignored. A pair that is
    // not a number fails the whole call, so "01 x" returns nothing even though its first pair was
    // valid.
    const Caso casos[] = {
        {"ABCDE", "0503010", "ECA", FX_SEM_ERRO},
        {"ABC", "0099", "A", FX_SEM_ERRO},  // 00 is the first character, 99 lies beyond the text
        {"ABC", "", "", FX_SEM_ERRO},
        {"ABC", "x1", "", FX_ERRO_CONVERSAO},
        {"ABC", "01 x", "", FX_ERRO_CONVERSAO},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.ordem.toStdString());
        if (caso.erro == FX_SEM_ERRO)
            EXPECT_EQ(inverteItem(caso.texto, caso.ordem), caso.esperado);
        else
            EXPECT_THROW(inverteItem(caso.texto, caso.ordem), rtl::EConvertError);
        const Arg texto(caso.texto), ordem(caso.ordem);
        const auto chamada = chamaTexto([&](FxTexto *r) { DLL_Inverte_Item(r, &texto, &ordem); });
        // On a failed conversion the export must leave an empty text and not the characters
        // collected so far.
        EXPECT_EQ(chamada.valor, caso.esperado);
        EXPECT_EQ(chamada.erro, caso.erro);
    }
}

// A malloc'ed copy, as a caller of the C interface may hold its texts.
FxTexto textoAlocado(const QString &texto) {
    // The buffer has no terminating zero: its length in 16-bit units travels beside it in tamanho,
    // and the byte count is twice that.
    auto *dados = static_cast<char16_t *>(std::malloc(std::size_t(texto.size()) * sizeof(char16_t)));
    std::memcpy(dados, texto.utf16(), std::size_t(texto.size()) * sizeof(char16_t));
    return FxTexto{dados, std::int32_t(texto.size())};
}

QString lido(const FxTexto &texto) {
    // Makes a copy, so the result stays valid after the library replaces or frees the buffer.
    return QString(reinterpret_cast<const QChar *>(texto.dados), texto.tamanho);
}

TEST(StringRoutines, SubstituiStrInPlace) {
    QString emCpp = "aaa";
    substituiStr("aa", "b", emCpp);
    // Replacement goes from left to right and continues after each match: the first "aa" becomes
    // "b" and the last a is left over. Overlaps are not replaced, although Ocorrencias counts
    // them.
    EXPECT_EQ(emCpp, "ba");
    emCpp = "abc";
    substituiStr("", "x", emCpp);
    // An empty old text matches nothing, so the text stays as it was.
    EXPECT_EQ(emCpp, "abc");

    const Arg aa("aa"), b("b"), vazio(""), x("x"), xyz("xyz");
    // Changed: the caller's malloc'ed buffer is freed and a result of the library takes its place.
    FxTexto texto = textoAlocado("aaa");
    DLL_SubstituiStr(&aa, &b, &texto);
    // Passing a null pointer asks for the error class alone, without its message.
    EXPECT_EQ(FX_UltimoErro(nullptr), FX_SEM_ERRO);
    EXPECT_EQ(lido(texto), "ba");
    // Unchanged (absent or empty old text): not touched, the same buffer stays.
    const char16_t *antes = texto.dados;
    DLL_SubstituiStr(&xyz, &b, &texto);
    DLL_SubstituiStr(&vazio, &x, &texto);
    // Comparing the pointer, and not just the content, proves that the text was not reallocated.
    EXPECT_EQ(texto.dados, antes);
    EXPECT_EQ(lido(texto), "ba");
    // A result of the library is changed again, down to the empty text.
    const Arg ba("ba");
    DLL_SubstituiStr(&ba, &vazio, &texto);
    // The empty text is represented by a null pointer and length 0, so callers must go by the
    // length and not expect a buffer.
    EXPECT_EQ(texto.dados, nullptr);
    EXPECT_EQ(texto.tamanho, 0);
    // The empty text stays empty; a NULL text is an argument error.
    DLL_SubstituiStr(&aa, &b, &texto);
    // The null pointer and length 0 left by the previous step are a valid input as well.
    EXPECT_EQ(texto.dados, nullptr);
    DLL_SubstituiStr(&aa, &b, nullptr);
    // A missing text structure is an error, in contrast to an empty text held in one.
    EXPECT_EQ(FX_UltimoErro(nullptr), FX_ERRO_ARGUMENTO);
    FX_LiberaTexto(&texto);
}

}  // namespace
}  // namespace qxs::utility
