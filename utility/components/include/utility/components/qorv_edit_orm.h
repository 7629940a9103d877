#pragma once

// TQorvEditORM: a plain edit bound to a property of a table object through a TQorvTabelaORM binder.

#include <QLineEdit>

namespace qxs::utility {

class TQorvEditORM : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QObject *TabelaORM MEMBER FTabelaORM)
    Q_PROPERTY(QString NomeCampo MEMBER FNomeCampo)

public:
    explicit TQorvEditORM(QWidget *parent = nullptr) : QLineEdit(parent) {}

private:
    QObject *FTabelaORM = nullptr;  // not owned
    QString FNomeCampo;
};

}  // namespace qxs::utility
