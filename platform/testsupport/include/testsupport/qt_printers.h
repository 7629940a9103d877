/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so they stand in the
 * namespace that holds Qt's own types.
 */
#pragma once

// Qt texts in test failures as readable UTF-8.
#include <QString>
#include <QStringList>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QStringList &texts, std::ostream *out) {
    *out << "{";
    for (qsizetype i = 0; i < texts.size(); ++i) *out << (i ? ", \"" : "\"") << texts[i].toStdString() << '"';
    *out << "}";
}
QT_END_NAMESPACE
