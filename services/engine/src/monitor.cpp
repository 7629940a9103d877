// The monitor rows of QXS_MONITOR and the heartbeat files.

#include <QFile>
#include <stdexcept>

#include "engine/server_sql.h"
#include "rpc/errors.h"
#include "rtl/clock.h"
#include "services/rotinas_teste.h"
#include "services/sv_col_exp.h"

namespace qxs::services {

namespace {

// Counting first decides between update and insert, since each has its own column list.
const QString kSqlMonitorExiste =
    QStringLiteral("select count(*) from QXS_MONITOR where NUMERO_DN = :NUMERO_DN and SERVICO = :SERVICO");
// %1 takes a ready-made SQL expression for the date and time, put in with arg(); the other values
// are bound parameters.
const QString kSqlMonitorAtualiza = QStringLiteral(
    "update QXS_MONITOR set STATUS = :STATUS, DTR_STATUS = %1, VERSAO = :VERSAO where NUMERO_DN = :NUMERO_DN "
    "and SERVICO = :SERVICO");
const QString kSqlMonitorInsere = QStringLiteral(
    "insert into QXS_MONITOR (NUMERO_DN, SERVICO, DESCRICAO, DTR_STATUS, STATUS, OPERACAO, VERSAO) values "
    "(:NUMERO_DN, :SERVICO, :DESCRICAO, %1, :STATUS, null, :VERSAO)");

}  // namespace

void TdmSvColExp::Sinaliza_Atividade_Monitor(const QString &servico, const QString &descricao,
                                             const QString &versao, const QString &status) {
    // Stamped before any database work, so the time moves on even when the write fails.
    tPbUltMon = rtl::now();
    // Only the collector row stores the version passed in; every other service is recorded with
    // VersaoPrograma.
    const QString versaoLinha = servico == kServicoCollector ? versao : VersaoPrograma;
    client::ComandoSql comando;
    QString erro;
    try {
        AbreComParametros(cdsGenerico, kSqlMonitorExiste,
                          {ParametroTexto(QStringLiteral("NUMERO_DN"), sPbNumeroDN),
                           ParametroTexto(QStringLiteral("SERVICO"), servico)});
        const bool existe = !cdsGenerico.isEmpty() && cdsGenerico.field(0).asInteger() > 0;
        cdsGenerico.close();
        const QString agora = engine::dataHoraPSql(DataHoraBD(), conexao_.sPbBancoRemoto);
        const client::ParametroSql dealer = ValorTexto(QStringLiteral("NUMERO_DN"), sPbNumeroDN);
        const client::ParametroSql chave = ValorTexto(QStringLiteral("SERVICO"), servico);
        // Only the first letter of the status is stored, so "Ativo" would be written as "A".
        const client::ParametroSql letra = ValorTexto(QStringLiteral("STATUS"), status.left(1));
        const client::ParametroSql versaoValor = ValorTexto(QStringLiteral("VERSAO"), versaoLinha);
        if (existe)
            comando = {kSqlMonitorAtualiza.arg(agora), {letra, versaoValor, dealer, chave}};
        else
            comando = {
                kSqlMonitorInsere.arg(agora),
                {dealer, chave, ValorTexto(QStringLiteral("DESCRICAO"), descricao), letra, versaoValor}};
        // A refused command reports through its return value, while the queries above may throw;
        // both end up in erro and share the handling below.
        if (!conexao_.ExecutaDMLParam(comando)) erro = conexao_.GetMensagemErro();
    } catch (const std::exception &falha) {
        // An exception may have skipped the close above, and cdsGenerico is shared with other
        // queries.
        cdsGenerico.close();
        erro = rpc::errorText(falha);
    }
    // Without a log file name, a failure is neither logged nor raised, and the caller sees a
    // normal return.
    if (erro.isEmpty() || ArquivoLog().isEmpty()) return;
    // An empty command means the failure came before the update or insert was built, so the
    // existence query is logged in its place.
    GravaLog(QStringLiteral("Erro ao gravar qxs_monitor: SQL [") +
             (comando.comando.isEmpty() ? kSqlMonitorExiste : comando.comando) + QStringLiteral("] ERRO [") +
             erro + u']');
    throw std::runtime_error(erro.toStdString());
}

void TdmSvColExp::Sinaliza_Atividade_Collector(const QString &endereco) {
    // A given address is remembered, so later calls with an empty one test the same service again.
    if (!endereco.isEmpty()) sPvURLServico = endereco;
    QString status = QStringLiteral("P");
    QString versao;
    // The status stays "P" when no address is known or the service does not answer as active;
    // versao is then whatever Servico_Ativo left in it, or empty if it was not called.
    if (!sPvURLServico.isEmpty() && Servico_Ativo(sPvURLServico, versao)) status = QStringLiteral("A");
    Sinaliza_Atividade_Monitor(kServicoCollector, kDescricaoCollector, versao, status);
}

void TdmSvColExp::GravaArquivoOK(const QString &caminho) {
    QFile arquivo(caminho);
    // Truncate leaves just the newest line in the file. If it cannot be opened, the heartbeat is
    // skipped without an error.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    arquivo.write(LinhaArquivoOK(rtl::now()).toLatin1());
}

}  // namespace qxs::services
