#pragma once

// The log view `TfrmMntLog` ("Log de Serviços"): the filter and result tabs of " &Consulta ", and the
// maintenance tab " &Manutenção " with one row, its documents, its command's status, the navigator that
// writes marks and deletions, "Reenvia" and the clean-up of a period ("Limpeza do Log"). The controls only
// bind to MntLogLogica.

#include <QWidget>

#include "config/mnt_log.h"
#include "dataset/data_source.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace qxs::widgets {
class DataGrid;
class RadioGroup;
}  // namespace qxs::widgets

namespace qxs::config {

class XmlView;

class TfrmMntLog : public QWidget {
    Q_OBJECT

public:
    explicit TfrmMntLog(client::TdmConexaoQxSZK &conexao, QWidget *parent = nullptr);
    ~TfrmMntLog() override;

    MntLogLogica &logica() { return logica_; }

private:
    void criaFiltro(QWidget *aba);
    void criaManutencao(QWidget *aba);
    void EdtConsultaChange();
    void btnProcurarClick();
    void btnLimparClick();
    void grdResultadoDblClick();
    void tabManutencaoShow();
    void btnReenviaClick();
    void btnExcluirClick();
    void liga();
    FiltroLog filtro() const;

    MntLogLogica logica_;
    dataset::DataSource dtsLog_;
    QTabWidget *pgcLog_;
    QTabWidget *pgcConsulta_;
    QWidget *tabFiltro_;
    QWidget *tabManutencao_;
    QComboBox *cbxServico_;
    QDateEdit *edtDataInicial_;
    QDateEdit *edtDataFinal_;
    widgets::RadioGroup *rgpStatus_;
    QLineEdit *edtIdDms_;
    QLineEdit *edtIdRegistro_;
    QCheckBox *ckbSomenteErro_;
    QPushButton *btnProcurar_;
    widgets::DataGrid *grdResultado_;
    widgets::RadioGroup *rgpStatusEnvio_;
    XmlView *xmlEnviado_;
    XmlView *xmlRecebido_;
    QDateEdit *edtLimpezaInicial_;
    QDateEdit *edtLimpezaFinal_;
};

}  // namespace qxs::config
