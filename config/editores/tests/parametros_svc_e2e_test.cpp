// The service-parameters dialog's logic through the real application server: the dealer options and
// folders, the collector addresses of the "Monitor Ouvex" list and the collector probe.

#include <chrono>

#include "envio_fixture.h"
#include "parametros_svc.h"
#include "qstring_printer.h"
#include "services/rotinas_teste.h"
#include "testsupport/free_port.h"
#include "utility/dialogs.h"

namespace qxs::config {
namespace {

using services::testing::Envio;
using services::testing::Resposta;

// Fixture with two dealers and the dialog's logic already opened by FormShow. Dialogs raised on
// the way are collected in dialogos and answered with Ok, so a test can require that none appeared
// or read the text of the one that did.
class ParametrosSvc : public Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        // An ASSERT failing in the base SetUp returns from that function only, so without this
        // check the inserts would run against a server that may not have started.
        if (HasFatalFailure()) return;
        // Dealer 00001 holds an option letter outside the list and a null one.
        executa(
            "insert into ZKB_PARAMETRO (EMPRESA, REVENDA, NUMERO_DN, ENVIAR_ORDERSERVICE, ENVIAR_PRAMELBOX, "
            "ENVIAR_ORDERSERVICEPARTS, DIRETORIO_LOG, DIRETORIO_TRABALHO, URL_OUVEX) values "
            "(1, 1, '00002', 'N', 'U', 'A', '/log', '/trab', 'http://a')");
        // Inserted second but with the lower number, so the grid can show it first only by sorting
        // on the dealer number. DIRETORIO_TRABALHO is left out and is therefore null.
        executa(
            "insert into ZKB_PARAMETRO (EMPRESA, REVENDA, NUMERO_DN, ENVIAR_ORDERSERVICE, ENVIAR_PRAMELBOX, "
            "ENVIAR_ORDERSERVICEPARTS, DIRETORIO_LOG, URL_OUVEX) values "
            "(1, 2, '00001', 'X', null, 'L', '/log1', 'http://b')");
        // Both rows are stored before FormShow opens the lists.
        modulo = criaModulo();
        logica = std::make_unique<LogicaParametrosSvc>(*modulo);
        ASSERT_TRUE(logica->FormShow()) << dialogos.join('|').toStdString();
    }
    // The grid's rows: DN and the three decoded options.
    QStringList grade() {
        // Walks the live cursor and leaves it past the last row, so a test that needs a current
        // dealer must position the list again afterwards.
        QStringList linhas;
        dataset::ClientDataSet &cds = *logica->cdsPvDN();
        for (cds.first(); !cds.eof(); cds.next())
            linhas << cds.field("NUMERO_DN").asString() + "|" + cds.field("ENVIAR_ORDERSERVICE").asString() +
                          "|" + cds.field("ENVIAR_PRAMELBOX").asString() + "|" +
                          cds.field("ENVIAR_ORDERSERVICEPARTS").asString();
        return linhas;
    }

    std::unique_ptr<services::TdmSvColExp> modulo;
    std::unique_ptr<LogicaParametrosSvc> logica;
    QStringList dialogos;
    // Declared last, so it is destroyed first and its handler cannot write to a dialogos that is
    // already gone. It is also in place before SetUp runs, which lets a failed FormShow print its
    // dialogs.
    utility::ApresentadorTemporario apresentador{[this](const utility::Dialogo &d) {
        dialogos << d.texto;
        return utility::BotaoOk;
    }};
};

// For dealer 00001 both 'X' and null decode to "Não envia" and 'L' to "Lock"; for 00002 'N', 'U'
// and 'A' become "New", "Update" and "AllEvents".
TEST_F(ParametrosSvc, TheGridShowsTheDecodedOptionsInDealerOrder) {
    EXPECT_EQ(grade(), QStringList({"00001|Não envia|Não envia|Lock", "00002|New|Update|AllEvents"}));
    const QStringList titulos = {dataset::displayName(logica->cdsPvDN()->fieldDefs()[0]),
                                 dataset::displayName(logica->cdsPvDN()->fieldDefs()[1]),
                                 dataset::displayName(logica->cdsPvDN()->fieldDefs()[2]),
                                 dataset::displayName(logica->cdsPvDN()->fieldDefs()[3])};
    EXPECT_EQ(titulos, QStringList({"DN", "OrderService", "Pramelbox", "OrderServiceParts"}));
    // The grid's list refuses edits: options change through btnGravarClick.
    EXPECT_THROW(logica->cdsPvDN()->edit(), dataset::DataSetError);
    logica->cdsPvDN()->first();
    // Options come back as list positions of the current row: 0 is "Não envia" and "Lock" is 5 in
    // the parts list. The null work folder reads as an empty string.
    const OpcoesDealer opcoes = logica->OpcoesAtuais();
    EXPECT_EQ(opcoes.orderService, 0);
    EXPECT_EQ(opcoes.pramelbox, 0);
    EXPECT_EQ(opcoes.orderServiceParts, 5);
    EXPECT_EQ(opcoes.diretorioLog, "/log1");
    EXPECT_EQ(opcoes.diretorioTrabalho, "");
}

TEST_F(ParametrosSvc, GravarStoresTheLettersAndFoldersOfTheCurrentDealerBound) {
    // Each option is a position that is stored as a letter: 1, 3, 4 become N, D, C. Position -1,
    // nothing selected, is stored as '0' just like position 0. The second case starts from the
    // folders the first one saved, so its nulls show that empty input clears a stored value.
    const struct {
        const char *caso;
        OpcoesDealer opcoes;
        QString esperado;  // the row of 00002 after "Gravar"
    } casos[] = {
        {"letters by position, a folder with a quote verbatim",
         {1, 3, 4, "C:\\l'og", "/t"},
         "N|D|C|C:\\l'og|/t"},
        {"no choice is '0', an empty folder is null", {-1, 0, 6, "", ""}, "0|0|A|null|null"},
    };
    for (const auto &c : casos) {
        // Located again in each round, because a successful save reads the lists anew.
        ASSERT_TRUE(logica->cdsPvDN()->locate("NUMERO_DN", db::Value("00002")));
        EXPECT_TRUE(logica->btnGravarClick(c.opcoes)) << c.caso;
        EXPECT_EQ(
            linhas("select ENVIAR_ORDERSERVICE, ENVIAR_PRAMELBOX, ENVIAR_ORDERSERVICEPARTS, DIRETORIO_LOG, "
                   "DIRETORIO_TRABALHO from ZKB_PARAMETRO where NUMERO_DN = '00002'"),
            QStringList{c.esperado})
            << c.caso;
    }
    // The lists were read again, and the other dealer was not touched.
    EXPECT_EQ(grade(),
              QStringList({"00001|Não envia|Não envia|Lock", "00002|Não envia|Não envia|AllEvents"}));
    // The grid shows "Não envia" for this dealer either way, so the untouched 'X' has to be
    // checked in the table.
    EXPECT_EQ(linhas("select ENVIAR_ORDERSERVICE from ZKB_PARAMETRO where NUMERO_DN = '00001'"),
              QStringList({"X"}));
    EXPECT_TRUE(dialogos.isEmpty()) << dialogos.join('|').toStdString();
}

// Saving a row as it was read is not neutral: 'X' and null both come back as position 0 and are
// written as '0', while 'L' (position 5) and the log folder survive the round trip.
TEST_F(ParametrosSvc, AnUnknownLetterShownAsNaoEnviaIsStoredAsZero) {
    ASSERT_TRUE(logica->cdsPvDN()->locate("NUMERO_DN", db::Value("00001")));
    EXPECT_TRUE(logica->btnGravarClick(logica->OpcoesAtuais()));
    EXPECT_EQ(
        linhas("select ENVIAR_ORDERSERVICE, ENVIAR_PRAMELBOX, ENVIAR_ORDERSERVICEPARTS, DIRETORIO_LOG from "
               "ZKB_PARAMETRO where NUMERO_DN = '00001'"),
        QStringList({"0|0|L|/log1"}));
}

// The 300-character folder does not fit its column. The same list object and the same current
// dealer afterwards show that the refused save did not reload anything.
TEST_F(ParametrosSvc, ARefusedUpdateShowsTheServersTextAndKeepsTheLists) {
    dataset::ClientDataSet *antes = logica->cdsPvDN();
    ASSERT_TRUE(antes->locate("NUMERO_DN", db::Value("00002")));
    EXPECT_FALSE(logica->btnGravarClick({1, 1, 1, QString(300, 'x'), "/t"}));
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(dialogos.first().contains("truncation", Qt::CaseInsensitive))
        << dialogos.first().toStdString();
    EXPECT_EQ(logica->cdsPvDN(), antes);
    EXPECT_EQ(antes->field("NUMERO_DN").asString(), "00002");
    // The unchanged '/log' is the telling value here, since position 1 stands for the 'N' the row
    // already had.
    EXPECT_EQ(
        linhas("select ENVIAR_ORDERSERVICE, DIRETORIO_LOG from ZKB_PARAMETRO where NUMERO_DN = '00002'"),
        QStringList({"N|/log"}));
}

// In this list post() alone sends the change to the server; there is no separate save step. A
// change count of 0 means the server accepted it and nothing is pending.
TEST_F(ParametrosSvc, ACollectorAddressIsAppliedAfterItsPostAndARefusalIsReported) {
    dataset::ClientDataSet &monitor = *logica->cdsPvDN2();
    ASSERT_TRUE(monitor.locate("NUMERO_DN", db::Value("00001")));
    monitor.edit();
    monitor.field("URL_OUVEX").setAsString("http://127.0.0.1:8080/QorvDms/Colektra.dll");
    monitor.post();
    EXPECT_EQ(monitor.changeCount(), 0);
    EXPECT_EQ(linhas("select NUMERO_DN, URL_OUVEX from ZKB_PARAMETRO order by NUMERO_DN"),
              QStringList({"00001|http://127.0.0.1:8080/QorvDms/Colektra.dll", "00002|http://a"}));
    EXPECT_TRUE(dialogos.isEmpty());

    // 250 characters exceed the column. post() still returns normally and the refusal arrives as a
    // dialog: a fixed prefix followed by the cause, hence the length check.
    monitor.edit();
    monitor.field("URL_OUVEX").setAsString(QString(250, 'u'));
    monitor.post();
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(dialogos.first().startsWith("Erro ao gravar registro. ")) << dialogos.first().toStdString();
    EXPECT_GT(dialogos.first().size(), QString("Erro ao gravar registro. ").size());
    // The edit is not lost: it stays pending in the list.
    EXPECT_EQ(monitor.changeCount(), 1);
    EXPECT_EQ(monitor.field("URL_OUVEX").asString(), QString(250, 'u'));
    EXPECT_EQ(linhas("select URL_OUVEX from ZKB_PARAMETRO where NUMERO_DN = '00001'"),
              QStringList({"http://127.0.0.1:8080/QorvDms/Colektra.dll"}));
}

// Posting the row is enough to store it, without btnGravarClick. The query has no where clause, so
// it also shows that the table holds a single row.
TEST_F(ParametrosSvc, TheServiceParameterRowIsSavedAsTyped) {
    dataset::ClientDataSet &par = logica->cdsParSvc();
    ASSERT_FALSE(par.isEmpty());
    par.edit();
    par.field("TEMPO_LISTENER").setAsString("500");
    par.field("LOGATIVO").setAsString("S");
    par.post();
    EXPECT_EQ(linhas("select TEMPO_LISTENER, LOGATIVO from QXS_PARAMETROS_SERVICO"), QStringList({"500|S"}));
}

TEST_F(ParametrosSvc, TheProbePostsThePlainAliveTestAndShowsTheWholeAnswer) {
    const QByteArray resposta =
        "<?xml version=\"1.0\"?>\r\n<MESSAGE><RESULT NAME=\"AliveTest\">Colektra 1.2.3.4</RESULT></MESSAGE>";
    endpoint.padrao({200, resposta});
    // The answer is returned unparsed, with the XML declaration and the line break, not just the
    // text of RESULT.
    EXPECT_EQ(logica->btnTestarClick(endpoint.url("/QorvDms/Colektra.dll")), QString::fromUtf8(resposta));
    ASSERT_EQ(endpoint.pedidos().size(), 1);
    const services::testing::Pedido pedido = endpoint.pedidos().first();
    // The probe appends "/BusinessPartnerData" to the address it is given.
    EXPECT_EQ(pedido.caminho, "/QorvDms/Colektra.dll/BusinessPartnerData");
    EXPECT_EQ(QString::fromUtf8(pedido.corpo), services::MensagemTesteSimples());
    EXPECT_TRUE(pedido.tipo.startsWith("text/xml")) << pedido.tipo.toStdString();
}

TEST_F(ParametrosSvc, AFailedProbeShowsThePrefixedError) {
    const QString prefixo = "Erro na comunicação com o serviço:\r\n";
    // An answer that is not a success, a closed port, and a collector that does not answer in time.
    endpoint.padrao({500, "falhou"});
    const QString recusa = logica->btnTestarClick(endpoint.url(""));
    // For an HTTP failure the status line follows the prefix directly.
    EXPECT_TRUE(recusa.startsWith(prefixo + "HTTP/1.1 500")) << recusa.toStdString();

    // Nothing listens on a port that was just found free, so the connection itself fails.
    const QString fechada =
        logica->btnTestarClick(QStringLiteral("http://127.0.0.1:%1").arg(qxs::testing::freePort()));
    EXPECT_TRUE(fechada.startsWith(prefixo)) << fechada.toStdString();
    EXPECT_GT(fechada.size(), prefixo.size());

    // The limit is cut to 300 ms while the answer is held back for 3000 ms. That answer would be a
    // valid 200, so only the delay can make this probe fail.
    modulo->OpcoesHttp.respostaTeste = std::chrono::milliseconds(300);
    endpoint.padrao({200, "<MESSAGE/>", "text/xml", std::chrono::milliseconds(3000)});
    const QString semResposta = logica->btnTestarClick(endpoint.url(""));
    EXPECT_TRUE(semResposta.startsWith(prefixo)) << semResposta.toStdString();
    EXPECT_TRUE(semResposta.contains("127.0.0.1")) << semResposta.toStdString();
}

}  // namespace
}  // namespace qxs::config
