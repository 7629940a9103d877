#include "sqltext/compat_banco.h"

#include <array>

#include "price_step.h"
#include "protected_text.h"
#include "sqltext/converter_steps.h"
#include "text_rules.h"

namespace qxs::sqltext {
namespace {

using namespace detail;

// The length of the aggregate name (SUM, COUNT, MIN, MAX or AVG, in any letter case) that stands at i and is
// followed by a blank; 0 when there is none.
qsizetype aggregateNameAt(const QString &s, qsizetype i) {
    if (i >= s.size()) return 0;
    const char16_t first = s[i].unicode() & ~char16_t(0x20);  // a letter's capital
    if (first != u'S' && first != u'C' && first != u'M' && first != u'A') return 0;
    for (const QLatin1String name : {QLatin1String("SUM"), QLatin1String("COUNT"), QLatin1String("MIN"),
                                     QLatin1String("MAX"), QLatin1String("AVG")}) {
        const qsizetype after = i + name.size();
        if (after < s.size() && s[after] == u' ' && upperAt(s, i, name)) return name.size();
    }
    return 0;
}

// The library's aggregate spacing in one pass. A blank or comma and an aggregate name take no blank after
// them, written in capitals, except that one blank stays before a word (a word spelled like an aggregate,
// "A.V MAX FROM", would run into it); the name keeps its letters where its one blank stays.
QString closeUpAggregates(const QString &s) {
    QString out;
    qsizetype copied = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (s[i] != u' ' && s[i] != u',') continue;
        const qsizetype length = aggregateNameAt(s, i + 1);
        if (length == 0) continue;
        qsizetype next = i + 1 + length;  // the first blank after the name
        while (next < n && s[next] == u' ') ++next;
        const bool beforeWord = next < n && isNameChar(s[next]);
        // Before a word the last blank stays, and may begin the next name's token.
        const qsizetype kept = beforeWord ? next - 1 : next;
        if (kept > i + 1 + length) {
            out += QStringView(s).mid(copied, i + 1 - copied);
            out += up(s.mid(i + 1, length));
            copied = kept;
        }
        i = kept - 1;
    }
    if (copied == 0) return s;
    out += QStringView(s).mid(copied);
    return out;
}

const std::array<QString, 10> kColektraSpacingTokens{" SUM (", ",SUM (", " COUNT (", ",COUNT (", " MIN (",
                                                     ",MIN (", " MAX (", ",MAX (",   " AVG (",   ",AVG ("};

QString colektraAggregateSpacing(QString s) {
    const auto anyToken = [&] {
        const QString u = up(s);
        for (const QString &token : kColektraSpacingTokens)
            if (pos(token, u) > 0) return true;
        return false;
    };
    while (anyToken())
        for (const QString &token : kColektraSpacingTokens)
            s = replaceAll(s, token, token.left(token.size() - 2) + "(");
    return s;
}

const std::array<std::pair<QString, QString>, 15> kSqlServerNames{{
    {" DATE ", " DATETIME "},
    {" DATE)", " DATETIME)"},
    {"CURRENT_DATE", "CURRENT_TIMESTAMP"},
    {" NUMBER ", " NUMERIC "},
    {" NUMBER)", " NUMERIC)"},
    {" NUMBER(", " NUMERIC("},
    {" SUBSTR(", " SUBSTRING( "},
    {" SUBSTR ", " SUBSTRING  "},
    {"(SUBSTR(", "(SUBSTRING( "},
    {"(SUBSTR ", "(SUBSTRING  "},
    {"||SUBSTR ", "||SUBSTRING "},
    {"||SUBSTR(", "||SUBSTRING("},
    {"+SUBSTR ", "+SUBSTRING "},
    {"+SUBSTR(", "+SUBSTRING("},
    {"||", "+"},
}};

}  // namespace

namespace steps {

QString aggregateSpacing(const QString &statement, ConverterBuild build) {
    if (build == ConverterBuild::Colektra) return colektraAggregateSpacing(statement);
    return closeUpAggregates(statement);
}

QString sqlServerNames(const QString &statement) {
    // Each group of names is looked for only when its word is in the statement: no replacement makes a word
    // of another group, and each group's own replacements need its word.
    const bool date = indexIgnoringCase(statement, u"DATE") >= 0;
    const bool number = indexIgnoringCase(statement, u"NUMBER") >= 0;
    const bool substr = indexIgnoringCase(statement, u"SUBSTR") >= 0;
    const bool bars = statement.contains(u"||");
    const bool wanted[] = {date,   date,   date,   number, number, number, substr, substr,
                           substr, substr, substr, substr, substr, substr, bars};
    QString s = statement;
    for (std::size_t i = 0; i < kSqlServerNames.size(); ++i)
        if (wanted[i]) s = replaceAll(s, kSqlServerNames[i].first, kSqlServerNames[i].second);
    return s;
}

}  // namespace steps

QString compatBanco(const QString &statement, const QString &kind, int branch, bool colonAllowed,
                    ConverterBuild build) {
    const bool sqlServer = up(kind) == u"SQLSERVER";
    if (build == ConverterBuild::Server && !sqlServer) return statement;
    return passingOverLiterals(statement, [&](const QString &text) {
        QString s = build == ConverterBuild::Server ? text : rewritePriceColumns(text, branch, colonAllowed);
        if (!sqlServer) return s;
        s = steps::aggregateSpacing(s, build);
        s = steps::joinConditionBrackets(s, build);
        s = steps::aggregatesOverSubselects(s);
        s.replace(u'\n', u' ');
        s = steps::concatenationCasts(s);
        s = steps::sqlServerNames(s);
        return trim(s);
    });
}

}  // namespace qxs::sqltext
