/*
 * Turns the error class and message that the library keeps for its last call into a C++ exception,
 * returning normally only for FX_SEM_ERRO.
 */
#include <new>
#include <stdexcept>

#include "common/ferrix_client.h"
#include "ferrix_text.h"
#include "rtl/errors.h"

namespace qxs::common {

void levantaErroDaBiblioteca() {
    FxTexto mensagem{nullptr, 0};
    const std::int32_t classe = FX_UltimoErro(&mensagem);
    // Taken before the switch because recebe also releases the library's text, which every way out
    // below needs, even where the message goes unused.
    const QString texto = ferrix::recebe(mensagem);
    switch (classe) {
        case FX_SEM_ERRO:
            return;
        case FX_ERRO_CONVERSAO:
            throw rtl::EConvertError(texto);
        case FX_ERRO_DIVISAO_POR_ZERO:
            throw rtl::EDivByZero(texto);
        case FX_ERRO_CONVERSAO_TIPO:
            throw rtl::EInvalidCast(texto);
        case FX_ERRO_ARGUMENTO:
            throw std::invalid_argument(texto.toStdString());
        case FX_ERRO_MEMORIA:
            throw std::bad_alloc();
        default:
            throw std::runtime_error(texto.toStdString());
    }
}

}  // namespace qxs::common
