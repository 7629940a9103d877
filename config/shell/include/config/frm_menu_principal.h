#pragma once

// The main window `TfrmMenuPrincipal`: a frame of child windows (QMdiArea), maximised, with the menu bar
// built from the logged-in user's GER_MENU rows and a one-panel status bar. Its logic is
// MenuPrincipalLogica; the window runs the start-up once when first shown, keeps the last child form made
// for each menu code and brings it forward while it is open.

#include <QMainWindow>
#include <QMap>
#include <QPointer>

#include "config/menu_principal_logica.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

namespace qxs::config {

class TAboutBox;

class TfrmMenuPrincipal : public QMainWindow {
    Q_OBJECT

public:
    TfrmMenuPrincipal(OpcoesAjustor opcoes, const TabelaMenu &tabela, QWidget *parent = nullptr);
    ~TfrmMenuPrincipal() override;

    MenuPrincipalLogica &logica() { return logica_; }
    // How the start-up ended (after the first show).
    std::optional<MenuPrincipalLogica::Inicio> inicio() const { return inicio_; }
    // Runs the start-up now (the first show does it); the program ends with `fim` when it says so.
    void FormShow();
    // The handler of every menu action: the code's dispatch with the wait cursor.
    void mniItemFixoClick(qint32 codigo);
    // True when the window is one of the open child windows.
    bool FormularioAberto(const QMdiSubWindow *janela) const;
    QMdiArea *area() const { return area_; }

signals:
    // The program ends with this exit code (0 on the menu's end, 1 when the start-up ends it).
    void fim(int codigo);

protected:
    void showEvent(QShowEvent *evento) override;

private:
    void CarregaMenu();
    void MontaItemMenu(QMenu *pai, const ItemMenu &item);
    void abreFilho(qint32 codigo, const EntradaMenu &entrada);

    MenuPrincipalLogica logica_;
    QMdiArea *area_;
    QLabel *status_;
    TAboutBox *sobre_;
    QMap<qint32, QPointer<QMdiSubWindow>> filhos_;
    std::optional<MenuPrincipalLogica::Inicio> inicio_;
    bool mostrado_ = false;
};

// Installs the Qt presenters of the program's windows: those of janelas_qt.h, the viewer and the reconcile
// dialog (the About box is the main window's own).
void instalaJanelasAjustor();

}  // namespace qxs::config
