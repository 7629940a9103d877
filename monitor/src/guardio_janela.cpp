/*
 * Builds the monitor's main window as a view over GuardioLogica. Menu items pass the ID of the
 * chosen row to the logic, and the logic answers with signals that set the label texts and bind
 * the grid through liga. The signals are connected in the constructor, before FormShow starts the
 * session, so the first refresh is already displayed. The window holds references to the logic and
 * its data set without owning them, so the logic must outlive the window.
 */
#include "monitor/guardio_janela.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QTableView>
#include <QVBoxLayout>

#include "monitor/vigilo_regras.h"
#include "utility/gui/nomeado.h"
#include "widgets/column_fit.h"

namespace qxs::monitor {

using utility::gui::nomeado;

TfrmPrincipal::TfrmPrincipal(GuardioLogica &logica, QWidget *parent) : QMainWindow(parent), logica_(logica) {
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(kTituloGuardio);
    auto *centro = new QWidget(this);
    setCentralWidget(centro);
    lblInicio_ = nomeado(new QLabel(QStringLiteral("Iniciado: "), centro), QStringLiteral("lblInicio"));
    lblThreads_ = nomeado(new QLabel(QStringLiteral("Processos: "), centro), QStringLiteral("lblThreads"));
    auto *topo = new QHBoxLayout;
    topo->addWidget(lblInicio_);
    topo->addSpacing(40);
    topo->addWidget(lblThreads_);
    topo->addStretch();
    auto *cabecalho = new QLabel(QStringLiteral("USUÁRIOS LOGADOS"), centro);
    cabecalho->setAlignment(Qt::AlignCenter);
    QFont negrito = cabecalho->font();
    negrito.setBold(true);
    cabecalho->setFont(negrito);
    grade_ = nomeado(new QTableView(centro), QStringLiteral("grdUsuarios"));
    // The grid is for viewing and selects one whole row, so a menu action has a single user as its
    // target.
    grade_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade_->setSelectionMode(QAbstractItemView::SingleSelection);
    grade_->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grade_->horizontalHeader()->setStretchLastSection(true);
    grade_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *coluna = new QVBoxLayout(centro);
    coluna->addLayout(topo);
    coluna->addWidget(cabecalho);
    // The stretch factor gives the spare height to the grid.
    coluna->addWidget(grade_, 1);
    painel_ = nomeado(new QLabel(this), QStringLiteral("StatusBar1"));
    statusBar()->addWidget(painel_, 1);

    menu_ = new QMenu(this);
    // Each action gets an object name and a handler tied to this window, so the connection ends
    // with the window that the handlers capture.
    const auto item = [&](const char *nome, const char *texto, auto acao) {
        QAction *a = menu_->addAction(QString::fromUtf8(texto));
        a->setObjectName(QLatin1String(nome));
        connect(a, &QAction::triggered, this, acao);
    };
    item("KickUsurio1", "Kick Usuário", [this] { logica_.KickUsurio1Click(idSelecionado()); });
    item("HabilitaMonitor1", "Habilita Monitor", [this] { logica_.HabilitaMonitor1Click(idSelecionado()); });
    item("DesabilitaMonitor1", "Desabilita Monitor", [this] { logica_.DesabilitaMonitor1Click(idSelecionado()); });
    item("VisualizarMonitor1", "Visualiza Monitor", [this] { logica_.VisualizarMonitor1Click(idSelecionado()); });
    // Calls the same method as the timer, so a manual refresh and a timed one behave alike.
    item("AtualizarGrid1", "Atualiza Grid", [this] { logica_.Timer1Timer(); });
    item("IntervaloAtualizao1", "Intervalo Atualização", [this] { logica_.IntervaloAtualizao1Click(); });
    // For a scroll area Qt reports this point in viewport coordinates, so it is mapped from the
    // viewport. Mapping from the grid would shift the menu by the size of the headers.
    connect(grade_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &ponto) { menu_->popup(grade_->viewport()->mapToGlobal(ponto)); });

    connect(&logica_, &GuardioLogica::painel, painel_, &QLabel::setText);
    connect(&logica_, &GuardioLogica::inicio, lblInicio_, &QLabel::setText);
    connect(&logica_, &GuardioLogica::processos, lblThreads_, &QLabel::setText);
    connect(&logica_, &GuardioLogica::gradeLigada, this, &TfrmPrincipal::liga);
    // The window's own size in characters of its font, as its columns are: 1100 × 504 pixels at the 6-pixel
    // characters and 14-pixel lines of a 9-point font, wider and taller on a display with a larger font.
    resize(184 * fontMetrics().averageCharWidth(), 36 * fontMetrics().height());
}

// Members are destroyed before the child widgets, so without this the grid would outlive modelo_
// and still be attached to it.
TfrmPrincipal::~TfrmPrincipal() { grade_->setModel(nullptr); }

bool TfrmPrincipal::FormShow() {
    if (const QScreen *tela = QGuiApplication::primaryScreen()) {
        // tamanhoInicial judges the full screen, while the fallback below limits the constructor's
        // size to the available area, which leaves out space reserved by the desktop. The result
        // of the logic is passed on, and false means the session did not start.
        if (const auto tamanho = tamanhoInicial(tela->geometry().size()))
            resize(*tamanho);
        else
            resize(size().boundedTo(tela->availableGeometry().size()));  // never larger than the screen
    }
    return logica_.FormShow();
}

// Runs on each refresh, because the logic emits gradeLigada every time, but rebuilds the model
// only for a different set. A null set leaves the grid empty.
void TfrmPrincipal::liga(dataset::ClientDataSet *usuarios) {
    if (usuarios == usuarios_ && modelo_) return;  // the model follows the set's reloads
    // The view is detached before the old model is destroyed, so it has no moment with a dangling
    // model.
    grade_->setModel(nullptr);
    modelo_.reset();
    usuarios_ = usuarios;
    if (!usuarios) return;
    modelo_ = std::make_unique<dataset::TableModel>(*usuarios);
    // Each pair is a field of the set and its heading. The display order is independent of the
    // field definitions: DATA_COMPILA comes before HORA_CONEXAO here and last there.
    modelo_->setColumns({{QStringLiteral("ID"), QStringLiteral("Id")},
                         {QStringLiteral("USER_NAME"), QStringLiteral("Nome Usuário")},
                         {QStringLiteral("COMPUTER_NAME"), QStringLiteral("Nome Computador")},
                         {QStringLiteral("COMPUTER_IP"), QStringLiteral("IP Cliente")},
                         {QStringLiteral("DATA_COMPILA"), QStringLiteral("Data/Hora Compilação")},
                         {QStringLiteral("HORA_CONEXAO"), QStringLiteral("Data/Hora Conexão")},
                         {QStringLiteral("ULTIMA_REQUISICAO"), QStringLiteral("Última Requisição")}});
    modelo_->setReadOnly(true);
    grade_->setModel(modelo_.get());
    // Happens when a set is bound, not on refreshes that keep the model.
    widgets::fitColumnsToContents(*grade_);
}

// Gives no id for an empty grid. With rows but no current one, the first row is used, so a menu
// action may apply to a row that was not clicked.
std::optional<qint32> TfrmPrincipal::idSelecionado() const {
    if (!modelo_ || !usuarios_ || modelo_->rowCount() == 0) return std::nullopt;
    const QModelIndex atual = grade_->currentIndex();
    const int linha = atual.isValid() ? atual.row() : 0;
    // The grid row serves directly as the record position in the set. A sorting proxy between the
    // two would make the menu act on the wrong user.
    return qint32(usuarios_->valueAt(linha, usuarios_->field(QStringLiteral("ID")).index()).toInt());
}

}  // namespace qxs::monitor
