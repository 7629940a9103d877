#pragma once

// The export of the configuration to a script: the two header lines, then every row of the integration
// tables as an insert statement (QXS_PROCESSOS, QXS_REGISTROS and QXS_WEBSERVICES first, then the others in
// name order, rows in key order), then the database's integration triggers as "{TRIGGER}" items. Runtime
// tables (logs, queues, monitor rows, price lists) are left out, and so are the source passwords
// (QXS_REGISTROS.SENHA is written as null: an encrypted value only opens on the server that wrote it).
//
// The script is written to a temporary file beside the target and takes the target's name only when whole,
// so a failed export leaves no partial script and an older one stays as it was.

#include <QString>
#include <QStringList>

namespace qxs::client {
class TdmConexaoQxSZK;
}

namespace qxs::config {

class ProgressoScript;

inline const QString kExportacaoSucesso = QStringLiteral("Exportação realizada com sucesso");
inline const QString kErroGerar = QStringLiteral("Erro ao gerar arquivo. ");
inline const QString kLogExportacao = QStringLiteral("LogExportacao.txt");

// The tables the export leaves out (besides the price lists, prefix QXS_PPSZK_).
QStringList TabelasForaDaExportacao();
// The tables written first, in this order.
QStringList TabelasExportadasPrimeiro();

// Writes the script at `arquivo` with the headers "[EXCLUI]=S|N" and "[EXPRESSA]=S|N". Its messages are
// dialogs: "Arquivo inválido" when the file cannot be created, "Exportação realizada com sucesso", or
// "Erro ao gerar arquivo. " + the fault (a value no reader could give back names its table, column and
// key). True when the script was written. Progress may be null.
bool ExportaConfiguracao(client::TdmConexaoQxSZK &conexao, const QString &arquivo, bool exclui, bool expressa,
                         ProgressoScript *progresso);

}  // namespace qxs::config
