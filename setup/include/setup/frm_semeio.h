#pragma once

// `TfrmSemeio`, Semeio's window: the button `btnExecuta` "Executar", the list `lstExecucao` of the import's
// progress lines and the status panel `PnlCabecalho`; the caption tells whether the server answered.

#include <QWidget>

#include "setup/importacao_semente.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace qxs::setup {

class TfrmSemeio : public QWidget {
    Q_OBJECT
public:
    explicit TfrmSemeio(ImportacaoSemente &execucao, QWidget *parent = nullptr);
    // What FormShow does to the window: the caption and panel of the connection.
    void mostraConexao();
    bool btnExecutaClick();

    QPushButton *btnExecuta;
    QListWidget *lstExecucao;
    QLabel *PnlCabecalho;

private:
    ImportacaoSemente &execucao_;
};

}  // namespace qxs::setup
