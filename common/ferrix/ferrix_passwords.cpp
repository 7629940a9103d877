// The configuration program's wrappers: they import DLL_Cript and DLL_DeCript.
#include "common/ferrix_client.h"
#include "ferrix_text.h"

namespace qxs::common {

QString cript(const QString &texto) {
    const FxTexto argumento = ferrix::argumento(texto);
    FxTexto resultado{nullptr, 0};
    DLL_Cript(&resultado, &argumento);
    // Received before the error is raised, so that the library's text is released even when the
    // next line throws.
    const QString embaralhado = ferrix::recebe(resultado);
    levantaErroDaBiblioteca();
    return embaralhado;
}

QString deCript(const QString &texto) {
    const FxTexto argumento = ferrix::argumento(texto);
    FxTexto resultado{nullptr, 0};
    DLL_DeCript(&resultado, &argumento);
    // Same order as in cript: copy and release first, then raise, so an exception leaves no
    // library text behind.
    const QString plano = ferrix::recebe(resultado);
    levantaErroDaBiblioteca();
    return plano;
}

}  // namespace qxs::common
