#pragma once

// TTabela: the base of the table objects that the form binding fills; its properties (Q_PROPERTY) carry the
// values of one row.

#include <QObject>
#include <QString>
#include <QStringList>

namespace qxs::utility {

class TTabela : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList Fields READ Fields)
    Q_PROPERTY(QObject *Old READ Old)
    Q_PROPERTY(QString OperacaoOrm READ OperacaoOrm WRITE SetOperacaoOrm)

public:
    explicit TTabela(QObject *parent = nullptr);

    // Cleared on every read; no property of this build marks itself for it, so it comes back empty.
    QStringList Fields();
    QObject *Old() const { return FObject; }
    const QString &OperacaoOrm() const { return FOperacaoOrm; }
    void SetOperacaoOrm(const QString &operacao) { FOperacaoOrm = operacao; }
    // Defined by each concrete table class; this one raises rtl::EAbstractError.
    Q_INVOKABLE virtual void MoveToObj();

protected:
    QObject *FObject = nullptr;  // not owned

private:
    QStringList FFields;
    QString FOperacaoOrm = QStringLiteral("C");
};

}  // namespace qxs::utility
