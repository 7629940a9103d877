// The form "Layout de Serviços" offscreen against the application server: the pages shown for a configured
// method, a node added with the form's button and named in its field, the save by "Atualiza Configuração",
// a node with children that the form refuses to delete, the question about unsaved edits on close, and the
// command test's rows on the page "Resultado" with the command on the clipboard.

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
#include <QTreeView>

#include "config_layout/arvore_layout.h"
#include "config_layout_gui/frm_xml_config.h"
#include "engine/message/qxc_modulos.h"
#include "qstring_printer.h"
#include "script_fixture.h"
#include "testsupport/screenshot.h"

namespace qxs::config {
namespace {

class FormularioLayout : public testing::ScriptFirebird {
protected:
    void SetUp() override {
        ScriptFirebird::SetUp();
        executa("insert into QXS_CONFIG_OUVEX (NOME_SERVICO, NOME_METODO, DESCRICAO, TIPO_CONFIG) values "
                "('ShopData', 'GetStock', 'Estoque', 'C')");
        executa("insert into QXS_CONFIG_OUVEX (NOME_SERVICO, NOME_METODO, DESCRICAO, TIPO_CONFIG) values "
                "('ShopData', 'GetZ', 'Fixo', 'F')");
        formulario = std::make_unique<TfrmXMLConfig>(*modulo);
        formulario->resize(1100, 750);
        formulario->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(formulario.get()));
    }
    template <typename T>
    T *filho(const char *nome) {
        T *w = formulario->findChild<T *>(QLatin1String(nome));
        EXPECT_NE(w, nullptr) << nome;
        return w;
    }
    void clica(const char *botao) { QTest::mouseClick(filho<QPushButton>(botao), Qt::LeftButton); }

    std::unique_ptr<TfrmXMLConfig> formulario;
};

TEST_F(FormularioLayout, NodesAreAddedNamedSavedAndTheTestedCommandsRowsShown) {
    auto *abas = filho<QTabWidget>("pcPrincipal");
    abas->setCurrentIndex(1);
    auto *layout = filho<QTabWidget>("pcLayout");
    EXPECT_TRUE(layout->isVisible());
    EXPECT_EQ(formulario->editor().UltimaConfiguracao(), "ShopData.GetStock");

    // A command, then two nodes through the form's buttons and fields.
    clica("btnNovoComando");
    QTest::keyClicks(filho<QLineEdit>("edtNomeComando"), "principal");
    EXPECT_EQ(formulario->editor().documento().comandos.value(0).nome, "PRINCIPAL");
    formulario->editor().documento().comandos[0].comando = "select PROCESSO from QXS_PROCESSOS";
    formulario->mostraDocumento();
    layout->setCurrentIndex(1);
    clica("btnNovoNo");
    QTest::keyClicks(filho<QLineEdit>("edtElemento"), "MESSAGE");
    clica("btnNovoNo");
    QTest::keyClicks(filho<QLineEdit>("edtElemento"), "DATA");
    // While the name is being typed no node can be dropped; Enter ends the edit.
    std::unique_ptr<QMimeData> cedo(formulario->modeloSaida().mimeData({formulario->modeloSaida().indiceDoId(2)}));
    EXPECT_FALSE(formulario->modeloSaida().canDropMimeData(cedo.get(), Qt::MoveAction, -1, 0,
                                                           formulario->modeloSaida().indiceDoId(1)));
    QTest::keyClick(filho<QLineEdit>("edtElemento"), Qt::Key_Return);
    common::LayoutDocument &d = formulario->editor().documento();
    ASSERT_EQ(d.nos.size(), 2);
    EXPECT_EQ(d.nos[0].descricao, "MESSAGE");
    EXPECT_EQ(d.nos[1].descricao, "DATA");
    // The second node dropped under the first through the tree's model.
    auto *arvore = filho<QTreeView>("trvSaida");
    std::unique_ptr<QMimeData> arrasto(formulario->modeloSaida().mimeData({formulario->modeloSaida().indiceDoId(2)}));
    formulario->modeloSaida().dropMimeData(arrasto.get(), Qt::MoveAction, -1, 0, formulario->modeloSaida().indiceDoId(1));
    EXPECT_EQ(d.nos[1].idPai, 1);
    arvore->expandAll();
    arvore->setCurrentIndex(formulario->modeloSaida().indiceDoId(1));
    clica("btnExcluiNo");
    EXPECT_EQ(dialogos.textos, QStringList{"A: " + kExcluaFilhos});
    EXPECT_EQ(d.nos.size(), 2);
    qxs::testing::saveScreenshot(QStringLiteral("ajustor_layout_servicos"), *formulario);

    dialogos.textos.clear();
    clica("btnAtualizaConfiguracao");
    EXPECT_EQ(dialogos.textos, QStringList{"I: " + kConfiguracaoAtualizada});
    EXPECT_TRUE(modulo->ExecutaSQLString("select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_METODO = 'GetStock'")
                    .contains("2|1|0[$]/MESSAGE/DATA;"));

    executa("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('OSVAT', 'Ordem')");
    layout->setCurrentIndex(0);
    filho<QCheckBox>("ckbAreaTransferencia")->setChecked(true);
    clica("btnTestarComando");
    EXPECT_EQ(layout->currentIndex(), 3);
    const QAbstractItemModel *linhas = filho<QTableView>("grdResultado")->model();
    ASSERT_NE(linhas, nullptr);
    ASSERT_EQ(linhas->rowCount(), 1);
    EXPECT_EQ(linhas->index(0, 0).data().toString(), "OSVAT");
    EXPECT_EQ(QApplication::clipboard()->text(), "select PROCESSO from QXS_PROCESSOS");
    qxs::testing::saveScreenshot(QStringLiteral("ajustor_layout_servicos_resultado"), *formulario);

    // Unsaved edits: closing asks; "No" closes without saving.
    layout->setCurrentIndex(1);
    arvore->setCurrentIndex(formulario->modeloSaida().indiceDoId(2));
    QTest::keyClicks(filho<QLineEdit>("edtElemento"), "X");
    dialogos.textos.clear();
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
    formulario->editor().servicos()->last();
    // One question, however often the save moves the cursor.
    EXPECT_EQ(dialogos.textos, QStringList{"C: " + kAlteracoesNaoGravadas});
    EXPECT_EQ(formulario->editor().UltimaConfiguracao(), "ShopData.GetZ");
    EXPECT_EQ(formulario->editor().servicos()->field("NOME_METODO").asString(), "GetZ");
    EXPECT_TRUE(modulo->ExecutaSQLString("select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_METODO = 'GetStock'")
                    .contains("[$]/RAIZ;"));
    EXPECT_TRUE(modulo->ExecutaSQLString("select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_METODO = 'GetZ'").isEmpty());
}

TEST_F(FormularioLayout, TheLayoutPagesShowOnlyForAConfiguredMethod) {
    filho<QTabWidget>("pcPrincipal")->setCurrentIndex(1);
    EXPECT_TRUE(filho<QTabWidget>("pcLayout")->isVisible());
    formulario->editor().servicos()->last();
    EXPECT_EQ(formulario->editor().UltimaConfiguracao(), "ShopData.GetZ");
    EXPECT_FALSE(filho<QTabWidget>("pcLayout")->isVisible());
    EXPECT_FALSE(filho<QPushButton>("btnAtualizaConfiguracao")->isVisible());
    // Without the message engine there is no function test.
    EXPECT_FALSE(filho<QPushButton>("btnTestarFuncao")->isEnabled());
}

TEST_F(FormularioLayout, TestarFuncaoRunsTheSharedTestOfTheCurrentFunction) {
    engine::TdmQxCModulos modulos{pasta.file(QStringLiteral("sem.ini"))};
    formulario = std::make_unique<TfrmXMLConfig>(*modulo, &modulos);
    formulario->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(formulario.get()));
    filho<QTabWidget>("pcPrincipal")->setCurrentIndex(1);
    filho<QTabWidget>("pcLayout")->setCurrentIndex(2);
    clica("btnNovaFuncao");
    filho<QPlainTextEdit>("memFuncao")->setPlainText("function Dobra(a: string): string;\nbegin Result := a + a; end;");
    EXPECT_EQ(filho<QLineEdit>("edtNomeFuncao")->text(), "Dobra(a: string): string;");
    QStringList perguntas;
    utility::ApresentadorTextoTemporario pedidos{[&perguntas](const utility::PedidoTexto &pedido) -> std::optional<QString> {
        perguntas.append(pedido.prompt);
        return QStringLiteral("xy");
    }};
    clica("btnTestarFuncao");
    EXPECT_EQ(perguntas, QStringList{"Informe o valor do parâmetro <a>"});
    EXPECT_EQ(dialogos.textos, QStringList{"I: Resultado da função:\r\nxyxy."});
}

}  // namespace
}  // namespace qxs::config
