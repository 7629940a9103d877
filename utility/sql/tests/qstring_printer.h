#pragma once

#include <QString>
#include <ostream>

// Lets the test framework show texts as text instead of raw code units.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
