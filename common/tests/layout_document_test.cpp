#include <gtest/gtest.h>

#include "common/layout_document.h"
#include "common/xml_reply.h"
#include "qstring_printer.h"
#include "xml/xml.h"

using namespace qxs::common;

namespace {

QString crlf(const char *text) {
    return QString::fromUtf8(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

LayoutDocument sampleDocument() {
    LayoutDocument d;
    d.entradas = {
        {1, "NUMERO_DN", "/MESSAGE/COMMAND/REQUEST/PARAM", "NAME=\"DEALER\"", "VALUE", 2, "N"},
        {2, "ID", "/MESSAGE/COMMAND/REQUEST", "", "ID", 1, "N"},
    };
    d.comandos = {
        {1, "PRINCIPAL", "SELECT CODIGO_CLIENTE, NOME\r\nFROM CLIENTE\nWHERE DN = '<IN>NUMERO_DN</IN>'\r\n"},
        {2, "VEICULOS", "SELECT CHASSI FROM VEICULO WHERE CLIENTE = <#PRINCIPAL|S:CODIGO_CLIENTE#>"},
    };
    d.nos = {
        {1, 0, 0, "MESSAGE", "", 0, "S", "", {}, {}},
        {2, 1, 0, "RESULT", "", 0, "S", "", {{"ID", "<IN>ID</IN>"}}, {}},
        {4, 2, 0, "PRINCIPAL", "", 1, "N", "", {}, {"CODIGO_CLIENTE"}},
        {5, 4, 0, "CLIENTE", "<OU>NOME</OU>", 0, "S", "##VALOR_VAZIO##", {}, {}},
        {6, 4, 1, "VEICULOS", "", 1, "N", "", {}, {"CHASSI"}},
        {7, 6, 0, "VEICULO", "<OU>CHASSI</OU>", 0, "N", "", {{"URL", "http://x//y"}}, {}},
        // Siblings are written by ORDEM, whatever their place in the list.
        {9, 1, 2, "FIM", "x", 0, "", "", {}, {}},
        {8, 1, 1, "DATA", "<FT>Hoje[]</FT>", 0, "S", "", {}, {}},
    };
    d.funcoes = {
        {1, "Hoje: string;", "function Hoje: string;\r\nbegin\r\n  Result := '2024';\r\nend;\r\n"},
        {2, "Dobro(A: string): string;",
         "  Function Dobro(A: string): string;\nbegin\n  Result := A + A;\nend;"},
    };
    return d;
}

// A command text that ends with a line break gets an empty last line ("\\" before the end).
const char *const kWritten = R"(<?xml version="1.0" encoding="UTF-8"?>
<QorvTVConfig>
<INPUT>
<ELEMENT_INPUT><![CDATA[
<?xml version="1.0" encoding="UTF-8"?>\
ID;/MESSAGE/COMMAND/REQUEST;;ID;N\
NUMERO_DN;/MESSAGE/COMMAND/REQUEST/PARAM;NAME="DEALER";VALUE;N\
]]></ELEMENT_INPUT>

<COMMAND_INPUT NAME="PRINCIPAL"><![CDATA[
SELECT CODIGO_CLIENTE, NOME\
FROM CLIENTE\
WHERE DN = '<IN>NUMERO_DN</IN>'\\
]]></COMMAND_INPUT>

<COMMAND_INPUT NAME="VEICULOS"><![CDATA[
SELECT CHASSI FROM VEICULO WHERE CLIENTE = <#PRINCIPAL|S:CODIGO_CLIENTE#>\
]]></COMMAND_INPUT>

</INPUT>

<OUTPUT>
<XML_OUTPUT NAME="MASTER"><![CDATA[
<?xml version="1.0" encoding="UTF-8"?>\
1|0|0[$]/MESSAGE;;;0;;;S\
2|1|0[$]/MESSAGE/RESULT;;ID=<IN>ID</IN>;0;;;S\
4|2|0[$]/MESSAGE/RESULT/PRINCIPAL;;;1;CODIGO_CLIENTE;;N\
5|4|0[$]/MESSAGE/RESULT/PRINCIPAL/CLIENTE;<OU>NOME</OU>;;0;;##VALOR_VAZIO##;S\
6|4|1[$]/MESSAGE/RESULT/PRINCIPAL/VEICULOS;;;1;CHASSI;;N\
7|6|0[$]/MESSAGE/RESULT/PRINCIPAL/VEICULOS/VEICULO;<OU>CHASSI</OU>;URL=http://x//y;0;;;N\
8|1|1[$]/MESSAGE/DATA;<FT>Hoje[]</FT>;;0;;;S\
9|1|2[$]/MESSAGE/FIM;x;;0;;;\
]]></XML_OUTPUT>
</OUTPUT>

<SOURCE>
<MODULO NAME="FuncoesGerais"><![CDATA[
function Hoje: string;\
begin\
  Result := '2024';\
end;\
Function Dobro(A: string): string;\
begin\
  Result := A + A;\
end;\
]]></MODULO>
</SOURCE>
</QorvTVConfig>
)";

}  // namespace

TEST(LayoutDocument, WriterGolden) {
    const QString written = MontaConfiguracao(sampleDocument());
    EXPECT_EQ(written, crlf(kWritten));
    EXPECT_TRUE(qxs::xml::isWellFormed(written));
}

TEST(LayoutDocument, InterpreterReadersOfAWrittenDocument) {
    const QString written = MontaConfiguracao(sampleDocument());
    EXPECT_EQ(SeparaLinhas(LeSecaoEntrada(written)),
              (QStringList{"<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "ID;/MESSAGE/COMMAND/REQUEST;;ID;N",
                           "NUMERO_DN;/MESSAGE/COMMAND/REQUEST/PARAM;NAME=\"DEALER\";VALUE;N"}));
    const TComandosSql commands = LeComandosLayout(written);
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands[0].Nome, QStringLiteral("PRINCIPAL"));
    EXPECT_EQ(
        commands[0].Comando,
        QStringLiteral("SELECT CODIGO_CLIENTE, NOME\\FROM CLIENTE\\WHERE DN = '<IN>NUMERO_DN</IN>'\\\\"));
    EXPECT_EQ(commands[1].Nome, QStringLiteral("VEICULOS"));
    const QStringList output = SeparaLinhas(LeSecaoSaida(written));
    ASSERT_EQ(output.size(), 9);
    EXPECT_EQ(output[6], QStringLiteral("7|6|0[$]/MESSAGE/RESULT/PRINCIPAL/VEICULOS/VEICULO;<OU>CHASSI</OU>;"
                                        "URL=http://x//y;0;;;N"));
    EXPECT_EQ(SeparaLinhas(LeSecaoModulo(written), QStringLiteral("\\")).size(), 8);
}

TEST(LayoutDocument, RoundTripThroughTheEditorReader) {
    LayoutDocument original = sampleDocument();
    original.nos[0].atributos = {{"A", "1==2"}};  // value after the first "=" kept whole
    original.nos[2].atributos = {{"LOST", "1"}};  // a group's attributes are not written
    original.nos[1].colunas = {"LOST"};           // an element's columns are not written
    const LayoutDocument read = CarregaLayout(MontaConfiguracao(original));

    ASSERT_EQ(read.entradas.size(), 2);
    EXPECT_EQ(read.entradas[0].variavel, QStringLiteral("ID"));
    EXPECT_EQ(read.entradas[0].ordem, 1);
    EXPECT_EQ(read.entradas[1].atributos, QStringLiteral("NAME=\"DEALER\""));
    EXPECT_EQ(read.entradas[1].atributoBuscar, QStringLiteral("VALUE"));
    EXPECT_EQ(read.entradas[1].multiplo, QStringLiteral("N"));

    ASSERT_EQ(read.comandos.size(), 2);
    EXPECT_EQ(read.comandos[0].nome, QStringLiteral("PRINCIPAL"));
    EXPECT_EQ(
        read.comandos[0].comando,
        QStringLiteral("SELECT CODIGO_CLIENTE, NOME\r\nFROM CLIENTE\r\nWHERE DN = '<IN>NUMERO_DN</IN>'"));

    ASSERT_EQ(read.nos.size(), 8);
    EXPECT_EQ(read.novoIdSaida, 9);
    const NoSaida &message = read.nos[0];
    EXPECT_EQ(message.descricao, QStringLiteral("MESSAGE"));
    ASSERT_EQ(message.atributos.size(), 1);
    EXPECT_EQ(message.atributos[0].valor, QStringLiteral("1==2"));
    EXPECT_TRUE(read.nos[1].colunas.isEmpty());
    EXPECT_TRUE(read.nos[2].atributos.isEmpty());
    EXPECT_EQ(read.nos[2].colunas, QStringList{"CODIGO_CLIENTE"});
    EXPECT_EQ(read.nos[2].obrigatorio, QStringLiteral("N"));
    EXPECT_EQ(read.nos[3].valorCasoNulo, QStringLiteral("##VALOR_VAZIO##"));
    EXPECT_EQ(read.nos[5].atributos[0].valor, QStringLiteral("http://x//y"));  // "//" kept in values
    EXPECT_EQ(read.nos[6].id, 8);                                              // tree order
    EXPECT_EQ(read.nos[7].obrigatorio, QStringLiteral("S"));                   // empty flag reads as "S"
    for (int i = 0; i < 8; ++i) {
        const NoSaida &a = read.nos[i];
        const auto b = std::find_if(original.nos.begin(), original.nos.end(),
                                    [&a](const NoSaida &n) { return n.id == a.id; });
        ASSERT_NE(b, original.nos.end());
        EXPECT_EQ(a.idPai, b->idPai);
        EXPECT_EQ(a.ordem, b->ordem);
        EXPECT_EQ(a.descricao, b->descricao);
        EXPECT_EQ(a.valor, b->valor);
        EXPECT_EQ(a.ocorrencia, b->ocorrencia);
    }

    ASSERT_EQ(read.funcoes.size(), 2);
    EXPECT_EQ(read.funcoes[0].nome, QStringLiteral("Hoje: string;"));
    EXPECT_EQ(read.funcoes[0].comando,
              QStringLiteral("function Hoje: string;\r\nbegin\r\n  Result := '2024';\r\nend;"));
    EXPECT_EQ(read.funcoes[1].nome, QStringLiteral("Dobro(A: string): string;"));
}

TEST(LayoutDocument, PathsReduceDoubleSlashesAndCdataEndIsSplit) {
    LayoutDocument d;
    d.nos = {{1, 0, 0, "/M", "a]]>b", 0, "S", "", {}, {}}, {2, 1, 0, "X", "http://h", 0, "S", "", {}, {}}};
    d.comandos = {{1, "PRINCIPAL", "SELECT ']]>' FROM T"}, {2, "A&B\"C", "SELECT 1"}};
    d.funcoes = {{1, "", "function F: string;\r\nbegin Result := ']]>'; end;"}};
    const QString written = MontaConfiguracao(d);
    ASSERT_TRUE(qxs::xml::isWellFormed(written)) << written.toStdString();
    EXPECT_EQ(SeparaLinhas(LeSecaoSaida(written)).mid(1),
              (QStringList{"1|0|0[$]/M;a]]>b;;0;;;S", "2|1|0[$]/M/X;http://h;;0;;;S"}));
    EXPECT_EQ(LeComandosLayout(written).value(0).Comando, QStringLiteral("SELECT ']]>' FROM T\\"));
    EXPECT_TRUE(LeSecaoModulo(written).contains(QStringLiteral("Result := ']]>'")));

    const LayoutDocument read = CarregaLayout(written);
    EXPECT_EQ(read.nos.value(0).valor, QStringLiteral("a]]>b"));
    EXPECT_EQ(read.comandos.value(0).comando, QStringLiteral("SELECT ']]>' FROM T"));
    // A command name with markup characters is escaped in its attribute and read back by both readers.
    EXPECT_EQ(read.comandos.value(1).nome, QStringLiteral("A&B\"C"));
    EXPECT_EQ(LeComandosLayout(written).value(1).Nome, QStringLiteral("A&B\"C"));
    EXPECT_EQ(read.funcoes.value(0).comando,
              QStringLiteral("function F: string;\r\nbegin Result := ']]>'; end;"));
}

TEST(LayoutDocument, LoopStartInputRunsIntoTheNextLine) {
    LayoutDocument d;
    d.entradas = {{1, "X#LOOP_INI", "/A", "", "", 1, "N"}, {2, "Y", "/B", "", "", 2, "N"}};
    const QStringList lines = SeparaLinhas(LeSecaoEntrada(MontaConfiguracao(d)));
    EXPECT_EQ(lines.value(1), QStringLiteral("X#LOOP_INI;/AY;/B;;;N"));
}

TEST(LayoutDocument, SectionsLoseTheirTailWithoutFinalBackslash) {
    const QString document = QStringLiteral(
        "<QorvTVConfig><INPUT><ELEMENT_INPUT><![CDATA[a;/A\\b;/B]]></ELEMENT_INPUT></INPUT>"
        "<OUTPUT><XML_OUTPUT><![CDATA[1|0|0[$]/M;;;0;;;S\\2|1|0[$]/M/X;1;;0;;;S]]></XML_OUTPUT></OUTPUT></"
        "QorvTVConfig>");
    EXPECT_EQ(SeparaLinhas(LeSecaoEntrada(document)), QStringList{"a;/A"});
    EXPECT_EQ(MarcaLoopsLayout(LeSecaoSaida(document)), QStringLiteral("/M;;;0;;;S\\"));
    EXPECT_TRUE(SeparaLinhas(LeSecaoModulo(document)).isEmpty());
    EXPECT_TRUE(LeComandosLayout(document).isEmpty());
    EXPECT_TRUE(LeComandosLayout(QStringLiteral("not xml")).isEmpty());
    EXPECT_EQ(LeSecaoSaida(QStringLiteral("not xml")), QString());
}

TEST(LayoutDocument, InputLines) {
    const LinhaEntrada dealer =
        LeLinhaEntrada(QStringLiteral(" NUMERO_DN ;/MESSAGE/COMMAND/REQUEST/PARAM; NAME=\"DEALER\" ;VALUE;"));
    EXPECT_TRUE(dealer.usada());
    EXPECT_FALSE(dealer.multipla());
    EXPECT_EQ(dealer.variavel, QStringLiteral("NUMERO_DN"));
    EXPECT_EQ(dealer.caminhoCompleto(), QStringLiteral("/MESSAGE/COMMAND/REQUEST/PARAM[@NAME=\"DEALER\"]"));
    const QString request = QStringLiteral(
        "<MESSAGE><COMMAND><REQUEST><PARAM NAME=\"COUNTRY_CODE\" VALUE=\"BR\"/><PARAM NAME=\"DEALER\" "
        "VALUE=\"42\"/>"
        "</REQUEST></COMMAND></MESSAGE>");
    EXPECT_EQ(LeValorXPath(request, dealer.caminhoCompleto(), dealer.atributoBuscar, 0),
              QStringLiteral("42"));

    // The declaration line has no field 2.
    EXPECT_FALSE(LeLinhaEntrada(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")).usada());
    const LinhaEntrada partNo = LeLinhaEntrada(QStringLiteral("PECA;/MESSAGE/COMMAND/REQUEST/DATA/PART;;;S"));
    EXPECT_TRUE(partNo.multipla());
    EXPECT_EQ(partNo.caminhoCompleto(), QStringLiteral("/MESSAGE/COMMAND/REQUEST/DATA/PART"));
    EXPECT_TRUE(LinhaEntradaIgnorada(QStringLiteral("#COMANDO1;/A;;;")));
    EXPECT_FALSE(LinhaEntradaIgnorada(QStringLiteral("#comando1;/A;;;")));
}

TEST(LayoutDocument, FunctionNames) {
    EXPECT_EQ(FuncaoNome(QStringLiteral("function Soma(A, B: string): string;\r\nbegin")),
              QStringLiteral("Soma(A, B: string): string;"));
    EXPECT_EQ(FuncaoNome(QStringLiteral("  FUNCTION X: string;")), QStringLiteral("X: string;"));
    EXPECT_EQ(FuncaoNome(QStringLiteral("procedure P;")),
              QStringLiteral("e P;"));  // the first 8 characters dropped
}
