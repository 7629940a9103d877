#pragma once

#include <QChar>
#include <QString>

// Fixed-width texts: padding, cutting and aligning fields, masks, and the justifier that spreads a text over
// lines of a width. Positions are 1-based, a character is one UTF-16 code unit, a blank is U+0020; trimming
// removes U+0000 to U+0020 at both ends.
namespace qxs::utility {

// The trimmed text with blanks in front (alinhaDir) or behind (alinhaEsq) up to the width; a longer trimmed
// text is returned whole.
QString alinhaDir(const QString &texto, int largura);
QString alinhaEsq(const QString &texto, int largura);

// Mode "R", "D" or ">" (a-z upper-cased first): the first width characters trimmed, with as many blanks in
// front as the width exceeds the length of the whole text (so trailing blanks make it shorter than the
// width: "ab  " in 6 gives "  ab"). Any other mode: the first width characters followed by blanks up to the
// width.
QString completaString(const QString &texto, int largura, QChar modo);

// The first width characters, filled up to the width with the fill character (a blank for U+0000), in front
// when preencheEsquerda, behind otherwise.
QString formataCampo(const QString &texto, int largura, bool preencheEsquerda, QChar preenchimento);

// A text of the width or longer: its first width characters. A shorter one: kind "A" fills with blanks
// behind, kind "N" with "0" in front, any other kind (compared exactly) gives "".
QString verificaTamanho(const QString &texto, const QString &tipo, int largura);

// The line with the field written over it from the position on (a position below 1 acts as 1); a line
// shorter than the position is first filled with blanks so that the field starts there.
QString insereCampo(const QString &campo, const QString &linha, int posicao);

// The character count times; "" for a count of 0 or less.
QString repete(QChar caractere, int quantidade);

// The value (trimmed, cut to the mask's length) laid into the mask; the first placeholder that occurs
// decides: "#" filled from the left, the rest blank; "9" turned to blanks and every blank filled from the
// right; "0" filled from the right, a negative whole number written as its digits with "-" as the first
// character of the result. A mask without a placeholder is returned unchanged.
QString formataString(const QString &valor, const QString &mascara);

// The trimmed value laid into the "#" of the mask from the right (a too long value loses its leading
// characters), the "#" left over blank; a mask without "#" is returned unchanged.
QString formataStringDir(const QString &valor, const QString &mascara);

// The text justified on `linhas` lines of `largura` characters: each line is the next width characters
// without trailing blanks, its gaps widened from the right up to the width unless it is short by more than
// 20, ends with "." or holds no blank; the joined lines without trailing blanks are filled up with the fill
// character to linhas x largura characters. Lines or a width of 0 or less give ""; a product beyond int32_t
// throws std::invalid_argument.
QString formata(const QString &texto, int linhas, int largura, QChar preenchimento);

// Trailing U+0020 removed (other white space stays).
QString rtrim(const QString &texto);

// Position of the last character of the text equal to the search text; 0 when none or when the search text
// is not exactly one character.
int buscaDireita(const QString &caractere, const QString &texto);

// Each character equal to the search text (one character) replaced by the replacement; the walk runs over
// the positions of the text as it came in, on the changed text, and stops at the end of the changed text.
QString buscaTroca(const QString &texto, const QString &caractere, const QString &troca);

}  // namespace qxs::utility
