// Exports of the text alignment, mask and justification family.
#include "utility/alignment.h"
#include "ferrix01_text_number.h"
#include "utility/c_abi.h"

using namespace qxs::utility;

// The argument is converted inside the lambda, so the conversion runs when devolveTexto calls it
// and not before. Keep new conversions inside the lambda in the same way.
void DLL_AlinhaDir(FxTexto *resultado, const FxTexto *texto, int32_t largura) {
    abi::devolveTexto(resultado, [&] { return alinhaDir(abi::texto(texto), largura); });
}

void DLL_AlinhaEsq(FxTexto *resultado, const FxTexto *texto, int32_t largura) {
    abi::devolveTexto(resultado, [&] { return alinhaEsq(abi::texto(texto), largura); });
}

// The character arrives as one UTF-16 code unit and is wrapped in a QChar, so a character that
// needs a surrogate pair cannot be passed here.
void DLL_CompletaString(FxTexto *resultado, const FxTexto *texto, int32_t largura, char16_t modo) {
    abi::devolveTexto(resultado, [&] { return completaString(abi::texto(texto), largura, QChar(modo)); });
}

void DLL_FormataString(FxTexto *resultado, const FxTexto *valor, const FxTexto *mascara) {
    abi::devolveTexto(resultado, [&] { return formataString(abi::texto(valor), abi::texto(mascara)); });
}

void DLL_FormataStringDir(FxTexto *resultado, const FxTexto *valor, const FxTexto *mascara) {
    abi::devolveTexto(resultado, [&] { return formataStringDir(abi::texto(valor), abi::texto(mascara)); });
}

// The line count comes before the width. Both are int32_t, so swapped arguments would still
// compile.
void DLL_Formata(FxTexto *resultado, const FxTexto *texto, int32_t linhas, int32_t largura,
                 char16_t preenchimento) {
    abi::devolveTexto(resultado,
                      [&] { return formata(abi::texto(texto), linhas, largura, QChar(preenchimento)); });
}

void DLL_Rtrim(FxTexto *resultado, const FxTexto *texto) {
    abi::devolveTexto(resultado, [&] { return rtrim(abi::texto(texto)); });
}

// A number is returned directly, so the call goes through protege instead of devolveTexto. The
// character comes first and the text second, the opposite of DLL_BuscaTroca below; both are
// FxTexto pointers, so the compiler cannot catch a mix-up.
int32_t DLL_BuscaDireita(const FxTexto *caractere, const FxTexto *texto) {
    return abi::protege<int32_t>(0, [&] { return buscaDireita(abi::texto(caractere), abi::texto(texto)); });
}

void DLL_BuscaTroca(FxTexto *resultado, const FxTexto *texto, const FxTexto *caractere,
                    const FxTexto *troca) {
    abi::devolveTexto(
        resultado, [&] { return buscaTroca(abi::texto(texto), abi::texto(caractere), abi::texto(troca)); });
}

void DLL_Repete(FxTexto *resultado, char16_t caractere, int32_t quantidade) {
    abi::devolveTexto(resultado, [&] { return repete(QChar(caractere), quantidade); });
}

void DLL_VerificaTamanho(FxTexto *resultado, const FxTexto *texto, const FxTexto *tipo, int32_t largura) {
    abi::devolveTexto(resultado,
                      [&] { return verificaTamanho(abi::texto(texto), abi::texto(tipo), largura); });
}

// The bool stands between two values that convert to it implicitly, so arguments in the wrong
// order can compile without an error.
void DLL_FormataCampo(FxTexto *resultado, const FxTexto *texto, int32_t largura, bool preencheEsquerda,
                      char16_t preenchimento) {
    abi::devolveTexto(resultado, [&] {
        return formataCampo(abi::texto(texto), largura, preencheEsquerda, QChar(preenchimento));
    });
}

// The position is passed on unchanged, so its base and its range are set by insereCampo. The field
// comes before the line that receives it.
void DLL_InsereCampo(FxTexto *resultado, const FxTexto *campo, const FxTexto *linha, int32_t posicao) {
    abi::devolveTexto(resultado, [&] { return insereCampo(abi::texto(campo), abi::texto(linha), posicao); });
}
