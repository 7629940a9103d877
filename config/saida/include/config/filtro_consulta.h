#pragma once

// The search conditions of the configuration program's views: every typed value is a bound parameter
// (":NAME" in the statement), a prefix filter matches the operator's text as typed (its "%", "_" and "\"
// escaped, then "%", compared with LIKE … ESCAPE '\'), and a period of dates becomes two bound date-times.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "client/conexao_qxszk.h"

namespace qxs::config {

// The operator's text as a LIKE pattern that matches every text starting with it.
QString prefixoLike(const QString &texto);

// A day plus a fraction of a day as a bound date-time value (0.0 is the day's 00:00:00).
db::Value dataHoraDoDia(const QDate &dia, double fracao = 0.0);

class CondicoesConsulta {
public:
    // `expressao` starts with the typed text; nothing when the text is empty.
    void prefixo(const QString &expressao, const QString &parametro, const QString &texto);
    // `expressao` equals the value; nothing when the value is empty.
    void igual(const QString &expressao, const QString &parametro, const QString &valor);
    // `expressao` between the first day at 00:00:00 and the last day plus `fracaoFim` of a day, both ends
    // included; nothing unless both days are given.
    void entre(const QString &expressao, const QDate &inicio, const QDate &fim, double fracaoFim);
    // A condition without values.
    void fixa(const QString &condicao);

    // " where a and b", or empty without conditions.
    QString where() const;
    const QList<client::ParametroSql> &parametros() const { return parametros_; }
    bool vazia() const { return condicoes_.isEmpty(); }

private:
    QStringList condicoes_;
    QList<client::ParametroSql> parametros_;
};

}  // namespace qxs::config
