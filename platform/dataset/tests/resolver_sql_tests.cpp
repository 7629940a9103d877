// The statements the resolver writes for each change, and the table name it takes from a statement.
#include <gtest/gtest.h>

#include "dataset/resolver.h"
#include "test_fields.h"

using namespace qxs::dataset;
using namespace qxs::dataset::testing;
using qxs::db::Value;

namespace {

// Only the names are filled in; the type stays Unknown, so whether a column is a long text has to
// come from the field definitions.
qxs::db::Column tableColumn(const QString &name) {
    qxs::db::Column c;
    c.name = name;
    c.baseColumn = name;
    c.baseTable = "QXS_CAMPOS_REGISTROS";
    return c;
}

// Fields as a joined provider delivers them: three base columns, a long text, and two columns of the
// joined table (one of them with a name the base table also has).
FieldDefs joinedFields() {
    FieldDef key = fieldOf("PROCESSO", FieldType::String, 15);
    key.originTable = "QXS_CAMPOS_REGISTROS";
    FieldDef tipo = fieldOf("TIPO", FieldType::String, 1);
    tipo.originTable = "QXS_CAMPOS_REGISTROS";
    // No origin table is set here, nor for DECIMAIS below. Both are still written or searched for
    // in the statements expected by the tests, because the base table has columns of those names.
    FieldDef memo = fieldOf("FUNCAO", FieldType::Memo);
    FieldDef nome = fieldOf("NOME_CLASSE", FieldType::String, 30);
    nome.originTable = "QXS_WS_CAMPOS";
    FieldDef tipoc = fieldOf("TIPOC", FieldType::String, 1);
    tipoc.originTable = "QXS_WS_CAMPOS";
    // Shown as TIPOC but read from the joined table's TIPO. Matching by column name alone would
    // write its value into the base table's TIPO, so the origin table has to count too.
    tipoc.originColumn = "TIPO";
    FieldDef decimais = fieldOf("DECIMAIS", FieldType::Integer);
    return {key, tipo, memo, nome, tipoc, decimais};
}

// The base table's real columns, without NOME_CLASSE and TIPOC.
const std::vector<qxs::db::Column> kTable = {tableColumn("PROCESSO"), tableColumn("TIPO"),
                                             tableColumn("FUNCAO"), tableColumn("DECIMAIS")};

// A change of one row of joinedFields(), with originals and cells in the order of those fields.
// TIPO goes from NULL to 'N', FUNCAO gets a new text and both joined columns change too.
Change modification() {
    Change c;
    c.kind = ChangeKind::Modify;
    c.original = {Value("OSVAT"), Value(), Value("texto longo"), Value("CLS"), Value("A"), Value(2)};
    // A default cell means "not changed"; a cell with false and a value carries the new value. So
    // the key and DECIMAIS stay out of the SET list and serve only to find the row.
    c.cells = {DeltaCell{},
               DeltaCell{false, Value("N")},
               DeltaCell{false, Value("novo")},
               DeltaCell{false, Value("X")},
               DeltaCell{false, Value("B")},
               DeltaCell{}};
    return c;
}

}  // namespace

TEST(ResolverSql, WhereAllSkipsLongTextsUsesIsNullAndWritesOnlyBaseColumns) {
    const ResolveTarget target = resolveTarget(joinedFields(), "QXS_CAMPOS_REGISTROS", kTable, {});
    const auto st = changeStatement(modification(), target);
    ASSERT_TRUE(st.has_value());
    EXPECT_EQ(st->sql,
              "UPDATE QXS_CAMPOS_REGISTROS SET TIPO = ?, FUNCAO = ? WHERE PROCESSO = ? AND TIPO IS NULL AND "
              "DECIMAIS = ?");
    std::vector<Value> bound;
    // The values must follow the order of the "?" marks: first the SET list, then the conditions.
    // IS NULL has no mark, so the NULL original of TIPO binds nothing and four marks get four
    // values.
    for (const auto &p : st->params.items()) bound.push_back(p.value);
    EXPECT_EQ(bound, (std::vector<Value>{Value("N"), Value("novo"), Value("OSVAT"), Value(2)}));
}

TEST(ResolverSql, KeyOnlyQuotedNamesAndDisplayColumns) {
    UpdateRules rules;
    rules.keyColumns = {"PROCESSO"};
    // A display column is never written, so the new 'N' of TIPO disappears from the statement and
    // only FUNCAO is left to set.
    rules.displayColumns = {"TIPO"};
    rules.mode = UpdateMode::WhereKeyOnly;
    rules.quotedNames = true;
    const ResolveTarget target = resolveTarget(joinedFields(), "QXS_CAMPOS_REGISTROS", kTable, rules);
    const auto st = changeStatement(modification(), target);
    ASSERT_TRUE(st.has_value());
    // The quotes go around column names only; the table name stays as given.
    EXPECT_EQ(st->sql, "UPDATE QXS_CAMPOS_REGISTROS SET \"FUNCAO\" = ? WHERE \"PROCESSO\" = ?");

    Change remove;
    remove.kind = ChangeKind::Delete;
    // A delete has no cells: the row is found from the originals alone.
    remove.original = modification().original;
    EXPECT_EQ(changeStatement(remove, target)->sql,
              "DELETE FROM QXS_CAMPOS_REGISTROS WHERE \"PROCESSO\" = ?");

    // Key marks without "row found by key": the key columns are still the only ones marked "where".
    rules.mode = UpdateMode::WhereAll;
    rules.quotedNames = false;
    // The target is resolved again because the rules enter there; changeStatement() takes only a
    // change and a target.
    EXPECT_EQ(
        changeStatement(remove, resolveTarget(joinedFields(), "QXS_CAMPOS_REGISTROS", kTable, rules))->sql,
        "DELETE FROM QXS_CAMPOS_REGISTROS WHERE PROCESSO = ?");
}

TEST(ResolverSql, InsertsWriteWhatWasSetAndNothingToWriteIsNoStatement) {
    const ResolveTarget target = resolveTarget(joinedFields(), "QXS_CAMPOS_REGISTROS", kTable, {});
    Change insert;
    insert.kind = ChangeKind::Insert;
    // The two "." cells belong to the joined table and are dropped. The 0 of DECIMAIS is a value
    // that was set, unlike a default cell, and is written.
    insert.cells = {DeltaCell{false, Value("OSVAT")},
                    DeltaCell{},
                    DeltaCell{},
                    DeltaCell{false, Value(".")},
                    DeltaCell{false, Value(".")},
                    DeltaCell{false, Value(0)}};
    const auto st = changeStatement(insert, target);
    ASSERT_TRUE(st.has_value());
    EXPECT_EQ(st->sql, "INSERT INTO QXS_CAMPOS_REGISTROS (PROCESSO, DECIMAIS) VALUES (?, ?)");

    Change onlyDisplay = modification();
    // Only a joined column changed, so the base table has nothing to update: the result is empty
    // and not an error.
    onlyDisplay.cells = {DeltaCell{}, DeltaCell{}, DeltaCell{}, DeltaCell{false, Value("X")},
                         DeltaCell{}, DeltaCell{}};
    EXPECT_FALSE(changeStatement(onlyDisplay, target).has_value());

    Change nothing;
    nothing.kind = ChangeKind::Insert;
    // Six unset cells match the six fields, so the width is right and the error comes from having
    // no column to insert.
    nothing.cells.resize(6);
    EXPECT_THROW(changeStatement(nothing, target), DataSetError);
}

TEST(ResolverSql, AnEmptyTextFindsTheRowAsEmptyOrNull) {
    const ResolveTarget target = resolveTarget(joinedFields(), "QXS_CAMPOS_REGISTROS", kTable, {});
    Change remove;
    remove.kind = ChangeKind::Delete;
    // The empty TIPO may be stored as an empty text or as NULL, so the condition accepts both.
    // Compare the NULL original in modification(), which gives a plain IS NULL.
    remove.original = {Value("OSVAT"), Value(""), Value(), Value(), Value(), Value(0)};
    const auto st = changeStatement(remove, target);
    EXPECT_EQ(st->sql,
              "DELETE FROM QXS_CAMPOS_REGISTROS WHERE PROCESSO = ? AND (TIPO IS NULL OR TIPO = '') AND "
              "DECIMAIS = ?");
    // The empty text is written as a literal in the statement, which leaves only PROCESSO and
    // DECIMAIS to bind.
    EXPECT_EQ(st->params.items().size(), 2u);
}

TEST(ResolverSql, AChangeOfAnotherWidthIsRefused) {
    const ResolveTarget target = resolveTarget(joinedFields(), "QXS_CAMPOS_REGISTROS", kTable, {});
    Change shortRow = modification();
    // Five originals for six fields. Values are tied to fields by position, so a short row could
    // pair a value with the wrong column.
    shortRow.original.pop_back();
    EXPECT_THROW(changeStatement(shortRow, target), DataSetError);
}

TEST(ResolverSql, ARowThatOnlyLongTextsCouldFindIsAnError) {
    const FieldDefs fields = {fieldOf("TEXTO", FieldType::Memo), fieldOf("DADOS", FieldType::Blob)};
    std::vector<qxs::db::Column> table = {tableColumn("TEXTO"), tableColumn("DADOS")};
    const ResolveTarget target = resolveTarget(fields, "T", table, {});
    Change remove;
    remove.kind = ChangeKind::Delete;
    remove.original = {Value("a"), Value(QByteArray("b"))};
    // Long texts and blobs are left out of the conditions, and here nothing else remains. A DELETE
    // without WHERE would empty the table, so an error is raised instead of a statement.
    EXPECT_THROW(changeStatement(remove, target), DataSetError);

    UpdateRules keyOnly;
    // Key-only search with no key columns named ends the same way: there is no condition to find
    // the row by.
    keyOnly.mode = UpdateMode::WhereKeyOnly;
    const ResolveTarget noKey = resolveTarget(joinedFields(), "QXS_CAMPOS_REGISTROS", kTable, keyOnly);
    EXPECT_THROW(changeStatement(modification(), noKey), DataSetError);
}

TEST(ResolverSql, TableIsTheFirstNameAfterFrom) {
    // The word "from" counts only as a whole word of the outer statement: not inside a text, a
    // comment, a longer name such as "fromage" or a subquery in parentheses. A schema prefix is
    // kept, and without a from the result is empty.
    const std::pair<const char *, const char *> cases[] = {
        {"select * from QXS_PROCESSOS where PROCESSO <> '<TODOS>' order by PROCESSO", "QXS_PROCESSOS"},
        {"SELECT CR.*, WC.NOME_CLASSE FROM QXS_CAMPOS_REGISTROS CR, QXS_WS_CAMPOS WC",
         "QXS_CAMPOS_REGISTROS"},
        {"select 1 from QXS_LOG where 1 = 0", "QXS_LOG"},
        {"select 'from X' as a, /* from Y */ b -- from Z\n from\n\tdbo.QXS_AGENDA_DIA", "dbo.QXS_AGENDA_DIA"},
        {"select fromage from QUEIJO", "QUEIJO"},
        {"select (select max(VERSAO) from QXS_VERSAO) as V, MO.* from QXS_MONITOR MO", "QXS_MONITOR"},
        {"select 1", ""},
    };
    for (const auto &[sql, table] : cases) EXPECT_EQ(tableAfterFrom(sql), table) << sql;
}

TEST(ResolverSql, OnlyPlainTableNamesAreAccepted) {
    // The name goes into the statement's text, where no parameter can stand for it, so its form is
    // checked. One schema prefix is allowed, as are lower case and, after the first letter, digits
    // and "$".
    for (const char *good : {"QXS_LOG", "ger_mensagem", "DBO.QXS_LOG", "T$1"})
        EXPECT_TRUE(isTableName(good)) << good;
    for (const char *bad :
         {"", "QXS_LOG; drop table X", "A.B.C", "1TABELA", "\"QXS_LOG\"", "QXS LOG", "QXS_LOG--"})
        EXPECT_FALSE(isTableName(bad)) << bad;
}
