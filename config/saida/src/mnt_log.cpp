/*
 * Searches the service log, shows the documents of the current row, saves edits, puts a message
 * back in its sending queue and clears the stored documents of a period. The rows live in
 * cdsPvLog, which btnProcurarClick fills and the row actions then read. Since the list carries no
 * XML and no key of its own, condicaoIdentidade finds a row again by time, service and record. A
 * resend changes the queue row first, then the command, and then reads the log row again.
 */
#include "config/mnt_log.h"

#include <map>

#include "config/consulta_parametros.h"
#include "config/filtro_consulta.h"
#include "config/mensagens.h"
#include "db/kind.h"

namespace qxs::config {

namespace {

using utility::TipoDialogo;

// The aliases ILO and COM are part of the contract: consultaLog and condicaoIdentidade write their
// conditions with them. The outer join keeps log rows that have no command.
const QString kColunasLog = QStringLiteral(
    "select ILO.ID_SERVICO, ILO.ID_REGISTRO, ILO.NOME_REGISTRO, ILO.TIPO_SERVICO, ILO.NUMERO_DN, "
    "ILO.DATA_HORA, "
    "ILO.STATUS, ILO.COMPLEMENTO, ILO.ID_COMANDO, ILO.ID_DMS, ILO.CONVERSATION_ID, ILO.ENVIO_MANUAL "
    "from QXS_LOG ILO left outer join QXS_COMANDO COM on COM.ID = ILO.ID_COMANDO");
// Uses the same aliases as the list, so the condition from condicaoIdentidade fits both selects.
// STATUS_COMANDO is null when the row has no command.
const QString kDocumentosLog = QStringLiteral(
    "select ILO.XML_ENVIADO, ILO.XML_RECEBIDO, COM.STATUS as STATUS_COMANDO "
    "from QXS_LOG ILO left outer join QXS_COMANDO COM on COM.ID = ILO.ID_COMANDO");
const QString kOrdemLog = QStringLiteral(" order by ILO.DATA_HORA desc");
// Both names at the width of the wider column (NOME_WS), so that no name is cut or refused.
const QString kServicos = QStringLiteral(
    "select distinct cast(NOME_SERVICO as varchar(100)) as NOME from QXS_CONFIG_OUVEX "
    "union select distinct cast(NOME_WS as varchar(100)) as NOME from QXS_WEBSERVICES");
const QString kComplementoComando = QStringLiteral("select COMPLEMENTO_SQL from QXS_COMANDO where ID = :ID");
const QString kMarcaReenviado = QStringLiteral("update QXS_COMANDO set STATUS = 'R' where ID = :ID");
// The documents of the period: from the first day at 00:00:00 up to, not including, the day after the last.
const QString kLimpaDocumentos = QStringLiteral(
    "update QXS_LOG set XML_ENVIADO = null, XML_RECEBIDO = null "
    "where DATA_HORA >= :DATA_INICIAL and DATA_HORA < :DATA_FINAL "
    "and (XML_ENVIADO is not null or XML_RECEBIDO is not null)");
// Takes the milliseconds off the stored time, so that it can equal a parameter cut to whole
// seconds.
const QString kSqlServerSemMilissegundos =
    QStringLiteral("dateadd(ms, - DATEPART(ms, ILO.DATA_HORA), ILO.DATA_HORA) = ");

client::ParametroSql inteiro(const QString &nome, qint64 valor) {
    return {nome, dataset::FieldType::LargeInt, db::Value(valor)};
}

}  // namespace

client::ComandoSql consultaLog(const FiltroLog &filtro) {
    CondicoesConsulta condicoes;
    condicoes.prefixo(QStringLiteral("ILO.ID_SERVICO"), QStringLiteral("SERVICO"), filtro.servico);
    // The fraction 1.0 moves the end to the midnight after the last day, so that the whole of that
    // day is covered; 0 would stop at its first instant.
    condicoes.entre(QStringLiteral("ILO.DATA_HORA"), filtro.dataInicial, filtro.dataFinal, 1.0);
    condicoes.igual(QStringLiteral("ILO.STATUS"), QStringLiteral("STATUS"), filtro.status);
    condicoes.prefixo(QStringLiteral("ILO.ID_DMS"), QStringLiteral("ID_DMS"), filtro.idDms);
    condicoes.prefixo(QStringLiteral("ILO.COMPLEMENTO"), QStringLiteral("COMPLEMENTO"), filtro.idRegistro);
    // This also drops rows without a command, because their COM.STATUS is null and never equals
    // 'E'.
    if (filtro.somenteErro) condicoes.fixa(QStringLiteral("COM.STATUS = 'E'"));
    return {kColunasLog + condicoes.where() + kOrdemLog, condicoes.parametros()};
}

std::optional<DestinoReenvio> destinoReenvio(const QString &idServico) {
    // The key must equal ID_SERVICO exactly, spaces and case included. Table and flag names are
    // joined into the SQL text by reenviaFila, since identifiers cannot be bound, so they must
    // stay constants from this map. Several services may share one destination.
    static const std::map<QString, DestinoReenvio> destinos = {
        {QStringLiteral("OrderService -> SubscriptionData"), {"QXS_ORDER_ENV", "ENVIADO_ORDERSERVICE"}},
        {QStringLiteral("Pramelbox -> SubscriptionData"), {"QXS_ORDER_ENV", "ENVIADO_PRAMELBOX"}},
        {QStringLiteral("OrderServiceParts -> SubscriptionData"),
         {"QXS_ORDER_ENV", "ENVIADO_ORDERSERVICEPARTS"}},
        {QStringLiteral("WarrantyProcessing -> DeleteOrder"), {"QXS_WARRANTY_DELSET", "ENVIADO"}},
        {QStringLiteral("WarrantyProcessing -> SetClaimStatus"), {"QXS_WARRANTY_DELSET", "ENVIADO"}},
        {QStringLiteral("WarrantyProcessing -> ProcessOrder"), {"QXS_WARRANTY_ENV", "ENVIADO"}},
    };
    const auto achado = destinos.find(idServico);
    if (achado == destinos.end()) return std::nullopt;
    return achado->second;
}

// Gives the where clause and its parameters for one log row, to be appended to either of the two
// log selects. The time is compared in whole seconds on SQL Server and as it stands on the other
// databases.
client::ComandoSql condicaoIdentidade(const IdentidadeLog &linha, const QString &bancoRemoto) {
    client::ComandoSql comando;
    db::Value dataHora = linha.dataHora;
    if (db::databaseKindFromName(bancoRemoto) == db::DatabaseKind::SqlServer) {
        db::Timestamp segundo = dataHora.toTimestamp();
        // Cuts the parameter just as the SQL cuts the column: 10:15:30.250 becomes 10:15:30.000.
        // Both sides must be cut, or a row with milliseconds would not match.
        segundo.time.ticks -= segundo.time.ticks % db::TimeOfDay::ticksPerSecond;
        dataHora = db::Value(segundo);
        comando.comando =
            QStringLiteral(" where ") + kSqlServerSemMilissegundos + QStringLiteral(":DATA_HORA");
    } else {
        comando.comando = QStringLiteral(" where ILO.DATA_HORA = :DATA_HORA");
    }
    comando.parametros.append({QStringLiteral("DATA_HORA"), dataset::FieldType::DateTime, dataHora});
    comando.comando += QStringLiteral(" and ILO.ID_SERVICO = :ID_SERVICO");
    comando.parametros.append(
        {QStringLiteral("ID_SERVICO"), dataset::FieldType::String, db::Value(linha.servico)});
    // An empty record is looked up as null, because in SQL an equality with null never holds.
    if (linha.registro.isEmpty()) {
        comando.comando += QStringLiteral(" and ILO.ID_REGISTRO is null");
    } else {
        comando.comando += QStringLiteral(" and ILO.ID_REGISTRO = :ID_REGISTRO");
        comando.parametros.append(
            {QStringLiteral("ID_REGISTRO"), dataset::FieldType::String, db::Value(linha.registro)});
    }
    return comando;
}

MntLogLogica::MntLogLogica(client::TdmConexaoQxSZK &conexao) : conexao_(conexao) {}

bool MntLogLogica::CarregaServicos() {
    return conexao_.RetornaDataset(cdsPvServico, kServicos, QString());
}

int MntLogLogica::btnProcurarClick(const FiltroLog &filtro) {
    // The old rows go first, so a search that fails does not leave the previous result looking
    // like the new one.
    cdsPvLog.reset();
    const client::ComandoSql consulta = consultaLog(filtro);
    if (!RetornaDatasetParametros(conexao_, cdsPvLog, consulta.comando, consulta.parametros)) {
        mostraMensagem(TipoDialogo::Erro, conexao_.GetMensagemErro());
        return 0;
    }
    // A return of 0 can mean failure or no rows; only the dialog tells them apart.
    if (cdsPvLog->isEmpty()) mostraMensagem(TipoDialogo::Aviso, kNenhumLogEncontrado);
    return cdsPvLog->recordCount();
}

// Reads the current row, so cdsPvLog must be loaded and not empty; the callers check that first.
IdentidadeLog MntLogLogica::identidadeAtual() {
    return {cdsPvLog->field(QStringLiteral("DATA_HORA")).value(),
            cdsPvLog->field(QStringLiteral("ID_SERVICO")).asString(),
            cdsPvLog->field(QStringLiteral("ID_REGISTRO")).asString()};
}

std::optional<DocumentosLog> MntLogLogica::tabManutencaoShow() {
    if (!cdsPvLog || cdsPvLog->isEmpty()) return std::nullopt;
    const client::ComandoSql onde = condicaoIdentidade(identidadeAtual(), conexao_.sPbBancoRemoto);
    std::unique_ptr<dataset::ClientDataSet> linha;
    // A failed query and a row that is gone both end as nullopt, without a dialog.
    if (!RetornaDatasetParametros(conexao_, linha, kDocumentosLog + onde.comando, onde.parametros) ||
        linha->isEmpty())
        return std::nullopt;
    return DocumentosLog{linha->field(QStringLiteral("XML_ENVIADO")).asString(),
                         linha->field(QStringLiteral("XML_RECEBIDO")).asString(),
                         linha->field(QStringLiteral("STATUS_COMANDO")).asString()};
}

bool MntLogLogica::navManutencaoGrava() {
    // Nothing loaded or nothing changed counts as saved, so the caller can go on.
    if (!cdsPvLog || cdsPvLog->changeCount() == 0) return true;
    if (conexao_.ApplyUpdatesMem(*cdsPvLog, QStringLiteral("QXS_LOG"), 0)) return true;
    mostraMensagem(TipoDialogo::Erro, conexao_.GetMensagemErro());
    return false;
}

// The queue row of the command's complement back to not sent. False when the command, its complement (a whole
// number) or the queue row is missing, or the update fails: nothing was queued again.
bool MntLogLogica::reenviaFila(const DestinoReenvio &destino, qint64 idComando) {
    std::unique_ptr<dataset::ClientDataSet> comando;
    if (!RetornaDatasetParametros(conexao_, comando, kComplementoComando,
                                  {inteiro(QStringLiteral("ID"), idComando)}) ||
        comando->isEmpty())
        return false;
    bool numero = false;
    // COMPLEMENTO_SQL is text: " 42 " gives 42, while an empty text or "42a" leaves numero false
    // and ends the resend.
    const qint64 idOrdenv =
        comando->field(QStringLiteral("COMPLEMENTO_SQL")).asString().trimmed().toLongLong(&numero);
    if (!numero) return false;
    const client::ParametroSql chave = inteiro(QStringLiteral("ID_ORDENV"), idOrdenv);
    // An update that matches no row is not an SQL error, so the queue row is looked up first;
    // otherwise a missing row could pass for a successful resend.
    std::unique_ptr<dataset::ClientDataSet> fila;
    if (!RetornaDatasetParametros(conexao_, fila,
                                  QStringLiteral("select ID_ORDENV from ") + destino.tabela +
                                      QStringLiteral(" where ID_ORDENV = :ID_ORDENV"),
                                  {chave}) ||
        fila->isEmpty())
        return false;
    return conexao_.ExecutaDMLParam({QStringLiteral("update ") + destino.tabela + QStringLiteral(" set ") +
                                         destino.flag + QStringLiteral(" = 'N' where ID_ORDENV = :ID_ORDENV"),
                                     {chave}});
}

bool MntLogLogica::releLinha(const IdentidadeLog &linha) {
    const client::ComandoSql onde = condicaoIdentidade(linha, conexao_.sPbBancoRemoto);
    std::unique_ptr<dataset::ClientDataSet> relida;
    if (!RetornaDatasetParametros(conexao_, relida, kColunasLog + onde.comando, onde.parametros) ||
        relida->isEmpty())
        return false;
    // The list is replaced only once the row has been read, and then holds just what matched the
    // identity instead of the whole search. On failure the old list stays.
    cdsPvLog = std::move(relida);
    return true;
}

void MntLogLogica::btnReenviaClick() {
    if (!cdsPvLog || cdsPvLog->isEmpty()) return;
    const auto destino = destinoReenvio(cdsPvLog->field(QStringLiteral("ID_SERVICO")).asString());
    // A service without a known queue is left alone, with no dialog.
    if (!destino) return;
    const dataset::Field comando = cdsPvLog->field(QStringLiteral("ID_COMANDO"));
    const qint64 idComando = comando.asInteger();
    // The null test comes first and stops the evaluation, so the number read above is not used for
    // a row without a command.
    if (comando.isNull() || !reenviaFila(*destino, idComando)) {
        mostraMensagem(TipoDialogo::Erro, kErroReenviar);
        return;
    }
    // The queue row is already set to 'N' by now, so a failure to mark the command is reported but
    // not undone, and the row is still read again.
    if (!conexao_.ExecutaDMLParam({kMarcaReenviado, {inteiro(QStringLiteral("ID"), idComando)}}))
        mostraMensagem(TipoDialogo::Erro, kErroMarcarReenviado);
    // The identity is copied out of cdsPvLog before releLinha replaces that dataset.
    if (!releLinha(identidadeAtual())) mostraMensagem(TipoDialogo::Erro, kErroReler);
}

void MntLogLogica::btnExcluirClick(const QDate &inicio, const QDate &fim) {
    if (!inicio.isValid() || !fim.isValid()) {
        mostraMensagem(TipoDialogo::Aviso, kPeriodoLimpezaObrigatorio);
        return;
    }
    // Asked only once both dates are valid, so the user never confirms a period that cannot be
    // cleared.
    if (!confirmaSimNao(kConfirmaLimpeza)) return;
    // For 1 to 31 March the limits are 1 March and 1 April, both at 00:00; the statement's strict
    // < leaves the second one out.
    const client::ComandoSql limpa{
        kLimpaDocumentos,
        {{QStringLiteral("DATA_INICIAL"), dataset::FieldType::DateTime, dataHoraDoDia(inicio)},
         {QStringLiteral("DATA_FINAL"), dataset::FieldType::DateTime, dataHoraDoDia(fim, 1.0)}}};
    if (conexao_.ExecutaDMLParam(limpa))
        mostraMensagem(TipoDialogo::Informacao, kLimpezaSucesso);
    else
        mostraMensagem(TipoDialogo::Aviso, kErroLimpeza + conexao_.GetMensagemErro());
}

}  // namespace qxs::config
