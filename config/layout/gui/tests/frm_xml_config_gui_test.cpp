// The form "Layout de Serviços" offscreen against the application server: services chosen by a click on
// their row, moved through, added and deleted with the navigator; the pages shown for a configured method, a
// node added with the form's button and named in its field, the save by "Atualiza Configuração", a node with
// children that the form refuses to delete, the question about unsaved edits on close, and the command test's
// rows on the page "Resultado" with the command on the clipboard.

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include "config_layout/arvore_layout.h"
#include "config_layout_gui/frm_xml_config.h"
#include "engine/message/qxc_modulos.h"
#include "qstring_printer.h"
#include "script_fixture.h"
#include "testsupport/screenshot.h"
#include "testsupport/window_checks.h"
#include "widgets/data_combo_box.h"
#include "widgets/data_edit.h"
#include "widgets/data_grid.h"
#include "widgets/data_navigator.h"

namespace qxs::config {
namespace {

// Puts two services into QXS_CONFIG_OUVEX and shows the form over them. The services' query orders
// by NOME_SERVICO and NOME_METODO, so ShopData.GetStock (type "C", with a layout) is row 0 and
// ShopData.GetZ (type "F", without one) is row 1; the tests below count on those positions.
class FormularioLayout : public testing::ScriptFirebird {
protected:
    void SetUp() override {
        // The base set-up comes first because the inserts and the form below use what it prepares.
        ScriptFirebird::SetUp();
        executa("insert into QXS_CONFIG_OUVEX (NOME_SERVICO, NOME_METODO, DESCRICAO, TIPO_CONFIG) values "
                "('ShopData', 'GetStock', 'Estoque', 'C')");
        executa("insert into QXS_CONFIG_OUVEX (NOME_SERVICO, NOME_METODO, DESCRICAO, TIPO_CONFIG) values "
                "('ShopData', 'GetZ', 'Fixo', 'F')");
        // The rows have to exist before this point: the form reads the services when it is shown,
        // so a later insert would not be in the grid.
        formulario = std::make_unique<TfrmXMLConfig>(*modulo);
        formulario->resize(1100, 750);
        formulario->show();
        // A fatal failure here keeps the test body from running, so no clicks are sent to a window
        // that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(formulario.get()));
    }
    // Searches the form's whole widget tree by object name and type. A widget of the right name
    // but another type also gives null, and the failure then prints the name asked for.
    template <typename T>
    T *filho(const char *nome) {
        T *w = formulario->findChild<T *>(QLatin1String(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    void clica(const char *botao) { QTest::mouseClick(filho<QPushButton>(botao), Qt::LeftButton); }
    // A click on a row of the services' grid, as the operator chooses a service.
    void clicaServico(int linha, bool duplo = false) {
        auto *grade = filho<widgets::DataGrid>("grdServicos");
        // visualRect gives viewport coordinates, which is why the click goes to the viewport and
        // not to the grid itself.
        const QPoint ponto = grade->visualRect(grade->model()->index(linha, 0)).center();
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, ponto);
        if (duplo) QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, ponto);
    }
    // A click on a button of the services' navigator.
    void navega(widgets::DataNavigator::NavigateBtn botao) {
        QTest::mouseClick(filho<widgets::DataNavigator>("navServicos")->button(botao), Qt::LeftButton);
    }
    // Reads the data set's cursor, not a widget, so it shows whether a click in the grid really
    // moved the current row. UltimaConfiguracao instead names the row whose document is loaded.
    QString metodoAtual() { return formulario->editor().servicos()->field("NOME_METODO").asString(); }

    // A member of the derived class, so it is destroyed before the base fixture's members.
    std::unique_ptr<TfrmXMLConfig> formulario;
};

TEST_F(FormularioLayout, ServicesAreChosenByTheirRowMovedThroughWithTheNavigatorAddedAndDeleted) {
    auto *grade = filho<widgets::DataGrid>("grdServicos");
    ASSERT_NE(grade->model(), nullptr) << "the grid shows the services read when the form was shown";
    ASSERT_EQ(grade->model()->rowCount(), 2);
    clicaServico(1);
    EXPECT_EQ(metodoAtual(), "GetZ");
    clicaServico(0, true);  // a double click opens the maintenance tab on the row
    EXPECT_EQ(filho<QTabWidget>("pcPrincipal")->currentIndex(), 1);
    EXPECT_EQ(formulario->editor().UltimaConfiguracao(), "ShopData.GetStock");
    EXPECT_TRUE(filho<QTabWidget>("pcLayout")->isVisible());

    // From row 0 this goes to row 1, GetZ. The checks that follow cover both the document loaded
    // and the field bound to the row.
    navega(widgets::DataNavigator::nbNext);
    EXPECT_EQ(formulario->editor().UltimaConfiguracao(), "ShopData.GetZ");
    EXPECT_EQ(filho<widgets::DataEdit>("edtNomeMetodo")->text(), "GetZ");
    EXPECT_FALSE(filho<QTabWidget>("pcLayout")->isVisible()) << "a fixed operation has no layout";
    navega(widgets::DataNavigator::nbFirst);
    EXPECT_EQ(formulario->editor().UltimaConfiguracao(), "ShopData.GetStock");

    // A new operation typed in the fields and posted is in the table at once.
    navega(widgets::DataNavigator::nbInsert);
    QTest::keyClicks(filho<widgets::DataEdit>("edtNomeServico"), "CustomerVehicleData");
    QTest::keyClicks(filho<widgets::DataEdit>("edtNomeMetodo"), "GetEntry");
    QTest::keyClicks(filho<widgets::DataEdit>("edtDescricao"), "CustomerVehicleData.GetEntry");
    auto *tipo = filho<widgets::DataComboBox>("cbxTipoConfig");
    tipo->setFocus();
    // Two steps down from the new row's state reach "Fixo", which the query after the post finds
    // stored as "F".
    QTest::keyClick(tipo, Qt::Key_Down);
    QTest::keyClick(tipo, Qt::Key_Down);  // "Fixo"
    navega(widgets::DataNavigator::nbPost);
    // Asks the database and not the data set, which would show the new row even if the post had
    // never been applied to the table.
    EXPECT_EQ(modulo->ExecutaSQLString("select NOME_SERVICO || '.' || NOME_METODO || ':' || TIPO_CONFIG from "
                                       "QXS_CONFIG_OUVEX where NOME_METODO = 'GetEntry'"),
              "CustomerVehicleData.GetEntry:F");
    EXPECT_EQ(grade->model()->rowCount(), 3);
    // An empty list means that no dialog appeared during the steps so far; on failure the texts
    // are printed joined by "|".
    EXPECT_TRUE(dialogos.textos.isEmpty()) << dialogos.textos.join("|").toStdString();

    // Chosen in the grid and deleted with the navigator: gone from the table.
    filho<QTabWidget>("pcPrincipal")->setCurrentIndex(0);
    const QModelIndexList achados =
        grade->model()->match(grade->model()->index(0, 1), Qt::DisplayRole, "GetEntry", 1, Qt::MatchExactly);
    // The row is looked up by its method name because its place is not fixed: it was added last,
    // yet "CustomerVehicleData" sorts before "ShopData" when the query is read again.
    ASSERT_EQ(achados.size(), 1);
    clicaServico(achados.front().row());
    EXPECT_EQ(metodoAtual(), "GetEntry");
    filho<QTabWidget>("pcPrincipal")->setCurrentIndex(1);
    navega(widgets::DataNavigator::nbDelete);
    EXPECT_EQ(modulo->ExecutaSQLString("select count(*) from QXS_CONFIG_OUVEX"), "2");
    EXPECT_EQ(grade->model()->rowCount(), 2);
    EXPECT_TRUE(dialogos.textos.isEmpty()) << dialogos.textos.join("|").toStdString();
}

TEST_F(FormularioLayout, NodesAreAddedNamedSavedAndTheTestedCommandsRowsShown) {
    auto *abas = filho<QTabWidget>("pcPrincipal");
    abas->setCurrentIndex(1);
    auto *layout = filho<QTabWidget>("pcLayout");
    EXPECT_TRUE(layout->isVisible());
    // No row was clicked: the first one, GetStock, is already loaded, so the edits below go to its
    // document.
    EXPECT_EQ(formulario->editor().UltimaConfiguracao(), "ShopData.GetStock");

    // A command, then two nodes through the form's buttons and fields.
    clica("btnNovoComando");
    QTest::keyClicks(filho<QLineEdit>("edtNomeComando"), "principal");
    // Typed in lower case and held in upper case. value(0) gives a default command when the list
    // is empty, so a failed insert shows as a failed comparison instead of an invalid access.
    EXPECT_EQ(formulario->editor().documento().comandos.value(0).nome, "PRINCIPAL");
    // Written straight into the document, past the form's fields; mostraDocumento then has to
    // refresh them so that they show the new text.
    formulario->editor().documento().comandos[0].comando = "select PROCESSO from QXS_PROCESSOS";
    formulario->mostraDocumento();
    layout->setCurrentIndex(1);
    clica("btnNovoNo");
    QTest::keyClicks(filho<QLineEdit>("edtElemento"), "MESSAGE");
    clica("btnNovoNo");
    QTest::keyClicks(filho<QLineEdit>("edtElemento"), "DATA");
    // While the name is being typed no node can be dropped; Enter ends the edit.
    std::unique_ptr<QMimeData> cedo(formulario->modeloSaida().mimeData({formulario->modeloSaida().indiceDoId(2)}));
    // Row -1 with node 1 as parent stands for a drop onto that node. The same move is accepted
    // further down, so the refusal here comes from the edit in progress.
    EXPECT_FALSE(formulario->modeloSaida().canDropMimeData(cedo.get(), Qt::MoveAction, -1, 0,
                                                           formulario->modeloSaida().indiceDoId(1)));
    QTest::keyClick(filho<QLineEdit>("edtElemento"), Qt::Key_Return);
    // A reference to the editor's own document, so the later checks see the drop and the refused
    // delete without fetching it again.
    common::LayoutDocument &d = formulario->editor().documento();
    ASSERT_EQ(d.nos.size(), 2);
    EXPECT_EQ(d.nos[0].descricao, "MESSAGE");
    EXPECT_EQ(d.nos[1].descricao, "DATA");
    // The second node dropped under the first through the tree's model.
    auto *arvore = filho<QTreeView>("trvSaida");
    std::unique_ptr<QMimeData> arrasto(formulario->modeloSaida().mimeData({formulario->modeloSaida().indiceDoId(2)}));
    // Row -1 makes node 2 the last child of node 1. Both began as roots, since a new node takes
    // the parent of the focused one, so idPai goes from 0 to 1.
    formulario->modeloSaida().dropMimeData(arrasto.get(), Qt::MoveAction, -1, 0, formulario->modeloSaida().indiceDoId(1));
    EXPECT_EQ(d.nos[1].idPai, 1);
    arvore->expandAll();
    // Node 1 now has node 2 as its child, which is what makes the delete below be refused.
    arvore->setCurrentIndex(formulario->modeloSaida().indiceDoId(1));
    clica("btnExcluiNo");
    EXPECT_EQ(dialogos.textos, QStringList{"A: " + kExcluaFilhos});
    EXPECT_EQ(d.nos.size(), 2);
    EXPECT_FALSE(
        qxs::testing::saveScreenshot(QStringLiteral("ajustor_layout_servicos"), *formulario).isEmpty());
    EXPECT_TRUE(qxs::testing::noElidedGridText(*formulario));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(*formulario));

    // The recorded texts accumulate, and the comparisons are with the whole list, so it is emptied
    // before each new expectation.
    dialogos.textos.clear();
    clica("btnAtualizaConfiguracao");
    EXPECT_EQ(dialogos.textos, QStringList{"I: " + kConfiguracaoAtualizada});
    // The stored line for DATA begins with its ID 2 and its parent 1, and its path runs through
    // MESSAGE: the drop reached the table as well as the tree.
    EXPECT_TRUE(modulo->ExecutaSQLString("select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_METODO = 'GetStock'")
                    .contains("2|1|0[$]/MESSAGE/DATA;"));

    // Gives the command exactly one row to return; without it the page "Resultado" would have
    // nothing to compare.
    executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OSVAT', 'Ordem')");
    layout->setCurrentIndex(0);
    filho<QCheckBox>("ckbAreaTransferencia")->setChecked(true);
    clica("btnTestarComando");
    EXPECT_EQ(layout->currentIndex(), 3);
    const QAbstractItemModel *linhas = filho<QTableView>("grdResultado")->model();
    ASSERT_NE(linhas, nullptr);
    ASSERT_EQ(linhas->rowCount(), 1);
    EXPECT_EQ(linhas->index(0, 0).data().toString(), "OSVAT");
    // The command contains no "<FT>" call, so the text that is run and copied equals the text
    // entered.
    EXPECT_EQ(QApplication::clipboard()->text(), "select PROCESSO from QXS_PROCESSOS");
    EXPECT_FALSE(
        qxs::testing::saveScreenshot(QStringLiteral("ajustor_layout_servicos_resultado"), *formulario)
            .isEmpty());
    EXPECT_TRUE(qxs::testing::noElidedGridText(*formulario));
    EXPECT_TRUE(qxs::testing::noEnglishButtons(*formulario));

    // Unsaved edits: closing asks; "No" closes without saving.
    layout->setCurrentIndex(1);
    arvore->setCurrentIndex(formulario->modeloSaida().indiceDoId(2));
    // The command test saved the document before running, so this letter, turning "DATA" into
    // "DATAX", is the one unsaved edit when the form closes.
    QTest::keyClicks(filho<QLineEdit>("edtElemento"), "X");
    dialogos.textos.clear();
    // The answer must be set before close(), which shows the question and takes the reply before
    // it returns.
    dialogos.resposta = utility::BotaoNao;
    EXPECT_TRUE(formulario->close());
    EXPECT_EQ(dialogos.textos, QStringList{"C: " + kAlteracoesNaoGravadas});
    EXPECT_FALSE(modulo->ExecutaSQLString("select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_METODO = 'GetStock'")
                     .contains("DATAX"));
}

TEST_F(FormularioLayout, UnsavedEditsAreSavedToTheirOwnRowWhenAnotherRowBecomesCurrent) {
    filho<QTabWidget>("pcPrincipal")->setCurrentIndex(1);
    filho<QTabWidget>("pcLayout")->setCurrentIndex(1);
    clica("btnNovoNo");
    QTest::keyClicks(filho<QLineEdit>("edtElemento"), "RAIZ");
    dialogos.resposta = utility::BotaoSim;
    // The cursor is already on GetZ when the question appears, so the save has to go back to
    // GetStock, write there and return. The checks below confirm both the final position and the
    // row written.
    navega(widgets::DataNavigator::nbLast);
    // One question, however often the save moves the cursor.
    EXPECT_EQ(dialogos.textos, QStringList{"C: " + kAlteracoesNaoGravadas});
    EXPECT_EQ(formulario->editor().UltimaConfiguracao(), "ShopData.GetZ");
    EXPECT_EQ(formulario->editor().servicos()->field("NOME_METODO").asString(), "GetZ");
    EXPECT_TRUE(modulo->ExecutaSQLString("select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_METODO = 'GetStock'")
                    .contains("[$]/RAIZ;"));
    // GetZ's CONFIGURACAO stays empty: the edit was not written to the row that had just become
    // current.
    EXPECT_TRUE(modulo->ExecutaSQLString("select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_METODO = 'GetZ'").isEmpty());
}

TEST_F(FormularioLayout, TheLayoutPagesShowOnlyForAConfiguredMethod) {
    filho<QTabWidget>("pcPrincipal")->setCurrentIndex(1);
    EXPECT_TRUE(filho<QTabWidget>("pcLayout")->isVisible());
    navega(widgets::DataNavigator::nbLast);
    EXPECT_EQ(formulario->editor().UltimaConfiguracao(), "ShopData.GetZ");
    // GetZ is of type "F", and the document pages and their save button show only for type "C".
    EXPECT_FALSE(filho<QTabWidget>("pcLayout")->isVisible());
    EXPECT_FALSE(filho<QPushButton>("btnAtualizaConfiguracao")->isVisible());
    // Without the message engine there is no function test.
    EXPECT_FALSE(filho<QPushButton>("btnTestarFuncao")->isEnabled());
}

TEST_F(FormularioLayout, TestarFuncaoRunsTheSharedTestOfTheCurrentFunction) {
    engine::TdmQxCModulos modulos{pasta.file(QStringLiteral("sem.ini"))};
    // Replaces the fixture's form with one that is given the message engine, which the function
    // test needs. The new form is built before the old one is destroyed.
    formulario = std::make_unique<TfrmXMLConfig>(*modulo, &modulos);
    formulario->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(formulario.get()));
    filho<QTabWidget>("pcPrincipal")->setCurrentIndex(1);
    filho<QTabWidget>("pcLayout")->setCurrentIndex(2);
    clica("btnNovaFuncao");
    filho<QPlainTextEdit>("memFuncao")->setPlainText("function Dobra(a: string): string;\nbegin Result := a + a; end;");
    // The name field is filled from the text's first line without the word "function", keeping
    // parameters and result type.
    EXPECT_EQ(filho<QLineEdit>("edtNomeFuncao")->text(), "Dobra(a: string): string;");
    QStringList perguntas;
    // Stands in for the operator: records each prompt and answers "xy", so the test runs without a
    // real input dialog.
    utility::ApresentadorTextoTemporario pedidos{[&perguntas](const utility::PedidoTexto &pedido) -> std::optional<QString> {
        perguntas.append(pedido.prompt);
        return QStringLiteral("xy");
    }};
    clica("btnTestarFuncao");
    EXPECT_EQ(perguntas, QStringList{"Informe o valor do parâmetro <a>"});
    // With a = "xy", a + a gives "xyxy"; the final full stop belongs to the message, not to the
    // result.
    EXPECT_EQ(dialogos.textos, QStringList{"I: Resultado da função:\r\nxyxy."});
}

}  // namespace
}  // namespace qxs::config
