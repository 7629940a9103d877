#pragma once

// `TfrmPrincipal`: Guardio's main window over GuardioLogica: the server's start time and process count, the
// header "USUÁRIOS LOGADOS", the sessions' grid with its context menu, and the status panel.

#include <QMainWindow>
#include <memory>
#include <optional>

#include "dataset/table_model.h"
#include "monitor/guardio.h"

class QLabel;
class QMenu;
class QTableView;

namespace qxs::monitor {

class TfrmPrincipal : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmPrincipal(GuardioLogica &logica, QWidget *parent = nullptr);
    ~TfrmPrincipal() override;

    // The start-up (the window's size on a narrow screen, then the logic's); false when the program must end.
    bool FormShow();
    // The ID of the grid's selected row; nullopt when it has none.
    std::optional<qint32> idSelecionado() const;

    QTableView *grade() const { return grade_; }
    QMenu *menu() const { return menu_; }

private:
    void liga(dataset::ClientDataSet *usuarios);

    GuardioLogica &logica_;
    QLabel *lblInicio_;
    QLabel *lblThreads_;
    QTableView *grade_;
    QMenu *menu_;
    QLabel *painel_;
    dataset::ClientDataSet *usuarios_ = nullptr;
    std::unique_ptr<dataset::TableModel> modelo_;
};

}  // namespace qxs::monitor
