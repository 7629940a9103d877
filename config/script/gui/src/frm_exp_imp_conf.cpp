/*
 * Builds the export/import window from Qt widgets and passes the user's choices to the logic
 * object it holds as a member. The widgets own the state until a run starts: only the express tick
 * reaches the logic at once, while direction, delete choice and path are copied over just before
 * executa(). Progress comes back through the aoAdicionar callback, which puts each reported line
 * into the list widget.
 */
#include "config_script_gui/frm_exp_imp_conf.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "config/janelas_modais.h"
#include "utility/gui/cursor_espera.h"

namespace qxs::config {

namespace {

// Radio buttons are exclusive among siblings, so giving each pair its own box as parent keeps the
// two choices independent. The box also owns the buttons; the reference arguments only let the
// form keep pointers to them.
QGroupBox *grupo(QWidget *pai, const QString &nome, const QString &titulo, QRadioButton *&primeiro,
                 const QString &textoPrimeiro, QRadioButton *&segundo, const QString &textoSegundo) {
    auto *caixa = new QGroupBox(titulo, pai);
    caixa->setObjectName(nome);
    primeiro = new QRadioButton(textoPrimeiro, caixa);
    segundo = new QRadioButton(textoSegundo, caixa);
    auto *layout = new QHBoxLayout(caixa);
    layout->addWidget(primeiro);
    layout->addWidget(segundo);
    return caixa;
}

}  // namespace

TfrmExpImpConf::TfrmExpImpConf(client::TdmConexaoQxSZK &conexao, QWidget *parent)
    : QWidget(parent), logica_(conexao) {
    setObjectName(QStringLiteral("frmExpImpConf"));
    setWindowTitle(kTituloExpImpConf);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grupo(this, QStringLiteral("rgpProcesso"), QStringLiteral("Processo"), exportacao_,
                            QStringLiteral("Exportação"), importacao_, QStringLiteral("Importação")));
    layout->addWidget(grupo(this, QStringLiteral("rgpLimpaBase"), QStringLiteral("Excluir registros existentes"),
                            limpaSim_, QStringLiteral("Sim"), limpaNao_, QStringLiteral("Não")));
    // These defaults match the initial values of the logic's processo and limpaBase.
    exportacao_->setChecked(true);
    limpaNao_->setChecked(true);

    ckbExpressa_ = new QCheckBox(QStringLiteral("Expressa"), this);
    ckbExpressa_->setObjectName(QStringLiteral("ckbExpressa"));
    layout->addWidget(ckbExpressa_);
    connect(ckbExpressa_, &QCheckBox::toggled, this, &TfrmExpImpConf::ckbExpressaClick);

    auto *linhaArquivo = new QHBoxLayout;
    linhaArquivo->addWidget(new QLabel(QStringLiteral("Arquivo"), this));
    edtArquivo_ = new QLineEdit(this);
    edtArquivo_->setObjectName(QStringLiteral("edtArquivo"));
    linhaArquivo->addWidget(edtArquivo_);
    auto *procura = new QToolButton(this);
    procura->setObjectName(QStringLiteral("SpeedButton1"));
    procura->setText(QStringLiteral("..."));
    linhaArquivo->addWidget(procura);
    layout->addLayout(linhaArquivo);
    connect(procura, &QToolButton::clicked, this, &TfrmExpImpConf::SpeedButton1Click);

    auto *executa = new QPushButton(QStringLiteral("Executa"), this);
    executa->setObjectName(QStringLiteral("btnExecuta"));
    layout->addWidget(executa);
    connect(executa, &QPushButton::clicked, this, &TfrmExpImpConf::btnExecutaClick);

    lstExecucao_ = new QListWidget(this);
    lstExecucao_->setObjectName(QStringLiteral("lstExecucao"));
    layout->addWidget(lstExecucao_);
    // The list shows each line as it comes.
    logica_.aoAdicionar = [this](const QString &linha) {
        lstExecucao_->addItem(linha);
        lstExecucao_->scrollToBottom();
        // The run happens inside the click handler, with no return to the event loop between
        // lines, so without a forced repaint the list could stay stale until the end.
        lstExecucao_->repaint();
    };
}

// Unticking does not bring back an earlier "Sim"; the delete choice stays at "Não" until the user
// changes it.
void TfrmExpImpConf::ckbExpressaClick(bool marcada) {
    logica_.setExpressa(marcada);
    if (marcada) limpaNao_->setChecked(true);
}

// A cancelled chooser returns no value and leaves the path already typed untouched.
void TfrmExpImpConf::SpeedButton1Click() {
    const std::optional<QString> escolhido =
        importacao_->isChecked() ? escolheArquivo(windowTitle(), kFiltroScript)
                                 : escolheArquivoGravar(windowTitle(), kFiltroScript);
    if (escolhido) edtArquivo_->setText(*escolhido);
}

void TfrmExpImpConf::btnExecutaClick() {
    // "Sim" can still be picked after the express box was ticked, so the choice is forced again
    // here, before limpaBase is read from the buttons.
    if (ckbExpressa_->isChecked()) limpaNao_->setChecked(true);
    // The callback reports added lines only, so the widget has to be emptied here or the previous
    // run's lines would stay above the new ones.
    lstExecucao_->clear();
    logica_.processo = importacao_->isChecked() ? ExpImpConfLogica::Processo::Importacao
                                                : ExpImpConfLogica::Processo::Exportacao;
    logica_.limpaBase = limpaSim_->isChecked();
    logica_.arquivo = edtArquivo_->text();
    const utility::gui::CursorEspera espera;
    logica_.executa();
}

}  // namespace qxs::config
