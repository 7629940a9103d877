// The catalogue look-ups per kind, as text (only Firebird runs here; it is also run for real in the e2e
// tests): bound names, the escaped "_" of the LIKE patterns, the owner in upper case on Oracle, and the
// trigger texts built from the catalogue's rows.

#include <gtest/gtest.h>

#include "config_script/catalogo_banco.h"
#include "config_script/script_valores.h"
#include "executor_gravador.h"

namespace qxs::config {
namespace {

using db::DatabaseKind;

// Builds the three look-ups for each kind of database and checks their text and parameters;
// nothing is sent to a server.
TEST(CatalogoBanco, EveryKindBindsTheNamesItComparesAndEscapesTheUnderscore) {
    for (DatabaseKind tipo : {DatabaseKind::Firebird, DatabaseKind::Oracle, DatabaseKind::SqlServer}) {
        SCOPED_TRACE(db::databaseKindName(tipo).toStdString());
        const ConsultaCatalogo tabelas = ConsultaTabelas(tipo, QStringLiteral("qxs_user"));
        // The apostrophe and the words after it would break a statement that pasted the name in.
        // Further down the same string must come back unchanged as the first parameter.
        const ConsultaCatalogo colunas = ConsultaColunas(tipo, QStringLiteral("QXS_X'; drop"), QStringLiteral("u"));
        const ConsultaCatalogo chave = ConsultaChavePrimaria(tipo, QStringLiteral("QXS_X"), QStringLiteral("u"));
        for (const ConsultaCatalogo *c : {&tabelas, &colunas, &chave}) {
            // Each parameter needs its :NAME in the text, or its value would have no place to go.
            for (const client::ParametroSql &p : c->parametros)
                EXPECT_TRUE(c->sql.contains(u':' + p.nome)) << c->sql.toStdString();
            EXPECT_FALSE(c->sql.contains(QStringLiteral("QXS_"))) << "names are bound, never written in";
            // Only the table list has to be ordered for every kind; the other two queries pass
            // through the second operand.
            EXPECT_TRUE(c->sql.contains(QStringLiteral("order by")) || c != &tabelas);
        }
        EXPECT_EQ(colunas.parametros.value(0).valor, db::Value(QStringLiteral("QXS_X'; drop")));
        if (tipo == DatabaseKind::Firebird) {
            EXPECT_TRUE(tabelas.sql.contains(QStringLiteral("RDB$VIEW_BLR is null")));
            EXPECT_TRUE(tabelas.sql.contains(QStringLiteral("starting with :PREFIXO")));
            // Firebird's starting with knows no wildcards, so the prefix is bound without an
            // escape.
            EXPECT_EQ(tabelas.parametros.value(0).valor, db::Value(QStringLiteral("QXS_")));
            EXPECT_TRUE(chave.sql.contains(QStringLiteral("order by S.RDB$FIELD_POSITION")));
        } else {
            EXPECT_TRUE(tabelas.sql.contains(QStringLiteral("like :PADRAO escape '\\'")));
            // In a LIKE pattern a bare underscore matches any one character, so QXS_% would also
            // find a name such as QXSA1. The value holds a single backslash, doubled here only for
            // the C++ literal.
            EXPECT_EQ(tabelas.parametros.value(0).valor, db::Value(QStringLiteral("QXS\\_%")));
        }
        if (tipo == DatabaseKind::Oracle) {
            // The owner is compared in upper case on both sides, as the import does.
            for (const ConsultaCatalogo *c : {&tabelas, &colunas, &chave})
                EXPECT_TRUE(c->sql.contains(QStringLiteral("upper(OWNER) = upper(:USUARIO)")) ||
                            c->sql.contains(QStringLiteral("upper(C.OWNER) = upper(:USUARIO)")))
                    << c->sql.toStdString();
            // The user is bound just as it was given; the change to upper case happens in the SQL.
            EXPECT_EQ(tabelas.parametros.value(1).valor, db::Value(QStringLiteral("qxs_user")));
        }
    }
}

TEST(CatalogoBanco, NamesAreWrittenBetweenDoubleQuotesWithTheirOwnQuotesDoubled) {
    EXPECT_EQ(NomeEntreAspas(QStringLiteral("QXS_FUNCAO")), QStringLiteral("\"QXS_FUNCAO\""));
    // Both inner quotes are doubled and one more is put at each end, which is why the result ends
    // in three.
    EXPECT_EQ(NomeEntreAspas(QStringLiteral("A\"B\"")), QStringLiteral("\"A\"\"B\"\"\""));
}

TEST(CatalogoBanco, FirebirdTriggerTypesDecodeToPhaseAndEvents) {
    // With one added to the type, the lowest bit is the phase and each following pair of bits an
    // event: 1 insert, 2 update, 3 delete. For 114 this gives 115, binary 1110011: the last 1 is
    // AFTER, then 01 insert, 10 update and 11 delete.
    const QList<std::pair<qint64, QString>> casos{
        {1, " BEFORE INSERT"},
        {2, " AFTER INSERT"},
        {3, " BEFORE UPDATE"},
        {4, " AFTER UPDATE"},
        {5, " BEFORE DELETE"},
        {6, " AFTER DELETE"},
        {17, " BEFORE INSERT OR UPDATE"},
        {18, " AFTER INSERT OR UPDATE"},
        {113, " BEFORE INSERT OR UPDATE OR DELETE"},
        {114, " AFTER INSERT OR UPDATE OR DELETE"},
    };
    for (const auto &[tipo, texto] : casos) EXPECT_EQ(FaseEventosFirebird(tipo), texto) << tipo;
}

TEST(CatalogoBanco, TriggerTextsAreBuiltPerKind) {
    // A Firebird row holds name, table, type, position, inactive flag and source. In the first row
    // 18 becomes AFTER INSERT OR UPDATE, 3 the position and 1 INACTIVE; the second row shows the
    // active form.
    const QList<GatilhoBanco> firebird = MontaGatilhos(
        DatabaseKind::Firebird,
        {{"QXS_A", "QXS_T", "18", "3", "1", "AS\nBEGIN\n  NEW.X = 1;\nEND"}, {"QXS_B", "QXS_U", "1", "0", "0", "AS BEGIN END"}});
    ASSERT_EQ(firebird.size(), 2);
    EXPECT_EQ(firebird[0].nome, QStringLiteral("QXS_A"));
    // The header built here ends in CR LF, while the body keeps the line feeds it has in the
    // catalogue.
    EXPECT_EQ(firebird[0].texto, QStringLiteral("CREATE OR ALTER TRIGGER QXS_A FOR QXS_T INACTIVE AFTER INSERT OR "
                                                "UPDATE POSITION 3\r\nAS\nBEGIN\n  NEW.X = 1;\nEND"));
    EXPECT_EQ(firebird[1].texto,
              QStringLiteral("CREATE OR ALTER TRIGGER QXS_B FOR QXS_U ACTIVE BEFORE INSERT POSITION 0\r\nAS BEGIN END"));

    // Oracle's description column already holds the name, the event and the table, so only the
    // opening words are added and the body follows after one space.
    const QList<GatilhoBanco> oracle =
        MontaGatilhos(DatabaseKind::Oracle, {{"QXS_A", "QXS_A after insert on QXS_T", "begin null; end;"}});
    ASSERT_EQ(oracle.size(), 1);
    EXPECT_EQ(oracle[0].texto, QStringLiteral("CREATE OR REPLACE TRIGGER QXS_A after insert on QXS_T begin null; end;"));

    // SQL Server may hand out one trigger in several rows. Rows with the same name are joined with
    // nothing between them, so the blank in the text comes from the end of the first piece.
    const QList<GatilhoBanco> sqlServer = MontaGatilhos(
        DatabaseKind::SqlServer, {{"QXS_A", "create trigger QXS_A "}, {"QXS_A", "on QXS_T"}, {"QXS_B", "create B"}});
    ASSERT_EQ(sqlServer.size(), 2);
    EXPECT_EQ(sqlServer[0].texto, QStringLiteral("create trigger QXS_A on QXS_T"));
    EXPECT_EQ(sqlServer[1].texto, QStringLiteral("create B"));
}

TEST(CatalogoBanco, LookUpsRunThroughTheExecutorAndAFailureCarriesTheServersText) {
    testing::ExecutorGravador executor;
    // The recorder answers both look-ups with these rows. The blank after the first name must be
    // gone from the results.
    executor.linhasDaLista = {{"QXS_A "}, {"QXS_B"}};
    const CatalogoBanco catalogo(DatabaseKind::Oracle, QStringLiteral("Dono"), executor);
    EXPECT_EQ(catalogo.Tabelas(), (QStringList{"QXS_A", "QXS_B"}));
    EXPECT_EQ(catalogo.BuscaChavePrimaria(QStringLiteral("QXS_A")), (QStringList{"QXS_A", "QXS_B"}));
    ASSERT_EQ(executor.chamadas.size(), 2);
    // The recorded call ends with the bound parameters in order, which shows that the catalogue
    // passes on its owner as well as the pattern.
    EXPECT_TRUE(executor.chamadas[0].endsWith(QStringLiteral("[PADRAO=QXS\\_%,USUARIO=Dono]"))) << executor.chamadas[0].toStdString();
    EXPECT_TRUE(executor.chamadas[1].endsWith(QStringLiteral("[TABELA=QXS_A,USUARIO=Dono]"))) << executor.chamadas[1].toStdString();

    executor.consultaFalha = true;
    try {
        catalogo.Colunas(QStringLiteral("QXS_A"));
        // Reached only if Colunas returned normally; without this line a missing exception would
        // pass unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const ErroScript &erro) {
        EXPECT_TRUE(erro.texto().contains(QStringLiteral("catálogo indisponível")));
    }
}

}  // namespace
}  // namespace qxs::config
