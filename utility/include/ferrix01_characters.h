/*
 * libFerrix01.so: the exports of the character conversion and text cleaning family, with the conventions of
 * ferrix01.h. Compiles as C11 and as C++. The process's ANSI code page is Windows-1252.
 */
#ifndef FERRIX01_CHARACTERS_H
#define FERRIX01_CHARACTERS_H

#include "ferrix01.h"

#ifdef __cplusplus
extern "C" {
#endif

FERRIX01_API void DLL_AsciiPCodePage850(FxTexto *resultado, const FxTexto *texto);
/* The text with its characters replaced by the Windows-1252 characters of their code-page-850 bytes. */
FERRIX01_API void DLL_StrToAscii(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_LimpaString(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_RetiraInvalidos(FxTexto *resultado, const FxTexto *texto);
/* The three cleaners are one routine; extras are allowed beside the 91 characters of the set. */
FERRIX01_API void DLL_LimpaCaracterInvalidoTx(FxTexto *resultado, const FxTexto *texto,
                                              const FxTexto *extras);
/* texto and *resultado in code page 1252 (released with FX_LiberaTexto8); an extra character outside it is
   written back as "?". */
FERRIX01_API void DLL_LimpaCaracterInvalidoAn(FxTexto8 *resultado, const FxTexto8 *texto,
                                              const FxTexto *extras);
FERRIX01_API void DLL_LimpaCaracterInvalidoWi(FxTexto *resultado, const FxTexto *texto,
                                              const FxTexto *extras);
FERRIX01_API void DLL_UpperCaseQorv(FxTexto *resultado, const FxTexto *texto);
/* U+0000 for the empty text. */
FERRIX01_API char16_t DLL_UltimoChar(const FxTexto *texto);
/* "" when the opening tag is missing. */
FERRIX01_API void DLL_ObtemTag(FxTexto *resultado, const FxTexto *texto, const FxTexto *tag);
FERRIX01_API void DLL_VerificaNumeroEndereco(FxTexto *resultado, const FxTexto *endereco);

#ifdef __cplusplus
}
#endif

#endif /* FERRIX01_CHARACTERS_H */
