// Exports of the number conversion and amount-in-words family.
#include "utility/numbers.h"
#include "ferrix01_text_number.h"
#include "utility/c_abi.h"
#include "utility/tax_truncation.h"

using namespace qxs::utility;

// The result type comes from the fallback, so it must be written 0.0 and not 0. A text worth zero
// and a failed call can both give 0.0; the error slot tells them apart.
double DLL_StrFToFloat(const FxTexto *texto) {
    return abi::protege(0.0, [&] { return strFToFloat(abi::texto(texto)); });
}

bool DLL_IsPair(int32_t numero) {
    return abi::protege(false, [&] { return isPair(numero); });
}

double DLL_StrToReal(const FxTexto *texto) {
    return abi::protege(0.0, [&] { return strToReal(abi::texto(texto)); });
}

int32_t DLL_BoolToInt(bool valor) {
    return abi::protege<int32_t>(0, [&] { return boolToInt(valor); });
}

bool DLL_IntToBool(int32_t numero) {
    return abi::protege(false, [&] { return intToBool(numero); });
}

void DLL_BoolToStr(FxTexto *resultado, bool valor) {
    abi::devolveTexto(resultado, [&] { return boolToStr(valor); });
}

// false is both the fallback and an ordinary answer, so the return value alone does not show that
// the call failed.
bool DLL_StrToBool(const FxTexto *texto) {
    return abi::protege(false, [&] { return strToBool(abi::texto(texto)); });
}

void DLL_StrZero(FxTexto *resultado, double valor, int32_t largura, int32_t casas) {
    abi::devolveTexto(resultado, [&] { return strZero(valor, largura, casas); });
}

void DLL_ValorExtenso(FxTexto *resultado, double valor, const FxTexto *prefixo, const FxTexto *sufixo,
                      int32_t linhas, int32_t largura, char16_t preenchimento, int32_t moeda) {
    abi::devolveTexto(resultado, [&] {
        // preenchimento is a single UTF-16 unit, so a character that needs a surrogate pair cannot
        // be used for filling. A null prefixo or sufixo is left to abi::texto.
        return valorExtenso(valor, abi::texto(prefixo), abi::texto(sufixo), linhas, largura,
                            QChar(preenchimento), moeda);
    });
}

int32_t DLL_Modulo(int32_t numero) {
    return abi::protege<int32_t>(0, [&] { return modulo(numero); });
}

// This runs the same truncaValor as DLL_TruncaValor in the truncation family, so a change to that
// routine shows in both exports.
double DLL_Trunca(double valor, int32_t casas) {
    return abi::protege(0.0, [&] { return truncaValor(valor, casas); });
}

double DLL_Decimais(double valor, int32_t casas) {
    return abi::protege(0.0, [&] { return decimais(valor, casas); });
}

double DLL_Expo(double base, int32_t expoente) {
    return abi::protege(0.0, [&] { return expo(base, expoente); });
}

double DLL_RoundToVesk(double valor, int32_t potencia) {
    return abi::protege(0.0, [&] { return roundToVesk(valor, potencia); });
}
