// Exports of the tax-number, postal-code and e-mail family.
#include "utility/tax_numbers.h"
#include "ferrix01_documents.h"
#include "utility/c_abi.h"

using namespace qxs::utility;

namespace {

// Shared body of the yes-or-no exports: rotina must accept a QString and return a bool. The text
// is converted inside the guard, and false covers both a refused number and a failed call.
template <typename Rotina>
bool testa(const FxTexto *texto, Rotina rotina) {
    return abi::protege(false, [&] { return rotina(abi::texto(texto)); });
}

}  // namespace

bool DLL_CGCValido(const FxTexto *texto) {
    return testa(texto, cgcValido);
}
bool DLL_CPFValido(const FxTexto *texto) {
    return testa(texto, cpfValido);
}
bool DLL_CUITValido(const FxTexto *texto) {
    return testa(texto, cuitValido);
}
bool DLL_CUILValido(const FxTexto *texto) {
    return testa(texto, cuilValido);
}
void DLL_FormataCGC(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, formataCGC);
}
void DLL_FormataCPF(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, formataCPF);
}
void DLL_FormataCUIL(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, formataCUIL);
}
void DLL_StrToCgc(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, strToCgc);
}
// The postal code comes as a number, so its leading zeros are gone: 01001000 arrives as 1001000. A
// double holds eight-digit integers exactly, so no digit is lost to rounding.
void DLL_CEP_UF(FxTexto *resultado, double cep) {
    abi::devolveTexto(resultado, [&] { return cepUF(cep); });
}
bool DLL_Email_Valido(const FxTexto *texto) {
    return testa(texto, emailValido);
}
