#pragma once

// The service-parameters dialog `TfrmParametrosSvc` ("Parâmetros do Serviço"): tab "Geral" with the service
// parameter row and the dealers' send options and folders ("Gravar"), tab "Monitor Ouvex" with each dealer's
// collector address and its probe ("Alive Test"). The controls only bind to LogicaParametrosSvc.

#include <QDialog>

#include "dataset/data_source.h"
#include "parametros_svc.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qxs::widgets {
class DataCheckBox;
class DataEdit;
class DataGrid;
class DataNavigator;
}  // namespace qxs::widgets

namespace qxs::config {

class TfrmParametrosSvc : public QDialog {
    Q_OBJECT

public:
    explicit TfrmParametrosSvc(services::TdmSvColExp &modulo, QWidget *parent = nullptr);
    ~TfrmParametrosSvc() override;

    LogicaParametrosSvc &logica() { return logica_; }

private:
    void solta();
    void liga();
    // The fields under the dealer grid from its current row.
    void mostraDealer();
    void btnGravarClick();
    void btnTestarClick();

    LogicaParametrosSvc logica_;
    dataset::DataSource dtsParSvc_;
    dataset::DataSource dtsPvDN_;
    dataset::DataSource dtsPvDN2_;
    int ouvinteDealer_ = -1;
    QTabWidget *pgcParametros_;
    widgets::DataCheckBox *chkLogAtivo_;
    widgets::DataCheckBox *chkApenasXml_;
    widgets::DataEdit *edtIndicativoErro_;
    widgets::DataEdit *edtTempoListener_;
    widgets::DataEdit *edtTempoMonitor_;
    widgets::DataEdit *edtUsuariosMensagem_;
    widgets::DataNavigator *navParSvc_;
    widgets::DataGrid *grdDN_;
    QComboBox *cbxOrderService_;
    QComboBox *cbxPramelbox_;
    QComboBox *cbxOrderServiceParts_;
    QLineEdit *edtDiretorioLog_;
    QLineEdit *edtDiretorioTrabalho_;
    QPushButton *btnGravar_;
    widgets::DataGrid *grdOuvex_;
    widgets::DataEdit *edtUrlOuvex_;
    widgets::DataNavigator *navOuvex_;
    QPushButton *btnTestar_;
};

}  // namespace qxs::config
