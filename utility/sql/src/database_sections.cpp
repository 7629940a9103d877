/*
 * Reduces a statement that carries tagged sections for Oracle and SQL Server to the text for one
 * of them. The other database's blocks go first, tags and content together, and then the chosen
 * one's tags are stripped so that its content stays.
 */
#include "sqltext/database_sections.h"

#include "rtl/text.h"

namespace qxs::sqltext {
namespace {

QString removeBlocks(QString s, const QString &open, const QString &close) {
    // Positions count from 1, and 0 means not found. In A{ORACLE}x{/ORACLE}B, a is 2 and z is 11,
    // so 11 + 9 - 2 = 18 characters go.
    for (int a = rtl::pos(open, s); a > 0; a = rtl::pos(open, s)) {
        // The closing tag is looked for after the opening one; without it the block has no end.
        const int z = rtl::posEx(close, s, a + open.size());
        if (z == 0) throw UnclosedSectionError(open);
        s = rtl::stringReplace(s, rtl::copy(s, a, z + close.size() - a), QString(), rtl::ReplaceAll);
    }
    return s;
}

QString removeTags(const QString &s, const QString &open, const QString &close) {
    return rtl::stringReplace(rtl::stringReplace(s, open, QString(), rtl::ReplaceAll), close, QString(),
                              rtl::ReplaceAll);
}

}  // namespace

UnclosedSectionError::UnclosedSectionError(const QString &tag)
    : std::runtime_error(QString("seção " + tag + " sem fechamento").toStdString()) {}

QString trataSecaoBanco(const QString &statement, const QString &kind) {
    if (kind == u"ORACLE")
        return removeTags(removeBlocks(statement, "{SQLSERVER}", "{/SQLSERVER}"), "{ORACLE}", "{/ORACLE}");
    if (kind == u"SQLSERVER")
        return removeTags(removeBlocks(statement, "{ORACLE}", "{/ORACLE}"), "{SQLSERVER}", "{/SQLSERVER}");
    // Any other kind, lower-case spellings included, gets the statement back with its tags.
    return statement;
}

}  // namespace qxs::sqltext
