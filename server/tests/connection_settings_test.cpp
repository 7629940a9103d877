// The session connection's settings per database kind, and the statements run after it opens.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include "server/connection_settings.h"

namespace qxs::server {
namespace {

// The database password differs from the sysdba password in segredos, so a test can tell which of
// the two ended up in a list. The Oracle user is set for all kinds, which lets the SQL Server test
// show that it is not used there.
ConfiguracaoServidor configuracao(const QString &banco, const QString &database) {
    ConfiguracaoServidor c(QString(), QStringLiteral("senha-do-banco"));
    c.BancoDados = banco;
    c.DataBase = database;
    c.sPbUsuarioOracle = QStringLiteral("DMS");
    return c;
}

SegredosServidor segredos() {
    SegredosServidor s;
    s.senhaSysdba = QStringLiteral("senha-sysdba");
    return s;
}

TEST(ConnectionSettings, DriverChoiceByKind) {
    // With no choice given, Oracle and SQL Server fall to the vendor driver, while INTERBASE stays
    // empty, which driverDoTipo reads as Firebird. An explicit vendor choice for INTERBASE is
    // kept.
    EXPECT_EQ(escolheDriver("ORACLE", ""), kDriverOracleFornecedor);
    EXPECT_EQ(escolheDriver("SQLSERVER", ""), kDriverSqlServerFornecedor);
    EXPECT_EQ(escolheDriver("INTERBASE", ""), "");
    EXPECT_EQ(escolheDriver("INTERBASE", kDriverInterBaseFornecedor), kDriverInterBaseFornecedor);

    struct Caso {
        QString banco, escolha, nome;
        bool fornecedor;
    };
    // Here an empty choice is final: driverDoTipo picks the stock driver and does not apply the
    // defaults of escolheDriver.
    const Caso casos[] = {
        {"ORACLE", kDriverOracleFornecedor, "DevartOracle", true},
        {"ORACLE", "", "Oracle", false},
        {"INTERBASE", "", "Firebird", false},
        {"FIREBIRD", "", "Firebird", false},
        {"INTERBASE", kDriverInterBaseFornecedor, "DevartInterBase", true},
        {"SQLSERVER", kDriverSqlServerFornecedor, "DevartSQLServer", true},
        {"SQLSERVER", "", "MSSQL", false},
    };
    for (const Caso &caso : casos) {
        const auto driver = driverDoTipo(caso.banco, caso.escolha);
        // Needed before the optional is read below.
        ASSERT_TRUE(driver) << caso.banco.toStdString();
        EXPECT_EQ(driver->nome, caso.nome);
        EXPECT_EQ(driver->fornecedor, caso.fornecedor);
    }
    // Kinds match exactly, so lower case or a trailing space already makes one unknown. All three
    // functions then report it quietly, with no driver, an empty list and no parameters.
    for (const QString desconhecido : {"interbase", "INTERBASE ", "INFORMIX", ""}) {
        EXPECT_FALSE(driverDoTipo(desconhecido, "")) << desconhecido.toStdString();
        EXPECT_TRUE(
            parametrosConexao(desconhecido, "", configuracao(desconhecido, "x"), segredos()).isEmpty());
        EXPECT_FALSE(parametrosBanco(desconhecido, configuracao(desconhecido, "x"), segredos()));
    }
}

TEST(ConnectionSettings, OracleList) {
    // Compared whole, so the order and exact spelling of each entry count.
    const QStringList esperado{"EnableBCD=False", "BlobSize=-1",   "Oracle TransIsolation=ReadCommited",
                               "DataBase=XE",     "User_Name=DMS", "Password=senha-do-banco",
                               "UseUnicode=True", "CharLength=1",  "TrimFixedChar=True"};
    EXPECT_EQ(parametrosConexao("ORACLE", kDriverOracleFornecedor, configuracao("ORACLE", "XE"), segredos()),
              esperado);
    // The same settings in the second form, as separate fields instead of name and value lines.
    const auto p = parametrosBanco("ORACLE", configuracao("ORACLE", "XE"), segredos());
    ASSERT_TRUE(p);
    EXPECT_EQ(p->kind, "ORACLE");
    EXPECT_EQ(p->database, "XE");
    EXPECT_EQ(p->user, "DMS");
    EXPECT_EQ(p->password, "senha-do-banco");
}

TEST(ConnectionSettings, InterBaseListsOfBothDriversUseTheSystemUser) {
    const ConfiguracaoServidor c = configuracao("INTERBASE", "/dados/dms.fdb");
    const QStringList estoque{
        "EnableBCD=False",  "BlobSize=-1",          "CommitRetain=False",
        "LocaleCode=0000",  "RoleName=RoleName",    "Interbase TransIsolation=ReadCommited",
        "WaitOnLocks=True", "SQLDialect=3",         "DataBase=/dados/dms.fdb",
        "User_Name=sysdba", "Password=senha-sysdba"};
    EXPECT_EQ(parametrosConexao("INTERBASE", "", c, segredos()), estoque);
    const QStringList fornecedor = parametrosConexao("INTERBASE", kDriverInterBaseFornecedor, c, segredos());
    // The vendor list has UseUnicode at index 5, where the stock list has its isolation entry;
    // that entry moves to index 6 under the driver's own name. One extra line makes 12 against 11.
    EXPECT_EQ(fornecedor.mid(5, 2),
              (QStringList{"UseUnicode=False", "DevartInterBase TransIsolation=ReadCommited"}));
    EXPECT_EQ(fornecedor.size(), estoque.size() + 1);

    const auto p = parametrosBanco("INTERBASE", c, segredos());
    ASSERT_TRUE(p);
    // The kind changes here: INTERBASE in the settings becomes FIREBIRD in the connection
    // parameters.
    EXPECT_EQ(p->kind, "FIREBIRD");
    EXPECT_EQ(p->host, "");
    EXPECT_EQ(p->database, "/dados/dms.fdb");
    EXPECT_EQ(p->user, "sysdba");
    EXPECT_EQ(p->password, "senha-sysdba");  // the database password of senhabd.dat is not used
}

TEST(ConnectionSettings, SqlServerSplitsHostAndDatabaseAtTheFirstColon) {
    const QStringList esperado{
        "EnableBCD=False",        "BlobSize=-1",     "HostName=SRV01",
        "DataBase=DMS",           "User_Name=VESK",  "Password=senha-do-banco",
        "ErrorResourceFile=",     "LocaleCode=0000", "MSSQL TransIsolation=ReadCommited",
        "OS Authentication=False"};
    EXPECT_EQ(parametrosConexao("SQLSERVER", kDriverSqlServerFornecedor,
                                configuracao("SQLSERVER", "SRV01:DMS"), segredos()),
              esperado);
    // Only the first colon separates, so SRV01:DMS:X gives host SRV01 and database DMS:X.
    const auto comDoisPontos =
        parametrosBanco("SQLSERVER", configuracao("SQLSERVER", "SRV01:DMS:X"), segredos());
    ASSERT_TRUE(comDoisPontos);
    EXPECT_EQ(comDoisPontos->host, "SRV01");
    EXPECT_EQ(comDoisPontos->database, "DMS:X");
    // Without a colon the whole text is the database and the host stays empty.
    const auto semDoisPontos = parametrosBanco("SQLSERVER", configuracao("SQLSERVER", "DMS"), segredos());
    ASSERT_TRUE(semDoisPontos);
    EXPECT_EQ(semDoisPontos->host, "");
    EXPECT_EQ(semDoisPontos->database, "DMS");
    // The fixed SQL Server user, although configuracao has set DMS as the Oracle user.
    EXPECT_EQ(semDoisPontos->user, "VESK");
}

// The MSSQL case shows that SQL Server alone is not enough, and the DevartOracle case that a
// vendor driver alone is not enough.
TEST(ConnectionSettings, OnlyTheVendorSqlServerDriverSetsTheLanguage) {
    EXPECT_EQ(comandosAposConectar({"DevartSQLServer", true}), QStringList{"SET LANGUAGE 'Brazilian'"});
    EXPECT_TRUE(comandosAposConectar({"MSSQL", false}).isEmpty());
    EXPECT_TRUE(comandosAposConectar({"Firebird", false}).isEmpty());
    EXPECT_TRUE(comandosAposConectar({"DevartOracle", true}).isEmpty());
}

TEST(ConnectionSettings, OracleSequenceIsCreatedOnlyWhenTheQueryFindsNoRow) {
    const QString consulta =
        "select SEQUENCE_NAME from USER_SEQUENCES where SEQUENCE_NAME = 'QXS_CONTADOR_SEQ'";
    const QString criacao =
        "CREATE SEQUENCE QXS_CONTADOR_SEQ START WITH 1 INCREMENT BY 1 MINVALUE 1 MAXVALUE 99999999999999 "
        "NOCYCLE CACHE 20 NOORDER";
    // Runs both outcomes of the query: a row found must end the work, no row must lead to the
    // creation.
    for (const bool existe : {false, true}) {
        QStringList executados;
        garanteSequenciaOracle(
            [&](const QString &sql) {
                // Both callbacks write to one list, so the comparison below also proves that the
                // query runs before the creation.
                executados << sql;
                return existe;
            },
            [&](const QString &sql) {
                executados << sql;
                return false;  // a failed creation is only the statement's own error text
            });
        EXPECT_EQ(executados, existe ? QStringList{consulta} : QStringList({consulta, criacao}));
    }
}

}  // namespace
}  // namespace qxs::server
