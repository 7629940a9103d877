#pragma once

#include <QString>

#include "db/params.h"
#include "sqltext/compat_banco.h"

// Every query of the collector is prepared for the database kind before it runs: the dialect converter
// (CompatBanco, with the request's branch) for every kind, and on SQL Server the values written into the
// statement after the conversion, behind a "/*NAME*/" marker:
//   select … where NUMERO_DN = :DEALER   →   select … where NUMERO_DN = /*DEALER*/'1--'
// A value is written unquoted only when it is a plain number (optional sign, digits, at most one decimal
// point); any other value becomes a literal in single quotes with its quotes doubled; null and empty values
// become NULL. The converter never sees a value, and it sees the statement's own parameters under neutral
// names (restored after it), so that its price-table step, which passes over a statement holding ":", runs
// on a statement with bound values as on one with written values. Other kinds keep the values bound.
namespace qxs::collector {

// The utility library's routines that the hosts Colektra and Colektrix bind (DLL_NumStr and DLL_IsNumber,
// through the client wrappers): the converter counts an aggregate argument's brackets with the first, and a
// SQL Server value is written unquoted only when the second passes it too. Without them (tests, tools) the
// collector counts and tests by itself, with the same results but for IsNumber's refusals (a plus sign).
struct RotinasBiblioteca {
    sqltext::ContaCaractere numStr = nullptr;
    bool (*isNumber)(const QString &texto) = nullptr;
};

struct ComandoPreparado {
    QString sql;
    db::Params params;
};

// Named values (":NAME", names compared without case); a ":NAME" inside a quoted literal or identifier is
// text. `tipoBanco` is the ini's TIPO.
ComandoPreparado preparaConsulta(const QString &sql, const db::Params &params, const QString &tipoBanco,
                                 int revenda, sqltext::ConverterBuild build, const RotinasBiblioteca &rotinas = {});

// The SQL Server literal of a value, as preparaConsulta writes it.
QString literalSqlServer(const db::Value &value, const RotinasBiblioteca &rotinas = {});

}  // namespace qxs::collector
