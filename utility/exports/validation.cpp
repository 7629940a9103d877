// Exports of the date and number validation family.
#include "utility/validation.h"
#include "ferrix01.h"
#include "utility/c_abi.h"

using namespace qxs::utility;

bool DLL_IsDate(const FxTexto *texto) {
    // false answers both for a text that isDate refuses and for a call that failed; the other
    // yes-or-no exports below share this.
    return abi::protege(false, [&] { return isDate(abi::texto(texto)); });
}

bool DLL_IsTime(const FxTexto *texto) {
    return abi::protege(false, [&] { return isTime(abi::texto(texto)); });
}

bool DLL_NumeroValido(const FxTexto *texto) {
    return abi::protege(false, [&] { return numeroValido(abi::texto(texto)); });
}

bool DLL_IsNumber(const FxTexto *texto) {
    return abi::protege(false, [&] { return isNumber(abi::texto(texto)); });
}

bool DLL_DataValida(const FxTexto *texto) {
    return abi::protege(false, [&] { return dataValida(abi::texto(texto)); });
}

int32_t DLL_NumStr(const FxTexto *texto, char16_t caractere) {
    // caractere is compared as one UTF-16 unit at most, since a QChar cannot hold a surrogate
    // pair.
    return abi::protege<int32_t>(0, [&] { return numStr(abi::texto(texto), QChar(caractere)); });
}

void DLL_RetiraStrings(FxTexto *resultado, const FxTexto *peca, const FxTexto *texto) {
    // peca comes first and texto second, in the export as in the routine; swapping two texts would
    // compile without a warning.
    abi::devolveTexto(resultado, [&] { return retiraStrings(abi::texto(peca), abi::texto(texto)); });
}
