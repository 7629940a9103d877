// The web-services window offscreen over the real application server: choosing a service in its grid,
// the element grid and tree that follow, "Testar" and "Retorno Teste", and its picture.

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "envio_fixture.h"
#include "frm_web_services.h"
#include "janela_teste.h"
#include "qstring_printer.h"
#include "testsupport/screenshot.h"
#include "testsupport/window_checks.h"
#include "utility/dialogs.h"
#include "widgets/data_grid.h"

namespace qxs::config {
namespace {

using services::testing::Envio;
using services::testing::kDealer;

// Opens the form on two services and walks one user through it, checking what each step leaves on
// screen and in the database. SetUp adds the rows first and builds the window after them, so the
// grids fill from known data. The test then finds the widgets by name, moves the grid to another
// service, and compares the detail grids and the tree with those rows. Dialogs raised on the way
// are collected in a list that must still be empty at the end.
class WebServicesJanela : public Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        // A fatal assertion in the base set-up returns only from that function, so it has to be
        // checked here before more rows are added.
        if (HasFatalFailure()) return;
        executa("insert into QXS_WEBSERVICES (CODIGO_WS, NOME_WS) values (2, 'AliveTest')");
        // Service 2 gets one element and service 3 gets three. The row counts 1 and 3 and the tree
        // texts in the test come from these rows.
        arvore({{3, 1, "MESSAGE", "MESSAGE", "U", 1, "N"},
                {3, 2, "MESSAGE", "DTD", "U", 1, "A"},
                {3, 3, "ORDER", "ORDER", "A", 2, "N"},
                {2, 1, "REQUEST", "REQUEST", "U", 1, "N"}});
        janela = std::make_unique<TfrmWebServices>(conexao);
        ASSERT_TRUE(testing::mostraJanela(*janela, 900, 500));
    }
    template <class T>
    T *controle(const char *nome) {
        return testing::controle<T>(*janela, nome);
    }
    // Lists the tree from top to bottom, a parent before its children. A child carries the text of
    // its direct parent only, as in "MESSAGE>DTD"; a top-level item stands alone.
    QStringList textosArvore() {
        QStringList textos;
        auto *arvore = controle<QTreeWidget>("tvwCampos");
        for (QTreeWidgetItemIterator it(arvore); *it; ++it)
            textos << QString((*it)->parent() ? (*it)->parent()->text(0) + ">" : QString()) + (*it)->text(0);
        return textos;
    }

    QStringList dialogos;
    // Answers Ok at once, so no dialog waits for a user, and keeps the text for the final check.
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &d) {
        dialogos << d.texto;
        return utility::BotaoOk;
    }};
    // Declared last, so the window is destroyed before the dialog presenter and the list it writes
    // to.
    std::unique_ptr<TfrmWebServices> janela;
};

TEST_F(WebServicesJanela, AServiceChosenInTheGridShowsItsElementsTreeAndEndpointsAndIsTested) {
    auto *grdWS = controle<widgets::DataGrid>("grdWS");
    ASSERT_NE(grdWS, nullptr);
    EXPECT_EQ(grdWS->model()->rowCount(), 2);
    EXPECT_EQ(controle<widgets::DataGrid>("grdWSC")->model()->rowCount(), 1);
    EXPECT_EQ(textosArvore(), QStringList({"REQUEST"}));

    // The second row of the grid: service 3.
    grdWS->setFocus();
    grdWS->setCurrentIndex(grdWS->model()->index(1, 0));
    EXPECT_EQ(janela->logica().cdsPvWS()->field("CODIGO_WS").asInteger(), 3);
    EXPECT_EQ(controle<widgets::DataGrid>("grdWSC")->model()->rowCount(), 3);
    EXPECT_EQ(textosArvore(), QStringList({"MESSAGE", "MESSAGE>DTD", "MESSAGE>ORDER"}));
    auto *grdWSDN = controle<widgets::DataGrid>("grdWSDN");
    // Fatal, because the checks that follow read row 0.
    ASSERT_EQ(grdWSDN->model()->rowCount(), 1);
    EXPECT_EQ(grdWSDN->model()->index(0, 0).data().toString(), kDealer);
    // "Teste" is shown only: the sender and "Testar" write it.
    EXPECT_TRUE(grdWSDN->model()->flags(grdWSDN->model()->index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(grdWSDN->model()->flags(grdWSDN->model()->index(0, 2)).testFlag(Qt::ItemIsEditable));

    controle<QPushButton>("btnTeste")->click();
    EXPECT_EQ(linhas("select TESTE from QXS_WS_DN where CODIGO_WS = 3"), QStringList({"PENDENTE"}));
    // Plays the sender's part: the answer is written behind the window's back, so the "OK" checked
    // below can only come from btnRetorno reading the table again.
    executa("update QXS_WS_DN set TESTE = 'OK' where CODIGO_WS = 3");
    controle<QPushButton>("btnRetorno")->click();
    EXPECT_EQ(janela->logica().cdsPvWSDN()->field("TESTE").asString(), "OK");
    // Covers the whole path above, since a dialog from an earlier step would still be in the list.
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('|').toStdString();
    EXPECT_FALSE(qxs::testing::saveScreenshot("ajustor_web_services", *janela).isEmpty());
    EXPECT_TRUE(qxs::testing::noElidedGridText(*janela));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(*janela));
}

}  // namespace
}  // namespace qxs::config
