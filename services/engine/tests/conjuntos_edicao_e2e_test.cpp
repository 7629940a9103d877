// The configuration program's editor data sets of the engine module through the real server: the schedule
// rule, the new-row defaults, the save on post and delete, refusals reaching the reconcile handler and the
// two sets that send nothing.

#include "dataset/errors.h"
#include "envio_fixture.h"
#include "qstring_printer.h"
#include "rtl/clock.h"
#include "rtl/convert.h"
#include "utility/dialogs.h"

namespace qxs::services::testing {
namespace {

// Each test drives the client data sets of a TdmSvColExp module through open, edit, post, cancel
// or delete, then compares the set's own state and change count with the dialogs shown and the
// rows in the database. SetUp builds the module after the base fixture, abre opens a set with its
// parameters, and executa and linhas work beside the module in plain SQL. A change count of 0
// after a post means that the change was sent and accepted; a count of 1 means that it was refused
// or never sent.
class ConjuntosEdicao : public Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the module would be built on a half-prepared fixture.
        if (HasFatalFailure()) return;
        modulo = criaModulo();
    }
    // Parameters are replaced while the set is closed, so the open runs with the new ones. The
    // empty default also drops parameters left by an earlier call.
    void abre(dataset::ClientDataSet &cds, const QList<rpc::ProviderParam> &parametros = {}) {
        cds.close();
        cds.params() = parametros;
        cds.open();
    }

    std::unique_ptr<TdmSvColExp> modulo;
    QStringList dialogos;
    // Answers every dialog with OK and records its text. It must stay declared after dialogos:
    // members are destroyed in reverse order, so the lambda cannot write to a list that is already
    // gone.
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &d) {
        dialogos << d.texto;
        return utility::BotaoOk;
    }};
};

TEST_F(ConjuntosEdicao, AnExistingScheduleIsNotEditedAndNothingIsSent) {
    executa("insert into QXS_AGENDA (CODIGO, PROCESSO, HORA_INICIAL, TIPO, INTERVALO_MINUTOS) values (1, 'P', "
            "cast('2020-01-02 08:00:00' as timestamp), 'F', 10)");
    abre(modulo->cdsAgenda);
    modulo->cdsAgenda.edit();
    modulo->cdsAgenda.field("INTERVALO_MINUTOS").setValue(db::Value(qint64(20)));
    // The rule throws out of post itself, so the set stays in Edit and the stored interval is
    // still 10, not 20.
    EXPECT_THROW(modulo->cdsAgenda.post(), dataset::PostRefused);
    EXPECT_EQ(dialogos, QStringList({"Para alterar um agendamento, exclua e inclua novamente!"}));
    EXPECT_EQ(modulo->cdsAgenda.state(), dataset::DataSetState::Edit);
    EXPECT_EQ(linhas("select INTERVALO_MINUTOS from QXS_AGENDA"), QStringList({"10"}));
    modulo->cdsAgenda.cancel();
    EXPECT_EQ(modulo->cdsAgenda.field("INTERVALO_MINUTOS").asInteger(), 10);
    // The column holds 2020-01-02 08:00:00, but the field shows the time part alone.
    EXPECT_EQ(modulo->cdsAgenda.field("HORA_INICIAL").displayText(), "08:00:00");
    // A new schedule is saved.
    modulo->cdsAgenda.append();
    // Two fields are enough because the append has already filled in the others, such as TIPO and
    // INTERVALO_MINUTOS. The dialog count staying at 1 shows that the rule lets inserted rows
    // through.
    modulo->cdsAgenda.field("CODIGO").setValue(db::Value(qint64(2)));
    modulo->cdsAgenda.field("PROCESSO").setAsString("P");
    modulo->cdsAgenda.post();
    EXPECT_EQ(linhas("select CODIGO from QXS_AGENDA order by CODIGO"), QStringList({"1", "2"}));
    EXPECT_EQ(dialogos.size(), 1);
}

TEST_F(ConjuntosEdicao, ANewExceptionDateWithoutProcessIsSavedForAll) {
    const rtl::DateTime agora = rtl::encodeDate(2024, 3, 5) + rtl::encodeTime(14, 30, 0, 0);
    // The clock is fixed before the append, because DATA gets its default from the current time at
    // that moment.
    rtl::ScopedClock relogio([agora] { return agora; });
    abre(modulo->cdsExcAgenda);
    modulo->cdsExcAgenda.append();
    EXPECT_EQ(modulo->cdsExcAgenda.field("PROCESSO").asString(), "<TODOS>");
    EXPECT_EQ(modulo->cdsExcAgenda.field("DATA").displayText(), "05/03/2024");
    modulo->cdsExcAgenda.field("PROCESSO").clear();
    modulo->cdsExcAgenda.post();
    EXPECT_EQ(linhas("select DATA, PROCESSO from QXS_DATAS_NAO_AGENDAR"), QStringList({"05/03/2024|<TODOS>"}));
    EXPECT_EQ(modulo->cdsExcAgenda.changeCount(), 0);
}

TEST_F(ConjuntosEdicao, NewRowDefaults) {
    const rtl::DateTime agora = rtl::encodeDate(2024, 3, 5) + rtl::encodeTime(14, 30, 0, 0);
    rtl::ScopedClock relogio([agora] { return agora; });
    registro("R1", "select 1 from RDB$DATABASE");
    abre(modulo->cdsProcesso);
    ASSERT_FALSE(modulo->cdsProcesso.isEmpty());
    abre(modulo->cdsRegistro, {ParametroTexto("PROCESSO", kProcesso)});
    ASSERT_FALSE(modulo->cdsRegistro.isEmpty());
    // The keys expected in the new rows below are the values these sets are opened with.
    abre(modulo->cdsCampo, {ParametroTexto("PROCESSO", kProcesso), ParametroInteiro("CODIGO_WS", 3),
                            ParametroTexto("NOME_REGISTRO", "R1")});
    abre(modulo->cdsGrupos, {ParametroTexto("PROCESSO", kProcesso), ParametroInteiro("CODIGO_WS", 3),
                             ParametroTexto("NOME_REGISTRO", "R1")});
    abre(modulo->cdsWSC, {ParametroInteiro("CODIGO_WS", 3)});
    abre(modulo->cdsAgenda);
    const struct {
        dataset::ClientDataSet *cds;
        QString valores;  // "FIELD=value;…" as the fields show them
    } casos[] = {
        {&modulo->cdsRegistro, "PROCESSO=" + kProcesso},
        {&modulo->cdsGrupos, "PROCESSO=" + kProcesso + ";CODIGO_WS=3;NOME_REGISTRO=R1"},
        {&modulo->cdsWSC, "CODIGO_WS=3"},
        {&modulo->cdsCampo,
         "PROCESSO=" + kProcesso +
             ";CODIGO_WS=3;NOME_REGISTRO=R1;TIPO=S;DECIMAIS=0;PREENCHER=N;FORMATAR=N;SEQUENCIAL=N;VALOR_DEFAULT=;"
             "FORMATO=;SEPARADOR_DECIMAL=;NOME_CLASSE=.;NOME_CAMPO=.;TIPOC=.;DESCRICAO=."},
        {&modulo->cdsAgenda,
         "TIPO=F;HORA_INICIAL=14:30:00;INTERVALO_MINUTOS=10;QUANTIDADE_EXECUCOES=1;EXEC_DOM=N;EXEC_SEG=S;"
         "EXEC_TER=S;EXEC_QUA=S;EXEC_QUI=S;EXEC_SEX=S;EXEC_SAB=N"},
    };
    for (const auto &c : casos) {
        c.cds->append();
        for (const QString &par : c.valores.split(';')) {
            const QString campo = par.section('=', 0, 0);
            // The text is cut at the first equals sign, so "HORA_INICIAL=14:30:00" checks that
            // field for 14:30:00 and "FORMATO=" expects an empty display.
            EXPECT_EQ(c.cds->field(campo).displayText(), par.section('=', 1)) << campo.toStdString();
        }
        // Dropping the unposted row keeps it from becoming a pending change, which the zero sum
        // after the loop confirms.
        c.cds->cancel();
    }
    EXPECT_EQ(modulo->cdsCampo.changeCount() + modulo->cdsAgenda.changeCount(), 0);
    // The three handlers no set is bound to.
    dataset::ClientDataSet adicional;
    adicional.setFieldDefs({{"PROCESSO", dataset::FieldType::String, 15}, {"NOME_REGISTRO", dataset::FieldType::String, 20}});
    adicional.createDataSet();
    // The handler writes into the current row, so a row must be appended before it is called by
    // hand.
    adicional.append();
    modulo->cdsCampoAdicionalAfterInsert(adicional);
    EXPECT_EQ(adicional.field("PROCESSO").asString() + "|" + adicional.field("NOME_REGISTRO").asString(),
              kProcesso + "|R1");
}

TEST_F(ConjuntosEdicao, RefusalsReachTheReconcileHandler) {
    QStringList reconciliados;
    client::OpcoesConexaoQxSZK o = opcoes();
    // The lambda holds reconciliados by reference, so the list is declared before the connection
    // that keeps the handler. The handler has to be in the options before the connection is built
    // from them.
    o.reconcilia = [&](dataset::ClientDataSet &, const dataset::ReconcileError &erro) {
        reconciliados << erro.message;
        return dataset::ReconcileAction::Skip;
    };
    client::TdmConexaoQxSZK propria(o);
    ASSERT_TRUE(propria.TestaConexaoBD({.pBanco = QStringLiteral("127.0.0.1"),
                                        .pDataBase = client::kTipoDataSnap,
                                        .pPorta = QString::number(servidor.porta())}));
    // Declared after propria, so the editor is destroyed before the connection it was given.
    TdmSvColExp editor(propria);
    executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('A', 'a')");
    executa("create exception E_RECUSA 'recusado pelo banco'");
    // The trigger blocks updates and deletes but not inserts, so the refusal comes from the
    // database and not from a rule in the client.
    executa("create trigger T_RECUSA for QXS_PROCESSOS before update or delete as begin exception E_RECUSA; end");
    abre(editor.cdsProcesso);
    // A refused post: edit mode, the change pending, the handler called.
    editor.cdsProcesso.edit();
    editor.cdsProcesso.field("DES_PROCESSO").setAsString("b");
    // Unlike the schedule rule, a refusal by the server does not throw from post; it shows in the
    // state, the change count and the handler's message.
    editor.cdsProcesso.post();
    EXPECT_EQ(editor.cdsProcesso.state(), dataset::DataSetState::Edit);
    EXPECT_EQ(editor.cdsProcesso.changeCount(), 1);
    ASSERT_EQ(reconciliados.size(), 1);
    EXPECT_TRUE(reconciliados[0].contains("recusado pelo banco")) << reconciliados[0].toStdString();
    // The cancel drops it.
    editor.cdsProcesso.cancel();
    EXPECT_EQ(editor.cdsProcesso.changeCount(), 0);
    EXPECT_EQ(editor.cdsProcesso.field("DES_PROCESSO").asString(), "a");
    // A refused delete brings the row back.
    editor.cdsProcesso.deleteRecord();
    EXPECT_EQ(editor.cdsProcesso.recordCount(), 1);
    // A refused delete leaves nothing pending, whereas a refused post keeps its change until the
    // cancel.
    EXPECT_EQ(editor.cdsProcesso.changeCount(), 0);
    EXPECT_EQ(reconciliados.size(), 2);
    EXPECT_EQ(linhas("select PROCESSO, DES_PROCESSO from QXS_PROCESSOS"), QStringList({"A|a"}));
    // Without a handler the refused change stays pending as well.
    abre(modulo->cdsProcesso);
    modulo->cdsProcesso.edit();
    modulo->cdsProcesso.field("DES_PROCESSO").setAsString("c");
    // The trigger is still in force, and this module uses the fixture's connection instead of
    // propria.
    modulo->cdsProcesso.post();
    EXPECT_EQ(modulo->cdsProcesso.state(), dataset::DataSetState::Edit);
    EXPECT_EQ(modulo->cdsProcesso.changeCount(), 1);
}

TEST_F(ConjuntosEdicao, SavedSetsSendAndTheTwoLookupSetsSendNothing) {
    executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('A', 'a')");
    abre(modulo->cdsProcComb);
    modulo->cdsProcComb.edit();
    modulo->cdsProcComb.field("DES_PROCESSO").setAsString("b");
    modulo->cdsProcComb.post();
    // The post stays local: one change is pending and the database still holds 'a'.
    EXPECT_EQ(modulo->cdsProcComb.changeCount(), 1);
    EXPECT_EQ(linhas("select DES_PROCESSO from QXS_PROCESSOS where PROCESSO = 'A'"), QStringList({"a"}));
    // With no afterPost handler assigned, a post on this set has nothing that would send it.
    EXPECT_FALSE(modulo->cdsGrCampos.afterPost);
    abre(modulo->cdsProcesso);
    modulo->cdsProcesso.edit();
    modulo->cdsProcesso.field("DES_PROCESSO").setAsString("c");
    modulo->cdsProcesso.post();
    EXPECT_EQ(modulo->cdsProcesso.changeCount(), 0);
    EXPECT_EQ(linhas("select DES_PROCESSO from QXS_PROCESSOS where PROCESSO = 'A'"), QStringList({"c"}));
    // The delete reaches the database at once, with no separate call to apply it.
    modulo->cdsProcesso.deleteRecord();
    EXPECT_TRUE(linhas("select PROCESSO from QXS_PROCESSOS where PROCESSO = 'A'").isEmpty());
}

}  // namespace
}  // namespace qxs::services::testing
