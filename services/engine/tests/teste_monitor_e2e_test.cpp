// Endpoint tests, the collector probe and the monitor rows through the real application server, against
// the test's endpoints; the heartbeat file.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "envio_fixture.h"
#include "files/file_version.h"
#include "services/rotinas_teste.h"
#include "testsupport/free_port.h"

// The test program's own version, which the module's own monitor rows carry.
QXS_FILE_VERSION(1, 0, 0, 4);

namespace qxs::services::testing {
namespace {

// Adds to the sending fixture a module under test and readers for the two things these tests leave
// behind: failure files in the program folder and rows in QXS_MONITOR.
class TesteMonitor : public Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // module would be created on a half-prepared environment.
        if (HasFatalFailure()) return;
        modulo = criaModulo();
        QDir().mkpath(pastaPrograma());
    }
    // The names carry a time stamp, so sorting by name puts the newest file last, which is the one
    // ultimaFalha reads.
    QStringList falhas() const {
        return QDir(pastaPrograma()).entryList({"RetTesteWebService*.xml"}, QDir::Files, QDir::Name);
    }
    // With no files, value(-1) gives an empty name; the path is then the folder itself, which
    // cannot be opened, and the result is empty.
    QString ultimaFalha() const {
        QFile arquivo(pastaPrograma() + "/" + falhas().value(falhas().size() - 1));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromLatin1(arquivo.readAll()) : QString();
    }
    // Nulls are shown as "-", so a column that was never filled can be told from an empty one in
    // the joined row.
    QStringList monitor() {
        return linhas(
            "select NUMERO_DN, SERVICO, DESCRICAO, STATUS, coalesce(VERSAO, '-') as V, "
            "coalesce(OPERACAO, '-') as O from QXS_MONITOR order by SERVICO");
    }

    std::unique_ptr<TdmSvColExp> modulo;
};

TEST_F(TesteMonitor, EndpointTestJudgedByTheEndpointsName) {
    // Nothing listens on a free port, so this address stands for an endpoint that cannot be
    // reached.
    const QString recusada =
        QStringLiteral("http://127.0.0.1:%1/OrderServiceParts.tv").arg(qxs::testing::freePort());
    struct Caso {
        const char *caminho;
        QByteArray resposta;
        bool ok;
        bool arquivo;
    };
    // The name at the end of the address decides which text in the answer counts as alive.
    // OrderServiceCentral and Pramelbox are recognised in other cases too, and an unknown name
    // fails even with a good answer. A failure normally leaves a file with the answer, but an
    // empty answer fails without one.
    const Caso casos[] = {
        {"/ws/orderservicecentral.tv", "<AliveTestResponse>OrderService</AliveTestResponse>", true, false},
        {"/ws/OrderServiceCentral.tv", "<AliveTest/>", false, true},
        {"/ws/Pramelbox.tv", "<RESPONSE DTD=\"Pramelbox\"/>", true, false},
        {"/ws/PRAMELBOX.TV", "<x>AliveTest</x>", true, false},
        {"/ws/MSH.tv", "<CATEGORY>mshAccept</CATEGORY>", true, false},
        {"/ws/msh.tv", "<category>mshaccept</category>", false, true},
        {"/ws/OrderServiceParts.tv", "<RESPONSE DTD=\"OrderServiceParts\"/>", true, false},
        {"/ws/Outro.tv", "<AliveTestResponse>OrderService</AliveTestResponse>", false, true},
        {"/ws/Pramelbox.tv", "", false, false},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.caminho);
        // Files pile up from row to row, so the count is compared with the one before the call.
        // The failing rows leave three files in all, too few for the removal of old ones to
        // disturb the count.
        const QStringList antes = falhas();
        endpoint.roteiro({{200, caso.resposta}});
        EXPECT_EQ(modulo->Servico_AtivoZel(endpoint.url(caso.caminho)), caso.ok);
        EXPECT_EQ(falhas().size(), antes.size() + (caso.arquivo ? 1 : 0));
        if (caso.arquivo) {
            EXPECT_EQ(ultimaFalha(), QString::fromLatin1(caso.resposta) + "\r\n");
        }
    }
    // Without any answer the failure file holds the address, a colon and the error text instead of
    // a reply.
    EXPECT_FALSE(modulo->Servico_AtivoZel(recusada));
    EXPECT_TRUE(ultimaFalha().startsWith(recusada.section("/", 0, 2) + "/OrderServiceParts.tv: "))
        << ultimaFalha().toStdString();

    // The claim probe goes only to "MSH.tv" in exact case; both texts arrive to the byte.
    endpoint.limpa();
    modulo->Servico_AtivoZel(endpoint.url("/ws/MSH.tv"));
    modulo->Servico_AtivoZel(endpoint.url("/ws/Msh.tv"));
    const QList<Pedido> pedidos = endpoint.pedidos();
    // The list is indexed below, so a wrong size has to end the test here.
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_EQ(pedidos[0].corpo, MensagemTesteGarantia(kDealer).toUtf8());
    EXPECT_EQ(pedidos[1].corpo, MensagemTesteSimples().toUtf8());
    EXPECT_EQ(pedidos[1].tipo, "text/xml; charset=utf-8");
}

TEST_F(TesteMonitor, FailureFilesKeepTheFiveNewest) {
    // The modification times rise by one second with i, making file 0 the oldest and file 6 the
    // newest, all of them older than the file the test itself is about to cause.
    for (int i = 0; i < 7; ++i)
        QFile(servidor.pasta().write(
                  QStringLiteral("programa/RetTesteWebService2020010100000000%1.xml").arg(i), "x"))
            .setFileTime(QDateTime::currentDateTime().addSecs(-100 + i), QFileDevice::FileModificationTime);
    endpoint.padrao({200, "nada"});
    EXPECT_FALSE(modulo->Servico_AtivoZel(endpoint.url("/Outro")));
    const QStringList nomes = falhas();
    // Five of the seven old files remain next to the new one, which makes six. Files 0 and 1 are
    // the ones removed.
    EXPECT_EQ(nomes.size(), 6);
    EXPECT_FALSE(nomes.contains("RetTesteWebService20200101000000001.xml"));
    EXPECT_TRUE(nomes.contains("RetTesteWebService20200101000000006.xml"));
}

TEST_F(TesteMonitor, PendingTestsOfTheDealerOnly) {
    endpoint.padrao({200, "<RESPONSE DTD=\"Pramelbox\"/>"});
    // Only rows 10 and 11 are both pending and of this dealer. Row 10 answers as its endpoint
    // should and becomes OK; row 11 gets the same answer under an unknown name and becomes ERRO.
    // The others differ in state or dealer and must keep their value.
    const struct {
        int ws;
        const char *dealer;
        const char *caminho;
        const char *teste;
    } linhasWs[] = {
        {10, "12345", "/Pramelbox.tv", "PENDENTE"}, {11, "12345", "/Outro.tv", "PENDENTE"},
        {12, "12345", "/Pramelbox.tv", "OK"},       {13, "12345", "/Pramelbox.tv", "ERRO"},
        {14, "99999", "/Pramelbox.tv", "PENDENTE"}, {15, "12345", "/Pramelbox.tv", "outro"},
    };
    for (const auto &l : linhasWs)
        executa(
            "insert into QXS_WS_DN (CODIGO_WS, NUMERO_DN, ENDERECOWEB, TESTE) values (:WS, :DN, :URL, :T)",
            {ValorInteiro("WS", l.ws), ValorTexto("DN", l.dealer), ValorTexto("URL", endpoint.url(l.caminho)),
             ValorTexto("T", l.teste)});
    modulo->VerificaTestePendente();
    EXPECT_EQ(linhas("select CODIGO_WS, TESTE from QXS_WS_DN where CODIGO_WS >= 10 order by CODIGO_WS"),
              QStringList({"10|OK", "11|ERRO", "12|OK", "13|ERRO", "14|PENDENTE", "15|outro"}));
    // Two requests in all prove that the remaining rows were not even contacted.
    EXPECT_EQ(endpoint.pedidos().size(), 2);
}

TEST_F(TesteMonitor, CollectorProbeReadsTheVersion) {
    const QByteArray resposta =
        "<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.0\"><RESULT><APPLICATION HOSTNAME=\"h\" NAME=\"Colektra\" "
        "VERSION=\"1.0.0.4\" VENDOR=\"Qorv Zovareda e Zivazeredir Veza\"/></RESULT></MESSAGE>";
    endpoint.roteiro({{200, resposta}});
    QString versao;
    EXPECT_TRUE(modulo->Servico_Ativo(endpoint.url("/QorvDms/Colektra.dll"), versao));
    EXPECT_EQ(versao, "1.0.0.4");
    ASSERT_EQ(endpoint.pedidos().size(), 1);
    // The probe appends "/BusinessPartnerData" to the address it is given.
    EXPECT_EQ(endpoint.pedidos()[0].caminho, "/QorvDms/Colektra.dll/BusinessPartnerData");
    EXPECT_EQ(endpoint.pedidos()[0].corpo, MensagemTesteSimples().toUtf8());
    endpoint.roteiro({{500, resposta}});
    EXPECT_FALSE(modulo->Servico_Ativo(endpoint.url(""), versao));
    EXPECT_EQ(versao, "0.0.0.0");
}

TEST_F(TesteMonitor, MonitorRowsInsertOnceAndKeepTheirDescription) {
    EXPECT_EQ(modulo->VersaoPrograma, "1.0.0.4");
    // The first call for a service inserts its row, with the version taken from VersaoPrograma.
    modulo->Sinaliza_Atividade_Monitor(kServicoEnvidor, kDescricaoEnvidor, "ignorada", "A");
    EXPECT_EQ(monitor(),
              QStringList({kDealer + "|Integracao qxs_comando|" + kDescricaoEnvidor + "|A|1.0.0.4|-"}));
    const QString primeira = linhas("select DTR_STATUS from QXS_MONITOR").value(0);
    // The wait of more than a second makes the two status times differ even if they are kept or
    // shown in whole seconds.
    QThread::msleep(1100);
    modulo->VersaoPrograma.clear();
    // The second call updates the same row. The description stays the first one, "Parado" is
    // stored as "P", and the cleared version becomes null.
    modulo->Sinaliza_Atividade_Monitor(kServicoEnvidor, "outra descrição", "", "Parado");
    EXPECT_EQ(monitor(), QStringList({kDealer + "|Integracao qxs_comando|" + kDescricaoEnvidor + "|P|-|-"}));
    EXPECT_NE(linhas("select DTR_STATUS from QXS_MONITOR").value(0), primeira);

    // The collector's row: no address yet, a probe that succeeds, one that fails.
    modulo->Sinaliza_Atividade_Collector({});
    EXPECT_EQ(
        linhas("select STATUS, coalesce(VERSAO, '-') from QXS_MONITOR where SERVICO = 'Collectors Ouvex'"),
        QStringList({"P|-"}));
    endpoint.roteiro({{200, "<A VERSION=\"2.3.4.5\" VENDOR=\"Qorv Zovareda e Zivazeredir Veza\"/>"}});
    modulo->Sinaliza_Atividade_Collector(endpoint.url("/c"));
    EXPECT_EQ(linhas("select STATUS, VERSAO, DESCRICAO from QXS_MONITOR where SERVICO = 'Collectors Ouvex'"),
              QStringList({"A|2.3.4.5|" + kDescricaoCollector}));
    endpoint.roteiro({{200, "outro programa"}});
    modulo->Sinaliza_Atividade_Collector({});  // the remembered address
    EXPECT_EQ(linhas("select STATUS, VERSAO from QXS_MONITOR where SERVICO = 'Collectors Ouvex'"),
              QStringList({"P|0.0.0.0"}));
    // Three calls but two requests: the first had no address, and the last used the one remembered
    // from the second.
    EXPECT_EQ(endpoint.pedidos().size(), 2);
}

TEST_F(TesteMonitor, AFailingMonitorWriteRaisesOnlyWithALogFile) {
    executa("create exception E_MONITOR 'monitor recusado'");
    // The trigger rejects each insert and update on the table, so the write fails in the database
    // while the connection itself keeps working.
    executa(
        "create trigger T_MONITOR for QXS_MONITOR before insert or update as begin exception E_MONITOR; end");
    EXPECT_THROW(modulo->Sinaliza_Atividade_Monitor(kServicoEnvidor, kDescricaoEnvidor, {}, "A"),
                 std::runtime_error);
    // No row exists yet, so the statement quoted in the log is the insert. The entry must hold
    // both the SQL and the database's own message.
    const QStringList erro = log().filter("Erro ao gravar qxs_monitor: SQL [insert into QXS_MONITOR");
    ASSERT_EQ(erro.size(), 1);
    EXPECT_TRUE(erro[0].contains("] ERRO [") && erro[0].contains("monitor recusado"))
        << erro[0].toStdString();
    // With no log file set, the same rejected write passes without an exception.
    modulo->setArquivoLog({});
    EXPECT_NO_THROW(modulo->Sinaliza_Atividade_Monitor(kServicoEnvidor, kDescricaoEnvidor, {}, "A"));
}

TEST(ArquivoOK, TheHeartbeatLineIsRewrittenAndAMissingFolderIgnored) {
    qxs::testing::TempDir pasta;
    const QString arquivo = pasta.file("EnvidorRec.log");
    TdmSvColExp::GravaArquivoOK(arquivo);
    // The second call must replace the line, not append to it; the single line break counted below
    // proves that.
    TdmSvColExp::GravaArquivoOK(arquivo);
    QFile lido(arquivo);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    const QByteArray linha = lido.readAll();
    // The real clock is used, so only the length can be compared; each part of the line has a
    // fixed width, and a sample date will do.
    EXPECT_EQ(linha.size(), QByteArray("17-12-26 23:59:59 - OK\r\n").size()) << linha.toStdString();
    EXPECT_TRUE(linha.endsWith(" - OK\r\n"));
    EXPECT_EQ(linha.count('\n'), 1);
    // A missing folder neither raises an error nor gets created.
    EXPECT_NO_THROW(TdmSvColExp::GravaArquivoOK(pasta.file("nao/existe/EnvidorRec.log")));
    EXPECT_FALSE(QFileInfo::exists(pasta.file("nao")));
}

}  // namespace
}  // namespace qxs::services::testing
