#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// Character-level routines: conversions into code page 850, cleaners that fold Portuguese accented letters
// and blank characters outside an allowed set, Latin-1 upper-casing and three small extractors. Every
// routine works on single UTF-16 code units. The process's ANSI code page is Windows-1252.
namespace qxs::utility {

// Each of the 55 characters ¢ £ § ª ¬ ² ³ ¹ º À-Ä Ç È-Ë Ì-Ï Ò-Ö Ù-Ü à-ä ç è-ë ì-ï ò-ö ù-ü becomes the
// character whose code is its code-page-850 byte ("Ç" the code 128); every other character stays.
QString asciiPCodePage850(const QString &texto);
// A character that code page 850 places at a byte from 128 to 254 (the box-drawing and block characters,
// the dotless i and the double low line excepted: 96 characters) becomes the Windows-1252 character of that
// byte ("Ç" the euro sign); every other character stays.
QString strToAscii(const QString &texto);
// ". / \ - , : ª º _ @ & % * $" removed; then ç ã á à é í ó õ ú and their capitals become C A A A E I O O U.
QString limpaString(const QString &texto);
// Accents of à-ã é ê í ó-õ ú ç (and capitals) folded; letters, digits and . : ; - \ / [ ] ( ) * , @ _ stay;
// anything else becomes a blank. The result has the length of the text.
QString retiraInvalidos(const QString &texto);
// "Ã§", "Ã£", "Ãº" read as c, a, u; accented Latin-1 letters folded, "&" to "e", "'" to a double quote;
// a character outside the letters, digits, blank, double quote, ! @ # $ % & * ( ) _ + - = \ , . ; / [ ] |
// < > : ? { } and the extra characters becomes a blank; the result trimmed.
QString limpaCaracterInvalidoTx(const QString &texto, const QString &extras);
// The same on an 8-bit text in Windows-1252; a character outside it written back becomes "?".
QByteArray limpaCaracterInvalidoAn(const QByteArray &texto, const QString &extras);
// The codes 97-122 and 224-252 (÷ included, which becomes ×) 32 codes down.
QString upperCaseQorv(const QString &texto);
// The last character; U+0000 for the empty text.
QChar ultimoChar(const QString &texto);
// The text between the first "<tag>" and the first "</tag>" (exact, case-sensitive); "" without the opening
// tag, without the closing one, or with the closing before the opening.
QString obtemTag(const QString &texto, const QString &tag);
// The longest run of digits and "-" at the end of the address ("Av. Brasil 12-14" gives "12-14").
QString verificaNumeroEndereco(const QString &endereco);

}  // namespace qxs::utility
