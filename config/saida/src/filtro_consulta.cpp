/*
 * Builds the where clause of a query piece by piece, together with the values bound to it.
 * Conditions with parameters add text and values in the same step, so the two stay matched, while
 * empty texts and invalid dates add nothing. where() joins the pieces with "and", or gives an
 * empty text when there are none, so its result can be appended to a select as it is.
 */
#include "config/filtro_consulta.h"

namespace qxs::config {

namespace {
const QString kEscape = QStringLiteral("\\");
const QDate kDiaZero(1899, 12, 30);
}  // namespace

QString prefixoLike(const QString &texto) {
    QString padrao;
    for (const QChar c : texto) {
        // Wildcards and the escape character itself are escaped, so typed text matches literally:
        // 50% becomes 50\%%, where only the last % is a wildcard.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == kEscape.front()) padrao += kEscape;
        padrao += c;
    }
    return padrao + QLatin1Char('%');
}

db::Value dataHoraDoDia(const QDate &dia, double fracao) {
    // Days since day zero plus a fraction of a day: 2024-03-01 is 45352, and a fraction of 1.0
    // gives the next midnight, 45353.
    return db::Value(db::Timestamp::fromDateTime(double(kDiaZero.daysTo(dia)) + fracao));
}

void CondicoesConsulta::prefixo(const QString &expressao, const QString &parametro, const QString &texto) {
    if (texto.isEmpty()) return;
    condicoes_.append(expressao + QStringLiteral(" like :") + parametro + QStringLiteral(" escape '") +
                      kEscape + QLatin1Char('\''));
    parametros_.append({parametro, dataset::FieldType::String, db::Value(prefixoLike(texto))});
}

void CondicoesConsulta::igual(const QString &expressao, const QString &parametro, const QString &valor) {
    if (valor.isEmpty()) return;
    condicoes_.append(expressao + QStringLiteral(" = :") + parametro);
    parametros_.append({parametro, dataset::FieldType::String, db::Value(valor)});
}

void CondicoesConsulta::entre(const QString &expressao, const QDate &inicio, const QDate &fim,
                              double fracaoFim) {
    if (!inicio.isValid() || !fim.isValid()) return;
    // The parameter names are fixed, so a query can hold one period only.
    condicoes_.append(expressao + QStringLiteral(" between :DATA_INICIAL and :DATA_FINAL"));
    parametros_.append({QStringLiteral("DATA_INICIAL"), dataset::FieldType::DateTime, dataHoraDoDia(inicio)});
    parametros_.append(
        {QStringLiteral("DATA_FINAL"), dataset::FieldType::DateTime, dataHoraDoDia(fim, fracaoFim)});
}

void CondicoesConsulta::fixa(const QString &condicao) {
    condicoes_.append(condicao);
}

QString CondicoesConsulta::where() const {
    return condicoes_.isEmpty() ? QString()
                                : QStringLiteral(" where ") + condicoes_.join(QStringLiteral(" and "));
}

}  // namespace qxs::config
