// The schedule forms' logic on the engine module's editor sets against the application server: the refused
// change, the limits at post, the exception for every process, and the day's agenda with and without its
// filter.

#include "config/agenda.h"
#include "dataset/errors.h"
#include "envio_fixture.h"
#include "qstring_printer.h"
#include "utility/dialogs.h"

namespace qxs::config {
namespace {

// Runs the form logic on a real module and database, with dialogs caught in a list instead of
// shown. The helpers go through the module's datasets, while the checks with linhas read what
// reached the tables.
class Agenda : public services::testing::Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        // A fatal failure in the base setup only leaves that function, so it has to be tested here
        // before the database is used.
        if (HasFatalFailure()) return;
        modulo = criaModulo();
        executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OS', 'Ordens')");
        // The row for every process must exist, because the exceptions test locates it in the
        // process list.
        executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('<TODOS>', 'Todos')");
    }
    // Appends a schedule row and posts it; true when the post was taken.
    bool novaAgenda(qint64 codigo, qint64 intervalo, qint64 execucoes) {
        dataset::ClientDataSet &cds = modulo->cdsAgenda;
        cds.append();
        cds.field("CODIGO").setValue(db::Value(codigo));
        cds.field("PROCESSO").setAsString("OS");
        cds.field("INTERVALO_MINUTOS").setValue(db::Value(intervalo));
        cds.field("QUANTIDADE_EXECUCOES").setValue(db::Value(execucoes));
        try {
            cds.post();
            return true;
        } catch (const dataset::PostRefused &) {
            // A refused row would stay open in the dataset; cancelling it lets the next append
            // start from a settled state.
            cds.cancel();
            return false;
        }
    }
    // One line per loaded row, as time|process|description in the order of the dataset, so that a
    // test compares content and order at once.
    QStringList agenda() {
        QStringList linhasVistas;
        dataset::ClientDataSet &cds = modulo->cdsAgDia;
        for (cds.first(); !cds.eof(); cds.next())
            linhasVistas << cds.field("DATAHORA").displayText() + "|" + cds.field("PROCESSO").asString() +
                                "|" + cds.field("DES_PROCESSO").asString();
        return linhasVistas;
    }

    std::unique_ptr<services::TdmSvColExp> modulo;
    QStringList dialogos;
    // Answers every dialog with its default and keeps its text. It is declared after dialogos and
    // so destroyed before it, which means the callback never outlives the list it writes to.
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &d) {
        dialogos << d.texto;
        return d.padrao;
    }};
};

TEST_F(Agenda, AChangedScheduleIsRefusedAndDeleteAndInsertTakesTheNewInterval) {
    AgendaLogica logica(*modulo);
    logica.FormShow();
    ASSERT_TRUE(novaAgenda(1, 10, 1));
    dataset::ClientDataSet &cds = modulo->cdsAgenda;
    cds.edit();
    cds.field("INTERVALO_MINUTOS").setValue(db::Value(qint64(20)));
    // The post itself throws, and the stored row below still has its interval of 10: the refusal
    // comes before anything is written.
    EXPECT_THROW(cds.post(), dataset::PostRefused);
    cds.cancel();
    EXPECT_EQ(dialogos, QStringList{"Para alterar um agendamento, exclua e inclua novamente!"});
    EXPECT_EQ(linhas("select CODIGO, INTERVALO_MINUTOS from QXS_AGENDA"), QStringList{"1|10"});

    // The way the message asks for: the same code is free again after the delete, and the new
    // interval of 20 is stored.
    cds.deleteRecord();
    ASSERT_TRUE(novaAgenda(1, 20, 1));
    EXPECT_EQ(linhas("select CODIGO, INTERVALO_MINUTOS from QXS_AGENDA"), QStringList{"1|20"});
    logica.FormClose();
    EXPECT_FALSE(cds.isActive());
}

TEST_F(Agenda, TheLimitsAreCheckedAtPost) {
    AgendaLogica logica(*modulo);
    logica.FormShow();
    // Each limit is tried on both sides: 1 and 2, 1380 and 1381, 715 and 716. Zero executions is
    // accepted and -1 is not.
    const struct {
        qint64 intervalo;
        qint64 execucoes;
        const char *recusa;  // empty: stored
    } casos[] = {{1, 1, "O intervalo deve estar entre 2 e 1380 minutos."},
                 {2, 1, ""},
                 {1380, 0, ""},
                 {1381, 1, "O intervalo deve estar entre 2 e 1380 minutos."},
                 {10, 715, ""},
                 {10, 716, "A quantidade de execuções deve estar entre 0 e 715."},
                 {10, -1, "A quantidade de execuções deve estar entre 0 e 715."}};
    qint64 codigo = 0;
    QStringList guardados;
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.intervalo);
        // Cleared for each case, so that the dialogs compared below belong to this post alone.
        dialogos.clear();
        const QString recusa = QString::fromUtf8(caso.recusa);
        // The code grows for refused cases too, so the stored rows have codes 2, 3 and 5. Ordering
        // by CODIGO therefore gives the order in which guardados was filled.
        EXPECT_EQ(novaAgenda(++codigo, caso.intervalo, caso.execucoes), recusa.isEmpty());
        EXPECT_EQ(dialogos, recusa.isEmpty() ? QStringList{} : QStringList{recusa});
        if (recusa.isEmpty()) guardados << QStringLiteral("%1|%2").arg(caso.intervalo).arg(caso.execucoes);
    }
    EXPECT_EQ(linhas("select INTERVALO_MINUTOS, QUANTIDADE_EXECUCOES from QXS_AGENDA order by CODIGO"),
              guardados);
    // Closed, the module's own rule stays and the limits go with the form.
    logica.FormClose();
    modulo->cdsAgenda.open();
    // An interval of 1 was refused in the first case above and is taken here, which shows that the
    // limits come from the form's logic and not from the module.
    EXPECT_TRUE(novaAgenda(99, 1, 1));
}

TEST_F(Agenda, AnExceptionWithoutProcessIsStoredForEveryProcess) {
    ExcecoesAgendaLogica logica(*modulo);
    logica.FormShow();
    EXPECT_TRUE(modulo->cdsProcComb.locate("PROCESSO", db::Value("<TODOS>")));
    dataset::ClientDataSet &cds = modulo->cdsExcAgenda;
    cds.append();
    cds.field("DATA").setValue(db::Value(QDate(2024, 12, 25)));
    cds.field("PROCESSO").clear();
    cds.post();
    EXPECT_EQ(linhas("select DATA, PROCESSO from QXS_DATAS_NAO_AGENDAR"), QStringList{"25/12/2024|<TODOS>"});
}

TEST_F(Agenda, TheDaysAgendaListsThePeriodUpTo235951AndTheChosenProcess) {
    executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('GAR', 'Garantias')");
    // Six rows around the edges of 1 March: the first three fall in the period, while 23:59:55,
    // the next midnight and the last second of February do not.
    for (const char *hora : {"2024-03-01 00:00:00", "2024-03-01 12:00:00", "2024-03-01 23:59:51",
                             "2024-03-01 23:59:55", "2024-03-02 00:00:00", "2024-02-29 23:59:59"})
        executa(
            QStringLiteral("insert into QXS_AGENDA_DIA (DATAHORA, PROCESSO) values ('%1', 'OS')").arg(hora));
    // A second process at a time already used, so that only the process filter can tell the two
    // rows apart.
    executa(
        "insert into QXS_AGENDA_DIA (DATAHORA, PROCESSO, STATUS) values ('2024-03-01 12:00:00', 'GAR', 'S')");
    AgendaDiaLogica logica(*modulo);

    logica.FormShow(FiltroAgDia{QDate(2024, 3, 1), QDate(2024, 3, 1), "OS"});
    // A time of 00:00:00 is shown as the date alone.
    EXPECT_EQ(agenda(), (QStringList{"01/03/2024|OS|Ordens", "01/03/2024 12:00:00|OS|Ordens",
                                     "01/03/2024 23:59:51|OS|Ordens"}));
    for (const char *todos : {"", "<TODOS>"}) {
        logica.FormShow(FiltroAgDia{QDate(2024, 3, 1), QDate(2024, 3, 1), todos});
        EXPECT_EQ(agenda().size(), 4) << todos;
    }
    // Cancel: every row; refresh runs the same statement again.
    logica.FormShow(std::nullopt);
    // Without a filter the period goes too: six OS rows and one GAR row.
    EXPECT_EQ(agenda().size(), 7);
    executa("delete from QXS_AGENDA_DIA where PROCESSO = 'GAR'");
    // Runs without a new filter, so the count of 6 shows that the rows were fetched again after
    // the delete.
    logica.Atualiza();
    EXPECT_EQ(agenda().size(), 6);
    // The process is a bound value.
    logica.FormShow(FiltroAgDia{QDate(2024, 3, 1), QDate(2024, 3, 2), "OS' or '1'='1"});
    // Joined into the SQL text, the quotes would make the condition true for every row; as a bound
    // value it is just a process name that no row has.
    EXPECT_TRUE(agenda().isEmpty());
}

}  // namespace
}  // namespace qxs::config
