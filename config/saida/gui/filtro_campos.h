#pragma once

// The filter tabs of the log and send-queue views: `LimpaCampos` empties every filter control inside a
// container and `ExisteFiltro` tells whether any of them holds a value. The controls walked: line and text
// edits, combo boxes, check boxes, radio buttons, spin boxes, the optional date fields below and check lists.

#include <QDate>

class QDateEdit;
class QWidget;

namespace qxs::config {

void LimpaCampos(QWidget *container);
bool ExisteFiltro(const QWidget *container);

// A date field that may be empty (a date edit has no empty value of its own): its lowest date, shown blank,
// stands for no date.
QDateEdit *novoCampoData(QWidget *parent = nullptr);
// The field's date, or an invalid date when it is empty.
QDate dataDoCampo(const QDateEdit *campo);

}  // namespace qxs::config
