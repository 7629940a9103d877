/*
 * Turns the result of the start-up logic into a window: a menu bar, a status text and child
 * windows in an MDI area. The first show queues the start-up, which runs the logic once and then
 * builds the menu from its entries. A click on an entry goes to the logic, which calls back
 * through the functions set in the constructor to open a child or end the program. Child windows
 * are remembered by menu code through guarded pointers, so a closed one reads as null. The
 * presenters for the modal windows are registered here too.
 */
#include "config/frm_menu_principal.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

#include "config/about_box.h"
#include "config/frm_reconcilia.h"
#include "config/frm_xml.h"
#include "config/janelas_qt.h"
#include "utility/gui/cursor_espera.h"

namespace qxs::config {

TfrmMenuPrincipal::TfrmMenuPrincipal(OpcoesAjustor opcoes, const TabelaMenu &tabela, QWidget *parent)
    : QMainWindow(parent),
      logica_(std::move(opcoes), tabela),
      area_(new QMdiArea(this)),
      status_(new QLabel(this)),
      sobre_(new TAboutBox(this)) {
    setObjectName(QStringLiteral("frmMenuPrincipal"));
    setWindowTitle(kTituloJanela);
    area_->setObjectName(QStringLiteral("mdiArea"));
    status_->setObjectName(QStringLiteral("stbPrincipal"));
    setCentralWidget(area_);
    statusBar()->addWidget(status_, 1);
    menuBar()->setObjectName(QStringLiteral("mnuPrincipal"));
    // Both callbacks are set before the start-up can run, so the logic finds them in place at the
    // first menu click.
    logica_.abreFilho = [this](qint32 codigo, const EntradaMenu &entrada) { abreFilho(codigo, entrada); };
    logica_.encerra = [this] { emit fim(0); };
    // The registered function can outlive this window, so it holds a guarded pointer instead of
    // this; once the box is destroyed the call just returns its answer.
    const QPointer<TAboutBox> sobre(sobre_);
    registraJanelaQt(kJanelaSobre, [sobre](JanelaModal &, QWidget *) {
        if (sobre) sobre->exec();
        return RespostaModal{true, {}, 0};
    });
}

TfrmMenuPrincipal::~TfrmMenuPrincipal() = default;

// Show events can come again, for instance after the window was hidden, so the flag lets the
// start-up be queued once. The zero timer defers it to the event loop, letting this show event
// finish before the start-up opens any dialog.
void TfrmMenuPrincipal::showEvent(QShowEvent *evento) {
    QMainWindow::showEvent(evento);
    if (mostrado_) return;
    mostrado_ = true;
    QTimer::singleShot(0, this, &TfrmMenuPrincipal::FormShow);
}

// A result already stored means the start-up has run, and the call does nothing. Setting the flag
// here also keeps a later show event from queuing it when this method was called directly.
void TfrmMenuPrincipal::FormShow() {
    if (inicio_) return;
    mostrado_ = true;
    // Only screens narrower than 1030 pixels get an explicit size. A 1024 by 768 screen gives 993
    // by 691, as the integer division drops the fraction.
    if (const QScreen *tela = screen(); tela != nullptr && tela->geometry().width() < 1030) {
        const QRect area = tela->geometry();
        resize(area.width() * 97 / 100, area.height() * 90 / 100);
    }
    inicio_ = logica_.FormShow();
    if (*inicio_ == MenuPrincipalLogica::Inicio::Encerra) {
        emit fim(1);
        return;
    }
    // A stopped start-up leaves the menu bar empty but still shows the status text.
    if (*inicio_ == MenuPrincipalLogica::Inicio::Trabalhando) CarregaMenu();
    status_->setText(logica_.textoStatus());
}

void TfrmMenuPrincipal::CarregaMenu() {
    menuBar()->clear();
    for (const ItemMenu &item : logica_.menu()) MontaItemMenu(nullptr, item);
}

// Recurses through the tree; a null parent means the menu bar itself. The separator test comes
// first, so children of a separator entry are not built. An entry with children becomes a submenu
// and gets no click handler.
void TfrmMenuPrincipal::MontaItemMenu(QMenu *pai, const ItemMenu &item) {
    if (item.separador) {
        if (pai != nullptr)
            pai->addSeparator();
        else
            menuBar()->addSeparator();
        return;
    }
    if (!item.filhos.isEmpty()) {
        QMenu *submenu = pai != nullptr ? pai->addMenu(item.legenda) : menuBar()->addMenu(item.legenda);
        submenu->setObjectName(QStringLiteral("mni%1").arg(item.codigo));
        submenu->menuAction()->setData(item.codigo);
        for (const ItemMenu &filho : item.filhos) MontaItemMenu(submenu, filho);
        return;
    }
    // addAction does not take ownership, so the action is parented to the menu or bar that shows
    // it and is destroyed with it.
    auto *acao = new QAction(item.legenda, pai != nullptr ? static_cast<QObject *>(pai) : menuBar());
    acao->setObjectName(QStringLiteral("act%1").arg(item.codigo));
    acao->setData(item.codigo);
    const qint32 codigo = item.codigo;
    connect(acao, &QAction::triggered, this, [this, codigo] { mniItemFixoClick(codigo); });
    if (pai != nullptr)
        pai->addAction(acao);
    else
        menuBar()->addAction(acao);
}

void TfrmMenuPrincipal::mniItemFixoClick(qint32 codigo) {
    const utility::gui::CursorEspera espera;  // while the menu action runs
    logica_.mniItemFixoClick(codigo);
}

// Only the address is compared, so the const_cast changes nothing; it is needed because the list
// holds non-const pointers.
bool TfrmMenuPrincipal::FormularioAberto(const QMdiSubWindow *janela) const {
    return janela != nullptr && area_->subWindowList().contains(const_cast<QMdiSubWindow *>(janela));
}

void TfrmMenuPrincipal::abreFilho(qint32 codigo, const EntradaMenu &entrada) {
    // An unknown code yields a null pointer, which counts as not open, just like a child that has
    // been destroyed.
    const QPointer<QMdiSubWindow> existente = filhos_.value(codigo);
    if (FormularioAberto(existente)) {
        existente->showNormal();
        area_->setActiveSubWindow(existente);
        existente->raise();
        return;
    }
    ContextoAjustor *contexto = logica_.contexto();
    // There is no context until the start-up reaches the login, and a factory needs one.
    if (contexto == nullptr || !entrada.cria) return;
    QWidget *formulario = entrada.cria(*contexto);
    if (formulario == nullptr) return;
    QMdiSubWindow *janela = area_->addSubWindow(formulario);
    // Closing must destroy the child: that clears the guarded pointer in the map, and the next
    // click on the code makes a new form.
    janela->setAttribute(Qt::WA_DeleteOnClose);
    janela->setObjectName(entrada.formulario);
    filhos_.insert(codigo, janela);
    janela->resize(tamanhoFilho(area_->viewport()->size(), janela->sizeHint()));
    janela->show();
    area_->setActiveSubWindow(janela);
}

void instalaJanelasAjustor() {
    instalaJanelasQt();
    registraJanelaQt(kJanelaXml, [](JanelaModal &janela, QWidget *pai) {
        // The cast needs exactly this pointer type in the std::any; a const pointer or the object
        // itself would throw std::bad_any_cast.
        const auto *logica = std::any_cast<XmlLogica *>(janela.logica);
        TfrmXML visualizador(*logica, pai);
        visualizador.exec();
        return RespostaModal{true, {}, 0};
    });
    registraJanelaQt(kJanelaReconcilia, [](JanelaModal &janela, QWidget *pai) {
        auto *logica = std::any_cast<ReconciliaLogica *>(janela.logica);
        TReconcileErrorForm dialogo(*logica, pai);
        const bool aceito = dialogo.exec() == QDialog::Accepted;
        // The action is read back from the logic after the dialog closes; on Cancel it is still
        // the one set before the dialog opened.
        return RespostaModal{aceito, {}, static_cast<int>(logica->acao)};
    });
}

}  // namespace qxs::config
