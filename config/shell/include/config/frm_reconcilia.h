#pragma once

#include <QDialog>

#include "config/reconcilia.h"

class QButtonGroup;
class QCheckBox;
class QTableWidget;

namespace qxs::config {

// The reconcile window `TReconcileErrorForm` over ReconciliaLogica: the error and the kind of change, the
// fields with their original and changed values (only the changed ones while "Mostrar apenas campos
// alterados" is checked), the actions as a radio group (rgAcao), OK and Cancelar.
class TReconcileErrorForm : public QDialog {
    Q_OBJECT

public:
    explicit TReconcileErrorForm(ReconciliaLogica &logica, QWidget *parent = nullptr);
    void accept() override;

private:
    void preencheGrade();

    ReconciliaLogica &logica_;
    QTableWidget *grdCampos_;
    QCheckBox *chkAlterados_;
    QButtonGroup *rgAcao_;
};

}  // namespace qxs::config
