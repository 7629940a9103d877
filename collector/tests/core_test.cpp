// The collector's core without a host or a database.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

#include "collector/answers.h"
#include "collector/call_row_spool.h"
#include "collector/claim_processing.h"
#include "collector/collector_settings.h"
#include "collector/data_module.h"
#include "collector/peer_filter.h"
#include "collector/query_preparation.h"
#include "collector/request_capture.h"
#include "collector/request_text.h"
#include "collector/request_values.h"
#include "collector/sql_trace.h"
#include "collector/xmlmsg_envelope.h"
#include "common/ferrix_client.h"
#include "files/listing.h"
#include "rtl/clock.h"
#include "rtl/datetime.h"
#include "settings/registry.h"
#include "testsupport/temp_dir.h"
#include "utility/scramblers.h"

namespace qxs::collector {
namespace {

// The expected text pins the layout byte for byte, CRLF line ends included. The ID 7"< must come
// back as 7&quot;&lt; and the method name A&B as A&amp;B. An empty application name or method
// version still gets its attribute or element, and AliveTest is listed first although the caller
// did not pass it.
TEST(RespostaAliveTest, ExactLayoutWithEscapedValues) {
    const QString r =
        RespostaAliveTest("ShopData", "7\"<", {"host", "", "1.0.0.4"}, {{"GetStock", "2.0"}, {"A&B", ""}});
    EXPECT_EQ(r,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.4.0.0\">\r\n"
              "  <RESULT>\r\n"
              "    <RESPONSE NAME=\"AliveTest\" DTD=\"ShopData\" VERSION=\"1.4.0.0\" ID=\"7&quot;&lt;\">\r\n"
              "      <DATA>\r\n"
              "        <APPLICATION HOSTNAME=\"host\" NAME=\"\" VERSION=\"1.0.0.4\" "
              "VENDOR=\"Qorv Zovareda e Zivazeredir Veza\"/>\r\n"
              "        <SERVICE NAME=\"ShopData\" DTD=\"ShopData\" VERSION=\"1.4.0.0\">\r\n"
              "          <METHOD VERSION=\"AliveTest\">1.1.1.0</METHOD>\r\n"
              "          <METHOD VERSION=\"GetStock\">2.0</METHOD>\r\n"
              "          <METHOD VERSION=\"A&amp;B\"></METHOD>\r\n"
              "        </SERVICE>\r\n"
              "      </DATA>\r\n"
              "    </RESPONSE>\r\n"
              "  </RESULT>\r\n"
              "</MESSAGE>\r\n");
}

TEST(RespostaAliveTest, TheListenerFindsTheVersionBeforeTheVendor) {
    // The listener steps back from the vendor text to the nearest VERSION.
    const QString r = RespostaAliveTest("X", "1", {"h", "c", "1.2.3.4"}, {{"M", "9.9.9.9"}});
    const qsizetype vendor = r.indexOf("Qorv Zovareda e Zivazeredir Veza");
    const qsizetype version = r.lastIndexOf("VERSION=\"", vendor);
    EXPECT_EQ(r.mid(version + 9, 7), "1.2.3.4");
}

// The order of the choice matters: valid UTF-8 is taken first, even against an ISO-8859-1
// declaration, then a declared UTF-8, and code page 1252 last. A body that declares UTF-8 but
// holds a lone E9 byte therefore yields the replacement character U+FFFD instead of é.
TEST(DecodificaCorpo, Utf8WhenValidOrDeclaredElse1252) {
    const struct {
        QByteArray body;
        QString texto;
    } casos[] = {
        {"<a>\xC3\xA9</a>", "<a>é</a>"},              // valid UTF-8
        {"\xEF\xBB\xBF<a>\xC3\xA9</a>", "<a>é</a>"},  // with its mark
        {"<a>\xE9</a>", "<a>é</a>"},                  // not UTF-8: code page 1252
        {"<a>\x80</a>", "<a>€</a>"},                  // 1252, not Latin-1
        {"\xEF\xBB\xBF<a>\xE9</a>", "<a>é</a>"},      // 1252 with the mark's bytes: the three characters go
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xE9</a>",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><a>\xEF\xBF\xBD</a>"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xC3\xA9</a>",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>é</a>"},  // valid UTF-8 wins
    };
    for (const auto &caso : casos)
        EXPECT_EQ(decodificaCorpo(caso.body), QString::fromUtf8(caso.texto.toUtf8()))
            << caso.body.toStdString();
}

TEST(MascaraToken, EveryTokenElementLosesItsText) {
    // The cases fix what must survive the masking: attributes, a namespace prefix, and an element
    // that closes itself. The text goes even when it spans lines, and a longer name such as
    // AUTHENTICATION_TOKENX does not count as the token.
    const struct {
        const char *entrada;
        const char *saida;
    } casos[] = {
        {"<HEADER><AUTHENTICATION_TOKEN e-dtype=\"string\">abc</AUTHENTICATION_TOKEN></HEADER>",
         "<HEADER><AUTHENTICATION_TOKEN e-dtype=\"string\">***</AUTHENTICATION_TOKEN></HEADER>"},
        {"<ns2:AUTHENTICATION_TOKEN>a\r\nb</ns2:AUTHENTICATION_TOKEN><x/><AUTHENTICATION_TOKEN>c</"
         "AUTHENTICATION_TOKEN>",
         "<ns2:AUTHENTICATION_TOKEN>***</ns2:AUTHENTICATION_TOKEN><x/><AUTHENTICATION_TOKEN>***</"
         "AUTHENTICATION_TOKEN>"},
        {"<AUTHENTICATION_TOKEN/><ID>1</ID>", "<AUTHENTICATION_TOKEN/><ID>1</ID>"},
        {"<AUTHENTICATION_TOKENX>a</AUTHENTICATION_TOKENX>",
         "<AUTHENTICATION_TOKENX>a</AUTHENTICATION_TOKENX>"},
    };
    for (const auto &caso : casos) {
        // Both overloads must agree, since one works on decoded text and the other on raw bytes.
        EXPECT_EQ(mascaraToken(QString::fromUtf8(caso.entrada)), QString::fromUtf8(caso.saida));
        EXPECT_EQ(mascaraToken(QByteArray(caso.entrada)), QByteArray(caso.saida));
    }
    // Bytes outside the token stay as they came (a UTF-8 é, a 1252 é).
    EXPECT_EQ(mascaraToken(QByteArray(
                  "\xEF\xBB\xBF<a>\xC3\xA9\xE9</a><AUTHENTICATION_TOKEN>\xC3\xA9</AUTHENTICATION_TOKEN>")),
              QByteArray("\xEF\xBB\xBF<a>\xC3\xA9\xE9</a><AUTHENTICATION_TOKEN>***</AUTHENTICATION_TOKEN>"));
}

TEST(PeerAllowList, LoopbackAlwaysAndTheConfiguredRanges) {
    const PeerAllowList vazia("");
    for (const char *a : {"127.0.0.1", "::1", "::ffff:127.0.0.1"}) EXPECT_TRUE(vazia.permite(a)) << a;
    for (const char *a : {"127.0.0.2", "10.0.0.1", "", "lixo", "0.0.0.0"})
        EXPECT_FALSE(vazia.permite(a)) << a;

    const PeerAllowList lista(" 10.1.0.0/16 ,192.168.7.7,lixo, 300.1.1.1/8, 2001:db8::/32,");
    for (const char *a : {"10.1.255.3", "192.168.7.7", "::ffff:10.1.0.9", "2001:db8::5"})
        EXPECT_TRUE(lista.permite(a)) << a;
    for (const char *a : {"10.2.0.1", "192.168.7.8", "2001:db9::1", "300.1.1.1"})
        EXPECT_FALSE(lista.permite(a)) << a;
    // Bad entries are reported trimmed and in list order. The empty entry after the last comma is
    // not reported, and neither is an empty list.
    EXPECT_EQ(PeerAllowList::entradasInvalidas(" 10.1.0.0/16 ,192.168.7.7,lixo, 300.1.1.1/8, 2001:db8::/32,"),
              QStringList({"lixo", "300.1.1.1/8"}));
    EXPECT_EQ(PeerAllowList::entradasInvalidas(""), QStringList());
}

TEST(PreparaConsulta, SqlServerWritesValuesAfterTheConversion) {
    // The statement covers the ways a name can be misread: :X used twice, :y given as Y, :X inside
    // a quoted text, and :X2, which begins like :X. Names match without case, and the marker
    // comment keeps the statement's spelling.
    const QString sql = "select A || B from T where X = :X and Y = :y and Z = ':X' and W = :X2 and V = :X";
    // Only text that reads as a number goes in bare; the rest is quoted with inner quotes doubled.
    // So 1-- must be quoted, because bare it would open an SQL comment and cut off the rest of the
    // statement. Empty text and a null value both become NULL.
    const struct {
        db::Value valor;
        const char *literal;
    } casos[] = {
        {"12", "12"},       {"-3.5", "-3.5"},      {"+7", "+7"},  {"1-2", "'1-2'"},
        {"1--", "'1--'"},   {"1,2", "'1,2'"},      {"1.2.3", "'1.2.3'"},
        {"", "NULL"},       {db::Value(), "NULL"}, {"x' or '1'='1", "'x'' or ''1''=''1'"},
        {qint64(42), "42"}, {"a||b", "'a||b'"},
    };
    for (const auto &caso : casos) {
        const ComandoPreparado p =
            preparaConsulta(sql, db::Params().set("x", caso.valor).set("Y", "o'k").set("X2", "2"),
                            "SQLSERVER", 1, sqltext::ConverterBuild::Colektra);
        const QString literal = QString::fromUtf8(caso.literal);
        // With the values written into the text nothing may remain bound, or the driver would be
        // handed parameters the statement no longer names.
        EXPECT_TRUE(p.params.isEmpty());
        EXPECT_TRUE(p.sql.contains("X = /*X*/" + literal +
                                   " and Y = /*y*/'o''k' and Z = ':X' and W = /*X2*/2 and V = /*X*/" +
                                   literal))
            << p.sql.toStdString();
        // The converter rewrote the statement's own "||", never the value's.
        EXPECT_FALSE(p.sql.left(p.sql.indexOf(" from ")).contains("||")) << p.sql.toStdString();
    }
}

// The hosts' routines of the utility library: its character test refuses a plus sign; "1-2" passes it but is no
// number.
TEST(PreparaConsulta, TheHostsLibraryTestsTheNumbersToo) {
    // With these two routines a value must pass both to go in bare: +7 already fails the character
    // test, 1-2 passes it and fails the number test, and -3.5 and 12 pass both. The built-in rule
    // of the test above differs here, since it writes +7 without quotes.
    const RotinasBiblioteca biblioteca{common::numStr, common::isNumber};
    for (const auto &[valor, literal] : {std::pair{"+7", "'+7'"}, {"1-2", "'1-2'"}, {"-3.5", "-3.5"}, {"12", "12"}})
        EXPECT_EQ(preparaConsulta("select A from T where X = :X", db::Params().set("X", valor), "SQLSERVER", 1,
                                  sqltext::ConverterBuild::Colektra, biblioteca)
                      .sql,
                  QString("select A from T where X = /*X*/") + literal);
}

// For these kinds neither step applies: the || stays as written and the value travels as a
// parameter. Even 1-- needs no quoting then, because it never becomes part of the statement's
// text.
TEST(PreparaConsulta, OtherKindsKeepTheValuesBound) {
    for (const char *tipo : {"FIREBIRD", "INTERBASE", "ORACLE"}) {
        const ComandoPreparado p =
            preparaConsulta("select A || B from T where X = :X", db::Params().set("X", "1--"), tipo, 3,
                            sqltext::ConverterBuild::Colektra);
        EXPECT_EQ(p.sql, "select A || B from T where X = :X") << tipo;
        // The size is asserted, not just expected, because the next line reads the first item.
        ASSERT_EQ(p.params.items().size(), 1u);
        EXPECT_EQ(p.params.items()[0].value, db::Value("1--"));
    }
}

TEST(TokensIndicativoErro, TextsBetweenAngleBrackets) {
    // The two lengths stand on either side of the limit: a token of 199 characters is accepted,
    // one of 200 is not. The long one also ends the reading, so the Z after it is lost and only A
    // comes back.
    const QString longe = "<" + QString(200, 'x') + ">";
    const QString perto = "<" + QString(199, 'y') + ">";
    const struct {
        QString indicativo;
        QStringList tokens;
    } casos[] = {
        {"<A><B>", {"A", "B"}},
        {"  <A><B  ", {"A"}},
        {"<A>x<>", {"A", ""}},
        {"sem", {}},
        {"<EXCEPTION><ERROR><ERROR>", {"EXCEPTION", "ERROR", "ERROR"}},
        {perto + "<Z>", {QString(199, 'y'), "Z"}},
        {"<A>" + longe + "<Z>", {"A"}},
    };
    // Text outside the brackets is dropped, an unclosed last token is dropped too, and repeated
    // tokens are kept in order. The pair <> yields an empty token, which is why the search below
    // has to cope with one.
    for (const auto &caso : casos)
        EXPECT_EQ(TokensIndicativoErro(caso.indicativo), caso.tokens) << caso.indicativo.toStdString();

    // An empty token is skipped. Taken as a search text it would be found in any message, and
    // every answer would then count as an error. The comparison minds the case.
    EXPECT_TRUE(ContemIndicativoErro("...ERRO_X...", {"", "ERRO_X"}));
    EXPECT_FALSE(ContemIndicativoErro("...erro_x...", {"ERRO_X"}));
    EXPECT_FALSE(ContemIndicativoErro("anything", {""}));
}

// The whole element is replaced, its tags and prefix included, at whatever depth it stands. A
// message without a COMMAND element comes back unchanged instead of gaining an acknowledgement.
TEST(MontaConfirmacao, ReplacesTheCommandElementEverywhereInAnyCase) {
    const common::ClosingTag tag = common::ClosingTag::LessThanSlash;
    EXPECT_EQ(MontaConfirmacao("<M><COMMAND>a</COMMAND><X><command>A</command></X></M>", "[ack]", tag),
              "<M>[ack]<X>[ack]</X></M>");
    EXPECT_EQ(MontaConfirmacao("<M><ns2:COMMAND>a</ns2:COMMAND></M>", "[ack]", tag), "<M>[ack]</M>");
    EXPECT_EQ(MontaConfirmacao("<M><NOTIFICATION/></M>", "[ack]", tag), "<M><NOTIFICATION/></M>");
}

TEST(LePedido, ValuesOfTheFirstRequestAndTheDmsId) {
    // The order number stands in two places with different values, 77 as a parameter and 88 inside
    // DATA, so the result shows which one was read. The second REQUEST must not replace the values
    // of the first.
    const QString pedido =
        "<MESSAGE><COMMAND><REQUEST NAME=\"%1\" DTD=\"%2\" ID=\"5\" VERSION=\"1.0\">"
        "<PARAM NAME=\"DEALER\" VALUE=\"123\"/><PARAM NAME=\"ORDER_NO\" VALUE=\"77\"/>"
        "<DATA><ORDER><ORDER_NO> 88 </ORDER_NO></ORDER></DATA></REQUEST>"
        "<REQUEST NAME=\"Other\" DTD=\"Other\"/></COMMAND></MESSAGE>";
    const struct {
        const char *dtd;
        const char *name;
        const char *idDms;
    } casos[] = {
        {"WorkshopOrder", "GetOrder", "DN123C77"},  {"WorkshopOrder", "UpdateOrder", "DN123C77"},
        {"WorkshopOrder", "Calculate", "DN123C88"}, {"ClaimProcessing", "NewClaim", "DN123C77"},
        {"ClaimProcessing", "GetOrder", ""},        {"workshoporder", "GetOrder", ""},
    };
    // The id is DN, the dealer, C and the order number. GetOrder gives DN123C77 from the
    // parameter, while Calculate gives DN123C88 from the DATA element with its blanks trimmed. A
    // name that does not belong to the DTD, or a DTD in another case, gives an empty id.
    for (const auto &caso : casos) {
        const PedidoColetor p = LePedido(QString(pedido).arg(caso.name, caso.dtd));
        EXPECT_EQ(p.dtd, caso.dtd);
        EXPECT_EQ(p.name, caso.name);
        EXPECT_EQ(p.id, "5");
        EXPECT_EQ(p.version, "1.0");
        EXPECT_EQ(p.dealer, "123");
        EXPECT_EQ(IdDmsDoPedido(p), caso.idDms) << caso.dtd << " " << caso.name;
    }
    // Text that cannot be parsed is no error for the caller: the fields are empty, there is no
    // document, and asking for a parameter still works and returns empty.
    const PedidoColetor vazio = LePedido("not xml");
    EXPECT_TRUE(vazio.dtd.isEmpty() && vazio.name.isEmpty() && vazio.dealer.isEmpty());
    EXPECT_FALSE(vazio.documento);
    EXPECT_TRUE(vazio.parametro("DEALER").isEmpty());

    EXPECT_EQ(IdComandoDoPedido("12"), 12);
    // This number does not fit in 32 bits, so the command id has to stay a 64-bit value
    // throughout.
    EXPECT_EQ(IdComandoDoPedido("9000000000"), Q_INT64_C(9000000000));
    // Zero stands for no usable id. Zero itself, negative numbers, fractions, words and empty text
    // end up there.
    for (const char *id : {"0", "-5", "abc", "", "1.5"}) EXPECT_EQ(IdComandoDoPedido(id), 0) << id;
}

TEST(LeConfiguracao, SectionAndKeysWithoutCase) {
    qxs::testing::TempDir pasta;
    // The file holds one trap per rule. The TIPO of another section and the second TIPO of this
    // one must lose, the blanks around ORACLE go, and the E9 byte is read as é. MONITOR is set
    // only in a commented line and in a later section, so it stays off.
    const QString ini = pasta.write("Colektra.ini",
                                    "[OUTRA]\r\nTIPO=NAO\r\n[conexao]\r\ntipo = ORACLE \r\nBANCO=srv:base\r\n"
                                    "Usuario=Jos\xE9\r\nGRAVA_XML=S\r\nTIPO=SEGUNDO\r\n;MONITOR=S\r\n"
                                    "IPS_PERMITIDOS=10.0.0.0/8,10.1.1.1\r\n[FIM]\r\nMONITOR=S\r\n");
    const ConfiguracaoColetor c = leConfiguracao(ini);
    EXPECT_EQ(c.tipo, "ORACLE");
    EXPECT_EQ(c.banco, "srv:base");
    EXPECT_EQ(c.usuario, "José");
    EXPECT_TRUE(c.gravaXmlLigado());
    EXPECT_FALSE(c.monitorLigado());
    EXPECT_EQ(c.ipsPermitidos, "10.0.0.0/8,10.1.1.1");
    // A file that does not exist gives empty values and switched-off options, not an error.
    const ConfiguracaoColetor falta = leConfiguracao(pasta.file("nada.ini"));
    EXPECT_TRUE(falta.tipo.isEmpty() && falta.banco.isEmpty() && !falta.gravaXmlLigado());
}

// For SQLSERVER the first colon parts host and database, so srv:inst:DMS gives srv and inst:DMS;
// without a colon the host stays empty. The other kinds keep the text whole, which matters for a
// Firebird path that has a colon of its own.
TEST(ParametrosConexao, BancoByKind) {
    const struct {
        const char *tipo;
        const char *banco;
        const char *host;
        const char *database;
    } casos[] = {
        {"SQLSERVER", "srv01:DMS", "srv01", "DMS"},
        {"SQLSERVER", "DMS", "", "DMS"},
        {"SQLSERVER", "srv:inst:DMS", "srv", "inst:DMS"},
        {"ORACLE", "DMSPROD", "", "DMSPROD"},
        {"FIREBIRD", "localhost:/var/lib/qorv/qxs.fdb", "", "localhost:/var/lib/qorv/qxs.fdb"},
    };
    for (const auto &caso : casos) {
        ConfiguracaoColetor c;
        c.tipo = caso.tipo;
        c.banco = caso.banco;
        c.usuario = "VESK";
        const db::ConnectionParams p = parametrosConexao(c, "segredo");
        EXPECT_EQ(p.kind, caso.tipo);
        EXPECT_EQ(p.host, caso.host) << caso.banco;
        EXPECT_EQ(p.database, caso.database) << caso.banco;
        EXPECT_EQ(p.user, "VESK");
        EXPECT_EQ(p.password, "segredo");
    }
}

// The driver's parameter lines by kind and build: the stand-alone build's Oracle lines end at the password.
TEST(ParametrosDriver, LinesByKindAndBuild) {
    ConfiguracaoColetor c;
    c.usuario = "VESK";
    const ModuleProfile colektra;
    const ModuleProfile colektrix = ModuleProfile::standalone("/tmp");
    // The lists are compared with their order, so moving a line breaks the test just as dropping
    // one does. The three Unicode lines follow the password in the default profile only.
    const QStringList oracle = {"EnableBCD=False", "BlobSize=-1", "Oracle TransIsolation=ReadCommited",
                                "DataBase=DMSPROD", "User_Name=VESK", "Password=segredo"};
    c.tipo = "ORACLE";
    c.banco = "DMSPROD";
    EXPECT_EQ(parametrosDriver(c, "segredo", colektra).driver, "DevartOracle");
    const QStringList unicode = {"UseUnicode=True", "CharLength=1", "TrimFixedChar=True"};
    EXPECT_EQ(parametrosDriver(c, "segredo", colektra).linhas, oracle + unicode);
    EXPECT_EQ(parametrosDriver(c, "segredo", colektrix).linhas, oracle);

    c.tipo = "SQLSERVER";
    c.banco = "srv01:DMS";
    const QStringList sqlServer = {"EnableBCD=False",  "BlobSize=-1",       "HostName=srv01",
                                   "DataBase=DMS",     "User_Name=VESK",    "Password=segredo",
                                   "ErrorResourceFile=", "LocaleCode=0000", "MSSQL TransIsolation=ReadCommited",
                                   "OS Authentication=False"};
    EXPECT_EQ(parametrosDriver(c, "segredo", colektra).driver, "DevartSQLServer");
    EXPECT_EQ(parametrosDriver(c, "segredo", colektra).linhas, sqlServer);
    // The two builds differ for Oracle alone; for SQL Server they give the same lines.
    EXPECT_EQ(parametrosDriver(c, "segredo", colektrix).linhas, sqlServer);

    // The kind is compared with its case here. An unknown kind yields an empty driver name and no
    // lines, which a caller can test for.
    c.tipo = "oracle";
    EXPECT_TRUE(parametrosDriver(c, "segredo", colektra).driver.isEmpty());
    EXPECT_TRUE(parametrosDriver(c, "segredo", colektra).linhas.isEmpty());
}

TEST(LeSenhaBanco, TheDeploymentsDefaultWithoutSenhabd) {
    qxs::testing::TempDir pasta;
    ModuleProfile perfil;
    perfil.folder = pasta.path();
    // This holds only while the machine setting is absent, so a test that writes the setting has
    // to delete the key at its end, as the last line here does.
    EXPECT_EQ(leSenhaBanco(perfil), "trovalquisd");
    settings::Registry(settings::Hive::Machine).writeSecret(kChaveColetor, kValorSenhaPadraoBanco, "outra");
    EXPECT_EQ(leSenhaBanco(perfil), "outra");
    settings::Registry(settings::Hive::Machine).deleteKey(kChaveColetor);
}

// Writes the bytes over the file in place (the same file when it exists) and gives it the modification time.
void regrava(const QString &path, const QByteArray &bytes, const QDateTime &quando) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    // The buffered bytes must reach the file before its time is set. Left for the close, they
    // would be written afterwards and move the modification time to the present.
    ASSERT_TRUE(f.flush());
    ASSERT_TRUE(f.setFileTime(quando, QFileDevice::FileModificationTime));
}

void dataDaPasta(const QString &pasta, const QDateTime &quando) {
    // The first entry is the access time and the second the modification time, both in whole
    // seconds. A folder's modification time changes when a name is added, removed or renamed in
    // it, so tests that need it unchanged set it by hand.
    const struct timespec tempos[2] = {{quando.toSecsSinceEpoch(), 0}, {quando.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(pasta).constData(), tempos, 0), 0);
}

TEST(ConfiguracaoModulo, TheIniIsReadAgainOnlyWhenItChanges) {
    qxs::testing::TempDir pasta;
    ModuleProfile perfil;
    perfil.folder = pasta.path();
    const QString ini = perfil.iniPath();
    // The hour in the past is needed: equal size and time count as unchanged only for an old time.
    // With the current time, as in the last part of this test, the file is read again.
    const QDateTime hora = QDateTime::currentDateTime().addSecs(-3600);
    regrava(ini, "[CONEXAO]\r\nUSUARIO=AAAA\r\n", hora);
    ConfiguracaoModulo configuracao(perfil);
    EXPECT_EQ(configuracao.configuracao().usuario, "AAAA");

    // The same file with the same size and time: the values kept serve.
    regrava(ini, "[CONEXAO]\r\nUSUARIO=BBBB\r\n", hora);
    EXPECT_EQ(configuracao.configuracao().usuario, "AAAA");
    // Another time, another size, another file (renamed over it): read again.
    regrava(ini, "[CONEXAO]\r\nUSUARIO=CCCC\r\n", hora.addSecs(1));
    EXPECT_EQ(configuracao.configuracao().usuario, "CCCC");
    regrava(ini, "[CONEXAO]\r\nUSUARIO=DDDDD\r\n", hora.addSecs(1));
    EXPECT_EQ(configuracao.configuracao().usuario, "DDDDD");
    regrava(pasta.file("novo.ini"), "[CONEXAO]\r\nUSUARIO=EEEEE\r\n", hora.addSecs(1));
    ASSERT_EQ(::rename(QFile::encodeName(pasta.file("novo.ini")).constData(), QFile::encodeName(ini).constData()), 0);
    EXPECT_EQ(configuracao.configuracao().usuario, "EEEEE");
    // Two changes of the same size within one tick of the file system's clock: the second is seen too.
    const QDateTime agora = QDateTime::currentDateTime();
    regrava(ini, "[CONEXAO]\r\nUSUARIO=FFFFF\r\n", agora);
    EXPECT_EQ(configuracao.configuracao().usuario, "FFFFF");
    regrava(ini, "[CONEXAO]\r\nUSUARIO=GGGGG\r\n", agora);
    EXPECT_EQ(configuracao.configuracao().usuario, "GGGGG");
    // Removing the file must clear the values; the last ones read are not kept as a substitute.
    ASSERT_TRUE(QFile::remove(ini));
    EXPECT_TRUE(configuracao.configuracao().usuario.isEmpty());
}

TEST(ConfiguracaoModulo, ThePasswordFollowsSenhabdAndTheDefaultSetting) {
    qxs::testing::TempDir pasta;
    ModuleProfile perfil;
    perfil.folder = pasta.path();
    settings::Registry registro(settings::Hive::Machine);
    registro.writeSecret(kChaveColetor, kValorSenhaPadraoBanco, "padrao");
    ConfiguracaoModulo configuracao(perfil);
    // There is no password file yet, so the setting serves. The object must not hold on to that
    // answer, because the file appears later in the test.
    EXPECT_EQ(configuracao.senha(), "padrao");

    // Written later, in another case.
    const QString arquivo = pasta.write("SenhaBD.DAT", utility::criptografa("primeira").toLatin1());
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(configuracao.senha(), "primeira");
    // The kept password and a direct read have to agree on the same folder.
    EXPECT_EQ(configuracao.senha(), leSenhaBanco(perfil));

    // Unchanged file and folder: the password kept serves.
    const QDateTime hora = QDateTime::currentDateTime().addSecs(-3600);
    regrava(arquivo, utility::criptografa("primeira").toLatin1(), hora);
    // The folder gets the old time as well, so that neither file nor folder looks recently
    // changed. The call after this one reads that state and keeps it for the comparison that
    // follows.
    dataDaPasta(pasta.path(), hora);
    EXPECT_EQ(configuracao.senha(), "primeira");
    // Both words have eight characters, and rewriting in place leaves the folder's time alone.
    // With the file's time set back to the same hour, the old password is still expected even
    // though the content has changed.
    regrava(arquivo, utility::criptografa("segunda!").toLatin1(), hora);
    EXPECT_EQ(configuracao.senha(), "primeira");
    // Its time changed: read again.
    regrava(arquivo, utility::criptografa("segunda!").toLatin1(), hora.addSecs(1));
    EXPECT_EQ(configuracao.senha(), "segunda!");

    // Removed: the deployment's default, and a changed default.
    ASSERT_TRUE(QFile::remove(arquivo));
    // The sources are tried in order: the file, then the machine setting, then the built-in
    // default. A change to the setting has to show at once, although neither the file nor the
    // folder moves with it.
    EXPECT_EQ(configuracao.senha(), "padrao");
    registro.writeSecret(kChaveColetor, kValorSenhaPadraoBanco, "outra");
    EXPECT_EQ(configuracao.senha(), "outra");
    registro.deleteKey(kChaveColetor);
    EXPECT_EQ(configuracao.senha(), "trovalquisd");
}

// Capture files of a service with last-write times a day ago plus i seconds, named in the opposite order.
QStringList capturasAntigas(const qxs::testing::TempDir &pasta, const QString &servico, int quantas) {
    QStringList nomes;
    QDir().mkpath(pasta.file(kPastaCaptura));
    const QDateTime ontem = QDateTime::currentDateTime().addDays(-1);
    for (int i = 0; i < quantas; ++i) {
        // The number in the name falls while the write time rises, so the oldest file has the
        // highest name. Pruning by name instead of by time would remove the wrong files and be
        // caught.
        const QString nome = servico + QString("2024010112%1000.xml").arg(quantas - i, 4, 10, QLatin1Char('0'));
        regrava(pasta.file(kPastaCaptura + "/" + nome), "antigo", ontem.addSecs(i));
        nomes << nome;
    }
    return nomes;  // oldest first
}

QStringList capturasDe(const qxs::testing::TempDir &pasta, const QString &mascara) {
    return files::listFolder(pasta.file(kPastaCaptura), mascara);
}

TEST(CapturaPedidos, KeepsFiftyOfTheServiceBeforeEachNewOneTheOldestByWriteTimeGoing) {
    qxs::testing::TempDir pasta;
    // Two files more than the fifty that may stay, so the first capture has to remove exactly two,
    // the first two of this list.
    const QStringList antigas = capturasAntigas(pasta, "ShopData", 52);
    capturasAntigas(pasta, "WorkshopOrder", 3);
    CapturaPedidos captura(pasta.path());
    captura.grava("ShopData", "<a><AUTHENTICATION_TOKEN>segredo</AUTHENTICATION_TOKEN></a>");
    // 52 → the two oldest go, then the new one: 51.
    QStringList ficaram = capturasDe(pasta, "ShopData*.xml");
    EXPECT_EQ(ficaram.size(), 51);
    EXPECT_FALSE(ficaram.contains(antigas[0]));
    EXPECT_FALSE(ficaram.contains(antigas[1]));
    EXPECT_TRUE(ficaram.contains(antigas[2]));
    // The prepared files carry the date 20240101 after the service name. The lookahead drops them
    // and leaves the one just written.
    const QStringList novas = capturasDe(pasta, "ShopData2*.xml").filter(QRegularExpression("^ShopData(?!20240101)"));
    ASSERT_EQ(novas.size(), 1);
    QFile nova(pasta.file(kPastaCaptura + "/" + novas[0]));
    ASSERT_TRUE(nova.open(QIODevice::ReadOnly));
    // The token is masked before the text reaches the disk.
    EXPECT_EQ(nova.readAll(), "<a><AUTHENTICATION_TOKEN>***</AUTHENTICATION_TOKEN></a>");
    EXPECT_EQ(capturasDe(pasta, "WorkshopOrder*.xml").size(), 3);  // another service's files stay

    // A file written again since the last request saw it is no longer among the oldest: the next one goes.
    regrava(pasta.file(kPastaCaptura + "/" + antigas[2]), "reescrito", QDateTime::currentDateTime());
    captura.grava("ShopData", "<b/>");
    ficaram = capturasDe(pasta, "ShopData*.xml");
    EXPECT_EQ(ficaram.size(), 51);
    EXPECT_TRUE(ficaram.contains(antigas[2]));
    EXPECT_FALSE(ficaram.contains(antigas[3]));
    EXPECT_TRUE(ficaram.contains(antigas[4]));

    // Another service: its own count.
    captura.grava("WorkshopOrder", "<c/>");
    EXPECT_EQ(capturasDe(pasta, "WorkshopOrder*.xml").size(), 4);
    EXPECT_EQ(capturasDe(pasta, "ShopData*.xml").size(), 51);
}

TEST(CapturaPedidos, ProcessesCapturingTogetherSettleAtTheBound) {
    qxs::testing::TempDir pasta;
    const QStringList antigas = capturasAntigas(pasta, "ShopData", 45);
    constexpr int kProcessos = 4;
    QList<pid_t> filhos;
    for (int p = 0; p < kProcessos; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must leave through _exit inside this branch. Returning or exiting normally
        // would run the parent's remaining checks or its cleanup a second time, on a folder the
        // other processes still use.
        if (pid == 0) {
            CapturaPedidos captura(pasta.path());
            for (int i = 0; i < 40; ++i) captura.grava("ShopData", "<a/>");
            ::_exit(0);
        }
        filhos << pid;
    }
    for (const pid_t pid : filhos) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Requests that ran together may each have added a file over the bound; the next request leaves 50
    // before its own, and the newest are those kept.
    EXPECT_LE(capturasDe(pasta, "ShopData*.xml").size(), 51 + kProcessos - 1);
    CapturaPedidos(pasta.path()).grava("ShopData", "<a/>");
    const QStringList ficaram = capturasDe(pasta, "ShopData*.xml");
    EXPECT_EQ(ficaram.size(), 51);
    // The children wrote 160 files, far more than the fifty kept, so none of the day-old ones may
    // survive.
    for (const QString &antiga : antigas) EXPECT_FALSE(ficaram.contains(antiga)) << antiga.toStdString();
}

TEST(GravaTraceSql, LinesAndRotationKeepingTenFiles) {
    qxs::testing::TempDir pasta;
    const QString trace = pasta.file("Vigilo.txt");
    // The fixed clock makes both the line prefix and the name of the rotated file predictable,
    // down to the 42 milliseconds that end the name as 042.
    rtl::ScopedClock relogio([] { return rtl::encodeDateTime(2024, 3, 5, 14, 7, 9, 42); });
    // Runs of blanks shrink to one and the ends are trimmed, but a line break inside the statement
    // stays.
    EXPECT_EQ(LinhaTraceSql(rtl::now(), "  select  A,   B\r\n from T  "),
              "05/03/2024 14:07:09 -  select A, B\r\n from T");
    for (int i = 0; i < 11; ++i)
        pasta.write(QString("Vigilo2023010100000%1.txt").arg(i, 4, 10, QLatin1Char('0')), "x");
    // The size is counted in whole blocks of 128 bytes: 500095 gives 3906, and one byte more would
    // give 3907. The first line adds 33 bytes, which makes 500128 and 3907 blocks, so the second
    // call is the one that rotates before it writes.
    pasta.write("Vigilo.txt", QByteArray(500095, 'a'));
    GravaTraceSql(trace, "select 1");  // 3906 whole blocks: no rotation
    EXPECT_EQ(QFile(trace).size(), 500095 + qint64(QString("05/03/2024 14:07:09 -  select 1\r\n").size()));
    GravaTraceSql(trace, "select 2");
    const QStringList rodados = files::listFolder(pasta.path(), "Vigilo?????????????????.txt");
    // Eleven old files and the new one make twelve. Ten stay, so the names ending in 0000 and 0001
    // go and 0002 is now the first.
    ASSERT_EQ(rodados.size(), 10);
    EXPECT_EQ(rodados.last(), "Vigilo20240305140709042.txt");
    EXPECT_EQ(rodados.first(), "Vigilo20230101000000002.txt");
    QFile novo(trace);
    ASSERT_TRUE(novo.open(QIODevice::ReadOnly));
    EXPECT_EQ(novo.readAll(), QByteArray("05/03/2024 14:07:09 -  select 2\r\n"));
}

TEST(GravaTraceSql, ConcurrentWritersLoseNoLineAndRotateOnce) {
    qxs::testing::TempDir pasta;
    const QString trace = pasta.file("Vigilo.txt");
    // The file starts at 500002 bytes, 94 short of the 3907th block. The first lines take 41 bytes
    // each, so three of them cross the limit while several threads are writing. The CRLF closes
    // the filler, so the first statement starts on a line of its own. The 400 lines together are
    // far too short to cause a second rotation.
    pasta.write("Vigilo.txt", QByteArray(500000, 'a') + "\r\n");
    constexpr int kEscritores = 8;
    constexpr int kLinhas = 50;
    std::vector<std::thread> escritores;
    // The number w is captured by value, since the loop changes it while the threads already run.
    for (int w = 0; w < kEscritores; ++w)
        escritores.emplace_back([&, w] {
            for (int i = 0; i < kLinhas; ++i)
                GravaTraceSql(trace, QString("select %1 from W%2").arg(i).arg(w));
        });
    for (std::thread &t : escritores) t.join();
    const QStringList rodados = files::listFolder(pasta.path(), "Vigilo?????????????????.txt");
    ASSERT_EQ(rodados.size(), 1);
    QByteArray tudo;
    // A line may have landed before or after the rotation, so both files are joined before
    // counting.
    for (const QString &nome : QStringList{rodados.first(), "Vigilo.txt"}) {
        QFile f(pasta.file(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        tudo += f.readAll();
    }
    const QList<QByteArray> linhas = tudo.split('\n');
    int escritas = 0;
    for (const QByteArray &linha : linhas) {
        if (!linha.contains(" -  select ")) continue;
        EXPECT_TRUE(linha.endsWith("\r")) << linha.toStdString();
        // A second separator in one line would mean that two writers' texts had run together.
        EXPECT_EQ(linha.count(" -  "), 1) << linha.toStdString();
        ++escritas;
    }
    EXPECT_EQ(escritas, kEscritores * kLinhas);
}

TEST(Envelope, MembersInFormatOrder) {
    const xmlmsg::ElementType *request = xmlmsg::elementType("REQUEST", "COMMAND");
    ASSERT_NE(request, nullptr);
    QStringList nomes;
    for (const xmlmsg::Member &m : request->members) nomes << m.name;
    EXPECT_EQ(nomes, QStringList({"NAME", "DTD", "VERSION", "ID", "PARAM", "DATA"}));
    const xmlmsg::ElementType *header = xmlmsg::elementType("HEADER", "MESSAGE");
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->members.size(), 21);
    EXPECT_EQ(header->members[1].name, "AUTHENTICATION_TOKEN");
    // The second argument is the parent element. SERVICE under DATA and under HEADER is the very
    // same type object, while under COMMAND it is not part of the format and gives a null pointer.
    EXPECT_EQ(xmlmsg::elementType("SERVICE", "DATA"), xmlmsg::elementType("SERVICE", "HEADER"));
    EXPECT_EQ(xmlmsg::elementType("SERVICE", "COMMAND"), nullptr);
    // The alive probe is a valid request with empty DTD and VERSION.
    const PedidoColetor sonda = LePedido(xmlmsg::kSondaAliveTest);
    EXPECT_EQ(sonda.name, "AliveTest");
    EXPECT_EQ(sonda.id, "1");
    EXPECT_TRUE(sonda.dtd.isEmpty());
}

// The spool of call rows: rows come back in order with their values (line breaks too), the file is emptied
// only after the rows were written, and only its owner may read it.
TEST(FilaLogChamada, KeepsRowsInOrderUntilTheyAreWritten) {
    qxs::testing::TempDir pasta;
    FilaLogChamada fila(pasta.file(kArquivoFilaLogChamada));
    EXPECT_TRUE(fila.vazia());
    LinhaLogChamada primeira;
    primeira.dataHora = {QDate(2026, 12, 18), db::TimeOfDay::fromHms(9, 30, 1, 1234)};
    primeira.idServico = "ShopData";
    primeira.idRegistro = "GetStock";
    // Line breaks, quotes and letters outside ASCII are the characters that a spool with one row
    // per line could damage.
    primeira.xmlEnviado = "<A>\r\n  \"ação\"\n</A>";
    primeira.xmlRecebido = "<B/>";
    primeira.numeroDn = "12345";
    primeira.idComando = 77;
    primeira.idDms = "DN12345C1";
    primeira.conversationId = "c-1";
    // The second row takes the other edge values: no command id, the uncertain mark set and an
    // empty text.
    LinhaLogChamada segunda = primeira;
    segunda.idComando = 0;
    segunda.incerta = true;
    segunda.xmlEnviado.clear();
    ASSERT_TRUE(fila.guarda(primeira));
    ASSERT_TRUE(fila.guarda(segunda));
    EXPECT_FALSE(fila.vazia());
    // Qt reports the rights of the current user beside those of the owner, so a file open to its
    // owner alone shows these four flags and none for group or others.
    EXPECT_EQ(QFile::permissions(fila.arquivo()),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QFile arquivo(fila.arquivo());
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // Two rows make two line ends, so the breaks inside the XML text must have been escaped.
    EXPECT_EQ(arquivo.readAll().count('\n'), 2);
    arquivo.close();

    // A failure of the writer passes through to the caller and leaves the rows in the file, so a
    // later attempt can still write them.
    EXPECT_THROW(fila.esvazia([](const std::vector<LinhaLogChamada> &) { throw db::DbError("caiu", 1, true); }),
                 db::DbError);
    EXPECT_FALSE(fila.vazia());

    std::vector<LinhaLogChamada> gravadas;
    // The rows are expected in a single call; the assignment would keep only the last batch if
    // there were several.
    fila.esvazia([&](const std::vector<LinhaLogChamada> &linhas) { gravadas = linhas; });
    ASSERT_EQ(gravadas.size(), 2u);
    EXPECT_EQ(gravadas[0], primeira);
    EXPECT_EQ(gravadas[1], segunda);
    EXPECT_TRUE(fila.vazia());
    // A row cut off in the middle, such as by an interrupted write, gives no value instead of a
    // half-filled row.
    EXPECT_FALSE(linhaLogDaFila("{\"DATA\":\"2026-12-18\"").has_value());
}

}  // namespace
}  // namespace qxs::collector
