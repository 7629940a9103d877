#pragma once

// TQorvTabelaORM: the binder between a form's controls and a table object. Each bound control (TQorvEditORM,
// TDatePicker, TEditNumero, TcxMoedaEdit) names the binder in TabelaORM and the table's property in
// NomeCampo; Abrir fills the controls from the object and Salvar the object from the controls.

#include <QObject>
#include <QString>

class QWidget;

namespace qxs::utility {

class TTabela;

class TQorvTabelaORM : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString NomeVariavel MEMBER FNomeVariavel)

public:
    explicit TQorvTabelaORM(QObject *parent = nullptr) : QObject(parent) {}

    // The form's widgets are visited depth-first (a parent before its children, siblings in creation order),
    // without entering child windows. A property that the table lacks (looked up ignoring case) is shown as
    // an error dialog and the next control is taken.
    Q_INVOKABLE void Abrir(QWidget *FormAtivo, qxs::utility::TTabela *Tabela);
    // The later control of one property wins. A text that the property's type cannot take raises
    // rtl::EConvertError; what was moved before stays.
    Q_INVOKABLE void Salvar(QWidget *FormAtivo, qxs::utility::TTabela *Tabela);

private:
    QString FNomeVariavel;
};

}  // namespace qxs::utility
