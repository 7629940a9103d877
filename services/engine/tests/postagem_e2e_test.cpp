// Posting through the real application server to the test's endpoints: the families, what each endpoint
// behaviour gives, the warranty family's changes, the send-log row, the manual-send marker, the document
// files, HTTPS and building only.

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "envio_fixture.h"
#include "qstring_printer.h"
#include "rtl/clock.h"
#include "rtl/convert.h"
#include "services/rotinas_envio.h"
#include "testsupport/free_port.h"

namespace qxs::services::testing {
namespace {

using namespace std::chrono_literals;

const QString kDocumentoOk = QStringLiteral("<MESSAGE><RESULT>ok</RESULT></MESSAGE>");

class Postagem : public Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        if (HasFatalFailure()) return;
        modulo = criaModulo();
    }
    // Stages the rows of a document: MESSAGE, DEALER (when given), LO_NUMBER, STATUS and the marker element.
    void documento(const QString &codigo, int ws, const QString &dealer = "01234", const QString &status = {},
                   const QString &raiz = "MESSAGE") {
        struct Linha {
            QString campo, subcampo, valor;
            int nivel;
            QString tipo;
        };
        QList<Linha> linhas = {{raiz, raiz, {}, 1, "N"}, {raiz, "DTD", "XMLMSG", 1, "A"}};
        if (!dealer.isEmpty())
            linhas += {{"DEALER", "DEALER", {}, 2, "N"}, {"DEALER", "VALUE", dealer, 2, "A"}};
        if (!status.isEmpty())
            linhas += {{"STATUS", "STATUS", {}, 2, "N"}, {"STATUS", "VALUE", status, 2, "A"}};
        linhas += {{"LO_NUMBER", "LO_NUMBER", {}, 2, "N"},
                   {"LO_NUMBER", "VALUE", "9", 2, "A"},
                   {"EMP_REV_CON", "EMP_REV_CON", {}, 2, "N"},
                   {"EMP_REV_CON", "EMPRESA", "1", 2, "A"}};
        int sequencia = 0;
        for (const Linha &l : linhas)
            executa(
                "insert into QXS_ENVIO (CODIGO, CODIGOSERVICO, NOMECAMPO, SEQUENCIA, NOMESUBCAMPO, VALOR, "
                "NIVEL, "
                "TIPO_VALOR, NUMERO_DN) values (:C, :WS, :NC, :S, :NS, :V, :N, :T, :DN)",
                {ValorTexto("C", codigo), ValorInteiro("WS", ws), ValorTexto("NC", l.campo),
                 ValorInteiro("S", ++sequencia), ValorTexto("NS", l.subcampo), ValorTexto("V", l.valor),
                 ValorInteiro("N", l.nivel), ValorTexto("T", l.tipo), ValorTexto("DN", kDealer)});
    }
    void endereco(int ws, const QString &url) {
        executa(
            "update or insert into QXS_WS_DN (CODIGO_WS, NUMERO_DN, ENDERECOWEB) values (:WS, :DN, :URL) "
            "matching (CODIGO_WS, NUMERO_DN)",
            {ValorInteiro("WS", ws), ValorTexto("DN", kDealer), ValorTexto("URL", url)});
    }
    int envia(const QString &codigo, int ws, const QString &idComando = "501",
              const QString &processo = "OSVSD", bool soGera = false,
              const QString &identificador = "DN01234C77") {
        enviado.clear();
        recebido.clear();
        return modulo->CriaEnviaXML(
            {soGera, codigo, "compl", identificador, processo, idComando, QString::number(ws)}, enviado,
            recebido);
    }
    QStringList logs(const QString &colunas = "ID_COMANDO, TIPO_SERVICO, XML_RECEBIDO") {
        return linhas("select " + colunas + " from QXS_LOG order by DATA_HORA, ID_COMANDO");
    }

    std::unique_ptr<TdmSvColExp> modulo;
    QString enviado;
    QString recebido;
};

TEST_F(Postagem, TheFamilyOfEachCodeAndNothingForOthers) {
    endpoint.padrao({200, kDocumentoOk.toUtf8()});
    for (int ws = 0; ws <= 9; ++ws) {
        SCOPED_TRACE(ws);
        documento("D", ws);
        endereco(ws, endpoint.url(QStringLiteral("/ws%1").arg(ws)));
        endpoint.limpa();
        EXPECT_EQ(envia("D", ws, QString::number(600 + ws)), 0);
        const bool familia = ws >= 1 && ws <= 8;
        const QList<Pedido> pedidos = endpoint.pedidos();
        ASSERT_EQ(pedidos.size(), familia ? 1 : 0);
        EXPECT_EQ(linhas(QStringLiteral("select count(*) from QXS_LOG where ID_COMANDO = %1").arg(600 + ws)),
                  QStringList({familia ? "1" : "0"}));
        EXPECT_EQ(QFileInfo::exists(enviado), familia);
        EXPECT_EQ(QFileInfo::exists(recebido), familia);
        if (!familia) continue;
        EXPECT_EQ(pedidos[0].caminho, QStringLiteral("/ws%1").arg(ws));
        EXPECT_EQ(pedidos[0].tipo, "text/xml; charset=utf-8");
        // Only the warranty family cuts the marker element before the post.
        EXPECT_EQ(pedidos[0].corpo.contains("<EMP_REV_CON "), ws < 5 || ws == 8);
    }
}

TEST_F(Postagem, FamilyTimesEndpointBehaviour) {
    const QString recusada = QStringLiteral("http://127.0.0.1:%1/ws").arg(qxs::testing::freePort());
    modulo->OpcoesHttp.respostaEnvio = 400ms;
    struct Caso {
        const char *nome;
        Resposta resposta;
        bool portaRecusada = false;
        bool documentoRuim = false;
        int resultado;
        QString prefixo;  // of Desc_Exception
        QString recebido;
    };
    const Caso casos[] = {
        {"a normal answer", {200, kDocumentoOk.toUtf8()}, false, false, 0, "", kDocumentoOk},
        {"an indicator inside a value",
         {200, "<M><V>texto <ERROR> dentro</V></M>"},
         false,
         false,
         1,
         "",
         "<M><V>texto <ERROR> dentro</V></M>"},
        {"HTTP 500",
         {500, "<ERROR/>"},
         false,
         false,
         1,
         "Erro: [HTTP/1.1 500 Internal Server Error]",
         "null"},
        {"a refused port", {}, true, false, 1, "Erro: [" + recusada + ": ", "null"},
        {"an answer slower than the time-out",
         {200, "tarde", "text/xml", 1500ms},
         false,
         false,
         1,
         "Erro: [" + endpoint.url() + ": ",
         "null"},
        {"a failed build", {}, false, true, 1, "Erro: Geração XML de Envio", "null"},
    };
    int id = 700;
    for (int ws : {1, 3, 5}) {
        for (const Caso &caso : casos) {
            SCOPED_TRACE(QStringLiteral("%1 ws %2").arg(caso.nome).arg(ws).toStdString());
            const QString codigo = QStringLiteral("C%1").arg(++id);
            documento(codigo, ws, "01234", {}, caso.documentoRuim ? "1 ruim" : "MESSAGE");
            endereco(ws, caso.portaRecusada ? recusada : endpoint.url());
            endpoint.roteiro({caso.resposta});
            EXPECT_EQ(envia(codigo, ws, QString::number(id)), caso.resultado);
            EXPECT_TRUE(caso.prefixo.isEmpty() ? modulo->Desc_Exception.isEmpty()
                                               : modulo->Desc_Exception.startsWith(caso.prefixo))
                << modulo->Desc_Exception.toStdString() << " / " << caso.prefixo.toStdString();
            EXPECT_EQ(
                linhas(QStringLiteral("select XML_RECEBIDO from QXS_LOG where ID_COMANDO = %1").arg(id)),
                QStringList({caso.recebido}));
            EXPECT_EQ(texto(recebido), (caso.recebido == "null" ? QString() : caso.recebido) + "\r\n");
            EXPECT_TRUE(QFileInfo::exists(enviado));
        }
    }
    // A failure text never shows a password written into the address.
    endereco(3, QStringLiteral("http://eu:segredo@127.0.0.1:%1/ws").arg(qxs::testing::freePort()));
    documento("S", 3);
    EXPECT_EQ(envia("S", 3, "799"), 1);
    EXPECT_FALSE(modulo->Desc_Exception.contains("segredo")) << modulo->Desc_Exception.toStdString();
    EXPECT_TRUE(modulo->Desc_Exception.startsWith("Erro: [http://127.0.0.1:"));
}

TEST_F(Postagem, WarrantyPostsCutTheMarkerAndReadTheConversationId) {
    documento("W", 5);
    endereco(5, endpoint.url());
    endpoint.roteiro(
        {{200, "<M><CONVERSATION_ID>conv-1</CONVERSATION_ID><CONVERSATION_ID>conv-2</CONVERSATION_ID></M>"}});
    EXPECT_EQ(envia("W", 5, "801"), 0);
    const QByteArray esperado =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<MESSAGE DTD=\"XMLMSG\">\r\n  <DEALER "
        "VALUE=\"01234\"/>\r\n"
        "<LO_NUMBER VALUE=\"9\"/>\r\n  </MESSAGE>";
    ASSERT_EQ(endpoint.pedidos().size(), 1);
    EXPECT_EQ(endpoint.pedidos()[0].corpo, esperado);
    QFile arquivo(enviado);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), esperado + "\r\n");
    // The log row written next (the document's own) takes the pending id, which is then cleared.
    EXPECT_EQ(linhas("select CONVERSATION_ID from QXS_LOG where ID_COMANDO = 801"), QStringList({"conv-1"}));
    EXPECT_TRUE(modulo->sPbConversationID.isEmpty());

    // Building only keeps the marker; a row without a pending id has none.
    EXPECT_EQ(envia("W", 5, "802", "WAPPO", true), 0);
    EXPECT_EQ(linhas("select coalesce(CONVERSATION_ID, '-') from QXS_LOG where ID_COMANDO = 802"),
              QStringList({"-"}));
    EXPECT_TRUE(texto(enviado).contains("  <EMP_REV_CON EMPRESA=\"1\"/>\r\n</MESSAGE>\r\n"))
        << texto(enviado).toStdString();
    EXPECT_TRUE(texto(enviado).contains("\r\n<LO_NUMBER VALUE=\"9\"/>"));
    EXPECT_EQ(texto(recebido), "\r\n");
    EXPECT_EQ(endpoint.pedidos().size(), 1);
}

TEST_F(Postagem, TheLogRowsColumnsAndOneRowPerCommand) {
    executa("insert into QXS_PROCESSOS (PROCESSO) values ('OSVSD')");
    executa(
        "insert into QXS_REGISTROS (PROCESSO, CODIGO_WS, NOME_REGISTRO, DES_REGISTRO) values ('OSVSD', 3, "
        "'REG_B', 'Registro B')");
    executa(
        "insert into QXS_REGISTROS (PROCESSO, CODIGO_WS, NOME_REGISTRO, DES_REGISTRO) values ('OSVSD', 3, "
        "'REG_A', 'Uma descrição de mais de vinte letras')");
    executa(
        "insert into QXS_LOG (ID_COMANDO, TIPO_SERVICO, XML_RECEBIDO, ID_SERVICO) values (901, 'W', 'do "
        "collector', 'NewClaim')");
    documento("A", 3, "54321");
    documento("B", 3, {});
    endpoint.roteiro({{200, "resposta A"}, {200, "resposta B"}});
    const rtl::DateTime antes = modulo->DataHoraBD();
    EXPECT_EQ(envia("A", 3, "901"), 0);
    const QString colunas =
        "ID_SERVICO, ID_REGISTRO, NOME_REGISTRO, TIPO_SERVICO, STATUS, COMPLEMENTO, NUMERO_DN, ID_DMS, "
        "ENVIO_MANUAL, ID_COMANDO, coalesce(CONVERSATION_ID, '-'), XML_RECEBIDO";
    EXPECT_EQ(
        linhas("select " + colunas + " from QXS_LOG where TIPO_SERVICO = 'C'").join("\n").toStdString(),
        "OrderService -> Teste|REG_A|Uma descrição de mai|C|N|compl|54321|DN01234C77|N|901|-|resposta A");
    EXPECT_GE(rtl::strToDateTime(linhas("select DATA_HORA from QXS_LOG where TIPO_SERVICO = 'C'").value(0)),
              rtl::dateOf(antes));
    // The second document of the command overwrites the row; without DEALER the module's dealer is logged.
    EXPECT_EQ(envia("B", 3, "901"), 0);
    EXPECT_EQ(linhas("select NUMERO_DN, XML_RECEBIDO from QXS_LOG where TIPO_SERVICO = 'C'"),
              QStringList({kDealer + "|resposta B"}));
    EXPECT_EQ(linhas("select XML_ENVIADO from QXS_LOG where TIPO_SERVICO = 'C'"),
              QStringList({texto(enviado).chopped(2)}));
    EXPECT_EQ(linhas("select XML_RECEBIDO, ID_SERVICO from QXS_LOG where TIPO_SERVICO = 'W'"),
              QStringList({"do collector|NewClaim"}));
    // Without a command id (a test of the configuration program) each call adds a row; no record: the code.
    for (const char *id : {"null", "null", "0", "-3"}) EXPECT_EQ(envia("A", 3, id, "OUTRO"), 0);
    EXPECT_EQ(
        linhas("select count(*), min(ID_REGISTRO), max(NOME_REGISTRO) from QXS_LOG where ID_COMANDO is null"),
        QStringList({"4|3|null"}));
}

TEST_F(Postagem, ManualSendMarkerTable) {
    executa("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA) values ('01234', 1, 2)");
    struct Caso {
        int marcador;
        const char *processo;
        const char *status;
        const char *atualizado;
        bool delsetPendente;
        const char *manual;
        int marcadorDepois;
    };
    const Caso casos[] = {
        {1, "OSVSD", "", "", false, "S", 0},       {1, "OSVAT", "", "", false, "N", 1},
        {2, "WAPPO", "", "", false, "S", 0},       {2, "WAPDO", "", "E", false, "S", 0},
        {2, "WAPDO", "", "N", false, "S", 2},      {3, "WAPSC", "Closed", "", false, "S", 0},
        {3, "WAPSC", "Closed", "", true, "S", 3},  {3, "WAPSC", "Deleted", "", false, "N", 3},
        {4, "WAPSC", "Deleted", "", true, "S", 0}, {0, "OSVSD", "", "", false, "N", 0},
    };
    int os = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.marcador).arg(c.processo, c.status).toStdString());
        ++os;
        executa("delete from QXS_WARRANTY_DELSET");
        executa(
            "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, ULTIMO_ENVIO_QXS, "
            "ATUALIZADO_PELQ_QXS) values (1, 2, :OS, 5000000000, :M, :A)",
            {ValorInteiro("OS", os), ValorInteiro("M", c.marcador), ValorTexto("A", c.atualizado)});
        if (c.delsetPendente)
            executa(
                "insert into QXS_WARRANTY_DELSET (EMPRESA, REVENDA, CONTATO, ENVIADO) values (1, 2, "
                "5000000000, 'N')");
        const QString codigo = QStringLiteral("M%1").arg(os);
        documento(codigo, 3, "01234", c.status);
        EXPECT_EQ(envia(codigo, 3, QString::number(1000 + os), c.processo, false,
                        QStringLiteral("DN01234C%1").arg(os)),
                  0);
        EXPECT_EQ(
            linhas(QStringLiteral("select ENVIO_MANUAL from QXS_LOG where ID_COMANDO = %1").arg(1000 + os)),
            QStringList({c.manual}));
        EXPECT_EQ(
            linhas(
                QStringLiteral("select ULTIMO_ENVIO_QXS from OFI_ORDEM_SERVICO where NRO_OS = %1").arg(os)),
            QStringList({QString::number(c.marcadorDepois)}));
    }
    // A dealer that is not a number still logs its row (manual "N").
    documento("X", 3, "12A45");
    EXPECT_EQ(envia("X", 3, "1100", "OSVSD", false, "DN01234C1"), 0);
    EXPECT_EQ(linhas("select NUMERO_DN, ENVIO_MANUAL from QXS_LOG where ID_COMANDO = 1100"),
              QStringList({"12A45|N"}));
}

TEST_F(Postagem, FilesKeepTheFiftyNewestAndStayInTheirFolder) {
    for (const char *sub : {"Enviado", "Recebido"})
        for (int i = 0; i < 51; ++i) {
            const QString nome = servidor.pasta().write(
                QStringLiteral("trab/%1/velho%2.xml").arg(sub).arg(i, 2, 10, QChar('0')), "x");
            QFile(nome).setFileTime(QDateTime::currentDateTime().addSecs(-1000 + i),
                                    QFileDevice::FileModificationTime);
        }
    servidor.pasta().write("trab/Enviado/outro.txt", "fica");
    documento("../x/y", 3);
    EXPECT_EQ(envia("../x/y", 3), 0);
    for (const char *sub : {"Enviado", "Recebido"}) {
        const QStringList nomes = QDir(pastaTrabalho() + "/" + sub).entryList({"*.xml"}, QDir::Files);
        EXPECT_EQ(nomes.size(), 51) << sub;
        EXPECT_FALSE(nomes.contains("velho00.xml"));
        EXPECT_TRUE(nomes.contains("velho50.xml"));
    }
    EXPECT_TRUE(QFileInfo::exists(pastaTrabalho() + "/Enviado/outro.txt"));
    EXPECT_EQ(QFileInfo(enviado).absolutePath(), pastaTrabalho() + "/Enviado");
    EXPECT_TRUE(QFileInfo(enviado).fileName().startsWith("OSVSD__._x_y_")) << enviado.toStdString();
    // Two documents of one code in quick succession never share a file.
    EXPECT_EQ(envia("../x/y", 3), 0);
    const QString primeiro = enviado;
    EXPECT_EQ(envia("../x/y", 3), 0);
    EXPECT_NE(primeiro, enviado);
}

TEST_F(Postagem, AWorkingFolderThatCannotBeMadeFailsBeforeThePost) {
    servidor.pasta().write("arquivo", "não é pasta");
    modulo->DirTrabalho = servidor.pasta().file("arquivo/trab");
    documento("D", 3);
    EXPECT_THROW(envia("D", 3), std::runtime_error);
    EXPECT_TRUE(endpoint.pedidos().isEmpty());
    EXPECT_EQ(linhas("select count(*) from QXS_LOG"), QStringList({"0"}));
}

TEST_F(Postagem, HttpsNeedsTheCaSetting) {
    const Certificado certificado = CriaCertificado(servidor.pasta().path());
    EndpointTeste seguro(certificado.certificado, certificado.chave);
    seguro.padrao({200, kDocumentoOk.toUtf8()});
    endereco(3, seguro.url());
    documento("T", 3);
    EXPECT_EQ(envia("T", 3, "1201"), 1);
    EXPECT_TRUE(modulo->Desc_Exception.startsWith("Erro: [" + seguro.url() + ": "))
        << modulo->Desc_Exception.toStdString();
    EXPECT_TRUE(seguro.pedidos().isEmpty());
    modulo->OpcoesHttp.arquivoCA = certificado.certificado;
    EXPECT_EQ(envia("T", 3, "1202"), 0);
    EXPECT_EQ(seguro.pedidos().size(), 1);
    EXPECT_EQ(texto(recebido), kDocumentoOk + "\r\n");
}

TEST_F(Postagem, BuildingOnlyWritesBothFilesAndPostsNothing) {
    documento("B", 3);
    EXPECT_EQ(envia("B", 3, "1301", "OSVSD", true), 0);
    EXPECT_TRUE(endpoint.pedidos().isEmpty());
    EXPECT_TRUE(texto(enviado).startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<MESSAGE"));
    EXPECT_EQ(texto(recebido), "\r\n");
    EXPECT_EQ(linhas("select coalesce(XML_RECEBIDO, '-') from QXS_LOG where ID_COMANDO = 1301"),
              QStringList({"-"}));
}

}  // namespace
}  // namespace qxs::services::testing
