#pragma once

// The processes and records editor `TfrmProcessos` ("Manutenção Processos"): the processes, the records of
// the current one with their queries and source connection, the field mappings as a tree and a grid, the
// staging and return tables with the free query, and the process's triggers. The controls only bind to
// LogicaProcessos and the engine module's sets.

#include <QWidget>

#include "dataset/data_source.h"
#include "processos.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qxs::widgets {
class DataComboBox;
class DataEdit;
class DataGrid;
class DataMemo;
class DataNavigator;
class RadioGroup;
}  // namespace qxs::widgets

namespace qxs::config {

class ArvoreCamposView;

class TfrmProcessos : public QWidget {
    Q_OBJECT

public:
    explicit TfrmProcessos(services::TdmSvColExp &modulo, QWidget *parent = nullptr);
    ~TfrmProcessos() override;

    LogicaProcessos &logica() { return logica_; }

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    QWidget *abaProcessos();
    QWidget *abaRegistros();
    QWidget *abaCampos();
    QWidget *abaAuxiliares();
    QWidget *abaGatilhos();
    void solta();
    void liga();
    // Every listener and binding of the controls to the sets is let go.
    void desliga();
    // The record's web service and source kind, the field list of the mapping, from the current rows.
    void mostraRegistro();
    void mostraCampo();
    void atualizaBotoesGatilhos();
    void btnOpenIClick();

    LogicaProcessos logica_;
    services::TdmSvColExp &modulo_;
    dataset::DataSource dtsProcesso_;
    dataset::DataSource dtsRegistro_;
    dataset::DataSource dtsCampo_;
    dataset::DataSource dtsOrigem_;
    dataset::DataSource dtsParam_;
    dataset::DataSource dtsSAPEnvio_;
    dataset::DataSource dtsSAPRetorno_;
    dataset::DataSource dtsLivre_;
    dataset::DataSource dtsGrGatilho_;
    dataset::DataSource dtsGatilho_;
    int ouvinteRegistro_ = -1;
    int ouvinteCampo_ = -1;
    bool mostrando_ = false;

    QTabWidget *pgcProcessos_ = nullptr;
    widgets::DataGrid *grdProcesso_ = nullptr;
    widgets::DataNavigator *navProcesso_ = nullptr;
    widgets::DataGrid *grdRegistroProcesso_ = nullptr;
    widgets::DataGrid *grdRegistro_ = nullptr;
    widgets::DataNavigator *navRegistro_ = nullptr;
    QComboBox *cbxWebService_ = nullptr;
    widgets::RadioGroup *rgpBanco_ = nullptr;
    QLineEdit *edtSenha_ = nullptr;
    widgets::DataMemo *DBMemo5_ = nullptr;
    widgets::DataGrid *grdOrigem_ = nullptr;
    ArvoreCamposView *tvwCampos_ = nullptr;
    widgets::DataGrid *grdCampo_ = nullptr;
    widgets::DataNavigator *DBNavigator4_ = nullptr;
    QComboBox *cbxCampoWS_ = nullptr;
    QLabel *lblCampoWS_ = nullptr;
    widgets::DataGrid *grdSAPEnvio_ = nullptr;
    widgets::DataGrid *grdSAPRetorno_ = nullptr;
    QPushButton *btnAFSAPEnvio_ = nullptr;
    QPushButton *btnAFSAPRetorno_ = nullptr;
    widgets::DataGrid *grdLivre_ = nullptr;
    QLabel *lblTempo_ = nullptr;
    widgets::DataGrid *grdGrGatilho_ = nullptr;
    widgets::DataGrid *grdGatilho_ = nullptr;
    QPushButton *btnIncluir_ = nullptr;
    QPushButton *btnExcluir_ = nullptr;
};

}  // namespace qxs::config
