// The editor data sets of the configuration program: their providers, the save on post, delete and cancel,
// the new-row defaults, the display formats and the schedule's rule.

#include "rtl/clock.h"
#include "services/sv_col_exp.h"
#include "utility/dialogs.h"

namespace qxs::services {

namespace {

const QString kRecusaAgenda = QStringLiteral("Para alterar um agendamento, exclua e inclua novamente!");
// Stands in PROCESSO of a cdsExcAgenda row in place of a process name, both as the new-row default
// and for a row posted with a null process.
const QString kTodos = QStringLiteral("<TODOS>");

void Texto(dataset::ClientDataSet &cds, const char *campo, const QString &valor) {
    cds.field(QLatin1String(campo)).setAsString(valor);
}

void Inteiro(dataset::ClientDataSet &cds, const char *campo, qint64 valor) {
    cds.field(QLatin1String(campo)).setValue(db::Value(valor));
}

// Copies the field's value as it is stored rather than through text, and reads it from the current
// row of `origem`: that set must already stand on the intended parent row.
void Copia(dataset::ClientDataSet &destino, dataset::ClientDataSet &origem, const char *campo) {
    destino.field(QLatin1String(campo)).setValue(origem.field(QLatin1String(campo)).value());
}

// After a post: the change goes to the server; a refused one stays pending and the set goes back to edit
// mode, so that the operator can correct it.
void GravaEdita(dataset::ClientDataSet &cds) {
    // Runs as afterPost, so the row has already left edit mode when the server judges it. A result
    // above 0 counts refused changes; with 0 the set stays in browse mode.
    if (cds.applyUpdates(-1) > 0) cds.edit();
}

// After a delete: a refused deletion is undone (the row comes back).
void GravaExclusao(dataset::ClientDataSet &cds) {
    // Since each post and delete is sent at once, the refused deletion is normally the only change
    // pending here to be cancelled.
    if (cds.applyUpdates(-1) > 0) cds.cancelUpdates();
}

}  // namespace

// Must run before any of these sets is opened, because the provider binding and the afterOpen
// display formats are set here. The handlers keep `this` or read sibling sets, which works because
// the sets are members of a module that cannot be copied.
void TdmSvColExp::CriaConjuntosEdicao() {
    const std::pair<dataset::ClientDataSet *, const char *> gravam[] = {
        {&cdsProcesso, "dspProcesso"}, {&cdsRegistro, "dspRegistro"},   {&cdsCampo, "dspCampo"},
        {&cdsGrupos, "dspGrupos"},     {&cdsWSCampos, "dspWSCampos"},   {&cdsWS, "dspWS"},
        {&cdsAgDia, "dspAgDia"},       {&cdsWSC, "dspWSC"},             {&cdsAgenda, "dspAgenda"},
        {&cdsExcAgenda, "dspExcAgenda"}, {&cdsParSvc, "dspParSvc"},     {&cdsParam, "dspParam"},
        {&cdsSAPEnvio, "dspSAPEnvio"}, {&cdsSAPRetorno, "dspSAPRetorno"}};
    // One handler serves both groups of sets. It passes on the connection module's decision, so
    // `conexao_` has to outlive them.
    const auto reconcilia = [this](dataset::ClientDataSet &c, const dataset::ReconcileError &erro) {
        return conexao_.TrataErroReconcilia(c, erro);
    };
    for (const auto &[cds, provedor] : gravam) {
        cds->setRemote(conexao_.dspcDMQxSS(QLatin1String(provedor)));
        cds->onReconcileError = reconcilia;
        cds->afterPost = GravaEdita;
        cds->afterDelete = GravaExclusao;
        // A cancel can follow a refused post, when the change is still pending in the set, so
        // leaving edit mode alone would not be enough.
        cds->afterCancel = &client::TdmConexaoQxSZK::CancelaAlteracoes;
    }
    // These two get a provider and the reconcile handler but no save handlers: a post or delete on
    // them stays in the set. The first entry names std::pair so that the loop can deduce the
    // element type of the second.
    for (const auto &[cds, provedor] : {std::pair{&cdsGrCampos, "dspGrCampos"}, {&cdsProcComb, "dspProcComb"}}) {
        cds->setRemote(conexao_.dspcDMQxSS(QLatin1String(provedor)));
        cds->onReconcileError = reconcilia;
    }

    cdsRegistro.onNewRecord = [this](dataset::ClientDataSet &cds) { Copia(cds, cdsProcesso, "PROCESSO"); };
    // A new row takes its three columns from the current row of cdsRegistro, which ties it to that
    // record.
    cdsGrupos.onNewRecord = [this](dataset::ClientDataSet &cds) {
        for (const char *campo : {"PROCESSO", "CODIGO_WS", "NOME_REGISTRO"}) Copia(cds, cdsRegistro, campo);
    };
    cdsWSC.onNewRecord = [](dataset::ClientDataSet &cds) {
        // The web-service code comes from the first parameter the set was opened with: opened with
        // "3", a new row gets CODIGO_WS "3". Without parameters the column is left alone.
        if (!cds.params().isEmpty()) cds.field(QStringLiteral("CODIGO_WS")).setAsString(cds.params().first().value.toVariant().toString());
    };
    cdsCampo.afterOpen = [](dataset::ClientDataSet &cds) {
        cds.setDisplayFormat(QStringLiteral("DECIMAIS"), QStringLiteral("#0"));
        cds.setDisplayFormat(QStringLiteral("POSICAO_NO_SQL"), QStringLiteral("###0"));
    };
    cdsCampo.onNewRecord = [this](dataset::ClientDataSet &cds) {
        for (const char *campo : {"PROCESSO", "CODIGO_WS", "NOME_REGISTRO"}) Copia(cds, cdsRegistro, campo);
        Texto(cds, "TIPO", QStringLiteral("S"));
        Inteiro(cds, "DECIMAIS", 0);
        for (const char *campo : {"PREENCHER", "FORMATAR", "SEQUENCIAL"}) Texto(cds, campo, QStringLiteral("N"));
        for (const char *campo : {"VALOR_DEFAULT", "FORMATO", "SEPARADOR_DECIMAL"}) Texto(cds, campo, QString());
        for (const char *campo : {"NOME_CLASSE", "NOME_CAMPO", "TIPOC", "DESCRICAO"})
            Texto(cds, campo, QStringLiteral("."));
    };
    cdsAgenda.afterOpen = [](dataset::ClientDataSet &cds) {
        cds.setDisplayFormat(QStringLiteral("HORA_INICIAL"), QStringLiteral("HH:nn:ss"));
    };
    // An untouched new row starts now, with an interval of 10 minutes and 1 execution, from Monday
    // to Friday.
    cdsAgenda.onNewRecord = [](dataset::ClientDataSet &cds) {
        Texto(cds, "TIPO", QStringLiteral("F"));
        // Stores the full date and time, although the display format set in afterOpen shows the
        // time only.
        cds.field(QStringLiteral("HORA_INICIAL")).setAsDateTime(rtl::now());
        Inteiro(cds, "INTERVALO_MINUTOS", 10);
        Inteiro(cds, "QUANTIDADE_EXECUCOES", 1);
        for (const char *campo : {"EXEC_DOM", "EXEC_SAB"}) Texto(cds, campo, QStringLiteral("N"));
        for (const char *campo : {"EXEC_SEG", "EXEC_TER", "EXEC_QUA", "EXEC_QUI", "EXEC_SEX"})
            Texto(cds, campo, QStringLiteral("S"));
    };
    // A returned text refuses the post and nullopt lets it go on. Only a row in edit state is
    // refused; a newly inserted one passes.
    cdsAgenda.beforePost = [](dataset::ClientDataSet &cds) -> std::optional<QString> {
        if (cds.state() != dataset::DataSetState::Edit) return std::nullopt;
        utility::mostraErro(kRecusaAgenda);
        return kRecusaAgenda;
    };
    cdsExcAgenda.afterOpen = [](dataset::ClientDataSet &cds) {
        cds.setDisplayFormat(QStringLiteral("DATA"), QStringLiteral("dd/MM/yyyy"));
    };
    cdsExcAgenda.onNewRecord = [](dataset::ClientDataSet &cds) {
        cds.field(QStringLiteral("DATA")).setAsDateTime(rtl::date());
        Texto(cds, "PROCESSO", kTodos);
    };
    cdsExcAgenda.beforePost = [](dataset::ClientDataSet &cds) -> std::optional<QString> {
        // Covers a process set back to null after the new-row default. Only null is replaced; an
        // empty text is not null and stays.
        if (cds.field(QStringLiteral("PROCESSO")).isNull()) Texto(cds, "PROCESSO", kTodos);
        return std::nullopt;
    };
}

// Uses two parents, unlike cdsComandosAfterInsert, which reads both columns from cdsCampo; both
// parents must stand on the right row.
void TdmSvColExp::cdsCampoAdicionalAfterInsert(dataset::ClientDataSet &cds) {
    Copia(cds, cdsProcesso, "PROCESSO");
    Copia(cds, cdsRegistro, "NOME_REGISTRO");
}

void TdmSvColExp::cdsComandosAfterInsert(dataset::ClientDataSet &cds) {
    Copia(cds, cdsCampo, "PROCESSO");
    Copia(cds, cdsCampo, "NOME_REGISTRO");
}

void TdmSvColExp::cdsFuncaoAfterInsert(dataset::ClientDataSet &cds) {
    cdsComandosAfterInsert(cds);
}

}  // namespace qxs::services
