/*
 * The view binds one grid and one navigator to the monitor rows held by logica_, through the
 * single source dtsMonitor_. CarregaMonitor runs at the end of the constructor and again on
 * refresh: it unbinds the controls, has logica_ read the rows, then points source, grid and
 * navigator at the new set. The destructor undoes the binding before the members go.
 */
#include "frm_mnt_monitor.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "controles.h"
#include "widgets/column_fit.h"
#include "widgets/data_grid.h"

namespace qxs::config {

TfrmMntMonitor::TfrmMntMonitor(client::TdmConexaoQxSZK &conexao, QWidget *parent)
    : QWidget(parent), logica_(conexao) {
    setObjectName(QStringLiteral("frmMntMonitor"));
    setWindowTitle(QStringLiteral("Tabela de Monitoramento"));
    auto *grdMonitor = nomeado(new widgets::DataGrid, "grdMonitor");
    grdMonitor->setColumns({{QStringLiteral("NUMERO_DN"), QStringLiteral("DN")},
                            {QStringLiteral("SERVICO"), QStringLiteral("Serviço")},
                            {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição")},
                            {QStringLiteral("DTR_STATUS"), QStringLiteral("Último Status")},
                            {QStringLiteral("STATUS"), QStringLiteral("Status")}});
    grdMonitor->setReadOnly(true);
    widgets::fitColumnWhole(*grdMonitor, 1);  // the service and its description name the row
    widgets::fitColumnWhole(*grdMonitor, 2);
    auto *DBNavigator1 = nomeado(new widgets::DataNavigator, "DBNavigator1");
    using Nav = widgets::DataNavigator;
    DBNavigator1->setVisibleButtons(Nav::buttonSet(
        {Nav::nbFirst, Nav::nbPrior, Nav::nbNext, Nav::nbLast, Nav::nbDelete, Nav::nbRefresh}));
    // DBNavigator1BeforeAction: refresh reads the list again instead of the set's own refresh.
    DBNavigator1->beforeAction = [this](Nav::NavigateBtn botao) {
        // True lets the navigator carry on with its own action, so moves and deletion pass
        // untouched.
        if (botao != Nav::nbRefresh) return true;
        CarregaMonitor();
        return false;
    };
    auto *btnFechar = nomeado(new QPushButton(QStringLiteral("Fechar")), "btnFechar");
    connect(btnFechar, &QPushButton::clicked, this, [this] { fechaFormulario(this); });
    auto *barra = new QHBoxLayout;
    barra->addWidget(DBNavigator1);
    barra->addStretch();
    barra->addWidget(btnFechar);
    auto *principal = new QVBoxLayout(this);
    principal->addLayout(barra);
    principal->addWidget(grdMonitor);
    // Has to stay last: CarregaMonitor looks the grid and navigator up with findChild, and they
    // become children of this form only when the layouts above adopt them.
    CarregaMonitor();
}

TfrmMntMonitor::~TfrmMntMonitor() {
    // QWidget deletes the child controls after dtsMonitor_ and logica_ are already destroyed, so
    // the binding has to end here.
    desligaControles(this);
    dtsMonitor_.setDataSet(nullptr);
}

void TfrmMntMonitor::CarregaMonitor() {
    auto *grade = findChild<widgets::DataGrid *>(QStringLiteral("grdMonitor"));
    auto *navegador = findChild<widgets::DataNavigator *>(QStringLiteral("DBNavigator1"));
    grade->setDataSource(nullptr);
    navegador->setDataSource(nullptr);
    dtsMonitor_.setDataSet(nullptr);
    // When the read fails, the view stays unbound and shows no rows.
    if (!logica_.CarregaMonitor()) return;
    dtsMonitor_.setDataSet(logica_.cdsPvMonitor.get());
    grade->setDataSource(&dtsMonitor_);
    navegador->setDataSource(&dtsMonitor_);
}

}  // namespace qxs::config
