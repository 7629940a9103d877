#pragma once

// The configuration script's values: how the export writes one column's value and how the import takes it
// back off a statement's value list.
//
// Written by the column's type:
//   null, and every binary value                   null
//   date, time, date-time                          the runtime's date and time text, unquoted
//   float, exact decimal                           "########0.00######" with "." as separator, unquoted
//   every character type (fixed-length included)   "'" + text with each "'" as "#$%@" + "'"
//   every other type (integers, Booleans)          the text, unquoted
// A quoted value never holds a single quote, so the reader finds its end at the next one and takes what lies
// between as it stands (blanks and line breaks kept). Only an unquoted null is NULL.

#include <QString>
#include <functional>
#include <stdexcept>

#include "dataset/field.h"
#include "db/value.h"

namespace qxs::config {

inline const QString kMarcaAspas = QStringLiteral("#$%@");      // stands for "'" inside a value
inline const QString kFimInstrucao = QStringLiteral("%F$");      // ends every statement and item
inline const QString kFimValores = QStringLiteral(");%F$");      // ends an insert's value list
inline const QString kCabecalhoExclui = QStringLiteral("[EXCLUI]");
inline const QString kCabecalhoExpressa = QStringLiteral("[EXPRESSA]");
inline const QString kItemGatilho = QStringLiteral("{TRIGGER}");
inline const QString kValorNulo = QStringLiteral("null");
inline const QString kMascaraDecimal = QStringLiteral("########0.00######");

// A fault of the script or of a value: the text that follows "Erro ao importar arquivo. " or
// "Erro ao gerar arquivo. ".
class ErroScript : public std::runtime_error {
public:
    explicit ErroScript(const QString &texto) : std::runtime_error(texto.toStdString()), texto_(texto) {}
    const QString &texto() const { return texto_; }

private:
    QString texto_;
};

// Whether the export writes the type between quotes.
bool TipoEntreAspas(dataset::FieldType tipo);

// The value as the export writes it. A value that no reader could give back (it holds "#$%@", "%F$",
// "[EXCLUI]", "[EXPRESSA]" or "{TRIGGER}", or a character that code page 1252 lacks) throws ErroScript with
// `onde()` ("tabela X, coluna Y, chave Z") in its text; `onde` is only called then.
QString EscreveValor(const db::Value &valor, dataset::FieldType tipo, const std::function<QString()> &onde);

// The reserved mark a text holds, or empty: the marks that would end or cut a statement on reading.
QString MarcaReservada(const QString &texto);
// Whether every character of the text has a byte in code page 1252.
bool CabeNoCodigo1252(const QString &texto);

// One value taken off the front of a value list.
struct ValorLido {
    QString texto;
    bool entreAspas = false;
    bool nulo() const { return !entreAspas && texto == kValorNulo; }
};

// Takes the next value off `resto` (which keeps what follows it): a quoted value is the text up to the next
// quote, as it stands; an unquoted one the text up to the next ","; every "#$%@" becomes "'". A quote that
// is never closed throws ErroScript.
ValorLido RestauraValor(QString &resto);

// The value read for a column of that field: NULL for an unquoted null, else the text converted by the
// field's type (decimals with "." as separator, dates in the runtime's format). A text that does not
// convert throws ErroScript naming the column.
db::Value ConverteValor(const ValorLido &lido, const dataset::FieldDef &campo);

}  // namespace qxs::config
