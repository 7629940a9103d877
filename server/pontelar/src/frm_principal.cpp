/*
 * Builds the server's window in code and ties it to the host: the constructor lays out the
 * widgets, then `FormCreate` starts the host through `PrincipalLogica`, sets up the tray icon and
 * puts the users model in the grid. Changes to the users table come from other threads and are
 * queued to the GUI thread, where `dtsUsuariosDataChange` reads the model again. The menu actions
 * work on the session of the grid's current row, found by `idAtual`. Two flags decide what a close
 * does: `sair_` lets it through, and `temBandeja_` chooses between hiding and minimising. Errors
 * of the wrapped actions end as lines in the log.
 */
#include "pontelar/frm_principal.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "pontelar/modelo_usuarios.h"

namespace qxs::pontelar {

namespace {

// Runs a form action; its error goes to the log with the action's name.
template <class F>
void acao(const PrincipalLogica &logica, const char *nome, F &&passo) {
    // Qt does not support exceptions thrown through its event loop, so the handlers run their
    // bodies in here. Calls may be nested: an inner error is logged under the inner name and the
    // outer action goes on. Only types derived from `std::exception` are caught.
    try {
        passo();
    } catch (const std::exception &erro) {
        logica.registraErro(nome, erro);
    }
}

QString nomeExecutavel() {
    QString nome = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    // "Pontelar.exe" loses its last four characters and gives "Pontelar"; a name without the
    // suffix stays whole.
    if (nome.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) nome.chop(4);
    return nome;
}

QAction *item(QMenu *menu, const char *texto, std::function<void()> handler) {
    QAction *a = menu->addAction(QString::fromUtf8(texto));
    // The menu is the connection's context object, so the handler is dropped together with the
    // menu.
    QObject::connect(a, &QAction::triggered, menu, std::move(handler));
    return a;
}

}  // namespace

TfrmPrincipal::TfrmPrincipal(PrincipalLogica &logica, bool temBandeja, QWidget *parent)
    : QMainWindow(parent), logica_(logica), temBandeja_(temBandeja) {
    // The object names are more than labels: the tests find the widgets by them through
    // `findChild`, so a renamed one is no longer found there.
    setObjectName(QStringLiteral("frmPrincipal"));
    setWindowTitle(QStringLiteral("Servidor Datasnap da Camada de Interface"));
    resize(760, 420);

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    lblPorta_ = new QLabel(QStringLiteral("Porta de Conexão:"), central);
    lblPorta_->setObjectName(QStringLiteral("lblPorta"));
    layout->addWidget(lblPorta_);

    pgePrincipal_ = new QTabWidget(central);
    pgePrincipal_->setObjectName(QStringLiteral("pgePrincipal"));
    auto *monitor = new QWidget(pgePrincipal_);
    monitor->setObjectName(QStringLiteral("tabMonitor"));
    auto *layoutMonitor = new QVBoxLayout(monitor);
    auto *lblUsuarios = new QLabel(QStringLiteral("USUÁRIOS LOGADOS"), monitor);
    lblUsuarios->setObjectName(QStringLiteral("lblUsuarios"));
    layoutMonitor->addWidget(lblUsuarios);
    dbGridClientes_ = new QTableView(monitor);
    dbGridClientes_->setObjectName(QStringLiteral("dbGridClientes"));
    dbGridClientes_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbGridClientes_->setSelectionMode(QAbstractItemView::SingleSelection);
    dbGridClientes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbGridClientes_->verticalHeader()->hide();
    layoutMonitor->addWidget(dbGridClientes_);
    lblConexao_ = new QLabel(QStringLiteral("Desconectado"), monitor);
    lblConexao_->setObjectName(QStringLiteral("lblConexao"));
    // A QLabel has no double-click signal, so the form watches the label's events in
    // `eventFilter`.
    lblConexao_->installEventFilter(this);
    layoutMonitor->addWidget(lblConexao_);
    pgePrincipal_->addTab(monitor, QStringLiteral("Monitor"));
    auto *trace = new QWidget(pgePrincipal_);
    trace->setObjectName(QStringLiteral("tabTrace"));
    auto *layoutTrace = new QVBoxLayout(trace);
    auto *mmoMonitor = new QPlainTextEdit(trace);
    mmoMonitor->setObjectName(QStringLiteral("mmoMonitor"));
    mmoMonitor->setReadOnly(true);
    layoutTrace->addWidget(mmoMonitor);
    pgePrincipal_->addTab(trace, QStringLiteral("Trace"));
    layout->addWidget(pgePrincipal_);
    setCentralWidget(central);

    auto *pmGrid = new QMenu(this);
    pmGrid->setObjectName(QStringLiteral("pmGrid"));
    item(pmGrid, "Habilita Monitor", [this] { HabilitaMonitor1Click(); });
    item(pmGrid, "Desabilita Monitor", [this] { DesabilitaMonitorClick(); });
    item(pmGrid, "Visualiza Monitor", [this] { VerMonitorClick(); });
    // With this policy the grid emits a signal instead of handling the menu event itself. The
    // point of a scroll area's signal is in viewport coordinates, hence the mapping through
    // `viewport()`.
    dbGridClientes_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dbGridClientes_, &QWidget::customContextMenuRequested, pmGrid,
            [this, pmGrid](const QPoint &p) { pmGrid->popup(dbGridClientes_->viewport()->mapToGlobal(p)); });

    PopupMenuTray_ = new QMenu(this);
    PopupMenuTray_->setObjectName(QStringLiteral("PopupMenuTray"));
    item(PopupMenuTray_, "Monitor", [this] { MonitorClick(); });
    item(PopupMenuTray_, "Sair", [this] { SairClick(); });

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(1000);
    connect(Timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // Runs after all the widgets exist, since it fills the labels, the tabs and the grid. The
    // timer starts only afterwards, so its second counts from the end of the creation steps.
    FormCreate();
    Timer1_->start();
}

TfrmPrincipal::~TfrmPrincipal() {
    // The change notice captures `this`, so it is taken back before the form goes. A refresh
    // already queued does no harm: Qt discards events posted to a destroyed object.
    acao(logica_, "FormDestroy", [this] {
        if (server::TdmMestrioInterface *usuarios = logica_.host().usuarios())
            usuarios->defineAvisoMudanca({});
        if (trayIcon_) trayIcon_->hide();
    });
}

void TfrmPrincipal::FormCreate() {
    // Steps 1 to 5: a failure there leaves the window without a listening port, with its line in the log.
    acao(logica_, "FormCreate", [this] {
        // If `inicia` throws, the label keeps the bare "Porta de Conexão:" from the constructor
        // and the next step is skipped.
        lblPorta_->setText(logica_.inicia());
        logica_.configuraConexao();
    });
    // A second block of its own, so that a failure while starting the host still leaves a window
    // with its tray icon and grid.
    acao(logica_, "FormCreate", [this] {
        // Index 1 is the tab "Trace", added second in the constructor; a double click on
        // `lblConexao_` brings it up.
        pgePrincipal_->setTabVisible(1, false);
        // Changing the flags of a visible window makes Qt hide it; here the form has not been
        // shown yet, so nothing is lost.
        setWindowFlag(Qt::Tool, true);
        // Wrapped separately: a failure with the icon is logged as "AddIconToTray", and the title,
        // model and notice below are still set up.
        acao(logica_, "AddIconToTray", [this] {
            QIcon icone = QApplication::windowIcon();
            // A tray entry needs an image to be seen, so the style's computer icon steps in when
            // the application has none.
            if (icone.isNull()) icone = style()->standardIcon(QStyle::SP_ComputerIcon);
            trayIcon_ = new QSystemTrayIcon(icone, this);
            trayIcon_->setObjectName(QStringLiteral("TrayIcon"));
            trayIcon_->setToolTip(QStringLiteral("Qx Datasnap Server - ") + nomeExecutavel());
            connect(trayIcon_, &QSystemTrayIcon::activated, this,
                    [this](QSystemTrayIcon::ActivationReason motivo) { TrayMessage(motivo); });
            if (temBandeja_) trayIcon_->show();
        });
        setWindowTitle(QStringLiteral("Servidor Datasnap - ") + nomeExecutavel());
        modelo_ = new ModeloUsuarios(*logica_.host().usuarios(), this);
        dbGridClientes_->setModel(modelo_);
        dbGridClientes_->horizontalHeader()->setStretchLastSection(true);
        // The notice arrives on the thread that changed the table, which holds the users lock at
        // that moment. Queueing keeps widget access on the GUI thread and lets the holder go on
        // without waiting for the repaint.
        logica_.host().usuarios()->defineAvisoMudanca([this] {
            QMetaObject::invokeMethod(
                this, [this] { dtsUsuariosDataChange(); }, Qt::QueuedConnection);
        });
        // Sets the count label, which still reads "Desconectado", and shows sessions that were in
        // the table before the notice was installed.
        dtsUsuariosDataChange();
    });
}

void TfrmPrincipal::dtsUsuariosDataChange() {
    acao(logica_, "dtsUsuariosDataChange", [this] {
        // The model reset clears the grid's current row, so the session's id is kept and looked up
        // again afterwards. If ids 5 and 7 are listed with 7 current and 5 leaves, 7 moves from
        // row 1 to row 0 and is selected there. When the session itself is gone, no row is
        // selected.
        const qint64 atual = idAtual();
        modelo_->atualiza();
        lblConexao_->setText(textoConexao(modelo_->quantidade()));
        dbGridClientes_->resizeColumnsToContents();
        for (int linha = 0; linha < modelo_->quantidade(); ++linha)
            if (modelo_->id(linha) == atual) dbGridClientes_->selectRow(linha);
    });
}

qint64 TfrmPrincipal::idAtual() const {
    // Without a current row the index is invalid and its row is -1, which the model answers with
    // 0; the same 0 serves while the model does not exist yet.
    return modelo_ ? modelo_->id(dbGridClientes_->currentIndex().row()) : 0;
}

void TfrmPrincipal::HabilitaMonitor1Click() {
    acao(logica_, "HabilitaMonitor1Click", [this] { logica_.habilitaMonitor(idAtual(), true); });
}

void TfrmPrincipal::DesabilitaMonitorClick() {
    acao(logica_, "DesabilitaMonitorClick", [this] { logica_.habilitaMonitor(idAtual(), false); });
}

void TfrmPrincipal::VerMonitorClick() {
    acao(logica_, "VerMonitorClick", [this] { logica_.visualizaMonitor(idAtual()); });
}

void TfrmPrincipal::MonitorClick() {
    acao(logica_, "MonitorClick", [this] { showNormal(); });
}

void TfrmPrincipal::SairClick() {
    acao(logica_, "SairClick", [this] {
        // Must be set before `close()`, which runs `closeEvent` at once and would otherwise only
        // hide or minimise the window.
        sair_ = true;
        close();
        emit terminou();
    });
}

void TfrmPrincipal::TrayMessage(QSystemTrayIcon::ActivationReason motivo) {
    acao(logica_, "TrayMessage", [this, motivo] {
        if (motivo == QSystemTrayIcon::Trigger) {
            // `showNormal` undoes both hiding and minimising; the two calls after it bring the
            // window in front of others and give it the focus.
            showNormal();
            raise();
            activateWindow();
        } else if (motivo == QSystemTrayIcon::Context) {
            // The menu was not handed to the icon with `setContextMenu`, so it is opened here at
            // the mouse position.
            PopupMenuTray_->popup(QCursor::pos());
        }
    });
}

void TfrmPrincipal::Timer1Timer() {
    acao(logica_, "Timer1Timer", [this] {
        // Stopping on the first tick makes the repeating timer fire once: the window is seen for
        // about a second after the start and then goes to the tray.
        Timer1_->stop();
        if (temBandeja_) hide();
    });
}

void TfrmPrincipal::escondeOuMinimiza() {
    if (temBandeja_)
        hide();
    else if (!isMinimized())
        showMinimized();
}

void TfrmPrincipal::closeEvent(QCloseEvent *evento) {
    acao(logica_, "FormCloseQuery", [this, evento] {
        if (sair_) {
            evento->accept();
            return;
        }
        // Refusing the event keeps Qt from closing the window; what the user sees instead is
        // decided in `escondeOuMinimiza`.
        evento->ignore();
        escondeOuMinimiza();
    });
}

void TfrmPrincipal::changeEvent(QEvent *evento) {
    QMainWindow::changeEvent(evento);
    // Restoring and maximising raise the same event type, so the minimised state is tested too.
    // Without a tray the window stays minimised, where the user can still get at it.
    if (evento->type() != QEvent::WindowStateChange || !isMinimized() || !temBandeja_) return;
    // The hide waits for the next turn of the event loop, so that it does not happen inside the
    // delivery of the state change. With `this` as context the call lapses if the form is
    // destroyed first.
    acao(logica_, "SysButtonMsg", [this] { QTimer::singleShot(0, this, [this] { hide(); }); });
}

bool TfrmPrincipal::eventFilter(QObject *objeto, QEvent *evento) {
    // The event is only observed: it still goes to the base class, and the label handles it as
    // usual.
    if (objeto == lblConexao_ && evento->type() == QEvent::MouseButtonDblClick)
        pgePrincipal_->setTabVisible(1, !pgePrincipal_->isTabVisible(1));
    return QMainWindow::eventFilter(objeto, evento);
}

}  // namespace qxs::pontelar
