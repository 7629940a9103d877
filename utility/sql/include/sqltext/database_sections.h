#pragma once

#include <QString>
#include <stdexcept>

// Stored SQL may carry variants for two database kinds in one text: "{ORACLE}…{/ORACLE}" applies only to
// Oracle and "{SQLSERVER}…{/SQLSERVER}" only to SQL Server; text outside the blocks applies to both.
//
// A block is configuration: a WHERE clause written inside "{SQLSERVER}…{/SQLSERVER}" is not run on Oracle.
namespace qxs::sqltext {

// An opening tag with no closing tag after it: the statement must not run.
class UnclosedSectionError : public std::runtime_error {
public:
    explicit UnclosedSectionError(const QString &tag);
};

// Kind "ORACLE" drops every SQL Server block (from an opening tag through the next closing tag, every
// occurrence of that text) and keeps the Oracle blocks' contents; "SQLSERVER" the other way round. The kind
// is compared exactly; any other kind (Firebird's included, "oracle" too) gets the text unchanged with its
// tags. Throws UnclosedSectionError ("seção {SQLSERVER} sem fechamento") for an opening tag of a block to
// drop that has no closing tag after it; the text is never cut to its end.
QString trataSecaoBanco(const QString &statement, const QString &kind);

}  // namespace qxs::sqltext
