// The system's database as the embedded default and the test fixture create it.
#include "schema/tables.h"
#include "schema_testing/test_database.h"

#include <gtest/gtest.h>

using namespace qxs;
using qxs::db::Params;
using qxs::db::Value;

namespace {

// Each test gets a new fixture and so a new database. The order of the members matters: db_ is
// opened from database_, and being declared after it is closed before the temporary folder is
// removed.
class SystemDatabaseTest : public ::testing::Test {
protected:
    schema::testing::TestDatabase database_;
    db::Connection db_ = database_.connect();
};

// Every described table exists with its columns in the described order and its primary key.
TEST_F(SystemDatabaseTest, HasEveryTableWithItsColumnsInOrderAndItsKey) {
    // Prepared once and run for each table. Firebird pads the names in its system tables with
    // blanks, hence the trim.
    db::Statement columns = db_.prepare(
        "select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :T order by "
        "RDB$FIELD_POSITION");
    // A primary key's columns are the segments of the index behind its constraint. A table without
    // a key yields no rows, which matches the empty key of its definition.
    db::Statement key = db_.prepare(
        "select trim(S.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS C join RDB$INDEX_SEGMENTS S on "
        "S.RDB$INDEX_NAME = C.RDB$INDEX_NAME where C.RDB$RELATION_NAME = :T and C.RDB$CONSTRAINT_TYPE = "
        "'PRIMARY KEY' order by S.RDB$FIELD_POSITION");
    for (const auto *tables : {&schema::integrationTables(), &schema::dmsTables()}) {
        for (const schema::TableDef &t : *tables) {
            QStringList expected, actual;
            for (const auto &c : t.columns) expected << c.name;
            for (const auto &row : columns.query({t.name}).rows) actual << row[0].toString();
            EXPECT_EQ(actual, expected) << t.name;
            QStringList expectedKey, actualKey;
            for (const char *k : t.key) expectedKey << k;
            for (const auto &row : key.query({t.name}).rows) actualKey << row[0].toString();
            EXPECT_EQ(actualKey, expectedKey) << t.name;
        }
    }
}

// Firebird folds unquoted names to upper case, so these statements work only while the tables are
// created with upper-case names.
TEST_F(SystemDatabaseTest, RunsStatementsThatSpellNamesInAnyCase) {
    db_.execute(
        "insert into qxs_envio (codigo, codigoservico, nomecampo, sequencia, nomesubcampo, valor) values "
        "('1', 5, 'MESSAGE', 1, 'MESSAGE', 'x')");
    db_.execute("insert into QXS_agenda_dia (DataHora, Processo) values (?, ?)",
                {db::Timestamp{QDate(2024, 5, 6), db::TimeOfDay::fromHms(8, 0, 0)}, "OSVSD"});
    EXPECT_EQ(db_.query("select count(*) from Qxs_Envio").rows.at(0).at(0), Value(1));
    EXPECT_EQ(db_.query("select PROCESSO from qxs_AGENDA_DIA where status is null").rows.at(0).at(0),
              Value("OSVSD"));
}

TEST_F(SystemDatabaseTest, KeepsALargeServiceLayoutByteForByte) {
    QString layout;
    // The loop stops at 204800 characters or just above. The accented letters take two bytes each
    // in UTF-8, so the stored text is longer still, and the line breaks and the tab would reveal
    // any conversion on the way.
    while (layout.size() < 200 * 1024)
        layout += "<QorvTVConfig>Método não implementado\r\n\tação; çãé</QorvTVConfig>\r\n";
    db_.execute(
        "insert into QXS_CONFIG_OUVEX (NOME_SERVICO, NOME_METODO, CONFIGURACAO, TIPO_CONFIG) values "
        "(:S, :M, :C, 'C')",
        Params().set("S", "WorkshopOrder").set("M", "GetOrder").set("C", layout));
    const auto r =
        db_.query("select CONFIGURACAO from QXS_CONFIG_OUVEX where upper(NOME_METODO) = 'GETORDER'");
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].toString().toUtf8(), layout.toUtf8());
}

TEST_F(SystemDatabaseTest, APendingCommandHasANullStatus) {
    db_.execute(
        "insert into QXS_COMANDO (ID, PROCESSO, COMPLEMENTO_SQL, NUMERO_DN, STATUS) values (?, ?, ?, ?, ?)",
        {1, "OSVSD", "123", "00001", ""});
    // Pending rows are looked for with "is null" because in SQL an equals comparison never matches
    // a null.
    const auto pending =
        db_.query("select ID from QXS_COMANDO where NUMERO_DN = ? and STATUS is null", {"00001"});
    ASSERT_EQ(pending.rows.size(), 1u);
    EXPECT_EQ(pending.rows[0][0], Value(1));
}

TEST_F(SystemDatabaseTest, FillsQueueIdsAndKeepsConfigurationValues) {
    // ID_ORDENV is left out of both inserts, so the database has to fill it. The test asks only
    // that the second id be greater, not for particular numbers.
    db_.execute("insert into QXS_ORDER_ENV (CONTATO, NUMERO_DN) values ('123E', '00001')");
    db_.execute("insert into QXS_ORDER_ENV (CONTATO, NUMERO_DN) values ('124E', '00001')");
    const auto ids = db_.query("select ID_ORDENV from QXS_ORDER_ENV order by ID_ORDENV");
    ASSERT_EQ(ids.rows.size(), 2u);
    EXPECT_LT(ids.rows[0][0].toInt(), ids.rows[1][0].toInt());

    db_.execute("insert into QXS_FUNCAO (CODIGO, NOME) values (1.00, 'Replace')");
    db_.execute(
        "insert into QXS_FUNCAO (CODIGO, NOME) select max(CODIGO) + 1, 'FormataData' from QXS_FUNCAO");
    // The sum keeps the two decimals of the column: 1.00 + 1 reads back as the text "2.00", not
    // "2".
    EXPECT_EQ(db_.query("select max(CODIGO) from QXS_FUNCAO").rows.at(0).at(0).toString(), "2.00");

    // The angle brackets are plain data and must come back unchanged.
    db_.execute("insert into QXS_PROCESSOS (PROCESSO, DES_PROCESSO) values ('<TODOS>', '<TODOS>')");
    db_.execute("insert into QXS_DATAS_NAO_AGENDAR (DATA, PROCESSO) values (current_date, '<TODOS>')");
    EXPECT_EQ(db_.query("select PROCESSO from QXS_DATAS_NAO_AGENDAR").rows.at(0).at(0), Value("<TODOS>"));

    // An insert without a column list relies on the counter table's column order.
    db_.execute("insert into GER_NUMERADOR values (1, 1, 'ID', 'QXS_COMANDO', 1)");
}

TEST_F(SystemDatabaseTest, GivesTheDatabaseTimeThroughTheVersionTable) {
    const auto r = db_.query("select CURRENT_TIMESTAMP from GER_DBVERSAO where VERSAO is not null");
    // The select gives one time for each row of GER_DBVERSAO, so the table must hold exactly one:
    // an empty table would give no time and two rows would give it twice.
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].type(), Value::Type::Timestamp);
}

TEST_F(SystemDatabaseTest, EachTestGetsADatabaseOfItsOwn) {
    schema::testing::TestDatabase other;
    EXPECT_NE(other.path(), database_.path());
    db_.execute("insert into QXS_VERSAO (PROGRAMA, VERSAO) values ('Mestrio', '1.0.0.3')");
    // The row was written through db_ only, so finding it here would mean that both fixtures share
    // one file.
    EXPECT_TRUE(other.connect().query("select * from QXS_VERSAO").rows.empty());
}

}  // namespace
