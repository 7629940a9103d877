// Exports of the string routine family.
#include <cstdlib>
#include <stdexcept>

#include "common/string_routines.h"
#include "ferrix01_text_number.h"
#include "utility/c_abi.h"
#include "utility/strings.h"

using namespace qxs::utility;
namespace common = qxs::common;

void DLL_SeparaTagXml(FxTexto *resultado, const FxTexto *texto, const FxTexto *tag, bool comTags) {
    abi::devolveTexto(resultado, [&] {
        // The closing-tag form is fixed to Slash, so callers of the C interface choose only
        // whether the tags stay in the result, through comTags.
        return common::SeparaTagXml(abi::texto(texto), abi::texto(tag), comTags, common::ClosingTag::Slash);
    });
}

void DLL_Alltrim(FxTexto *resultado, const FxTexto *texto) {
    // textoParaTexto serves the routines that turn one text into another with no further argument.
    // A routine with more parameters needs devolveTexto and a lambda, as in DLL_SeparaCampos.
    abi::textoParaTexto(resultado, texto, common::Alltrim);
}

int32_t DLL_Ocorrencias(const FxTexto *texto, const FxTexto *sub) {
    return abi::protege<int32_t>(0, [&] { return common::Ocorrencias(abi::texto(texto), abi::texto(sub)); });
}

void DLL_SeparaCampos(FxTexto *resultado, const FxTexto *texto, int32_t campo, char16_t separador) {
    abi::devolveTexto(resultado,
                      [&] { return common::SeparaCampos(abi::texto(texto), campo, QChar(separador)); });
}

void DLL_SeparaCamposWideString(FxTexto *resultado, const FxTexto *texto, int32_t campo, char16_t separador) {
    // No guard is needed here because DLL_SeparaCampos has its own. The two exports give the same
    // result for the same arguments.
    DLL_SeparaCampos(resultado, texto, campo, separador);
}

// campo comes before the text here, unlike in DLL_SeparaCampos, and separador is a whole text
// instead of one character.
void DLL_SeparaCamposSelecionados(FxTexto *resultado, int32_t campo, const FxTexto *texto,
                                  const FxTexto *separador) {
    abi::devolveTexto(
        resultado, [&] { return separaCamposSelecionados(campo, abi::texto(texto), abi::texto(separador)); });
}

void DLL_StringToStringList(FxListaTextos *resultado, const FxTexto *texto, const FxTexto *ignorado,
                            const FxTexto *separador) {
    // The caller releases the list with FX_LiberaListaTextos, which frees each item before the
    // array that holds them; freeing only the array would leak the texts.
    abi::devolveLista(resultado, [&] {
        return stringToStringList(abi::texto(texto), abi::texto(ignorado), abi::texto(separador));
    });
}

int32_t DLL_ContaQuantosSlecionados(const FxTexto *texto, const FxTexto *separador) {
    return abi::protege<int32_t>(
        0, [&] { return contaQuantosSlecionados(abi::texto(texto), abi::texto(separador)); });
}

void DLL_BuscaCodigo(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, buscaCodigo);
}

// texto is both input and output: its buffer is replaced when the text changes, so an address of
// dados saved before the call may no longer be valid after it.
void DLL_SubstituiStr(const FxTexto *antigo, const FxTexto *novo, FxTexto *texto) {
    abi::executa([&] {
        // The check stands inside executa, so a null texto takes the error path and is not
        // dereferenced below.
        if (texto == nullptr) throw std::invalid_argument("SubstituiStr: texto nulo");
        const QString original = abi::texto(texto);
        // QString shares its data until one side is written to, so this copy is cheap and original
        // keeps the old text for the comparison.
        QString alterado = original;
        substituiStr(abi::texto(antigo), abi::texto(novo), alterado);
        // When nothing was replaced, the caller keeps the same buffer and no memory is allocated:
        // looking for "x" in "abc" ends here.
        if (alterado == original) return;
        FxTexto novoTexto{nullptr, 0};
        // The new text is built in a separate structure first. If this throws, for example for
        // lack of memory, texto still owns its old, intact buffer.
        abi::escreveTexto(&novoTexto, alterado);
        // The old buffer goes to std::free, so the caller must have got it from malloc or from
        // this library; a literal or memory from new[] is not allowed.
        std::free(texto->dados);
        *texto = novoTexto;
    });
}

void DLL_FiltroVirgula(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, filtroVirgula);
}

void DLL_LimpaInscEst(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, limpaInscEst);
}

void DLL_TrocaSeparador(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, trocaSeparador);
}

void DLL_RemoveCaracterEspecial(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, removeCaracterEspecial);
}

void DLL_TestaVazio(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, testaVazio);
}

void DLL_AcertaCampoSel(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, acertaCampoSel);
}

void DLL_Ascii_Ebcdic(FxTexto *resultado, const FxTexto *texto) {
    abi::textoParaTexto(resultado, texto, asciiEbcdic);
}

void DLL_Inverte_Item(FxTexto *resultado, const FxTexto *texto, const FxTexto *ordem) {
    abi::devolveTexto(resultado, [&] { return inverteItem(abi::texto(texto), abi::texto(ordem)); });
}

void DLL_IntToLetra(FxTexto *resultado, int32_t numero) {
    abi::devolveTexto(resultado, [&] { return intToLetra(numero); });
}

// The fallback 0 is returned as a plain number, so a caller that needs to know about a failure has
// to read the error slot.
int32_t DLL_LetraToInt(const FxTexto *letra) {
    return abi::protege<int32_t>(0, [&] { return letraToInt(abi::texto(letra)); });
}
