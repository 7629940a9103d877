// The collector's wrappers: they import DLL_IsNumber and DLL_NumStr.
#include "common/ferrix_client.h"
#include "ferrix_text.h"

namespace qxs::common {

bool isNumber(const QString &texto) {
    const FxTexto argumento = ferrix::argumento(texto);
    const bool resultado = DLL_IsNumber(&argumento);
    // Must directly follow the export: the slot describes the last call on this thread, and the
    // result counts only when no error is raised.
    levantaErroDaBiblioteca();
    return resultado;
}

int numStr(const QString &texto, QChar caractere) {
    // The view borrows the text's own buffer, so texto must stay unchanged until the export
    // returns.
    const FxTexto argumento = ferrix::argumento(texto);
    const std::int32_t resultado = DLL_NumStr(&argumento, caractere.unicode());
    levantaErroDaBiblioteca();
    return resultado;
}

}  // namespace qxs::common
