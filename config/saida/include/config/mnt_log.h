#pragma once

// The logic of the log view `TfrmMntLog` ("Log de Serviços"): the search of the send and call log QXS_LOG,
// one row with its documents and its command's status, read and unread marks and deletions written to
// QXS_LOG, the clean-up of the documents of a period, and the resend of an outbound record.

#include <QDate>
#include <QString>
#include <memory>
#include <optional>

#include "client/conexao_qxszk.h"
#include "dataset/client_data_set.h"

namespace qxs::config {

inline const QString kNenhumLogEncontrado =
    QStringLiteral("Nenhum registro foi encontrado para as opções informadas.");
inline const QString kErroReenviar = QStringLiteral("Erro ao reenviar o registro.");
inline const QString kErroMarcarReenviado = QStringLiteral("Erro ao marcar o registro como reenviado.");
inline const QString kErroReler = QStringLiteral("Erro ao reler os dados.");
inline const QString kPeriodoLimpezaObrigatorio =
    QStringLiteral("Necessário selecionar um período de limpeza!");
inline const QString kConfirmaLimpeza =
    QStringLiteral("Você realmente deseja limpar todos os logs do período selecionado?");
inline const QString kLimpezaSucesso = QStringLiteral("Registros excluídos com sucesso!");
inline const QString kErroLimpeza = QStringLiteral("Erro ao excluir os registros: ");

// The filter tab: every field empty is no condition.
struct FiltroLog {
    QString servico{};    // ID_SERVICO starts with it
    QDate dataInicial{};  // with dataFinal: DATA_HORA from the first day to the last day plus one day
    QDate dataFinal{};
    QString status{};          // 'L' "Lido", 'N' "Não lido", empty: any
    QString idDms{};           // ID_DMS starts with it
    QString idRegistro{};      // COMPLEMENTO starts with it
    bool somenteErro = false;  // only rows whose command's STATUS is 'E'
};

// The statement of a search and its values.
client::ComandoSql consultaLog(const FiltroLog &filtro);

// The queue table and flag that a resend sets back to 'N', by the log row's ID_SERVICO; nullopt for any other
// service.
struct DestinoReenvio {
    QString tabela;
    QString flag;
};
std::optional<DestinoReenvio> destinoReenvio(const QString &idServico);

// The identity of a log row (it has no key): DATA_HORA as read, ID_SERVICO, ID_REGISTRO.
struct IdentidadeLog {
    db::Value dataHora;
    QString servico;
    QString registro;
};
// The conditions that find the row again, for the database kind: on SQL Server the stored value's
// milliseconds are removed and the bound value is cut to the second.
client::ComandoSql condicaoIdentidade(const IdentidadeLog &linha, const QString &bancoRemoto);

// What the maintenance tab shows of the current row.
struct DocumentosLog {
    QString enviado;        // XML_ENVIADO (empty when null)
    QString recebido;       // XML_RECEBIDO
    QString statusComando;  // STATUS of the row's command: 'E', 'S', 'R' or anything else
};

class MntLogLogica {
public:
    explicit MntLogLogica(client::TdmConexaoQxSZK &conexao);

    // FormCreate: the service names (NOME) of the collector's configuration and of the web services.
    bool CarregaServicos();
    // "&Procurar": the rows found (also 0, then with the warning). The form opens the maintenance tab when
    // exactly one row was found.
    int btnProcurarClick(const FiltroLog &filtro);
    // The maintenance tab of the current row; nullopt when the read failed (empty views).
    std::optional<DocumentosLog> tabManutencaoShow();
    // The navigator's Delete and Post: pending changes are written to QXS_LOG; a failure shows the server's
    // text and leaves them pending.
    bool navManutencaoGrava();
    // "Reenvia" on the current row.
    void btnReenviaClick();
    // "Limpar" of "Limpeza do Log".
    void btnExcluirClick(const QDate &inicio, const QDate &fim);

    std::unique_ptr<dataset::ClientDataSet> cdsPvLog;
    std::unique_ptr<dataset::ClientDataSet> cdsPvServico;

private:
    IdentidadeLog identidadeAtual();
    bool reenviaFila(const DestinoReenvio &destino, qint64 idComando);
    bool releLinha(const IdentidadeLog &linha);

    client::TdmConexaoQxSZK &conexao_;
};

}  // namespace qxs::config
