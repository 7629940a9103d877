/*
 * libFerrix01.so: the exports of the text and number families (string routines; text alignment, masks and
 * justification; number conversion and amounts in words; tax, mileage and decimal truncation), with the
 * conventions of ferrix01.h. Compiles as C11 and as C++.
 *
 * A one-character argument (a separator, a mode, a fill character) is a char16_t; a "character as a text"
 * (DLL_BuscaDireita, the search of DLL_BuscaTroca, the separator of DLL_ContaQuantosSlecionados) is an FxTexto
 * that matches only when it is exactly one character long.
 */
#ifndef FERRIX01_TEXT_NUMBER_H
#define FERRIX01_TEXT_NUMBER_H

#include "ferrix01.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- String routines ---- */

/* The first element whose name begins with tag; its closing tag is found by "/" and the name. */
FERRIX01_API void DLL_SeparaTagXml(FxTexto *resultado, const FxTexto *texto, const FxTexto *tag, bool comTags);
/* Every U+0020 removed. */
FERRIX01_API void DLL_Alltrim(FxTexto *resultado, const FxTexto *texto);
/* Occurrences of sub, overlapping ones included. */
FERRIX01_API int32_t DLL_Ocorrencias(const FxTexto *texto, const FxTexto *sub);
FERRIX01_API void DLL_SeparaCampos(FxTexto *resultado, const FxTexto *texto, int32_t campo, char16_t separador);
FERRIX01_API void DLL_SeparaCamposWideString(FxTexto *resultado, const FxTexto *texto, int32_t campo,
                                             char16_t separador);
/* Field campo at a separator of any length; 0 gives "", a negative number or one past the end the last. */
FERRIX01_API void DLL_SeparaCamposSelecionados(FxTexto *resultado, int32_t campo, const FxTexto *texto,
                                               const FxTexto *separador);
/* A new list in *resultado, released with FX_LiberaListaTextos ({ NULL, 0 } on error). ignorado is not read. */
FERRIX01_API void DLL_StringToStringList(FxListaTextos *resultado, const FxTexto *texto, const FxTexto *ignorado,
                                         const FxTexto *separador);
FERRIX01_API int32_t DLL_ContaQuantosSlecionados(const FxTexto *texto, const FxTexto *separador);
FERRIX01_API void DLL_BuscaCodigo(FxTexto *resultado, const FxTexto *texto);
/* Replaces every occurrence of antigo in *texto by novo. When the text changes, the export frees texto->dados
   with free() and stores a new text of the library there; when antigo does not occur (or is empty) *texto is
   not touched. So *texto must be a result of the library, a malloc'ed buffer or { NULL, 0 }. A NULL texto is
   FX_ERRO_ARGUMENTO. */
FERRIX01_API void DLL_SubstituiStr(const FxTexto *antigo, const FxTexto *novo, FxTexto *texto);
FERRIX01_API void DLL_FiltroVirgula(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_LimpaInscEst(FxTexto *resultado, const FxTexto *texto);
/* Removes the decimal separator of the library's format settings. */
FERRIX01_API void DLL_TrocaSeparador(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_RemoveCaracterEspecial(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_TestaVazio(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_AcertaCampoSel(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_Ascii_Ebcdic(FxTexto *resultado, const FxTexto *texto);
/* FX_ERRO_CONVERSAO for a pair of the order that is not a number. */
FERRIX01_API void DLL_Inverte_Item(FxTexto *resultado, const FxTexto *texto, const FxTexto *ordem);
FERRIX01_API void DLL_IntToLetra(FxTexto *resultado, int32_t numero);
FERRIX01_API int32_t DLL_LetraToInt(const FxTexto *letra);

/* ---- Text alignment, masks and justification ---- */

FERRIX01_API void DLL_AlinhaDir(FxTexto *resultado, const FxTexto *texto, int32_t largura);
FERRIX01_API void DLL_AlinhaEsq(FxTexto *resultado, const FxTexto *texto, int32_t largura);
/* modo "R", "D" or ">" (any case) aligns right, anything else left. */
FERRIX01_API void DLL_CompletaString(FxTexto *resultado, const FxTexto *texto, int32_t largura, char16_t modo);
FERRIX01_API void DLL_FormataString(FxTexto *resultado, const FxTexto *valor, const FxTexto *mascara);
FERRIX01_API void DLL_FormataStringDir(FxTexto *resultado, const FxTexto *valor, const FxTexto *mascara);
/* linhas x largura characters; "" when either is 0 or less; FX_ERRO_ARGUMENTO when the product passes
   int32_t. */
FERRIX01_API void DLL_Formata(FxTexto *resultado, const FxTexto *texto, int32_t linhas, int32_t largura,
                              char16_t preenchimento);
FERRIX01_API void DLL_Rtrim(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API int32_t DLL_BuscaDireita(const FxTexto *caractere, const FxTexto *texto);
FERRIX01_API void DLL_BuscaTroca(FxTexto *resultado, const FxTexto *texto, const FxTexto *caractere,
                                 const FxTexto *troca);
FERRIX01_API void DLL_Repete(FxTexto *resultado, char16_t caractere, int32_t quantidade);
FERRIX01_API void DLL_VerificaTamanho(FxTexto *resultado, const FxTexto *texto, const FxTexto *tipo,
                                      int32_t largura);
/* preenchimento U+0000 fills with blanks. */
FERRIX01_API void DLL_FormataCampo(FxTexto *resultado, const FxTexto *texto, int32_t largura,
                                   bool preencheEsquerda, char16_t preenchimento);
/* A position below 1 acts as 1. */
FERRIX01_API void DLL_InsereCampo(FxTexto *resultado, const FxTexto *campo, const FxTexto *linha,
                                  int32_t posicao);

#ifdef __cplusplus
}
#endif

#endif /* FERRIX01_TEXT_NUMBER_H */
