// The purge of QXS_LOG on the embedded database, run by the host's timer tick on its worker thread, with
// the row limit shrunk to 30: the cut-off that moves back, the protected services, the cut-off day, rows
// without a service, a database that does not open, a failing purge, and the heartbeat while it runs.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <atomic>

#include "mestrio_fixture.h"
#include "rtl/clock.h"

namespace qxs::server::testing {
namespace {

using namespace std::chrono_literals;

const rtl::DateTime kAgora = rtl::encodeDateTime(2026, 12, 17, 12, 0, 0, 0);

class RelogioFalso {
public:
    RelogioFalso() : escopo_([this] { return agora_.load(); }) {}
    void avanca(std::chrono::milliseconds tempo) { agora_ = agora_ + double(tempo.count()) / 86400000.0; }

private:
    std::atomic<rtl::DateTime> agora_{kAgora};
    rtl::ScopedClock escopo_;
};

// A row of QXS_LOG `dias` days back at 10:00, with its documents.
struct Linha {
    QString registro;
    int dias;
    const char *servico;  // nullptr: none
};

void insere(db::Connection &c, const Linha &linha) {
    const QString quando =
        rtl::toQDateTime(rtl::dateOf(kAgora) - linha.dias + 10.0 / 24).toString("yyyy-MM-dd HH:mm:ss");
    c.execute(QStringLiteral("INSERT INTO QXS_LOG (ID_REGISTRO, ID_SERVICO, DATA_HORA, XML_ENVIADO, "
                             "XML_RECEBIDO) VALUES (?, ?, CAST('%1' AS TIMESTAMP), '<e/>', '<r/>')")
                  .arg(quando),
              {linha.registro, linha.servico ? db::Value(linha.servico) : db::Value()});
}

// ID_REGISTRO → whether its documents are still there.
std::map<QString, bool> linhas(db::Connection &c) {
    std::map<QString, bool> resultado;
    const db::ResultSet r = c.query("SELECT ID_REGISTRO, XML_ENVIADO, XML_RECEBIDO FROM QXS_LOG");
    for (const auto &linha : r.rows)
        resultado[linha[0].toString()] = !linha[1].isNull() || !linha[2].isNull();
    return resultado;
}

OpcoesServidor limiteDeTrinta(QByteArray extra = {}) {
    OpcoesServidor opcoes;
    opcoes.extra = std::move(extra);
    opcoes.antesDoInicio = [](TMestrioService &host) { host.tempos.limiteRegistros = 30; };
    return opcoes;
}

// Runs a purge tick and waits for its end; false when it never ended.
bool expurga(ServidorMestrio &servidor) {
    servidor.noHost([&] { servidor.host().tmrEnviaVersaoZKTimer(); });
    return espera([&] {
        bool andamento = true;
        servidor.noHost([&] { andamento = servidor.host().expurgando(); });
        return !andamento;
    });
}

rtl::DateTime ultimoExpurgo(ServidorMestrio &servidor) {
    rtl::DateTime t = 0;
    servidor.noHost([&] { t = servidor.host().tLcUltimoEnvioVersao(); });
    return t;
}

TEST(LogPurge, OldRowsGoOldestFirstProtectedOnesKeepTheirRowDocumentsGo) {
    RelogioFalso relogio;
    ServidorMestrio servidor(limiteDeTrinta());
    ASSERT_TRUE(servidor.iniciou());
    db::Connection c = servidor.banco().connect();
    // 45 deletable rows 181 to 225 days back, one a day; the one of 221 days has no service.
    for (int dias = 181; dias <= 225; ++dias)
        insere(c, {"velha-" + QString::number(dias), dias, dias == 221 ? nullptr : "Orders -> Send"});
    insere(c, {"protegida", 200, "ClaimProcessing"});
    insere(c, {"dia-do-corte", 180, "Orders -> Send"});
    insere(c, {"documento-velho", 61, "Orders -> Send"});
    insere(c, {"documento-novo", 59, "Orders -> Send"});

    // 45 rows do not fit under 30: the cut-off moves back to 190 days (35 rows), then 200 (25 rows).
    ASSERT_TRUE(expurga(servidor));
    EXPECT_EQ(ultimoExpurgo(servidor), kAgora);
    auto depois = linhas(c);
    for (int dias = 181; dias <= 225; ++dias)
        EXPECT_EQ(depois.count("velha-" + QString::number(dias)), dias <= 200 ? 1u : 0u) << dias;
    EXPECT_TRUE(depois.count("protegida"));
    EXPECT_FALSE(depois["protegida"]);
    EXPECT_TRUE(depois.count("dia-do-corte"));
    EXPECT_FALSE(depois["documento-velho"]);
    EXPECT_TRUE(depois["documento-novo"]);

    // Within 6 hours the tick does nothing; afterwards the rest goes.
    relogio.avanca(6h);
    ASSERT_TRUE(expurga(servidor));
    EXPECT_EQ(linhas(c).count("velha-181"), 1u);
    relogio.avanca(1min);
    ASSERT_TRUE(expurga(servidor));
    depois = linhas(c);
    EXPECT_EQ(depois.size(), 4u);
    for (const char *fica : {"protegida", "dia-do-corte", "documento-velho", "documento-novo"})
        EXPECT_TRUE(depois.count(fica)) << fica;
}

TEST(LogPurge, ADatabaseThatDoesNotOpenRecordsThePurge) {
    RelogioFalso relogio;
    ServidorMestrio base;
    const QByteArray dat =
        arquivoConexao(base.pasta().file("nao-existe.fdb"), base.porta(), base.pasta().file("log"));
    base.noHost([&] { base.host().stop(); });
    ServidorMestrio servidor(dat);
    ASSERT_TRUE(servidor.iniciou());
    ASSERT_TRUE(expurga(servidor));
    EXPECT_EQ(ultimoExpurgo(servidor), kAgora);
}

TEST(LogPurge, AFailureIsLoggedAndNotRecorded) {
    RelogioFalso relogio;
    ServidorMestrio servidor(limiteDeTrinta());
    ASSERT_TRUE(servidor.iniciou());
    {
        db::Connection c = servidor.banco().connect();
        c.execute("DROP TABLE QXS_LOG");
    }
    ASSERT_TRUE(expurga(servidor));
    EXPECT_EQ(ultimoExpurgo(servidor), 0);
    EXPECT_TRUE(servidor.log().contains("QXS_LOG")) << servidor.log().toStdString();
}

TEST(LogPurge, TheHeartbeatGoesOnWhileAPurgeWaits) {
    RelogioFalso relogio;
    QTcpServer verificador;
    ASSERT_TRUE(verificador.listen(QHostAddress::LocalHost));
    ServidorMestrio servidor(
        limiteDeTrinta("[PORTA_VERIFICADOR]=" + QByteArray::number(verificador.serverPort()) + "\r\n"));
    ASSERT_TRUE(servidor.iniciou());
    db::Connection c = servidor.banco().connect();
    insere(c, {"velha", 300, "Orders -> Send"});
    // The test's open transaction holds the row: the purge's delete waits for it.
    c.begin();
    c.execute("UPDATE QXS_LOG SET STATUS = 'X'");
    servidor.noHost([&] { servidor.host().tmrEnviaVersaoZKTimer(); });
    ASSERT_TRUE(espera([&] {
        bool andamento = false;
        servidor.noHost([&] { andamento = servidor.host().expurgando(); });
        return andamento;
    }));
    // The start's line, then the one of a tick run while the purge waits.
    ASSERT_TRUE(verificador.waitForNewConnection(5000));
    delete verificador.nextPendingConnection();
    servidor.noHost([&] { servidor.host().tmrMonitorTimer(); });
    ASSERT_TRUE(verificador.waitForNewConnection(5000));
    std::unique_ptr<QTcpSocket> s(verificador.nextPendingConnection());
    ASSERT_TRUE(s->waitForReadyRead(5000));
    EXPECT_TRUE(s->readAll().startsWith("PORTA#$#"));
    bool andamento = false;
    servidor.noHost([&] { andamento = servidor.host().expurgando(); });
    EXPECT_TRUE(andamento);
    c.commit();
    ASSERT_TRUE(espera([&] {
        servidor.noHost([&] { andamento = servidor.host().expurgando(); });
        return !andamento;
    }));
    EXPECT_TRUE(linhas(c).empty());
}

}  // namespace
}  // namespace qxs::server::testing
