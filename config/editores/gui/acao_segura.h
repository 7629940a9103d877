#pragma once

// The controls' actions run through seguro(): an error that reaches a window's action (the server gone, an
// open the server refused) is shown in an error dialog, never thrown into the window toolkit's event loop.

#include <exception>
#include <type_traits>
#include <utility>

#include "rpc/errors.h"
#include "utility/dialogs.h"

namespace qxs::config {

template <class Acao>
auto seguro(Acao acao) {
    // The signal's arguments reach an action that takes them; an action without parameters gets none.
    return [acao = std::move(acao)](auto &&...argumentos) {
        try {
            if constexpr (std::is_invocable_v<Acao, decltype(argumentos)...>)
                acao(std::forward<decltype(argumentos)>(argumentos)...);
            else
                acao();
        } catch (const std::exception &erro) {
            utility::mostraErro(rpc::errorText(erro));
        }
    };
}

}  // namespace qxs::config
