/*
 * libFerrix01.so: the exports of the document-number families (tax numbers, postal codes and e-mail
 * addresses; bank and bar-code check digits; state registrations and zones), with the conventions of
 * ferrix01.h. Compiles as C11 and as C++.
 */
#ifndef FERRIX01_DOCUMENTS_H
#define FERRIX01_DOCUMENTS_H

#include "ferrix01.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Tax numbers, postal codes and e-mail addresses ---- */

/* Digits only, "0" put in front up to 14; FX_ERRO_CONVERSAO for a non-digit among the first twelve. The empty
   text and repeated digits are valid. */
FERRIX01_API bool DLL_CGCValido(const FxTexto *texto);
/* The empty text is valid; digits only (leading zeros may be left out) or the printed form "###.###.###-##";
   anything else is not valid. */
FERRIX01_API bool DLL_CPFValido(const FxTexto *texto);
/* Exactly 11 digits. */
FERRIX01_API bool DLL_CUITValido(const FxTexto *texto);
FERRIX01_API bool DLL_CUILValido(const FxTexto *texto);
FERRIX01_API void DLL_FormataCGC(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_FormataCPF(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_FormataCUIL(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_StrToCgc(FxTexto *resultado, const FxTexto *texto);
/* The state of a postal code; "" for a value in no range. */
FERRIX01_API void DLL_CEP_UF(FxTexto *resultado, double cep);
FERRIX01_API bool DLL_Email_Valido(const FxTexto *texto);

/* ---- Bank and bar-code check digits ---- */

/* One character; FX_ERRO_CONVERSAO for a non-digit or, for the two banks, a text shorter than 11 / 14. */
FERRIX01_API void DLL_CalculaBrasil(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_CalculaBradesco(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_Modulo10(FxTexto *resultado, const FxTexto *texto);
FERRIX01_API void DLL_DigitoCodigoBarras(FxTexto *resultado, const FxTexto *texto);

/* ---- State registrations and zones ---- */

/* Both texts go in code page 1252, zero-terminated, to int32_t ConsisteInscricaoEstadual(const char *,
   const char *) of the outside library, loaded for the call only: the file named by the machine setting
   Software\Qorv\Ferrix01, value BibliotecaInscricaoEstadual, else "libDllInscE32.so" through the normal
   library search. True for its result 0. FX_ERRO_OUTRO "Dll não carregada" when the library cannot be
   loaded, FX_ERRO_OUTRO naming the entry point when it lacks it, FX_ERRO_ARGUMENTO for a text with U+0000. */
FERRIX01_API bool DLL_InscEstValida(const FxTexto *primeiro, const FxTexto *segundo);
/* The zone when it has at most two characters A-Z or 0-9, else "". */
FERRIX01_API void DLL_ValidaZona(FxTexto *resultado, const FxTexto *zona);

#ifdef __cplusplus
}
#endif

#endif /* FERRIX01_DOCUMENTS_H */
