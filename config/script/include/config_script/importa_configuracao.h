#pragma once

// The import of a configuration script (ImportaConfiguracao). The script's statements are never run: each
// insert is split into columns and values and merged by primary key into a copy of its table read once,
// and each table's changes go to the server as one change packet (ApplyUpdatesMem, no error allowed), all
// in one server transaction on the session's own connection. Any error rolls everything back. After the
// commit the database triggers are created again from the imported catalogue QXS_GATILHO (the file's
// trigger items are never run).
//
// Merge rules per row: a row found by its key is updated, else inserted; a column the statement does not
// name becomes null; an existing QXS_PARAMETROS_SERVICO row is left as it is; an existing QXS_REGISTROS
// row keeps its connection (BANCO, CONEXAO, USUARIO, SENHA, HOST); an express import changes only the
// express tables. Only tables whose name begins with "QXS_" and that the database holds are accepted.

#include <QString>
#include <QStringList>

namespace qxs::client {
class TdmConexaoQxSZK;
}

namespace qxs::config {

class ProgressoScript;

inline const QString kConfirmaImportacao =
    QStringLiteral("Esse processo irá sobregravar as tabelas do sistema QxSZK.\n\rConfirma a sua execução?");
inline const QString kArquivoInvalido = QStringLiteral("Arquivo inválido");
inline const QString kImportacaoSucesso = QStringLiteral("Importação realizada com sucesso");
inline const QString kErroImportar = QStringLiteral("Erro ao importar arquivo. ");
inline const QString kLogImportacao = QStringLiteral("LogImportacao.txt");
inline const QString kErroDeletarFuncoes = QStringLiteral("Erro ao deletar os registros de funções da base");
inline const QString kErroDeletarBase = QStringLiteral("Erro ao deletar os registros da base");

// The tables that an import with delete leaves alone (with the price lists, prefix QXS_PPSZK_, which no
// export writes), and the three it empties last.
QStringList TabelasForaDaExclusao();
inline const QString kPrefixoListasPreco = QStringLiteral("QXS_PPSZK_");
// The tables an express import changes.
QStringList TabelasExpressas();

struct ResultadoImportacao {
    bool executada = false;        // confirmed and the file opened
    bool gravada = false;          // the transaction was committed
    bool gatilhosCriados = false;  // committed, and every trigger of the catalogue was created
    QString erro;                  // why it was not committed (empty when it was, or was not run)
};

// `exclui` empties the delete set first; `silencioso` asks nothing and shows no dialog (the progress list
// and the log then carry the messages); `expressa` limits the import to the express tables. The header
// lines of the file are not read here: the caller decides. Progress may be null.
ResultadoImportacao ImportaConfiguracao(client::TdmConexaoQxSZK &conexao, const QString &arquivo, bool exclui,
                                        ProgressoScript *progresso, bool silencioso, bool expressa);

}  // namespace qxs::config
