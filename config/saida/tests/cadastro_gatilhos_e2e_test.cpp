// The trigger catalogue form's logic against the application server: ids of new rows, each post and delete
// saved at once, and "Atualiza BD" and the switches over the listed rows.

#include "config/cadastro_gatilhos.h"
#include "envio_fixture.h"
#include "qstring_printer.h"
#include "utility/dialogs.h"

namespace qxs::config {
namespace {

class CadastroGatilhos : public services::testing::Envio {
protected:
    // Sets no ID_GATILHO and makes no separate save call: post() alone has to draw the id and
    // write the row, which the tests then check in the table.
    void novo(const QString &nome, const QString &banco, const QString &comando) {
        dataset::ClientDataSet &cds = *logica.cdsPvGatilhos;
        cds.append();
        cds.field("NOME").setAsString(nome);
        cds.field("BANCO").setAsString(banco);
        cds.field("COMANDO").setAsString(comando);
        cds.post();
    }

    CadastroGatilhosLogica logica{conexao};
    QStringList dialogos;
    // Records each dialog's text and answers with its default button, so nothing waits for a user.
    // It writes to dialogos, which is declared before it and therefore outlives it.
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &d) {
        dialogos << d.texto;
        return d.padrao;
    }};
};

TEST_F(CadastroGatilhos, NewRowsGetTheNextIdAndAreSavedAtOnce) {
    EXPECT_EQ(bancosDeGatilho(), (QStringList{"O", "S", "F"}));
    ASSERT_TRUE(logica.CarregaGatilhosCadastro());
    EXPECT_EQ(logica.ProximoIdGatilho(), 1);
    novo("QXS_A", "F", "CREATE OR ALTER TRIGGER QXS_A FOR CAC_CONTATO AFTER UPDATE AS BEGIN END");
    novo("QXS_A", "O", "CREATE OR REPLACE TRIGGER QXS_A BEGIN NULL; END;");
    // Inserted behind the loaded dataset's back. The next new row must get 11, one above the
    // stored 10, where counting from the loaded rows 1 and 2 would give 3.
    executa("insert into QXS_GATILHO (ID_GATILHO, NOME, BANCO) values (10, 'QXS_X', 'S')");
    novo("QXS_B", "F", "CREATE OR ALTER TRIGGER QXS_B FOR CAC_CONTATO AFTER DELETE AS BEGIN END");
    EXPECT_EQ(linhas("select ID_GATILHO, NOME, BANCO from QXS_GATILHO order by ID_GATILHO"),
              (QStringList{"1|QXS_A|F", "2|QXS_A|O", "10|QXS_X|S", "11|QXS_B|F"}));

    // Row 10 was never in the dataset, so the list has to be loaded again before locate can find
    // it.
    ASSERT_TRUE(logica.CarregaGatilhosCadastro());
    ASSERT_TRUE(logica.cdsPvGatilhos->locate("ID_GATILHO", db::Value(qint64(10))));
    logica.cdsPvGatilhos->deleteRecord();
    EXPECT_EQ(linhas("select count(*) from QXS_GATILHO"), QStringList{"3"});

    // "Atualiza BD" installs the listed Firebird rows; the switches reach them.
    EXPECT_TRUE(logica.btnAtualizaClick().ok());
    // The rows still listed are 1 and 11 for F and 2 for O. Two triggers are expected, so the O
    // row with the same name QXS_A must not be run here.
    EXPECT_EQ(
        linhas("select trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'QXS_' "
               "order by 1"),
        (QStringList{"QXS_A", "QXS_B"}));
    EXPECT_TRUE(logica.btnHabilitaClick(false).ok());
    EXPECT_EQ(
        linhas("select RDB$TRIGGER_INACTIVE from RDB$TRIGGERS where RDB$TRIGGER_NAME starting with 'QXS_'"),
        (QStringList{"1", "1"}));
    // These two texts are the whole list, so the earlier posts and the deletion must have raised
    // no dialog.
    EXPECT_EQ(dialogos, (QStringList{kProcessoSucesso, kGatilhosDesabilitados}));
}

}  // namespace
}  // namespace qxs::config
