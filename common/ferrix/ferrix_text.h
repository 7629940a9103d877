#pragma once

#include <QString>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "ferrix01.h"

// Texts across the library's C interface, for the wrappers.
namespace qxs::common::ferrix {

// A borrowed view of the text for the length of one call.
inline FxTexto argumento(const QString &texto) {
    if (texto.size() > std::numeric_limits<std::int32_t>::max()) {
        throw std::length_error("Texto longo demais para a biblioteca utilitária");
    }
    return FxTexto{const_cast<char16_t *>(reinterpret_cast<const char16_t *>(texto.utf16())),
                   static_cast<std::int32_t>(texto.size())};
}

// The library's text result as a QString; the result is released.
inline QString recebe(FxTexto &resultado) {
    QString texto(reinterpret_cast<const QChar *>(resultado.dados), resultado.tamanho);
    FX_LiberaTexto(&resultado);
    return texto;
}

}  // namespace qxs::common::ferrix
