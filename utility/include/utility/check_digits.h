#pragma once

#include <QString>

// Check digits of bank payment documents: the document number of two banks, the fields of the typed line
// (module 10) and the general digit of the bar code (module 11). Each reads its text one character at a time
// as a decimal digit; a character other than 0-9, and for the two bank routines a text shorter than 11 or 14
// characters, raises rtl::EConvertError before anything is summed.
namespace qxs::utility {

// Characters 1 to 11 weighted 7, 8, 9, 2, ..., 9; the remainder modulo 11, "X" for 10. Later characters are
// not read.
QString calculaBrasil(const QString &texto);
// Characters 1 to 14 weighted 3, 2, 7, 6, ..., 2; 11 - remainder ("0" for remainder 0, "P" for remainder 1).
QString calculaBradesco(const QString &texto);
// From the right, digits weighted 2, 1, 2, ... (a product above 9 counts as p - 9); 10 - sum modulo 10, or
// "0" when the sum is a multiple of 10. The empty text gives "0".
QString modulo10(const QString &texto);
// From the right, digits weighted 2, ..., 9, 2, ...; 11 - sum modulo 11, "1" for 0, 10 and 11.
QString digitoCodigoBarras(const QString &texto);

}  // namespace qxs::utility
