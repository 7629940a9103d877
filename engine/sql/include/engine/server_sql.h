#pragma once

#include <QString>

#include "rtl/datetime.h"
#include "sqltext/database_sections.h"
#include "sqltext/date_literals.h"

// The SQL text routines that the application server carries of its own (and that the sender, the listener
// and the configuration program share): the date and date-time literals of its build, the database sections
// and its build of the dialect converter. The server resolves the sections of every statement it prepares
// and then converts it with branch 1 and the colon flag False.
namespace qxs::engine {

// The literals of the utility library, except that the kind "DB2" gets the InterBase/Firebird date.
QString dataPSql(rtl::DateTime value, const QString &kind);
QString dataHoraPSql(rtl::DateTime value, const QString &kind);
using sqltext::dataHoraPDtHrIB;
using sqltext::dataHoraPDtHrORA;
using sqltext::dataHoraPDtHrSQL;
using sqltext::dataPDtIB;
using sqltext::dataPDtInformix;
using sqltext::dataPDtOra;
using sqltext::dataPDtSQL;

// "{ORACLE}"/"{SQLSERVER}" sections; throws UnclosedSectionError for an opening tag without its closing tag.
using sqltext::trataSecaoBanco;
using sqltext::UnclosedSectionError;

// The dialect converter without the price-table step: only the kind "SQLSERVER" (upper-cased) is rewritten;
// branch and colon flag are accepted and not used.
QString compatBanco(const QString &statement, const QString &kind, int branch = 1, bool colonAllowed = false);

}  // namespace qxs::engine
