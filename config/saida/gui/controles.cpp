/*
 * Connects the data-aware controls of a form to one data source, or disconnects them, and closes
 * forms whether or not they sit in an MDI window.
 */
#include "controles.h"

#include <QMdiSubWindow>

#include "widgets/data_combo_box.h"
#include "widgets/data_edit.h"
#include "widgets/data_grid.h"
#include "widgets/data_memo.h"

namespace qxs::config {

void ligaControles(QWidget *formulario, dataset::DataSource *fonte) {
    // findChildren goes through all levels, so controls in nested panels are bound too; the form
    // widget itself is not included.
    for (QWidget *w : formulario->findChildren<QWidget *>()) {
        if (auto *g = qobject_cast<widgets::DataGrid *>(w)) g->setDataSource(fonte);
        if (auto *n = qobject_cast<widgets::DataNavigator *>(w)) n->setDataSource(fonte);
        if (auto *e = qobject_cast<widgets::DataEdit *>(w)) e->setDataSource(fonte);
        if (auto *c = qobject_cast<widgets::DataComboBox *>(w)) c->setDataSource(fonte);
        if (auto *m = qobject_cast<widgets::DataMemo *>(w)) m->setDataSource(fonte);
        if (auto *m = qobject_cast<widgets::DataCheckBox *>(w)) m->setDataSource(fonte);
    }
}

void fechaFormulario(QWidget *formulario) {
    // A form without a parent gives a null cast and takes the else branch.
    if (auto *filho = qobject_cast<QMdiSubWindow *>(formulario->parentWidget()))
        filho->close();
    else
        formulario->close();
}

}  // namespace qxs::config
