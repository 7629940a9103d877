#pragma once

// The web-services editor `TfrmWebServices` ("WebServices"): the services on the left, and on the right the
// current one's elements (" Grid "), their tree (" TreeView ") and its endpoints per dealer ("Endereço"),
// with the endpoint test ("Testar") and its answer ("Retorno Teste"). The controls only bind to
// LogicaWebServices.

#include <QWidget>
#include <memory>

#include "dataset/data_source.h"
#include "web_services.h"

class QPushButton;
class QTabWidget;

namespace qxs::widgets {
class DataComboBox;
class DataGrid;
class DataMemo;
class DataNavigator;
}  // namespace qxs::widgets

namespace qxs::config {

class ArvoreCamposView;

class TfrmWebServices : public QWidget {
    Q_OBJECT

public:
    explicit TfrmWebServices(client::TdmConexaoQxSZK &conexao, QWidget *parent = nullptr);
    ~TfrmWebServices() override;

    LogicaWebServices &logica() { return logica_; }

private:
    void solta();
    void liga();

    LogicaWebServices logica_;
    dataset::DataSource dtsWS_;
    dataset::DataSource dtsWSC_;
    dataset::DataSource dtsWSDN_;
    widgets::DataGrid *grdWS_;
    widgets::DataNavigator *navWS_;
    QTabWidget *pgcWS_;
    widgets::DataGrid *grdWSC_;
    widgets::DataComboBox *cbxTipo_;
    widgets::DataMemo *memDescricao_;
    widgets::DataNavigator *navWSC_;
    ArvoreCamposView *tvwCampos_;
    widgets::DataGrid *grdWSDN_;
    widgets::DataNavigator *navWSDN_;
    QPushButton *btnTeste_;
    QPushButton *btnRetorno_;
};

}  // namespace qxs::config
