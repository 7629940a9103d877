// The seed at work: Semeio fills a fresh database, the records are pointed at it as the server installer does,
// and the sender and listener run as services for dealer 99999 with its endpoints on the test's server. A
// workshop order's change fires the seed's Firebird trigger, the queue row becomes a command, the endpoint
// receives the order's document with its mapped values, and the command ends "S" with both documents logged.
// The dealer's subscription decides: after the automaker's Subscription through the collector the change is
// posted; after its cancellation (OPTION) the change is queued with an empty flag and nothing is posted.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "client/parametros_conexao.h"
#include "collector/web_module.h"
#include "collector_testing/collector_database.h"
#include "collector_testing/collector_requests.h"
#include "envio_fixture.h"
#include "files/drive_path.h"
#include "qstring_printer.h"
#include "testsupport/run_without_display.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "settings/registry.h"

namespace qxs::setup {
namespace {

const QString kDealer = QStringLiteral("99999");

class SementeIntegracao : public services::testing::Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        if (HasFatalFailure()) return;
        for (const char *p : {"semeio", "programa", "logs", "trab", "coletor"}) ASSERT_TRUE(QDir().mkpath(pasta(p)));
        copia(QStringLiteral(QXS_SEMEIO), pasta("semeio/Semeio"));
        servidor.pasta().write("semeio/conexao.dat", "[BANCODADOS]=DATASNAP\r\n[DATABASE]=127.0.0.1:" +
                                                         QByteArray::number(servidor.porta()) + "\r\n");
        servidor.pasta().write("semeio/conexaopar.dat",
                               "[DS_USUARIO]=QORV\r\n[DS_SENHA]=" + server::testing::kSenhaRemota.toUtf8() + "\r\n");
        for (const char *origem : {QXS_ENVIDOR, QXS_ESCUTOR}) {
            const QString destino = pasta("programa/" + QFileInfo(QString::fromUtf8(origem)).fileName());
            copia(QString::fromUtf8(origem), destino);
            programas << destino;
        }
        ASSERT_TRUE(QFile::link(QStringLiteral(QXS_SVC), pasta("programa/qxs-svc")));
        QDir().mkpath(files::drivePath("\\ZK"));
        client::gravaParRegistro({QStringLiteral("QORV"), server::testing::kSenhaRemota});
        settings::Registry maquina(settings::Hive::Machine);
        const QString chave = QLatin1String(client::kChaveQxS);
        maquina.writeString(chave, "Servidor", "127.0.0.1");
        maquina.writeString(chave, "Porta", QString::number(servidor.porta()));
        maquina.writeString(chave, "Numero_DN", kDealer);
        maquina.writeInteger(chave, "EnvidorEsperaInicio", 0);
        maquina.writeInteger(chave, "EnvidorEsperaFalha", 0);
        maquina.writeInteger(chave, "EscutorEsperaFalha", 0);
    }
    void TearDown() override {
        for (const char *nome : {"UEscutor", "USrvQxS"}) roda(QStringLiteral(QXS_SVC), {"net", "stop", nome});
        for (const QString &programa : programas)
            for (const qint64 pid : service::processesByImage(programa)) service::signalProcess(pid, SIGKILL);
        for (const char *nome : {"UEscutor", "USrvQxS"}) service::ServiceTable().uninstall(nome);
    }
    QString pasta(const QString &nome) const { return servidor.pasta().file(nome); }
    static void copia(const QString &origem, const QString &destino) {
        ASSERT_TRUE(QFile::copy(origem, destino)) << destino.toStdString();
        QFile::setPermissions(destino, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    static int roda(const QString &caminho, const QStringList &argumentos, QString *saida = nullptr) {
        return qxs::testing::runWithoutDisplay(caminho, argumentos, saida);
    }
    static bool aguarda(const std::function<bool()> &condicao) {
        return service::waitFor(condicao, std::chrono::milliseconds(90000));
    }
    QString log(const QString &nome) const {
        QFile arquivo(pasta("logs/" + nome));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
    }

    // The automaker's Subscription of the dealer to OrderService events, or its cancellation, answered by the
    // collector's web module on this database.
    void assina(bool cancela) {
        QString params = QStringLiteral("      <PARAM NAME=\"SUBJECT\" VALUE=\"WorkshopOrderEvents\"/>\r\n"
                                        "      <PARAM NAME=\"SUBSCRIBER\" VALUE=\"OrderService\"/>\r\n");
        if (cancela) params += QStringLiteral("      <PARAM NAME=\"OPTION\" VALUE=\"Cancel\"/>\r\n");
        collector::ModuleProfile perfil;
        perfil.folder = pasta("coletor");
        perfil.version = QStringLiteral("1.0.0.4");
        collector::testing::escreveIni(perfil.iniPath(), "FIREBIRD", servidor.banco().path());
        collector::WebModule modulo(perfil);
        const collector::HttpResponse r = modulo.handle(
            {"POST", "/WorkshopOrder", "127.0.0.1",
             collector::testing::pedidoXml("WorkshopOrder", "Subscription", "7", kDealer, params).toUtf8()});
        EXPECT_TRUE(r.body.contains("<RESPONSE NAME=\"Subscription\"")) << r.body.toStdString();
    }
    // The OrderService documents that reached the endpoint.
    int documentosOrderService() {
        int n = 0;
        for (const auto &pedido : endpoint.pedidos()) n += pedido.corpo.contains("ORDERSERVICE.SUBSCRIPTIONDATA");
        return n;
    }

    QStringList programas;
};

TEST_F(SementeIntegracao, AWorkshopOrderChangeReachesTheEndpointAsItsDocument) {
    // The DMS rows of one workshop order, there before the seed's triggers.
    executa("insert into FAT_CLIENTE (CLIENTE, NOME, TELEFONE) values (77, 'Ana   Maria  Souza', '11 2345 6789')");
    executa("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE) values (1, 1, 555, 77)");
    executa("insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 1, 555, '9BWZZZ377VT004251')");
    executa("insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO, SITUACAO_OS) values (1, 1, 100, 555, 1)");

    QString saida;
    ASSERT_EQ(roda(pasta("semeio/Semeio"), {"/AUT=S"}, &saida), 0) << saida.toStdString();
    // What the server installer does after the seed: every record reads this database.
    executa("update QXS_REGISTROS set BANCO = 'F', CONEXAO = :C", {services::ValorTexto("C", servidor.banco().path())});
    executa("update QXS_WS_DN set ENDERECOWEB = :URL where NUMERO_DN = :DN",
            {services::ValorTexto("URL", endpoint.url()), services::ValorTexto("DN", kDealer)});
    executa(
        "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_LOG, DIRETORIO_TRABALHO) values (:DN, 1, 1, "
        ":LOG, :TRAB)",
        {services::ValorTexto("DN", kDealer), services::ValorTexto("LOG", pasta("logs")),
         services::ValorTexto("TRAB", pasta("trab"))});
    executa("update QXS_PARAMETROS_SERVICO set TEMPO_LISTENER = 5");

    for (const QString &programa : programas) ASSERT_EQ(roda(programa, {"/install"}), 0) << programa.toStdString();
    for (const char *nome : {"USrvQxS", "UEscutor"}) ASSERT_EQ(roda(QStringLiteral(QXS_SVC), {"net", "start", nome}), 0) << nome;

    assina(false);
    EXPECT_EQ(linhas("select ENVIAR_ORDERSERVICE from ZKB_PARAMETRO"), QStringList{"A"});
    executa("update OFI_ORDEM_SERVICO set SITUACAO_OS = 2 where NRO_OS = 100");
    EXPECT_EQ(linhas("select CONTATO, CHASSI, CLIENTE, NUMERO_DN, ACTION, SUBJECT, ENVIADO_ORDERSERVICE from "
                     "QXS_ORDER_ENV"),
              QStringList{"555|9BWZZZ377VT004251|77|99999|ORDER|Update|N"});
    EXPECT_EQ(linhas("select ENVIADO_PELQ_QXS, ULTIMO_ENVIO_QXS from OFI_ORDEM_SERVICO"), QStringList{"N|1"});
    ASSERT_TRUE(aguarda([&] {
        return linhas("select STATUS from QXS_COMANDO where PROCESSO = 'OSVSD'") == QStringList{"S"};
    })) << linhas("select PROCESSO, STATUS, DESCRSTAT from QXS_COMANDO").join('\n').toStdString()
        << log("SrvMonZK.log").toStdString() << log("SrvQxS.log").toStdString();
    EXPECT_EQ(linhas("select ENVIADO_ORDERSERVICE from QXS_ORDER_ENV"), QStringList{"S"});

    QByteArray documento;
    for (const auto &pedido : endpoint.pedidos())
        if (pedido.corpo.contains("ORDERSERVICE.SUBSCRIPTIONDATA")) documento = pedido.corpo;
    ASSERT_FALSE(documento.isEmpty());
    for (const char *valor : {"<MESSAGE DTD=\"ORDERSERVICE.SUBSCRIPTIONDATA\">", " ORDERID=\"1\"", " DEALER=\"99999\"",
                              " ORDERNO=\"555\"", " VIN=\"9BWZZZ377VT004251\"", " CUSTOMERID=\"77\"", " STATUS=\"2\"",
                              " ACTION=\"ORDER\"", " COMPANY=\"1\"", " BRANCH=\"1\"",
                              "<CUSTOMER NAME=\"Ana Maria Souza\" PHONE=\"1123456789\"/>"})
        EXPECT_TRUE(documento.contains(valor)) << valor << "\n" << documento.toStdString();
    const QString id = linhas("select ID from QXS_COMANDO where PROCESSO = 'OSVSD'").value(0);
    EXPECT_EQ(linhas("select count(*) from QXS_LOG where ID_COMANDO = " + id +
                     " and XML_ENVIADO is not null and XML_RECEBIDO is not null"),
              QStringList{"1"});

    // Cancelled: the next change is queued with an empty OrderService flag and never posted. Subscribed
    // again, the change after it is posted; the listener takes the rows in order, so by then the cancelled
    // one has been passed over.
    assina(true);
    EXPECT_EQ(linhas("select ENVIAR_ORDERSERVICE from ZKB_PARAMETRO"), QStringList{"0"});
    executa("update OFI_ORDEM_SERVICO set SITUACAO_OS = 3 where NRO_OS = 100");
    EXPECT_EQ(linhas("select ORDER_STATUS, ENVIADO_ORDERSERVICE from QXS_ORDER_ENV where ORDER_STATUS = '3'"),
              QStringList{"3|null"});
    assina(false);
    executa("update OFI_ORDEM_SERVICO set SITUACAO_OS = 4 where NRO_OS = 100");
    ASSERT_TRUE(aguarda([&] {
        return linhas("select STATUS from QXS_COMANDO where PROCESSO = 'OSVSD' order by ID") == QStringList{"S", "S"};
    })) << linhas("select PROCESSO, STATUS, DESCRSTAT from QXS_COMANDO").join('\n').toStdString();
    EXPECT_EQ(documentosOrderService(), 2);
    EXPECT_EQ(linhas("select ORDER_STATUS, ENVIADO_ORDERSERVICE from QXS_ORDER_ENV order by ID_ORDENV"),
              (QStringList{"2|S", "3|null", "4|S"}));
    EXPECT_EQ(linhas("select count(*) from QXS_COMANDO where PROCESSO <> 'OSVSD'"), QStringList{"0"});
}

}  // namespace
}  // namespace qxs::setup
