#pragma once

// The windowed server's main form TfrmPrincipal: the port, the connected sessions with their trace
// switches, and a tray icon through which the hidden window is reached. Minimise and close hide the window
// when there is a tray (without one they only minimise it: it could never be reached again); only "Sair"
// ends the program.

#include <QMainWindow>
#include <QSystemTrayIcon>

#include "pontelar/principal_logica.h"

class QLabel;
class QMenu;
class QTabWidget;
class QTableView;
class QTimer;

namespace qxs::pontelar {

class ModeloUsuarios;

class TfrmPrincipal : public QMainWindow {
    Q_OBJECT
public:
    // Runs the form's creation on the host (FormCreate). `temBandeja`: whether the desktop has a tray.
    TfrmPrincipal(PrincipalLogica &logica, bool temBandeja = QSystemTrayIcon::isSystemTrayAvailable(),
                  QWidget *parent = nullptr);
    ~TfrmPrincipal() override;

    QSystemTrayIcon *bandeja() { return trayIcon_; }
    ModeloUsuarios *modelo() { return modelo_; }

    // The menu actions, by their captions.
    void HabilitaMonitor1Click();
    void DesabilitaMonitorClick();
    void VerMonitorClick();
    void MonitorClick();
    void SairClick();

signals:
    // "Sair" closed the window: the program ends.
    void terminou();

protected:
    void closeEvent(QCloseEvent *evento) override;
    void changeEvent(QEvent *evento) override;
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void FormCreate();
    void TrayMessage(QSystemTrayIcon::ActivationReason motivo);
    void Timer1Timer();
    void dtsUsuariosDataChange();
    qint64 idAtual() const;
    void escondeOuMinimiza();

    PrincipalLogica &logica_;
    const bool temBandeja_;
    bool sair_ = false;
    QLabel *lblPorta_ = nullptr;
    QTabWidget *pgePrincipal_ = nullptr;
    QLabel *lblConexao_ = nullptr;
    QTableView *dbGridClientes_ = nullptr;
    ModeloUsuarios *modelo_ = nullptr;
    QTimer *Timer1_ = nullptr;
    QMenu *PopupMenuTray_ = nullptr;
    QSystemTrayIcon *trayIcon_ = nullptr;
};

}  // namespace qxs::pontelar
