/*
 * Opens and closes the module's client data sets behind three schedule forms and builds the day
 * agenda's query. The sets belong to the module, so each form leaves them closed, and the schedule
 * editor adds its own limits to the post rule only while it is open. The day view stores statement
 * and bound values in the set, which lets a refresh simply reopen it.
 */
#include "config/agenda.h"

#include "config/filtro_consulta.h"
#include "utility/dialogs.h"

namespace qxs::config {

namespace {

constexpr qint64 kIntervaloMinimo = 2;
constexpr qint64 kIntervaloMaximo = 1380;
constexpr qint64 kExecucoesMaximo = 715;
// The last moment of a day the agenda shows: 0.9999 of a day (23:59:51).
constexpr double kFimDoDia = 0.9999;

// The inner join drops day rows whose PROCESSO has no match in QXS_PROCESSOS.
const QString kAgendaDia = QStringLiteral(
    "select AD.DATAHORA, AD.PROCESSO, AD.STATUS, PR.DES_PROCESSO from QXS_AGENDA_DIA AD "
    "inner join QXS_PROCESSOS PR on PR.PROCESSO = AD.PROCESSO");
const QString kOrdemAgendaDia = QStringLiteral(" order by AD.DATAHORA, AD.PROCESSO");

void abre(dataset::ClientDataSet &cds) {
    cds.close();
    cds.open();
}

}  // namespace

std::optional<QString> limitesAgenda(qint64 intervaloMinutos, qint64 quantidadeExecucoes) {
    if (intervaloMinutos < kIntervaloMinimo || intervaloMinutos > kIntervaloMaximo)
        return kErroIntervaloAgenda;
    if (quantidadeExecucoes < 0 || quantidadeExecucoes > kExecucoesMaximo) return kErroExecucoesAgenda;
    return std::nullopt;
}

AgendaLogica::AgendaLogica(services::TdmSvColExp &modulo) : modulo_(modulo) {}

AgendaLogica::~AgendaLogica() {
    // The installed rule captures `this`, so it must not outlive the object when FormClose was not
    // called.
    if (aberta_) modulo_.cdsAgenda.beforePost = regraModulo_;
}

void AgendaLogica::FormShow() {
    abre(modulo_.cdsProcesso);
    // The module's rule is saved only on the first show; a second show would otherwise save this
    // form's own rule, which would then call itself without end.
    if (!aberta_) {
        regraModulo_ = modulo_.cdsAgenda.beforePost;
        aberta_ = true;
    }
    modulo_.cdsAgenda.beforePost = [this](dataset::ClientDataSet &cds) -> std::optional<QString> {
        if (regraModulo_) {
            // A refusal by the module's rule comes first and gets no dialog here.
            if (auto recusa = regraModulo_(cds)) return recusa;
        }
        const dataset::Field intervalo = cds.field(QStringLiteral("INTERVALO_MINUTOS"));
        // A null interval counts as 0, below the minimum of 2, so it is refused.
        const auto recusa = limitesAgenda(intervalo.isNull() ? 0 : intervalo.asInteger(),
                                          cds.field(QStringLiteral("QUANTIDADE_EXECUCOES")).asInteger());
        if (recusa) utility::mostraErro(*recusa);
        return recusa;
    };
    abre(modulo_.cdsAgenda);
}

void AgendaLogica::FormClose() {
    modulo_.cdsAgenda.close();
    modulo_.cdsProcesso.close();
    if (aberta_) modulo_.cdsAgenda.beforePost = regraModulo_;
    aberta_ = false;
}

void ExcecoesAgendaLogica::FormShow() {
    abre(modulo_.cdsProcComb);
    abre(modulo_.cdsExcAgenda);
}

void ExcecoesAgendaLogica::FormClose() {
    modulo_.cdsExcAgenda.close();
    modulo_.cdsProcComb.close();
}

client::ComandoSql consultaAgendaDia(const std::optional<FiltroAgDia> &filtro) {
    CondicoesConsulta condicoes;
    if (filtro) {
        condicoes.entre(QStringLiteral("AD.DATAHORA"), filtro->dataInicial, filtro->dataFinal, kFimDoDia);
        if (filtro->sPbProcSel != kProcessoTodos)
            condicoes.igual(QStringLiteral("AD.PROCESSO"), QStringLiteral("PROCESSO"), filtro->sPbProcSel);
    }
    return {kAgendaDia + condicoes.where() + kOrdemAgendaDia, condicoes.parametros()};
}

void AgendaDiaLogica::FormShow(const std::optional<FiltroAgDia> &filtro) {
    const client::ComandoSql consulta = consultaAgendaDia(filtro);
    dataset::ClientDataSet &cds = modulo_.cdsAgDia;
    cds.close();
    cds.setCommandText(consulta.comando);
    // Values of an earlier filter must go, since the new statement may bind fewer.
    cds.params().clear();
    for (const client::ParametroSql &parametro : consulta.parametros)
        cds.params().append(client::parametroDoProvedor(parametro));
    cds.open();
}

void AgendaDiaLogica::Atualiza() {
    abre(modulo_.cdsAgDia);
}

void AgendaDiaLogica::FormClose() {
    modulo_.cdsAgDia.close();
}

}  // namespace qxs::config
