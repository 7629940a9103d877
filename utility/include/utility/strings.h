#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

// The library's string routines: splitting, counting, code extraction, replacement, cleaning and recoding of
// texts. Positions are 1-based, a character is one UTF-16 code unit, a blank is U+0020; trimming removes
// U+0000 to U+0020 at both ends and upper-casing touches a-z only. The shared routines SeparaTagXml, Alltrim,
// Ocorrencias and SeparaCampos are qxs::common's (common/string_routines.h); the library exports them as they
// are, SeparaTagXml finding the closing tag by "/" and the name.
namespace qxs::utility {

// Field n of the text split at a separator of any length (the whole separator is skipped); a number beyond
// the last separator, or a negative one, gives the last field; 0 gives "". An empty separator gives the text.
QString separaCamposSelecionados(int campo, const QString &texto, const QString &separador);

// The pieces of the text: consecutive separators give empty items, a leading one an empty first item, a
// trailing one no empty last item. Only the first character of a longer separator is skipped, so its rest
// begins the next item. The second text is not read.
QStringList stringToStringList(const QString &texto, const QString &ignorado, const QString &separador);

// 1 + the number of characters equal to the separator; a separator that is not one character gives 1.
int contaQuantosSlecionados(const QString &texto, const QString &separador);

// From position 2 up to the first "]" after it (excluded) or the end; the first character is skipped.
QString buscaCodigo(const QString &texto);

// Replaces every occurrence of antigo, left to right and without overlap, by novo; an absent or empty antigo
// leaves the text as it is.
void substituiStr(const QString &antigo, const QString &novo, QString &texto);

// Trimmed, one leading and one trailing "," dropped, trimmed again.
QString filtroVirgula(const QString &texto);

// Every ".", "/", "\", "-", "," and ":" removed.
QString limpaInscEst(const QString &texto);

// Every decimal separator of the format settings removed.
QString trocaSeparador(const QString &texto);

// Blank, digits and letters A-Z (either case) stay; every other character becomes a blank (accented letters
// too); the length never changes.
QString removeCaracterEspecial(const QString &texto);

// "-1" for a text that is empty after trimming; otherwise the text unchanged.
QString testaVazio(const QString &texto);

// A comma list tidied for a column list: blanks removed, one blank after each kept comma, the rightmost comma
// dropped when it stands in the second half of the text ("A,B,C," gives "A, B, C"; "A,B" gives "AB").
QString acertaCampoSel(const QString &texto);

// Two digits per character of " .*-/A-Z0-9" (codes 00-04, 11-36, 50-59) after upper-casing a-z; other
// characters are dropped.
QString asciiEbcdic(const QString &texto);

// For each complete pair of digits of the order, the character of the text at that position (00 and below
// give the first, beyond the text nothing); an odd last digit is ignored. Throws rtl::EConvertError for a
// pair that is not a number.
QString inverteItem(const QString &texto, const QString &ordem);

// 1..26 give "A".."Z"; other numbers "".
QString intToLetra(int numero);
// Position of the text in "ABCDEFGHIJKLMNOPQRSTUVWXYZ"; 0 when absent or empty.
int letraToInt(const QString &letra);

}  // namespace qxs::utility
