#pragma once

#include <QString>

// Small pieces shared by the date families of the library.
namespace qxs::utility::pieces {

// The number in decimal with a "0" in front below 10 (so 5 is "05", 100 is "100").
QString doisDigitos(qint64 numero);

// A year below 100 moved into 1950..2049; others unchanged.
int anoCompleto(int ano);

// "19" in front of a year text whose whole-number value is above 49, else "20" (raises when it is not a
// whole number).
QString seculoFixo(const QString &ano);

// The date separator of the process's format settings, as text.
QString separadorData();

}  // namespace qxs::utility::pieces
