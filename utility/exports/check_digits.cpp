// Exports of the bank and bar-code check digit family.
#include "utility/check_digits.h"
#include "ferrix01_documents.h"
#include "utility/c_abi.h"

using namespace qxs::utility;

// The four exports here differ in the function they hand over. Text goes in and text comes out,
// with no check of length or digits at this level.
void DLL_CalculaBrasil(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, calculaBrasil);
}
void DLL_CalculaBradesco(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, calculaBradesco);
}
void DLL_Modulo10(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, modulo10);
}
void DLL_DigitoCodigoBarras(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, digitoCodigoBarras);
}
