// Exports of the bank and bar-code check digit family.
#include "ferrix01_documents.h"
#include "utility/c_abi.h"
#include "utility/check_digits.h"

using namespace qxs::utility;

namespace {

template <typename Rotina>
void digito(FxTexto *resultado, const FxTexto *texto, Rotina rotina) {
    abi::devolveTexto(resultado, [&] { return rotina(abi::texto(texto)); });
}

}  // namespace

void DLL_CalculaBrasil(FxTexto *resultado, const FxTexto *texto) {
    digito(resultado, texto, calculaBrasil);
}
void DLL_CalculaBradesco(FxTexto *resultado, const FxTexto *texto) {
    digito(resultado, texto, calculaBradesco);
}
void DLL_Modulo10(FxTexto *resultado, const FxTexto *texto) {
    digito(resultado, texto, modulo10);
}
void DLL_DigitoCodigoBarras(FxTexto *resultado, const FxTexto *texto) {
    digito(resultado, texto, digitoCodigoBarras);
}
