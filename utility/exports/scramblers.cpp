// Exports of the text scramblers family.
#include "utility/scramblers.h"
#include "ferrix01.h"
#include "utility/c_abi.h"

using namespace qxs::utility;

// The argument is converted inside the lambda, so an error in the conversion meets the same guard
// as an error in the routine.
void DLL_Cript(FxTexto *resultado, const FxTexto *texto) {
    abi::devolveTexto(resultado, [&] { return cript(abi::texto(texto)); });
}

void DLL_DeCript(FxTexto *resultado, const FxTexto *texto) {
    abi::devolveTexto(resultado, [&] { return deCript(abi::texto(texto)); });
}

void DLL_Criptografia(FxTexto *resultado, const FxTexto *texto, char16_t direcao) {
    // direcao is passed on as one UTF-16 unit without a check; criptografia alone decides what
    // each value does, and what happens with others.
    abi::devolveTexto(resultado, [&] { return criptografia(abi::texto(texto), QChar(direcao)); });
}

void DLL_Criptografa(FxTexto *resultado, const FxTexto *texto) {
    abi::devolveTexto(resultado, [&] { return criptografa(abi::texto(texto)); });
}

void DLL_Decriptografa(FxTexto *resultado, const FxTexto *texto) {
    abi::devolveTexto(resultado, [&] { return decriptografa(abi::texto(texto)); });
}
