#include "monitor/arquivo_conexao.h"

#include <QDir>

#include "utility/dialogs.h"

namespace qxs::monitor {

std::optional<client::ArquivoConexao> LeArquivoConexao(const QString &pasta) {
    auto conexao = client::leConexaoDat(pasta, client::LeituraLinhas::ComoEscritas);
    if (!conexao)
        utility::mostraErro(QStringLiteral("Arquivo \r\n[") +
                            QDir(pasta).absoluteFilePath(QString::fromLatin1(client::kArquivoConexaoCliente)) +
                            QStringLiteral("]\r\nnão foi localizado."));
    return conexao;
}

}  // namespace qxs::monitor
