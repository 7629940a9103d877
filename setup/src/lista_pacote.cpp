#include "setup/lista_pacote.h"

namespace qxs::setup {

ListaPacote LeArquivosAtualizacao(const QString &caminho) {
    try {
        return common::LeListaPacote(caminho);
    } catch (const common::ErroListaAusente &erro) {
        throw ErroInstalacao(QString::fromStdString(erro.what()));
    }
}

bool NomeArquivoSimples(const QString &nome) {
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String("..")) return false;
    if (nome.contains(u'/') || nome.contains(u'\\') || nome.contains(u'\0')) return false;
    return !(nome.size() >= 2 && nome[1] == u':' && nome[0].isLetter());
}

}  // namespace qxs::setup
