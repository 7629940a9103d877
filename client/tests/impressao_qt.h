/*
 * Gives GoogleTest its PrintTo overloads for Qt types, declared in Qt's own namespace so that
 * argument-dependent lookup finds them, even where Qt is built inside a namespace.
 */
#pragma once

// Qt texts and CBOR values in test failures as readable text.
#include <QCborArray>
#include <QCborValue>
#include <QString>
#include <QStringList>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
// Items carry no quotes: "a" and "b" print as [a, b].
inline void PrintTo(const QStringList &texts, std::ostream *out) {
    *out << '[' << texts.join(QStringLiteral(", ")).toStdString() << ']';
}
inline void PrintTo(const QCborValue &value, std::ostream *out) {
    *out << value.toDiagnosticNotation().toStdString();
}
inline void PrintTo(const QCborArray &value, std::ostream *out) {
    *out << QCborValue(value).toDiagnosticNotation().toStdString();
}
QT_END_NAMESPACE
