#pragma once

#include <QChar>
#include <QString>

// Tests of a text: number, date, time; character count; removal of a piece.
namespace qxs::utility {

// True when the text, without the characters up to U+0020 at both ends and with every "," and "." removed,
// is not empty and holds only "-" and the digits 0 to 9. It tests characters only: "-" and "--1" pass.
bool isNumber(const QString &texto);

// How many code units of the text equal the character (no case folding).
int numStr(const QString &texto, QChar caractere);

// The text with every occurrence of the piece removed, also occurrences that a removal brings together
// ("ab" from "aabb" leaves ""); an empty piece leaves the text unchanged.
QString retiraStrings(const QString &peca, const QString &texto);

// isNumber; when false, the information dialog "Número Inválido !" is shown first.
bool numeroValido(const QString &texto);

// The text reads as a date (short date format of the format settings) / as a time. Never raise.
bool isDate(const QString &texto);
bool isTime(const QString &texto);

// True for an empty text or a date; otherwise the information dialog "Data Inválida !" and false.
bool dataValida(const QString &texto);

}  // namespace qxs::utility
