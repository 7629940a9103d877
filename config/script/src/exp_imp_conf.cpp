/*
 * Holds the choices for an export or import run, starts the matching one on the chosen file and
 * passes its progress lines to a listener as they arrive.
 */
#include "config_script/exp_imp_conf.h"

#include "config_script/exporta_configuracao.h"
#include "config_script/importa_configuracao.h"
#include "config/mensagens.h"

namespace qxs::config {

void ExpImpConfLogica::setExpressa(bool expressa) {
    expressa_ = expressa;
    if (expressa) limpaBase = false;
}

void ExpImpConfLogica::adiciona(const QString &linha) {
    linhas_.append(linha);
    if (aoAdicionar) aoAdicionar(linha);
}

void ExpImpConfLogica::executa() {
    // Repeated from setExpressa, so that a limpaBase set after that call still has no effect in an
    // express run.
    if (expressa_) limpaBase = false;
    linhas_.clear();
    if (arquivo.trimmed().isEmpty()) {
        mostraMensagem(utility::TipoDialogo::Informacao, kInformeArquivo);
        return;
    }
    if (processo == Processo::Importacao)
        ImportaConfiguracao(conexao_, arquivo, limpaBase, this, false, expressa_);
    else
        ExportaConfiguracao(conexao_, arquivo, limpaBase, expressa_, this);
}

}  // namespace qxs::config
