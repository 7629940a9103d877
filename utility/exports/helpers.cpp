// The helper exports of the C interface: release of results and the error slot.
#include <cstdlib>

#include "ferrix01.h"
#include "utility/c_abi.h"

using namespace qxs::utility;

void FX_LiberaTexto(FxTexto *texto) {
    if (texto == nullptr) return;
    std::free(texto->dados);
    *texto = FxTexto{nullptr, 0};
}

void FX_LiberaTexto8(FxTexto8 *texto) {
    if (texto == nullptr) return;
    std::free(texto->dados);
    *texto = FxTexto8{nullptr, 0};
}

void FX_LiberaListaTextos(FxListaTextos *lista) {
    if (lista == nullptr) return;
    for (int32_t i = 0; i < lista->quantidade; ++i) FX_LiberaTexto(&lista->itens[i]);
    std::free(lista->itens);
    *lista = FxListaTextos{nullptr, 0};
}

int32_t FX_UltimoErro(FxTexto *mensagem) {
    const int32_t classe = abi::classeUltimoErro();
    if (mensagem != nullptr) {
        *mensagem = FxTexto{nullptr, 0};
        try {
            abi::escreveTexto(mensagem, abi::mensagemUltimoErro());
        } catch (...) {
            // No memory for the message: the class alone is reported.
        }
    }
    return classe;
}
