/* A libFerrix01.so that has DLL_IsNumber, DLL_MessageDlgVesk and the helpers but lacks DLL_NumStr, for the
   load test. */
#include "ferrix01.h"

#include <stddef.h>

bool DLL_IsNumber(const FxTexto *texto) {
    return texto != NULL && texto->tamanho > 0;
}

int32_t DLL_MessageDlgVesk(const FxTexto *mensagem, uint8_t tipo, uint16_t botoes, int32_t ajuda, uint8_t padrao) {
    (void)mensagem, (void)tipo, (void)botoes, (void)ajuda;
    return padrao;
}

int32_t FX_UltimoErro(FxTexto *mensagem) {
    if (mensagem != NULL) {
        mensagem->dados = NULL;
        mensagem->tamanho = 0;
    }
    return FX_SEM_ERRO;
}

void FX_LiberaTexto(FxTexto *texto) {
    if (texto != NULL) {
        texto->dados = NULL;
        texto->tamanho = 0;
    }
}
