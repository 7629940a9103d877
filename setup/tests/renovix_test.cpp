// The server installer's routines without a window or a database: the parameter dialog's logic over a set,
// the collector's ini and the records' database letter.
#include <gtest/gtest.h>

#include "collector/collector_settings.h"
#include "dataset/client_data_set.h"
#include "qstring_printer.h"
#include "setup/atualizacao_servidor.h"
#include "setup/parametros_servidor.h"
#include "testsupport/temp_dir.h"

namespace qxs::setup {
namespace {

// The columns of QXS_PARAMETROS_SERVICO that the dialog uses, in a set of its own.
void criaParametros(dataset::ClientDataSet &cds) {
    dataset::FieldDefs campos;
    campos.push_back(dataset::FieldDef{.name = "ID", .type = dataset::FieldType::Integer});
    for (const char *nome : {"PASTA_ATUALIZA_DN", "PASTA_PROGRAMA", "PASTA_SERVICO_WEB", "TIPO_SERVIDOR_APLICACAO",
                             "TIPO_SERVICO_WEB"})
        campos.push_back(dataset::FieldDef{.name = nome, .type = dataset::FieldType::String, .size = 200});
    cds.setFieldDefs(campos);
    // The definitions must be in place first, since the set is built from them. It starts with no
    // records, which is how the tests stand for a first run.
    cds.createDataSet();
}

// Adds the one row a finished run leaves, with ID 1. PASTA_PROGRAMA and PASTA_SERVICO_WEB are left
// unassigned, and post() has to complete the record before the set is read.
void linha(dataset::ClientDataSet &cds, const QString &atu, const QString &tipoServidor, const QString &tipoWeb) {
    cds.append();
    cds.field("ID").setValue(db::Value(qint64(1)));
    cds.field("PASTA_ATUALIZA_DN").setAsString(atu);
    cds.field("TIPO_SERVIDOR_APLICACAO").setAsString(tipoServidor);
    cds.field("TIPO_SERVICO_WEB").setAsString(tipoWeb);
    cds.post();
}

TEST(ParametrosServidor, TheDialogStartsFromTheRowAndTheSeedPrograms) {
    struct Caso {
        bool comLinha;
        QString atu, tipoServidor, tipoWeb;
        QStringList scripts;
        // Radio button indexes, -1 meaning none chosen: server 0 is stored as "A" and 1 as "S",
        // web 0 as "A" and 1 as "I".
        int esperadoServidor, esperadoWeb, esperadoScript;
    };
    // Without a row both kinds stay open at -1. With one, the unknown kind "X" falls to 1 and an
    // empty web kind to 0. The seed index is 1 when the row has an update folder and there are two
    // programs, 0 with a single program and -1 with none; the fourth case has a row and two
    // programs but an empty folder, and expects 0.
    const Caso casos[] = {
        {false, "", "", "", {"SemeioA", "SemeioB"}, -1, -1, 0},
        {true, "C:\\ZK\\AtualizaDN", "S", "I", {"SemeioA", "SemeioB"}, 1, 1, 1},
        {true, "C:\\ZK\\AtualizaDN", "A", "A", {"SemeioA"}, 0, 0, 0},
        {true, "", "X", "", {"SemeioA", "SemeioB"}, 1, 0, 0},
        {true, "/srv", "S", "A", {}, 1, 0, -1},
    };
    for (const Caso &c : casos) {
        dataset::ClientDataSet cds;
        criaParametros(cds);
        if (c.comLinha) linha(cds, c.atu, c.tipoServidor, c.tipoWeb);
        const ParametrosServidor p = ParametrosIniciais(cds, c.scripts, "10.0.0.1");
        EXPECT_EQ(p.tipoServidor, c.esperadoServidor) << c.tipoServidor.toStdString();
        EXPECT_EQ(p.tipoServicoWeb, c.esperadoWeb) << c.tipoWeb.toStdString();
        EXPECT_EQ(p.script, c.esperadoScript) << c.atu.toStdString();
        EXPECT_EQ(p.pastaAtuDN, c.atu);
        EXPECT_EQ(p.ipsPermitidos, "10.0.0.1");
    }
}

TEST(ParametrosServidor, SavingKeepsIISDropsTrailingSeparatorsAndDefaultsTheKinds) {
    dataset::ClientDataSet cds;
    criaParametros(cds);
    ParametrosServidor p;
    p.pastaAtuDN = "C:\\ZK\\AtualizaDN\\";
    p.pastaPrograma = "/opt/qorv/";
    p.pastaServicoWeb = "/var/www";
    // The set is still empty and no kind was assigned in p, so this save has to create the record
    // and fill in "S" and "A" by itself.
    GravaParametros(cds, p);
    ASSERT_EQ(cds.recordCount(), 1);
    EXPECT_EQ(cds.field("ID").asString(), "1");
    EXPECT_EQ(cds.field("PASTA_ATUALIZA_DN").asString(), "C:\\ZK\\AtualizaDN");
    EXPECT_EQ(cds.field("PASTA_PROGRAMA").asString(), "/opt/qorv");
    EXPECT_EQ(cds.field("PASTA_SERVICO_WEB").asString(), "/var/www");
    EXPECT_EQ(cds.field("TIPO_SERVIDOR_APLICACAO").asString(), "S");
    EXPECT_EQ(cds.field("TIPO_SERVICO_WEB").asString(), "A");

    // Reading the saved row back turns "A" into web index 0, and the kinds are then switched to 0
    // and 1 to be stored as "A" and "I".
    ParametrosServidor segunda = ParametrosIniciais(cds, {}, {});
    segunda.tipoServidor = 0;
    EXPECT_EQ(segunda.tipoServicoWeb, 0);
    segunda.tipoServicoWeb = 1;
    GravaParametros(cds, segunda);
    // A second save edits the existing record; a count of 2 would mean it had appended another.
    EXPECT_EQ(cds.recordCount(), 1);
    EXPECT_EQ(cds.field("TIPO_SERVIDOR_APLICACAO").asString(), "A");
    EXPECT_EQ(cds.field("TIPO_SERVICO_WEB").asString(), "I");
    EXPECT_EQ(ParametrosIniciais(cds, {}, {}).tipoServicoWeb, 1);  // "IIS" kept on the next run
}

TEST(ParametrosServidor, AnAllowListEntryTheCollectorCannotReadIsRefused) {
    ParametrosServidor p;
    // An empty list is accepted, as are a lone address and a comma-separated mix of IPv4 and IPv6
    // blocks.
    for (const char *bom : {"", "10.1.2.3", "10.1.0.0/16, 2001:db8::/32"}) {
        p.ipsPermitidos = bom;
        EXPECT_FALSE(ConfereParametros(p).has_value()) << bom;
    }
    // A host name is not an address, and /40 exceeds the 32 bits of an IPv4 address. The message
    // must quote both refused entries, joined by a comma and a space.
    p.ipsPermitidos = "10.1.2.3, servidor.local, 10.0.0.0/40";
    const auto erro = ConfereParametros(p);
    ASSERT_TRUE(erro.has_value());
    EXPECT_TRUE(erro->contains("servidor.local, 10.0.0.0/40")) << erro->toStdString();
}

TEST(ColektraIni, NewFileAndTheAllowListLineReplacedOrAdded) {
    EXPECT_EQ(ColektraIniNovo("FIREBIRD", "127.0.0.1/3050:/d/qxs.fdb", "sysdba", "10.0.0.1"),
              "[CONEXAO]\r\nTIPO=FIREBIRD\r\nBANCO=127.0.0.1/3050:/d/qxs.fdb\r\nUSUARIO=sysdba\r\n"
              "IPS_PERMITIDOS=10.0.0.1\r\n");
    // In order: the key is found whatever its case and the spaces around "=", and replaced where
    // it stands; a missing key goes at the end of [CONEXAO], before the blank line that parts it
    // from the next section; bare LF endings and an unfinished last line become CRLF; a missing
    // section is appended with the key.
    const std::pair<QByteArray, QByteArray> casos[] = {
        {"[CONEXAO]\r\nTIPO=ORACLE\r\nips_permitidos = 1.1.1.1\r\nUSUARIO=VESK\r\n",
         "[CONEXAO]\r\nTIPO=ORACLE\r\nIPS_PERMITIDOS=10.0.0.1\r\nUSUARIO=VESK\r\n"},
        {"[CONEXAO]\r\nTIPO=ORACLE\r\n\r\n[OUTRA]\r\nX=1\r\n",
         "[CONEXAO]\r\nTIPO=ORACLE\r\nIPS_PERMITIDOS=10.0.0.1\r\n\r\n[OUTRA]\r\nX=1\r\n"},
        {"[CONEXAO]\nTIPO=ORACLE", "[CONEXAO]\r\nTIPO=ORACLE\r\nIPS_PERMITIDOS=10.0.0.1\r\n"},
        {"[OUTRA]\r\nX=1\r\n", "[OUTRA]\r\nX=1\r\n[CONEXAO]\r\nIPS_PERMITIDOS=10.0.0.1\r\n"},
    };
    // What is written is what the collector reads; without the file the dialog starts with no allow-list.
    const qxs::testing::TempDir pasta;
    for (const auto &[atual, esperado] : casos) {
        EXPECT_EQ(ColektraIniComIps(atual, "10.0.0.1"), esperado) << atual.toStdString();
        EXPECT_EQ(collector::leConfiguracao(pasta.write("Colektra.ini", esperado)).ipsPermitidos, "10.0.0.1");
    }
    EXPECT_EQ(collector::leConfiguracao(pasta.file("ausente.ini")).ipsPermitidos, "");
}

TEST(LetraBanco, EveryFirebirdSpellingIsFOracleOOtherwiseS) {
    // The name is trimmed before it is compared, so " ORACLE " still gives "O", while a name such
    // as INFORMIX falls through to "S".
    const std::pair<const char *, const char *> casos[] = {
        {"ORACLE", "O"}, {"INTERBASE", "F"}, {"FIREBIRD", "F"}, {"IB", "F"}, {"SQLSERVER", "S"}, {"INFORMIX", "S"},
        {" ORACLE ", "O"},
    };
    for (const auto &[tipo, letra] : casos) EXPECT_EQ(LetraBanco(tipo), letra) << tipo;
}

}  // namespace
}  // namespace qxs::setup
