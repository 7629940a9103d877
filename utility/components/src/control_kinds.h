#pragma once

// Which of the platform's control kinds a widget is, told by class name (a library built with its own copy
// of the component set meets the program's copy of the same classes). The data-aware controls are never
// taken for their plain Qt bases.

#include <QComboBox>
#include <QListWidget>
#include <QObject>
#include <QPushButton>

namespace qxs::utility::kinds {

inline bool dataEdit(const QObject &o) {
    return o.inherits("qxs::widgets::DataEdit");  // TDBEdit, TDBEditNumero
}
inline bool dataComboBox(const QObject &o) {
    return o.inherits("qxs::widgets::DataComboBox");  // TDBComboBox, TDBComboBoxVesk
}
inline bool lookupComboBox(const QObject &o) {
    return o.inherits("qxs::widgets::LookupComboBox");
}
inline bool radioGroup(const QObject &o) {
    return o.inherits("qxs::widgets::RadioGroup");
}
inline bool dataGrid(const QObject &o) {
    return o.inherits("qxs::widgets::DataGrid");
}
inline bool editNumero(const QObject &o) {
    return o.inherits("qxs::utility::TEditNumero");
}
inline bool dbEditNumero(const QObject &o) {
    return o.inherits("qxs::utility::TDBEditNumero");
}
inline bool datePicker(const QObject &o) {
    return o.inherits("qxs::utility::TDatePicker");
}
inline bool dbDatePicker(const QObject &o) {
    return o.inherits("qxs::utility::TDBDatePicker");
}
inline bool dbComboBoxVesk(const QObject &o) {
    return o.inherits("qxs::utility::TDBComboBoxVesk");
}
inline bool dbNavigator(const QObject &o) {
    return o.inherits("qxs::utility::TDBNavigator");
}
inline bool currencyEdit(const QObject &o) {
    return o.inherits("qxs::utility::TcxMoedaEdit");
}
// TEdit and TcxTextEdit (TEditNumero and TQorvEditORM among them).
inline bool edit(const QObject &o) {
    return o.inherits("QLineEdit") && !dataEdit(o);
}
inline bool memo(const QObject &o) {
    return o.inherits("QPlainTextEdit") || o.inherits("QTextEdit");
}
inline bool comboBox(const QObject &o) {
    return o.inherits("QComboBox") && !dataComboBox(o) && !lookupComboBox(o);
}
// TcxComboBox: a plain combo with an edit field.
inline bool editableComboBox(const QObject &o) {
    const auto *combo = qobject_cast<const QComboBox *>(&o);
    return combo && comboBox(o) && combo->isEditable();
}
inline bool checkBox(const QObject &o) {
    return o.inherits("QCheckBox");
}
inline bool spinEdit(const QObject &o) {
    return o.inherits("QSpinBox");
}
inline bool trackBar(const QObject &o) {
    return o.inherits("QSlider");
}
inline bool checkListBox(const QObject &o) {
    const auto *list = qobject_cast<const QListWidget *>(&o);
    if (!list) return false;
    for (int i = 0; i < list->count(); ++i)
        if (!(list->item(i)->flags() & Qt::ItemIsUserCheckable)) return false;
    return true;
}
inline bool speedButton(const QObject &o) {
    return o.inherits("QToolButton");
}
inline bool bitBtn(const QObject &o) {
    const auto *button = qobject_cast<const QPushButton *>(&o);
    return button && !button->icon().isNull();
}
inline bool groupBox(const QObject &o) {
    return o.inherits("QGroupBox") && !radioGroup(o);
}
inline bool panel(const QObject &o) {
    const QByteArray name = o.metaObject()->className();
    return name == "QWidget" || name == "QFrame";
}

}  // namespace qxs::utility::kinds
