// Exports of the character conversion and text cleaning family.
#include "utility/char_conversion.h"
#include "ferrix01_characters.h"
#include "utility/c_abi.h"

using namespace qxs::utility;

// With one text in and one text out, the conversion function itself is handed to textoParaTexto
// and no lambda is needed.
void DLL_AsciiPCodePage850(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, asciiPCodePage850);
}
void DLL_StrToAscii(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, strToAscii);
}
void DLL_LimpaString(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, limpaString);
}
void DLL_RetiraInvalidos(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, retiraInvalidos);
}
// The second text argument rules out textoParaTexto, so the lambda gathers both conversions.
void DLL_LimpaCaracterInvalidoTx(FxTexto *resultado, const FxTexto *texto, const FxTexto *extras) {
    abi::devolveTexto(resultado,
                      [&] { return limpaCaracterInvalidoTx(abi::texto(texto), abi::texto(extras)); });
}
// The text and the result use the FxTexto8 type, but the extras remain FxTexto, so the two
// arguments need different conversion helpers.
void DLL_LimpaCaracterInvalidoAn(FxTexto8 *resultado, const FxTexto8 *texto, const FxTexto *extras) {
    abi::devolveTexto8(resultado,
                       [&] { return limpaCaracterInvalidoAn(abi::texto8(texto), abi::texto(extras)); });
}
// Forwards to the Tx export, so a change there changes this result too.
void DLL_LimpaCaracterInvalidoWi(FxTexto *resultado, const FxTexto *texto, const FxTexto *extras) {
    DLL_LimpaCaracterInvalidoTx(resultado, texto, extras);
}
void DLL_UpperCaseQorv(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, upperCaseQorv);
}
// char16_t(0) carries the return type that protege deduces, and unicode() turns the QChar into the
// same type.
char16_t DLL_UltimoChar(const FxTexto *texto) {
    return abi::protege(char16_t(0), [&] { return ultimoChar(abi::texto(texto)).unicode(); });
}
void DLL_ObtemTag(FxTexto *resultado, const FxTexto *texto, const FxTexto *tag) {
    abi::devolveTexto(resultado, [&] { return obtemTag(abi::texto(texto), abi::texto(tag)); });
}
void DLL_VerificaNumeroEndereco(FxTexto *resultado, const FxTexto *endereco) {
    abi::textoParaTexto(resultado, endereco, verificaNumeroEndereco);
}
