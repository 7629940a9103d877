#include "sqltext/compat_banco.h"

#include <array>
#include <optional>
#include <vector>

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

// Where a blank or comma is followed by an aggregate name and a blank, one after another: each name is
// looked for by its own search through the text, so the characters between are not read one by one.
class AggregateNames {
public:
    explicit AggregateNames(const QString &s)
        : s_(s),
          finders_{PatternFinder(s, u"SUM ", Qt::CaseInsensitive),
                   PatternFinder(s, u"COUNT ", Qt::CaseInsensitive),
                   PatternFinder(s, u"MIN ", Qt::CaseInsensitive),
                   PatternFinder(s, u"MAX ", Qt::CaseInsensitive),
                   PatternFinder(s, u"AVG ", Qt::CaseInsensitive)} {
        next_.fill(-1);
    }

    // The first such blank or comma at or after from; -1 when there is none.
    qsizetype from(qsizetype from) {
        qsizetype first = -1;
        for (std::size_t k = 0; k < finders_.size(); ++k) {
            qsizetype &p = next_[k];  // the blank or comma before the name's next occurrence
            if (p != kNone && p < from) {
                qsizetype name = finders_[k].next(from + 1);
                while (name >= 0 && s_[name - 1] != u' ' && s_[name - 1] != u',')
                    name = finders_[k].next(name + 1);
                p = name < 0 ? kNone : name - 1;
            }
            if (p != kNone && (first < 0 || p < first)) first = p;
        }
        return first;
    }

private:
    static constexpr qsizetype kNone = -2;
    const QString &s_;
    std::array<PatternFinder, 5> finders_;
    std::array<qsizetype, 5> next_;
};

// The library's aggregate spacing in one pass. A blank or comma and an aggregate name take no blank after
// them, written in capitals, except that one blank stays before a word (a word spelled like an aggregate,
// "A.V MAX FROM", would run into it); the name keeps its letters where its one blank stays.
QString closeUpAggregates(const QString &s) {
    QString out;
    qsizetype copied = 0;
    const qsizetype n = s.size();
    AggregateNames candidates(s);
    for (qsizetype i = candidates.from(0); i >= 0;) {
        const qsizetype length = aggregateNameAt(s, i + 1);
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
        i = candidates.from(kept);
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

// Whether text holds, in any letter case, an aggregate name or the start of a hold name, "||", or an " ON "
// that is not followed (after blanks) by "(".
bool readByTheSteps(QStringView text) {
    for (const char16_t *word : {u"MAX", u"SUM", u"AVG", u"MIN", u"COUNT", u"SUBSTITUI"})
        if (indexIgnoringCase(text, word) >= 0) return true;
    if (indexExact(text, u"||") >= 0) return true;
    PatternFinder ons(text, u" ON ", Qt::CaseInsensitive);
    for (qsizetype p = ons.next(0); p >= 0; p = ons.next(p + 1))
        if (!conditionInParentheses(text, p)) return true;
    return false;
}

// The SQL Server steps can run over the price step's result with its expressions still standing in, so that
// they read a text of about the statement's size, where none of them would read into an expression: the
// statement has no aggregate name, no hold name and no "||" and each of its ONs stands before "(" (then the
// aggregate steps and the casts leave it as it is, and the join step drops only the blanks after each ON),
// and the expressions hold none of these nor a name the last step replaces. The expressions are then written
// out with the blanks after their own ON dropped, as the join step drops them.
std::optional<std::vector<QString>> insidesAfterTheSteps(const QString &statement,
                                                         const std::vector<QString> &insides) {
    if (insides.empty() || readByTheSteps(statement)) return std::nullopt;
    std::vector<QString> after;
    for (const QString &inside : insides) {
        QString dropped;
        qsizetype copied = 0;
        PatternFinder ons(inside, u" ON ", Qt::CaseInsensitive);
        for (qsizetype p = ons.next(0); p >= 0; p = ons.next(p + 1)) {
            if (!conditionInParentheses(inside, p)) return std::nullopt;
            dropped += QStringView(inside).mid(copied, p + 3 - copied);
            copied = conditionStart(inside, p);
        }
        dropped += QStringView(inside).mid(copied);
        if (readByTheSteps(dropped) || dropped.contains(u'\n')) return std::nullopt;
        for (const char16_t *name : {u"DATE", u"NUMBER", u"SUBSTR"})
            if (indexIgnoringCase(dropped, name) >= 0) return std::nullopt;
        after.push_back(std::move(dropped));
    }
    return after;
}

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
    const bool bars = indexExact(statement, u"||") >= 0;
    const bool wanted[] = {date,   date,   date,   number, number, number, substr, substr,
                           substr, substr, substr, substr, substr, substr, bars};
    QString s = statement;
    for (std::size_t i = 0; i < kSqlServerNames.size(); ++i)
        if (wanted[i]) s = replaceAll(s, kSqlServerNames[i].first, kSqlServerNames[i].second);
    return s;
}

}  // namespace steps

namespace {

// The library's build for SQL Server, its price expressions standing in through the steps where they can.
QString libraryForSqlServer(const QString &text, int branch, bool colonAllowed, ContaCaractere contaCaractere) {
    std::vector<QString> insides;
    QString s = rewritePriceColumns(text, branch, colonAllowed, insides);
    const std::optional<std::vector<QString>> standing = insidesAfterTheSteps(s, insides);
    if (!standing) s = writeOutStandIns(s, insides);
    const bool standIns = standing && s.contains(QChar(kStandIn));
    s = steps::aggregateSpacing(s, ConverterBuild::Library);
    // Where only the expressions hold an ON, the join step would still trim the statement.
    if (standIns && indexIgnoringCase(s, u" ON ") < 0) s = trim(s);
    s = steps::joinConditionBrackets(std::move(s), ConverterBuild::Library);
    s = steps::aggregatesOverSubselects(s, contaCaractere);
    s.replace(u'\n', u' ');
    s = steps::concatenationCasts(s);
    s = steps::sqlServerNames(s);
    if (standing) s = writeOutStandIns(s, *standing);
    return trim(s);
}

}  // namespace

QString compatBanco(const QString &statement, const QString &kind, int branch, bool colonAllowed,
                    ConverterBuild build, ContaCaractere contaCaractere) {
    const bool sqlServer = up(kind) == u"SQLSERVER";
    if (build == ConverterBuild::Server && !sqlServer) return statement;
    return passingOverLiterals(statement, [&](const QString &text) {
        if (build == ConverterBuild::Library && sqlServer)
            return libraryForSqlServer(text, branch, colonAllowed, contaCaractere);
        QString s = build == ConverterBuild::Server ? text : rewritePriceColumns(text, branch, colonAllowed);
        if (!sqlServer) return s;
        s = steps::aggregateSpacing(s, build);
        s = steps::joinConditionBrackets(std::move(s), build);
        s = steps::aggregatesOverSubselects(s, contaCaractere);
        s.replace(u'\n', u' ');
        s = steps::concatenationCasts(s);
        s = steps::sqlServerNames(s);
        return trim(s);
    });
}

}  // namespace qxs::sqltext
