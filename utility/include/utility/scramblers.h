#pragma once

#include <QChar>
#include <QString>

#include "utility/scrambler_tables.h"

// The two keyless, reversible text scramblers of the library.
namespace qxs::utility {

// Positional shift, the DMS's stored password form: the code unit at 1-based position p of a text of n units
// moves down (cript) or up (deCript) by round(sqrt(n - p)) + 2, modulo 65536. The length is kept.
QString cript(const QString &texto);
QString deCript(const QString &texto);
// "C" or "c" scrambles; any other character unscrambles.
QString criptografia(const QString &texto, QChar direcao);

// Table scrambler: a text of 1 to 40 characters of codes 33 to 126 spread over 255 characters of random
// filler, the length character last. Throws rtl::EConvertError for a longer text or another character; an
// empty text gives a form that unscrambles to "".
QString criptografa(const QString &texto);
QString criptografa(const QString &texto, const TabelasEmbaralhador &tabelas);

// The plain text of a 255-character scrambled form; "" for any other length, for a length character outside
// the length alphabet and for a payload character outside the substitution alphabet.
QString decriptografa(const QString &embaralhado);
QString decriptografa(const QString &embaralhado, const TabelasEmbaralhador &tabelas);

}  // namespace qxs::utility
