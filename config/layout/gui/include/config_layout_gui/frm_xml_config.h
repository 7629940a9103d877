#pragma once

// The form "Layout de Serviços" (TfrmXMLConfig): the rows of QXS_CONFIG_OUVEX and, for a configured method,
// its layout document as four editable lists, over the logic class EditorLayout. Object names are the form's
// component names.

#include <QWidget>
#include <memory>

#include "config_layout/editor_layout.h"
#include "config_layout/modelo_arvore_saida.h"
#include "dataset/data_source.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTreeView;

namespace qxs::dataset {
class TableModel;
}
namespace qxs::engine {
class TdmQxCModulos;
}
namespace qxs::widgets {
class DataGrid;
}

namespace qxs::config {

inline const QString kTituloXmlConfig = QStringLiteral("Layout de Serviços");

class TfrmXMLConfig : public QWidget {
    Q_OBJECT
public:
    // `modulos`: the message engine that runs the function test (command test and "Testar função"); without
    // it function calls stay as written and "Testar função" is disabled.
    explicit TfrmXMLConfig(client::TdmConexaoQxSZK &conexao, engine::TdmQxCModulos *modulos = nullptr,
                           QWidget *parent = nullptr);
    ~TfrmXMLConfig() override;

    EditorLayout &editor() { return editor_; }
    ModeloArvoreSaida &modeloSaida() { return *modeloSaida_; }

    // The operations of the form's buttons (public for the offscreen tests).
    void CarregaServicos();
    void abreManutencao();
    void btnAtualizaConfiguracaoClick();
    void btnTestarComandoClick();
    void btnTestarFuncaoClick();
    // The lists shown again from the document (after a load, an insert, a delete).
    void mostraDocumento();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *criaConsulta();
    QWidget *criaManutencao();
    QWidget *criaEntrada();
    QWidget *criaSaida();
    QWidget *criaFuncoes();
    QWidget *criaResultado();
    void linhaMudou();
    void mostraNo();
    void mostraComando();
    void mostraFuncao();
    void atualizaPaginas();
    int idNoAtual() const;
    int idComandoAtual() const;
    int idFuncaoAtual() const;
    common::NoSaida *noAtual();
    void alterado();

    EditorLayout editor_;
    engine::TdmQxCModulos *modulos_;
    dataset::DataSource fonte_;
    std::unique_ptr<ModeloArvoreSaida> modeloSaida_;
    std::unique_ptr<dataset::ClientDataSet> resultado_;
    std::unique_ptr<dataset::TableModel> modeloResultado_;
    bool mostrando_ = false;  // the widgets are being filled from the document (RefreshingTreeNodes)

    QTabWidget *pcPrincipal_ = nullptr;
    QTabWidget *pcLayout_ = nullptr;
    widgets::DataGrid *grdServicos_ = nullptr;
    QTableWidget *grdEntrada_ = nullptr;
    QListWidget *lstComandos_ = nullptr;
    QLineEdit *edtNomeComando_ = nullptr;
    QPlainTextEdit *memComando_ = nullptr;
    QCheckBox *ckbAreaTransferencia_ = nullptr;
    QTreeView *trvSaida_ = nullptr;
    QLineEdit *edtElemento_ = nullptr;
    QLineEdit *edtValor_ = nullptr;
    QLineEdit *edtValorCasoNulo_ = nullptr;
    QComboBox *cbxOcorrencia_ = nullptr;
    QCheckBox *ckbObrigatorio_ = nullptr;
    QTableWidget *grdAtributos_ = nullptr;
    QTableWidget *grdColunas_ = nullptr;
    QListWidget *lstFuncoes_ = nullptr;
    QLineEdit *edtNomeFuncao_ = nullptr;
    QPlainTextEdit *memFuncao_ = nullptr;
    QTableView *grdResultado_ = nullptr;
    QPushButton *btnAtualizaConfiguracao_ = nullptr;
};

}  // namespace qxs::config
