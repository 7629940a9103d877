/*
 * libFerrix01.so: the exports of the text and number families (string routines; text alignment, masks and
 * justification; number conversion and amounts in words; tax, mileage and decimal truncation), with the
 * conventions of ferrix01.h. Compiles as C11 and as C++.
 *
 * A one-character argument (a separator, a mode, a fill character) is a char16_t; a "character as a text"
 * (DLL_BuscaDireita, the search of DLL_BuscaTroca, the separator of DLL_ContaQuantosSlecionados) is an
 * FxTexto that matches only when it is exactly one character long.
 */
#ifndef FERRIX01_TEXT_NUMBER_H
#define FERRIX01_TEXT_NUMBER_H

#include "ferrix01.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- String routines ---- */

/* The first element whose name begins with tag; its closing tag is found by "/" and the name. */
FERRIX01_API void DLL_SeparaTagXml(FxTexto *resultado, const FxTexto *texto, const FxTexto *tag,
                                   bool comTags);
/* Every U+0020 removed. */
FERRIX01_API void DLL_Alltrim(FxTexto *resultado, const FxTexto *texto);
/* Occurrences of sub, overlapping ones included. */
FERRIX01_API int32_t DLL_Ocorrencias(const FxTexto *texto, const FxTexto *sub);
FERRIX01_API void DLL_SeparaCampos(FxTexto *resultado, const FxTexto *texto, int32_t campo,
                                   char16_t separador);
FERRIX01_API void DLL_SeparaCamposWideString(FxTexto *resultado, const FxTexto *texto, int32_t campo,
                                             char16_t separador);
/* Field campo at a separator of any length; 0 gives "", a negative number or one past the end the last. */
FERRIX01_API void DLL_SeparaCamposSelecionados(FxTexto *resultado, int32_t campo, const FxTexto *texto,
                                               const FxTexto *separador);
/* A new list in *resultado, released with FX_LiberaListaTextos ({ NULL, 0 } on error). ignorado is not read.
 */
FERRIX01_API void DLL_StringToStringList(FxListaTextos *resultado, const FxTexto *texto,
                                         const FxTexto *ignorado, const FxTexto *separador);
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
FERRIX01_API void DLL_CompletaString(FxTexto *resultado, const FxTexto *texto, int32_t largura,
                                     char16_t modo);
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

/* ---- Number conversion and amounts in words ---- */

/* Grouping marks removed, then read with the library's format settings; FX_ERRO_CONVERSAO for a text that is
   no number (DLL_StrFToFloat: the empty text too; DLL_StrToReal: the empty text is 0). */
FERRIX01_API double DLL_StrFToFloat(const FxTexto *texto);
FERRIX01_API double DLL_StrToReal(const FxTexto *texto);
FERRIX01_API bool DLL_IsPair(int32_t numero);
FERRIX01_API int32_t DLL_BoolToInt(bool valor);
FERRIX01_API bool DLL_IntToBool(int32_t numero);
/* "True" or "False". */
FERRIX01_API void DLL_BoolToStr(FxTexto *resultado, bool valor);
/* True only for exactly "True". */
FERRIX01_API bool DLL_StrToBool(const FxTexto *texto);
FERRIX01_API void DLL_StrZero(FxTexto *resultado, double valor, int32_t largura, int32_t casas);
/* linhas x largura characters. FX_ERRO_CONVERSAO for a negative amount, NaN, an infinity or an amount of
   1,000,000,000.00 or more (rounded to cents); FX_ERRO_ARGUMENTO for a currency outside 0 to 3. */
FERRIX01_API void DLL_ValorExtenso(FxTexto *resultado, double valor, const FxTexto *prefixo,
                                   const FxTexto *sufixo, int32_t linhas, int32_t largura,
                                   char16_t preenchimento, int32_t moeda);
/* FX_ERRO_CONVERSAO_TIPO for -2147483648. */
FERRIX01_API int32_t DLL_Modulo(int32_t numero);
/* The same routine as DLL_TruncaValor. */
FERRIX01_API double DLL_Trunca(double valor, int32_t casas);
FERRIX01_API double DLL_Decimais(double valor, int32_t casas);
FERRIX01_API double DLL_Expo(double base, int32_t expoente);
FERRIX01_API double DLL_RoundToVesk(double valor, int32_t potencia);

/* ---- Tax, mileage and decimal truncation ---- */

/* A negative count of decimals acts as 0, one above 17 as 17; FX_ERRO_CONVERSAO for NaN and the infinities.
 */
FERRIX01_API double DLL_TruncaValor(double valor, int32_t decimais);
FERRIX01_API int32_t DLL_CalculaKmMediaVeskUtils(FxDataHora primeiraData, int32_t km, FxDataHora segundaData);
/* Results in *a10, *a11 and *a12 (a NULL one is FX_ERRO_ARGUMENTO before anything is written); with a16 > 0
   and a9 = 0, FX_ERRO_DIVISAO_POR_ZERO with *a12 and *a11 set and *a10 left 0. */
FERRIX01_API void DLL_CalculaValorICMSRetidoVeskUtils(const FxTexto *a1, double a2, double a3, double a4,
                                                      double a5, double a6, double a7, double a8, double a9,
                                                      double *a10, double *a11, double *a12,
                                                      const FxTexto *a13, const FxTexto *a14, double a15,
                                                      double a16, bool a17);
/* Results in *b6, *b7 and *b8 (a NULL one is FX_ERRO_ARGUMENTO before anything is written). */
FERRIX01_API void DLL_CalculaValorICMSRetidoOPVeskUtils(double b1, double b2, double b3, double b4, double b5,
                                                        double *b6, double *b7, double *b8);

#ifdef __cplusplus
}
#endif

#endif /* FERRIX01_TEXT_NUMBER_H */
