#pragma once

// The form "Importação/Exportação da configuração" (TfrmExpImpConf): its controls over the logic class
// ExpImpConfLogica. Object names are the form's component names.

#include <QWidget>

#include "config_script/exp_imp_conf.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace qxs::client {
class TdmConexaoQxSZK;
}

namespace qxs::config {

class TfrmExpImpConf : public QWidget {
    Q_OBJECT
public:
    explicit TfrmExpImpConf(client::TdmConexaoQxSZK &conexao, QWidget *parent = nullptr);

    ExpImpConfLogica &logica() { return logica_; }

    // SpeedButton1Click: the file chooser ("*.sql", no folder offered): a file to write for the export, one
    // to read for the import.
    void SpeedButton1Click();
    // btnExecutaClick.
    void btnExecutaClick();

private:
    void ckbExpressaClick(bool marcada);

    ExpImpConfLogica logica_;
    QRadioButton *exportacao_ = nullptr;
    QRadioButton *importacao_ = nullptr;
    QRadioButton *limpaSim_ = nullptr;
    QRadioButton *limpaNao_ = nullptr;
    QCheckBox *ckbExpressa_ = nullptr;
    QLineEdit *edtArquivo_ = nullptr;
    QListWidget *lstExecucao_ = nullptr;
};

}  // namespace qxs::config
