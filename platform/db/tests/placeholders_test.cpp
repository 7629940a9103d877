/*
 * Checks the two steps that carry a statement's parameters to a driver. parsePlaceholders rewrites
 * named placeholders to question marks and records names, marks and offsets; bindValues then uses
 * that result to lay out the caller's values, one for each mark.
 */
#include "placeholders.h"
#include "db/error.h"

#include <gtest/gtest.h>

using namespace qxs::db;
using qxs::db::detail::bindValues;
using qxs::db::detail::parsePlaceholders;

TEST(PlaceholdersTest, TurnsNamesIntoMarksOutsideQuotesAndComments) {
    struct Case {
        QString sql, driverSql;
        QStringList names;
    };
    // Names are matched without regard to case and listed once, in their first spelling, while
    // each occurrence keeps its own mark: ":P_1, :p_1" gives two question marks but the single
    // name P_1. A double colon, as in A::int, is a cast and stays untouched.
    const Case cases[] = {
        {"select * from T where A = :A and B = :b", "select * from T where A = ? and B = ?", {"A", "b"}},
        {"update T set X = :X where X = :x", "update T set X = ? where X = ?", {"X"}},
        {"select ':NAO' , \"A:B\" from T -- :COMENTARIO\nwhere C = :C /* :OUTRO */",
         "select ':NAO' , \"A:B\" from T -- :COMENTARIO\nwhere C = ? /* :OUTRO */",
         {"C"}},
        {"select 'it''s :X' from T where Y=:Y", "select 'it''s :X' from T where Y=?", {"Y"}},
        {"select A::int, B from T where H = '12:30'", "select A::int, B from T where H = '12:30'", {}},
        {"insert into T values (:P_1, :p_1)", "insert into T values (?, ?)", {"P_1"}},
    };
    for (const Case &c : cases) {
        const auto parsed = parsePlaceholders(c.sql);
        EXPECT_EQ(parsed.driverSql, c.driverSql) << c.sql.toStdString();
        EXPECT_EQ(parsed.names, c.names) << c.sql.toStdString();
        // Each mark's offset points at its "?" of the driver's text.
        ASSERT_EQ(parsed.offsets.size(), parsed.marks.size()) << c.sql.toStdString();
        for (const qsizetype offset : parsed.offsets) EXPECT_EQ(parsed.driverSql.at(offset), u'?');
    }
    // The question marks inside the literal (offset 8) and the comment are skipped, leaving the
    // real ones at 12 and 31.
    EXPECT_EQ(parsePlaceholders("select '?', ? from T where A = ? -- ?\n").offsets,
              (std::vector<qsizetype>{12, 31}));
}

TEST(PlaceholdersTest, RejectsMixedStyles) {
    EXPECT_THROW(parsePlaceholders("select * from T where A = :A and B = ?"), DbError);
}

TEST(PlaceholdersTest, BindsByNameByOrderAndEmptyTextAsNull) {
    const auto named = parsePlaceholders("update T set A = :A, B = :B where A = :a");
    // The value for A fills the first and third marks, since :A and :a are one name; the order of
    // the set calls doesn't matter.
    EXPECT_EQ(bindValues(named, Params().set("b", "x").set("A", 1)), (std::vector<Value>{1, "x", 1}));
    // Values given by order count distinct names, not marks: two values fill three marks.
    EXPECT_EQ(bindValues(named, {1, "x"}), (std::vector<Value>{1, "x", 1}));
    EXPECT_EQ(bindValues(named, Params().set("A", "").set("B", "")), (std::vector<Value>{{}, {}, {}}));

    const auto marks = parsePlaceholders("insert into T values (?, ?)");
    EXPECT_EQ(bindValues(marks, {"", 2.5}), (std::vector<Value>{{}, 2.5}));
}

TEST(PlaceholdersTest, ReportsMissingUnknownAndMiscountedValues) {
    const auto named = parsePlaceholders("select * from T where A = :A and B = :B");
    // In turn: B has no value, C isn't in the statement, one value for two names, and two values
    // for one mark.
    EXPECT_THROW(bindValues(named, Params().set("A", 1)), DbError);
    EXPECT_THROW(bindValues(named, Params().set("A", 1).set("B", 2).set("C", 3)), DbError);
    EXPECT_THROW(bindValues(named, {1}), DbError);
    EXPECT_THROW(bindValues(parsePlaceholders("select ? from T"), {1, 2}), DbError);
}
