/*
 * Shows a refused change and writes the operator's choice back into the logic object it was given.
 * The constructor builds the controls from that object and fills the grid, and the check box fills
 * it again whenever it is toggled. The chosen action reaches the logic only through accept, so
 * cancelling or closing leaves it untouched. The logic is held by reference and must outlive the
 * dialog.
 */
#include "config/frm_reconcilia.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qxs::config {

TReconcileErrorForm::TReconcileErrorForm(ReconciliaLogica &logica, QWidget *parent)
    : QDialog(parent),
      logica_(logica),
      grdCampos_(new QTableWidget(this)),
      chkAlterados_(new QCheckBox(QStringLiteral("Mostrar apenas campos alterados"), this)),
      rgAcao_(new QButtonGroup(this)) {
    setObjectName(QStringLiteral("ReconcileErrorForm"));
    setWindowTitle(kTituloReconcilia);
    auto *tipo = new QLabel(QStringLiteral("Tipo de atualização: ") + logica_.tipo, this);
    tipo->setObjectName(QStringLiteral("lblTipo"));
    auto *erro = new QLabel(logica_.mensagem, this);
    erro->setObjectName(QStringLiteral("lblErro"));
    // By default a label guesses the format and could render a message containing tags as rich
    // text; plain text shows it literally.
    erro->setTextFormat(Qt::PlainText);
    erro->setWordWrap(true);
    grdCampos_->setObjectName(QStringLiteral("grdCampos"));
    grdCampos_->setColumnCount(3);
    grdCampos_->setHorizontalHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Valor original"),
                                           QStringLiteral("Valor alterado")});
    grdCampos_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCampos_->horizontalHeader()->setStretchLastSection(true);
    grdCampos_->verticalHeader()->hide();
    chkAlterados_->setObjectName(QStringLiteral("chkAlterados"));
    connect(chkAlterados_, &QCheckBox::toggled, this, &TReconcileErrorForm::preencheGrade);

    auto *grupo = new QGroupBox(QStringLiteral("Ação"), this);
    grupo->setObjectName(QStringLiteral("rgAcao"));
    auto *acoes = new QVBoxLayout(grupo);
    for (const AcaoReconcilia &a : acoesReconcilia()) {
        auto *opcao = new QRadioButton(a.legenda, grupo);
        // The action already held by the logic is preselected, so pressing OK at once keeps it.
        opcao->setChecked(a.acao == logica_.acao);
        // The button's id is the numeric value of its action, which lets accept turn the checked
        // id straight back into the enum.
        rgAcao_->addButton(opcao, static_cast<int>(a.acao));
        acoes->addWidget(opcao);
    }
    auto *botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botoes->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // accept is virtual, so connecting to the base class's slot still runs the override below,
    // which stores the choice.
    connect(botoes, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(botoes, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *tudo = new QVBoxLayout(this);
    tudo->addWidget(tipo);
    tudo->addWidget(erro);
    tudo->addWidget(grdCampos_, 1);
    tudo->addWidget(chkAlterados_);
    tudo->addWidget(grupo);
    tudo->addWidget(botoes);
    preencheGrade();
    resize(560, 480);
}

// Starts from no rows, which also deletes the old items, then adds the fields that pass the
// filter. The row index comes from the current row count, not the field's position: with the box
// checked and only the third field changed, that field lands on row 0.
void TReconcileErrorForm::preencheGrade() {
    grdCampos_->setRowCount(0);
    for (const CampoReconcilia &c : logica_.campos) {
        if (chkAlterados_->isChecked() && !c.mudou) continue;
        const int linha = grdCampos_->rowCount();
        grdCampos_->insertRow(linha);
        grdCampos_->setItem(linha, 0, new QTableWidgetItem(c.campo));
        grdCampos_->setItem(linha, 1, new QTableWidgetItem(c.original));
        grdCampos_->setItem(linha, 2, new QTableWidgetItem(c.alterado));
    }
}

void TReconcileErrorForm::accept() {
    // The choice is stored before the base call ends the dialog, so the code waiting on exec
    // already finds it in the logic.
    logica_.acao = static_cast<dataset::ReconcileAction>(rgAcao_->checkedId());
    QDialog::accept();
}

}  // namespace qxs::config
