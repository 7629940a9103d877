/*
 * Builds the service-parameters dialog in code and ties its controls to the sets held by logica_.
 * The parameter row and the collector address use data-aware controls, which work through a data
 * source. The dealers' combos and folder edits are plain widgets: mostraDealer() fills them and
 * only btnGravarClick() hands them back. When the logic replaces its dealer lists, its hooks run
 * solta() before and liga() after, so the controls never stay on a set that is going away.
 */
#include "frm_parametros_svc.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "acao_segura.h"
#include "config/mensagens.h"
#include "troca_conjunto.h"
#include "utility/dialogs.h"
#include "utility/gui/cursor_espera.h"
#include "utility/gui/nomeado.h"
#include "widgets/data_edit.h"
#include "widgets/data_grid.h"
#include "widgets/data_memo.h"
#include "widgets/data_navigator.h"

namespace qxs::config {

namespace {

using Nav = widgets::DataNavigator;

constexpr int kLinhasDealerVisiveis = 5;
// The least width the dialog opens with: a size hint of 700 by 500 opens at 860 by 500, while a
// hint 900 wide keeps its own width.
constexpr int kLarguraDialogo = 860;

using utility::gui::nomeado;

// The edit is made without a parent; it gets one, and with it an owner, when it is added to a
// layout that is installed on a widget.
widgets::DataEdit *campo(dataset::DataSource &fonte, const char *nome, const char *coluna) {
    auto *edit = nomeado(new widgets::DataEdit, nome);
    edit->setDataSource(&fonte);
    edit->setDataField(QLatin1String(coluna));
    return edit;
}

// The column holds the letters S and N instead of a boolean, so the box is told which text stands
// for each state.
widgets::DataCheckBox *caixaSN(dataset::DataSource &fonte, const char *nome, const char *coluna,
                               const QString &legenda) {
    auto *caixa = nomeado(new widgets::DataCheckBox, nome);
    caixa->setText(legenda);
    caixa->setValueChecked(QStringLiteral("S"));
    caixa->setValueUnchecked(QStringLiteral("N"));
    caixa->setDataSource(&fonte);
    caixa->setDataField(QLatin1String(coluna));
    return caixa;
}

// The order of kOpcoesEnvio matters: mostraDealer() and btnGravarClick() exchange the position of
// the entry with the logic, not its text.
QComboBox *opcoes(const char *nome) {
    auto *combo = nomeado(new QComboBox, nome);
    combo->addItems(kOpcoesEnvio);
    return combo;
}

}  // namespace

TfrmParametrosSvc::TfrmParametrosSvc(services::TdmSvColExp &modulo, QWidget *parent)
    : QDialog(parent), logica_(modulo) {
    setObjectName(QStringLiteral("frmParametrosSvc"));
    setWindowTitle(QStringLiteral("Parâmetros do Serviço"));
    pgcParametros_ = nomeado(new QTabWidget, "pgcParametros");

    // ---- "Geral": the service parameter row.
    auto *geral = new QWidget;
    auto *colunaGeral = new QVBoxLayout(geral);
    auto *servico = new QGroupBox;
    auto *formServico = new QFormLayout(servico);
    chkLogAtivo_ = caixaSN(dtsParSvc_, "chkLogAtivo", "LOGATIVO", QStringLiteral("Gera arquivo log"));
    chkApenasXml_ = caixaSN(dtsParSvc_, "chkApenasXml", "WS_APENAS_XML",
                            QStringLiteral("Gera apenas XML dos WebServices"));
    edtIndicativoErro_ = campo(dtsParSvc_, "edtIndicativoErro", "INDICATIVO_ERRO");
    edtTempoListener_ = campo(dtsParSvc_, "edtTempoListener", "TEMPO_LISTENER");
    edtTempoMonitor_ = campo(dtsParSvc_, "edtTempoMonitor", "TEMPO_MONITOR");
    edtUsuariosMensagem_ = campo(dtsParSvc_, "edtUsuariosMensagem", "USUARIOS_MENSAGEM");
    navParSvc_ = nomeado(new Nav, "navParSvc");
    // No moving, inserting or deleting is offered, since this tab works on a single parameter row.
    navParSvc_->setVisibleButtons(Nav::buttonSet({Nav::nbPost, Nav::nbCancel, Nav::nbRefresh}));
    formServico->addRow(chkLogAtivo_);
    formServico->addRow(chkApenasXml_);
    formServico->addRow(QStringLiteral("Strings Indicativas Erro: (colocar entre separadores <>)"),
                        edtIndicativoErro_);
    formServico->addRow(QStringLiteral("Tempo Listener (em segundos):"), edtTempoListener_);
    formServico->addRow(QStringLiteral("Tempo Refresh Monitor (em segundos):"), edtTempoMonitor_);
    formServico->addRow(QStringLiteral("Usuários Teluno para receber correio de log de erros"),
                        edtUsuariosMensagem_);
    formServico->addRow(navParSvc_);
    colunaGeral->addWidget(servico);

    // ---- "Geral": the dealers' options and folders.
    grdDN_ = nomeado(new widgets::DataGrid, "grdDN");
    // The grid only picks the dealer; the options are changed in the fields under it and saved
    // with "Gravar".
    grdDN_->setReadOnly(true);
    grdDN_->setColumns({{QStringLiteral("NUMERO_DN"), QStringLiteral("DN")},
                        {QStringLiteral("ENVIAR_ORDERSERVICE"), QStringLiteral("OrderService")},
                        {QStringLiteral("ENVIAR_PRAMELBOX"), QStringLiteral("Pramelbox")},
                        {QStringLiteral("ENVIAR_ORDERSERVICEPARTS"), QStringLiteral("OrderServiceParts")}});
    cbxOrderService_ = opcoes("cbxOrderService");
    cbxPramelbox_ = opcoes("cbxPramelbox");
    cbxOrderServiceParts_ = opcoes("cbxOrderServiceParts");
    edtDiretorioLog_ = nomeado(new QLineEdit, "edtDiretorioLog");
    edtDiretorioTrabalho_ = nomeado(new QLineEdit, "edtDiretorioTrabalho");
    btnGravar_ = nomeado(new QPushButton(QStringLiteral("Gravar")), "btnGravar");
    connect(btnGravar_, &QPushButton::clicked, this, seguro([this] { btnGravarClick(); }));
    auto *formDealer = new QFormLayout;
    formDealer->addRow(QStringLiteral("Enviar Vantel"), cbxOrderService_);
    formDealer->addRow(QStringLiteral("Enviar Travena"), cbxPramelbox_);
    formDealer->addRow(QStringLiteral("Enviar Mirok"), cbxOrderServiceParts_);
    formDealer->addRow(QStringLiteral("Diretório de Log:"), edtDiretorioLog_);
    formDealer->addRow(QStringLiteral("Diretório de trabalho:"), edtDiretorioTrabalho_);
    formDealer->addRow(btnGravar_);
    // The dealers' grid has room for five rows under its titles (a row's height) and a horizontal scroll bar.
    grdDN_->setMinimumHeight((kLinhasDealerVisiveis + 1) * grdDN_->verticalHeader()->defaultSectionSize() +
                             grdDN_->horizontalScrollBar()->sizeHint().height() + 2 * grdDN_->frameWidth());
    colunaGeral->addWidget(grdDN_, 1);
    colunaGeral->addLayout(formDealer);
    pgcParametros_->addTab(geral, QStringLiteral("Geral"));

    // ---- "Monitor Ouvex": the collectors. Rows are edited only: a dealer's row is the DMS's.
    auto *ouvex = new QWidget;
    auto *colunaOuvex = new QVBoxLayout(ouvex);
    grdOuvex_ = nomeado(new widgets::DataGrid, "grdOuvex");
    grdOuvex_->setReadOnly(true);
    grdOuvex_->setColumns({{QStringLiteral("NUMERO_DN"), QStringLiteral("DN")}});
    // The edit stays on dtsPvDN2_ for the dialog's life; solta() and liga() change only the set
    // behind that source.
    edtUrlOuvex_ = campo(dtsPvDN2_, "edtUrlOuvex", "URL_OUVEX");
    navOuvex_ = nomeado(new Nav, "navOuvex");
    navOuvex_->setVisibleButtons(Nav::buttonSet(
        {Nav::nbFirst, Nav::nbPrior, Nav::nbNext, Nav::nbLast, Nav::nbEdit, Nav::nbPost, Nav::nbCancel}));
    btnTestar_ = nomeado(new QPushButton(QStringLiteral("Alive Test")), "btnTestar");
    connect(btnTestar_, &QPushButton::clicked, this, seguro([this] { btnTestarClick(); }));
    colunaOuvex->addWidget(grdOuvex_, 1);
    colunaOuvex->addWidget(new QLabel(QStringLiteral("URL da biblioteca do Collector:")));
    colunaOuvex->addWidget(edtUrlOuvex_);
    auto *linhaOuvex = new QHBoxLayout;
    linhaOuvex->addWidget(navOuvex_);
    linhaOuvex->addStretch();
    linhaOuvex->addWidget(btnTestar_);
    colunaOuvex->addLayout(linhaOuvex);
    pgcParametros_->addTab(ouvex, QStringLiteral("Monitor Ouvex"));

    auto *fechar = new QDialogButtonBox(QDialogButtonBox::Close);
    fechar->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    // Qt gives the Close button the reject role, so a click on it arrives as rejected() and not as
    // accepted().
    connect(fechar, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *principal = new QVBoxLayout(this);
    principal->addWidget(pgcParametros_);
    principal->addWidget(fechar);

    // The hooks are set before FormShow(), so that lists loaded there already pass through solta()
    // and liga(). By this point the grids, combos and edits that those two touch have been
    // created.
    logica_.antesDeTrocarListas = [this] { solta(); };
    logica_.listasTrocadas = [this] { liga(); };
    logica_.FormShow();
    // The parameter set is not one of the lists the logic swaps, so it is attached once here,
    // after FormShow(), and stays until the destructor.
    trocaConjunto(dtsParSvc_, &logica_.cdsParSvc(), {}, {navParSvc_});
    pgcParametros_->setCurrentIndex(0);
    // Wide enough for the error marks, the folders and the collectors' addresses.
    resize(sizeHint().expandedTo({kLarguraDialogo, 0}));
}

// The hooks go first, so that nothing the logic does from here on calls back into a dialog being
// destroyed. The sets are then taken off the sources by hand, because the members are destroyed
// before the base class deletes the child controls.
TfrmParametrosSvc::~TfrmParametrosSvc() {
    logica_.antesDeTrocarListas = nullptr;
    logica_.listasTrocadas = nullptr;
    solta();
    trocaConjunto(dtsParSvc_, nullptr, {}, {navParSvc_});
    // Closed last, when dtsParSvc_ no longer shows it.
    logica_.cdsParSvc().close();
}

// The listener's number belongs to the set that is still in place, so it is removed here, before
// the logic replaces that set. The value -1 means no listener, so a second call in a row removes
// nothing.
void TfrmParametrosSvc::solta() {
    if (ouvinteDealer_ >= 0 && logica_.cdsPvDN()) logica_.cdsPvDN()->removeDataListener(ouvinteDealer_);
    ouvinteDealer_ = -1;
    trocaConjunto(dtsPvDN_, nullptr, {grdDN_}, {});
    trocaConjunto(dtsPvDN2_, nullptr, {grdOuvex_}, {navOuvex_});
}

// Counterpart of solta(), which has to come first: ouvinteDealer_ is overwritten here and the
// number of an earlier listener would be lost. Without a dealer set no listener is added, but the
// fields are still refreshed.
void TfrmParametrosSvc::liga() {
    trocaConjunto(dtsPvDN_, logica_.cdsPvDN(), {grdDN_}, {});
    trocaConjunto(dtsPvDN2_, logica_.cdsPvDN2(), {grdOuvex_}, {navOuvex_});
    if (logica_.cdsPvDN())
        ouvinteDealer_ = logica_.cdsPvDN()->addDataListener([this](dataset::DataEvent evento, int) {
            // Other events leave the fields alone; a RecordChanged refills them and drops whatever
            // was typed but not yet saved with "Gravar".
            if (evento == dataset::DataEvent::RecordChanged) mostraDealer();
        });
    mostraDealer();
}

void TfrmParametrosSvc::mostraDealer() {
    const OpcoesDealer atual = logica_.OpcoesAtuais();
    cbxOrderService_->setCurrentIndex(atual.orderService);
    cbxPramelbox_->setCurrentIndex(atual.pramelbox);
    cbxOrderServiceParts_->setCurrentIndex(atual.orderServiceParts);
    edtDiretorioLog_->setText(atual.diretorioLog);
    edtDiretorioTrabalho_->setText(atual.diretorioTrabalho);
}

// The values go by position: three combo indexes, then the log folder, then the work folder. Two
// of the same type exchanged would still compile and would be saved crossed.
void TfrmParametrosSvc::btnGravarClick() {
    logica_.btnGravarClick({cbxOrderService_->currentIndex(), cbxPramelbox_->currentIndex(),
                            cbxOrderServiceParts_->currentIndex(), edtDiretorioLog_->text(),
                            edtDiretorioTrabalho_->text()});
}

// Probes the address as it stands in the edit, whether or not the row has been posted.
void TfrmParametrosSvc::btnTestarClick() {
    QString resposta;
    {
        // The inner scope destroys espera before the message opens, so the wait cursor covers the
        // probe alone.
        const utility::gui::CursorEspera espera;
        resposta = logica_.btnTestarClick(edtUrlOuvex_->text());
    }
    // The logic returns a text in either case; the prefix kErroComunicacao is what tells a failed
    // probe from an answer.
    mostraMensagem(
        resposta.startsWith(kErroComunicacao) ? utility::TipoDialogo::Erro : utility::TipoDialogo::Informacao,
        resposta);
}

}  // namespace qxs::config
