// The service-parameters dialog offscreen over the real application server: the dealer's fields follow the
// grid, "Gravar" from the fields, the probe's answer in a dialog, and its pictures.

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "envio_fixture.h"
#include "frm_parametros_svc.h"
#include "janela_teste.h"
#include "qstring_printer.h"
#include "testsupport/screenshot.h"
#include "testsupport/window_checks.h"
#include "utility/dialogs.h"
#include "widgets/data_edit.h"
#include "widgets/data_grid.h"

namespace qxs::config {
namespace {

using services::testing::Envio;

// Gives each test two dealers, 00001 with its options filled and 00002 mostly blank, and a window
// already shown over them. Every dialog is answered with OK and its text kept in dialogos.
class ParametrosSvcJanela : public Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so without this check
        // the inserts would run on a broken fixture.
        if (HasFatalFailure()) return;
        executa(
            "insert into ZKB_PARAMETRO (EMPRESA, REVENDA, NUMERO_DN, ENVIAR_ORDERSERVICE, ENVIAR_PRAMELBOX, "
            "ENVIAR_ORDERSERVICEPARTS, DIRETORIO_LOG, URL_OUVEX) values (1, 1, '00001', 'N', 'Q', 'D', "
            "'/log', "
            ":URL)",
            {services::ValorTexto("URL", endpoint.url("/QorvDms/Colektra.dll"))});
        // The options left out here cover a dealer without stored choices: their boxes show "Não
        // envia".
        executa(
            "insert into ZKB_PARAMETRO (EMPRESA, REVENDA, NUMERO_DN, ENVIAR_ORDERSERVICE) values (1, 2, "
            "'00002', 'L')");
        // The module and window come after the inserts, so the dialog finds both dealers when it
        // opens.
        modulo = criaModulo();
        janela = std::make_unique<TfrmParametrosSvc>(*modulo);
        ASSERT_TRUE(testing::mostraJanela(*janela, 700, 600));
    }
    template <class T>
    T *controle(const char *nome) {
        // Qualified because this member hides the free function of the same name.
        return testing::controle<T>(*janela, nome);
    }
    // Joins what the user sees, not the stored codes: dealer 00001's N, Q, D and /log read
    // "New|Não envia|Delete|/log".
    QString campos() {
        return controle<QComboBox>("cbxOrderService")->currentText() + "|" +
               controle<QComboBox>("cbxPramelbox")->currentText() + "|" +
               controle<QComboBox>("cbxOrderServiceParts")->currentText() + "|" +
               controle<QLineEdit>("edtDiretorioLog")->text();
    }

    QStringList dialogos;
    // The presenter writes to dialogos, so it is declared after it and destroyed before it.
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &d) {
        dialogos << d.texto;
        return utility::BotaoOk;
    }};
    std::unique_ptr<services::TdmSvColExp> modulo;
    std::unique_ptr<TfrmParametrosSvc> janela;
};

TEST_F(ParametrosSvcJanela, TheFieldsFollowTheGridAndGravarSavesThem) {
    EXPECT_EQ(janela->windowTitle(), "Parâmetros do Serviço");
    EXPECT_EQ(campos(), "New|Não envia|Delete|/log");
    auto *grade = controle<widgets::DataGrid>("grdDN");
    grade->setFocus();
    // Row 1 is dealer 00002, whose L reads "Lock" and whose log directory is empty.
    grade->setCurrentIndex(grade->model()->index(1, 0));
    EXPECT_EQ(campos(), "Lock|Não envia|Não envia|");
    EXPECT_FALSE(qxs::testing::saveScreenshot("ajustor_parametros_svc", *janela).isEmpty());
    EXPECT_TRUE(qxs::testing::noElidedGridText(*janela));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(*janela));

    controle<QComboBox>("cbxPramelbox")->setCurrentIndex(2);
    controle<QLineEdit>("edtDiretorioTrabalho")->setText("/trab/00002");
    controle<QPushButton>("btnGravar")->click();
    // Only the current dealer is written: 00001 keeps its Q although the box showed "Não envia".
    // For 00002, index 2 is stored as U, the untouched parts option as 0, and the empty log
    // directory stays null.
    EXPECT_EQ(linhas("select NUMERO_DN, ENVIAR_ORDERSERVICE, ENVIAR_PRAMELBOX, ENVIAR_ORDERSERVICEPARTS, "
                     "DIRETORIO_LOG, DIRETORIO_TRABALHO from ZKB_PARAMETRO order by NUMERO_DN"),
              QStringList({"00001|N|Q|D|/log|null", "00002|L|U|0|null|/trab/00002"}));
    // The lists were read again: the grid shows the new options.
    EXPECT_EQ(grade->model()->rowCount(), 2);
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('|').toStdString();
}

// Five more dealers join the fixture's two, which makes seven rows. A second dialog is opened
// because the first was created before these inserts, and it is shown without mostraJanela, which
// would impose a size.
TEST_F(ParametrosSvcJanela, OpenedAtItsOwnSizeTheDealersGridShowsFiveRows) {
    int revenda = 0;
    for (const char *dn : {"01234", "04321", "12345", "54321", "99999"})
        executa(QStringLiteral("insert into ZKB_PARAMETRO (EMPRESA, REVENDA, NUMERO_DN) values (2, %1, '%2')")
                    .arg(++revenda)
                    .arg(dn));
    TfrmParametrosSvc dialogo(*modulo);
    dialogo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialogo));
    auto *grade = testing::controle<widgets::DataGrid>(dialogo, "grdDN");
    ASSERT_EQ(grade->model()->rowCount(), 7);
    // The viewport excludes the header, so five whole rows must fit in it; a failure prints the
    // dialog's height.
    EXPECT_GE(grade->viewport()->height(), 5 * grade->rowHeight(0)) << dialogo.size().height();
}

TEST_F(ParametrosSvcJanela, AliveTestShowsTheCollectorsAnswer) {
    // The fixture's endpoint plays the collector, and its body must reach the dialog unchanged.
    endpoint.padrao({200, "<MESSAGE><RESULT>vivo</RESULT></MESSAGE>"});
    controle<QTabWidget>("pgcParametros")->setCurrentIndex(1);
    EXPECT_EQ(controle<widgets::DataEdit>("edtUrlOuvex")->text(), endpoint.url("/QorvDms/Colektra.dll"));
    controle<QPushButton>("btnTestar")->click();
    EXPECT_EQ(dialogos, QStringList({"<MESSAGE><RESULT>vivo</RESULT></MESSAGE>"}));
    // One click makes one request, to the stored address with /BusinessPartnerData appended.
    ASSERT_EQ(endpoint.pedidos().size(), 1);
    EXPECT_EQ(endpoint.pedidos().first().caminho, "/QorvDms/Colektra.dll/BusinessPartnerData");
    EXPECT_FALSE(qxs::testing::saveScreenshot("ajustor_parametros_svc_ouvex", *janela).isEmpty());
    EXPECT_TRUE(qxs::testing::noElidedGridText(*janela));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(*janela));
}

}  // namespace
}  // namespace qxs::config
