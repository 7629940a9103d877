/*
 * Reads a package's list and rethrows a missing list as ErroInstalacao with the same text; other
 * exceptions pass unchanged.
 */
#include "setup/lista_pacote.h"

namespace qxs::setup {

ListaPacote LeArquivosAtualizacao(const QString &caminho) {
    try {
        return common::LeListaPacote(caminho);
    } catch (const common::ErroListaAusente &erro) {
        throw ErroInstalacao(QString::fromStdString(erro.what()));
    }
}

}  // namespace qxs::setup
