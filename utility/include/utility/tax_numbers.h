#pragma once

#include <QString>

// Brazilian and Argentine tax numbers (company number CGC/CNPJ, CPF, CUIT/CUIL): check digits and printed
// forms; the state of a Brazilian postal code; a plausibility test of an e-mail address.
namespace qxs::utility {

// "0" put in front up to 14 characters; a text that is then not 14 characters long is not valid. A
// character other than 0-9 among characters 1 to 12 raises rtl::EConvertError, one in 13 or 14 makes the
// text not valid. Repeated digits are not refused: fourteen zeros, and so the empty text, are valid.
bool cgcValido(const QString &texto);
// The empty text (after removing the characters up to U+0020 at both ends) is valid. Digits only: leading
// zeros may be left out, more than 11 significant digits is not valid. The printed form "###.###.###-##" is
// checked on its eleven digits. Anything else is not valid.
bool cpfValido(const QString &texto);
// Exactly 11 digits whose last is the check digit of the first ten (weights 5, 4, 3, 2, 7, 6, 5, 4, 3, 2);
// anything else is not valid. cuilValido is the same check.
bool cuitValido(const QString &texto);
bool cuilValido(const QString &texto);

// Printed forms: "0" put in front up to 14 / 11 / 11 characters, then laid into the mask from the right as
// formataStringDir does (nothing is cleaned: any character is laid like a digit).
QString formataCGC(const QString &texto);   // "##.###.###/####-##"
QString formataCPF(const QString &texto);   // "###.###.###-##"
QString formataCUIL(const QString &texto);  // "##-########-#"
// Characters 1-2, ".", 3-5, ".", 6-8, "/", 9-12, "-", 13-14 as they are; a shorter text gives shorter pieces.
QString strToCgc(const QString &texto);

// The two-letter state of a postal code (an eight-digit whole number) from the range table; "" outside every
// range (76800000 to 76999999 included).
QString cepUF(double cep);

// At least two characters before the last "@" (which stands at position 3 or later), at least two between
// the "@" and the next ".", and at least two after that "."; the empty text is valid.
bool emailValido(const QString &texto);

}  // namespace qxs::utility
