/*
 * Shows the monitor's rows, clock and connection state in a window, and passes its buttons on to
 * VigiloLogica. The constructor builds the widgets and connects the signals, so FormShow, which
 * starts the logic, already finds every receiver in place. The logic then calls liga through
 * gradeLigada, with a dataset to show or with null before that dataset is destroyed. Codes in the
 * image columns are turned into a label and a coloured dot by DelegadoImagem, using the tables of
 * the rules.
 */
#include "monitor/vigilo_janela.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "monitor/tela_config.h"
#include "utility/gui/nomeado.h"
#include "widgets/column_fit.h"

namespace qxs::monitor {

using utility::gui::nomeado;

namespace {

// The window's own size in characters of its font, as its columns are: all nine columns of the services' rows
// side by side; 1284 × 644 pixels at the 6-pixel characters and 14-pixel lines of a 9-point font, wider and
// taller on a display with a larger font.
constexpr int kLarguraVigiloCaracteres = 214;
constexpr int kAlturaVigiloLinhas = 46;

struct Coluna {
    const char *campo;
    const char *legenda;
    // When set, the column gets a DelegadoImagem, which shows the code as label and icon; without
    // it the value is shown as it is.
    std::optional<ColunaImagem> imagem;
    bool centro;
};

// The position in this array is the column number in the grid: the constructor assigns delegates
// by it, and liga passes 2 for DESCRICAO. Moving an entry means changing that number too.
const Coluna kColunas[] = {
    {"NUMERO_DN", "DN", std::nullopt, false},
    {"NOME_FANTASIA", "Revenda", std::nullopt, false},
    {"DESCRICAO", "Descrição", std::nullopt, false},
    {"DTR_STATUS", "Último Status", std::nullopt, true},
    {"DIFERENCA", "Diferença", std::nullopt, false},
    {"STATUS_CALC", "Status", ColunaImagem::Status, false},
    {"VERSAO", "Versão", std::nullopt, true},
    {"STATUS_VERSAO", "Status Versão", ColunaImagem::StatusVersao, false},
    {"STATUS_VERSAOBD", "Status Versão TELUNO", ColunaImagem::StatusVersaoBD, false},
};

}  // namespace

QIcon imagemStatus(int imagem) {
    static const QColor cores[] = {QColor(0x2e, 0xa0, 0x43), QColor(0xd0, 0x30, 0x30), QColor(0xe0, 0x90, 0x20),
                                   QColor(0x30, 0x70, 0xd0)};
    // The bound has to follow the number of colours above. The -1 that stands for an unknown code
    // gives a null icon.
    if (imagem < 0 || imagem > 3) return {};
    QPixmap desenho(16, 16);
    desenho.fill(Qt::transparent);
    QPainter p(&desenho);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(cores[imagem]);
    p.setPen(cores[imagem].darker(140));
    p.drawEllipse(2, 2, 12, 12);
    return QIcon(desenho);
}

// A code missing from the table is shown as an empty cell, since rotuloImagem returns an empty
// text for it.
QString DelegadoImagem::displayText(const QVariant &valor, const QLocale &) const {
    return rotuloImagem(coluna_, valor.toString());
}

void DelegadoImagem::initStyleOption(QStyleOptionViewItem *opcao, const QModelIndex &indice) const {
    // The base class comes first because it fills the option from the model; the icon is then laid
    // over it. For "P" in the Status column, imagemDoValor gives 1, so the cell has the second
    // colour, red, beside "Parado".
    QStyledItemDelegate::initStyleOption(opcao, indice);
    const int imagem = imagemDoValor(coluna_, indice.data().toString());
    if (imagem >= 0) {
        opcao->features |= QStyleOptionViewItem::HasDecoration;
        opcao->icon = imagemStatus(imagem);
        opcao->decorationSize = QSize(16, 16);
    }
}

// Keeps only a reference to logica, which therefore has to outlive the window.
TfrmVigilo::TfrmVigilo(VigiloLogica &logica, QWidget *parent) : QMainWindow(parent), logica_(logica) {
    setObjectName(QStringLiteral("frmVigilo"));
    setWindowTitle(kTituloVigilo);
    auto *centro = new QWidget(this);
    setCentralWidget(centro);

    btnRefresh_ = nomeado(new QPushButton(QStringLiteral("Refresh"), centro), QStringLiteral("btnRefresh"));
    auto *cxbtnConfig =
        nomeado(new QPushButton(QStringLiteral("Configurar"), centro), QStringLiteral("cxbtnConfig"));
    lblAgora_ = nomeado(new QLabel(centro), QStringLiteral("lblAgora"));
    // Room for a full date and time, so the label keeps its width while the clock changes.
    lblAgora_->setMinimumWidth(lblAgora_->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00 ")));
    auto *topo = new QHBoxLayout;
    topo->addWidget(btnRefresh_);
    topo->addWidget(cxbtnConfig);
    topo->addStretch();
    topo->addWidget(lblAgora_);

    grade_ = nomeado(new QTableView(centro), QStringLiteral("grdMonitor"));
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->horizontalHeader()->setStretchLastSection(true);
    // Delegates belong to the view's columns and not to the model, so they remain when liga
    // replaces the model. Passing grade_ as parent makes the grid delete them, as the view doesn't
    // take ownership.
    for (int i = 0; i < int(std::size(kColunas)); ++i)
        if (kColunas[i].imagem) grade_->setItemDelegateForColumn(i, new DelegadoImagem(*kColunas[i].imagem, grade_));

    auto *lblDNs = new QLabel(QStringLiteral("DN(s) Monitorado(s):"), centro);
    edtDNS_ = nomeado(new QLineEdit(centro), QStringLiteral("edtDNS"));
    edtDNS_->setReadOnly(true);
    chkTodos_ = nomeado(new QCheckBox(QStringLiteral("Todos"), centro), QStringLiteral("chkTodos"));
    auto *baixo = new QHBoxLayout;
    baixo->addWidget(lblDNs);
    baixo->addWidget(edtDNS_, 1);
    baixo->addWidget(chkTodos_);

    auto *coluna = new QVBoxLayout(centro);
    coluna->addLayout(topo);
    coluna->addWidget(grade_, 1);
    coluna->addLayout(baixo);
    pnlBottom_ = nomeado(new QLabel(this), QStringLiteral("pnlBottom"));
    statusBar()->addWidget(pnlBottom_, 1);
    resize(kLarguraVigiloCaracteres * fontMetrics().averageCharWidth(),
           kAlturaVigiloLinhas * fontMetrics().height());

    connect(btnRefresh_, &QPushButton::clicked, &logica_, &VigiloLogica::btnRefreshClick);
    connect(cxbtnConfig, &QPushButton::clicked, this, &TfrmVigilo::cxbtnConfigClick);
    connect(chkTodos_, &QCheckBox::toggled, &logica_, &VigiloLogica::chkTodosClick);
    connect(&logica_, &VigiloLogica::painel, pnlBottom_, &QLabel::setText);
    connect(&logica_, &VigiloLogica::relogio, lblAgora_, &QLabel::setText);
    connect(&logica_, &VigiloLogica::refreshHabilitado, btnRefresh_, &QPushButton::setEnabled);
    connect(&logica_, &VigiloLogica::gradeLigada, this, &TfrmVigilo::liga);
}

TfrmVigilo::~TfrmVigilo() {
    // modelo_ is a member and is destroyed before the child widgets, so the grid is detached while
    // the model still exists.
    grade_->setModel(nullptr);
}

// Below the width limit in tamanhoInicial the window takes a share of the screen; otherwise it
// keeps the constructor's size, cut to the available area. Returns false if the logic could not
// start.
bool TfrmVigilo::FormShow() {
    if (const QScreen *tela = QGuiApplication::primaryScreen()) {
        if (const auto tamanho = tamanhoInicial(tela->geometry().size()))
            resize(*tamanho);
        else
            resize(size().boundedTo(tela->availableGeometry().size()));  // never larger than the screen
    }
    if (!logica_.FormShow()) return false;
    // Read only now, because logica_.FormShow is what loads the list of DNs.
    edtDNS_->setText(logica_.textoEdtDNS());
    chkTodos_->setEnabled(logica_.todosHabilitado());
    return true;
}

// The old model leaves the view before it is destroyed, and the new one is built afterwards. With
// null the grid stays empty, which ReconectaBanco relies on before it discards the dataset.
void TfrmVigilo::liga(dataset::ClientDataSet *monitor) {
    grade_->setModel(nullptr);
    modelo_.reset();
    if (!monitor) return;
    modelo_ = std::make_unique<dataset::TableModel>(*monitor);
    QList<dataset::GridColumn> colunas;
    for (const Coluna &c : kColunas)
        colunas.append({QString::fromLatin1(c.campo), QString::fromUtf8(c.legenda),
                        c.centro ? int(Qt::AlignCenter) : 0});
    modelo_->setColumns(colunas);
    modelo_->setReadOnly(true);
    grade_->setModel(modelo_.get());
    // Fitted after setModel, as the widths depend on the contents now in the view.
    widgets::fitColumnsToContents(*grade_);
    widgets::fitColumnWhole(*grade_, 2);  // the service's description, as the services write it
}

void TfrmVigilo::cxbtnConfigClick() {
    // Works on the same engine that sends the alerts. exec runs its own event loop, so the timers
    // go on and a pass can run while the dialog is open.
    TfrmTelaConfig tela(logica_.engine(), this);
    tela.exec();
}

void TfrmVigilo::closeEvent(QCloseEvent *evento) {
    // Closing a window need not destroy it, so the timers are stopped explicitly; another FormShow
    // starts them again.
    logica_.FormClose();
    QMainWindow::closeEvent(evento);
}

}  // namespace qxs::monitor
