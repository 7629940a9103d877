#pragma once

// The preparation of a statement before a data set of the server classes opens it, for the database kind
// of the configuration:
//   1. the sections of the kind are kept ("{ORACLE}…{/ORACLE}", "{SQLSERVER}…{/SQLSERVER}");
//   2. the statement passes through the server's dialect converter (which rewrites only for SQLSERVER);
//   3. SQLSERVER only: line feeds become blanks, and a statement with a nested query (the word SELECT a
//      second time) gets its parameters put in as values: ":NAME" becomes "/*NAME*/" followed by the
//      value as a quoted literal (quotes doubled), or NULL for a null or empty value, so that
//      ":PROCESSO)" reads "/*PROCESSO*/'OSVAT')"; the statement then runs without parameters. Otherwise
//      the parameters stay bound.
// Values are put in after the conversion, so the converter never rewrites data. A parameter is ":NAME" at
// a word boundary outside quoted literals, quoted names and comments, whatever follows it.

#include <QString>
#include <stdexcept>
#include <vector>

#include "db/params.h"

namespace qxs::server {

struct ComandoPreparado {
    QString texto;
    db::Params parametros;  // the values still to bind
};

// A value that cannot be written as a literal (it holds a NUL character).
class ValorInvalidoError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// `parametros` are the data set's parameters with their values, by name. Throws
// sqltext::UnclosedSectionError for a section without its closing tag, ValorInvalidoError as above.
ComandoPreparado preparaComando(const QString &texto, const db::Params &parametros,
                                const QString &bancoDados);

// The value as SQL Server literal text: NULL for null or empty text, otherwise a quoted literal.
QString literalSqlServer(const db::Value &valor);

// True when the text holds the word SELECT (any case) a second time.
bool temConsultaAninhada(const QString &texto);

}  // namespace qxs::server
