#pragma once

// The send-queue view `TfrmMntRegistros` ("Manutenção de Registros"): the table chosen in "Tabela", the
// filters of the header panel, the rows with every column of the table editable in place, "Gravar" and
// "Cancelar". The controls only bind to MntRegistrosLogica.

#include <QWidget>

#include "config/mnt_registros.h"
#include "dataset/data_source.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace qxs::widgets {
class DataGrid;
}

namespace qxs::config {

class TfrmMntRegistros : public QWidget {
    Q_OBJECT

public:
    explicit TfrmMntRegistros(client::TdmConexaoQxSZK &conexao, QWidget *parent = nullptr);
    ~TfrmMntRegistros() override;

    MntRegistrosLogica &logica() { return logica_; }

private:
    void btnProcurarClick();
    void btnLimparClick();
    void liga();
    FiltroFila filtro() const;

    MntRegistrosLogica logica_;
    dataset::DataSource dtsCadastro_;
    QWidget *pnlCabecalho_;
    QComboBox *cbxTabela_;
    QDateEdit *edtDataInicial_;
    QDateEdit *edtDataFinal_;
    QLineEdit *edtContato_;
    QLineEdit *edtIdRegistro_;
    QPushButton *btnProcurar_;
    widgets::DataGrid *grdCadastro_;
};

}  // namespace qxs::config
