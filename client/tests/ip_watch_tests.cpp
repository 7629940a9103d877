// The IP watcher: its polling thread, its 25-address history and the history file.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <atomic>
#include <mutex>

#include "client/conexao_qxszk.h"
#include "client/ip_watch.h"
#include "impressao_qt.h"
#include "testsupport/temp_dir.h"

namespace qxs::client {
namespace {

// An address source that a test changes while the watcher runs.
struct FonteControlada {
    std::mutex mutex;
    QString endereco = QStringLiteral("10.0.0.1");
    std::atomic<int> leituras{0};

    std::function<QString()> fonte() {
        return [this] {
            ++leituras;
            std::lock_guard trava(mutex);
            return endereco;
        };
    }
    void muda(const QString &novo) {
        std::lock_guard trava(mutex);
        endereco = novo;
    }
};

bool espera(const std::function<bool()> &condicao) {
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao()) {
        if (relogio.elapsed() > 10000) return false;
        QThread::msleep(2);
    }
    return true;
}

TEST(IpWatch, TheModulePollsOnceASecondAndTheWatcherNoticesAChangeOnItsOwnThread) {
    EXPECT_EQ(OpcoesConexaoQxSZK().ip.intervalo, std::chrono::milliseconds(1000));
    EXPECT_TRUE(OpcoesConexaoQxSZK().ip.arquivoHistorico.endsWith("/iphist.dat"));

    FonteControlada fonte;
    TIdIPWatch watcher({fonte.fonte(), std::chrono::milliseconds(1), QString()});
    EXPECT_EQ(watcher.CurrentIP(), "10.0.0.1");
    ASSERT_TRUE(espera([&] { return fonte.leituras > 3; }));
    fonte.muda("10.0.0.2");
    ASSERT_TRUE(espera([&] { return watcher.CurrentIP() == "10.0.0.2"; }));
    EXPECT_EQ(watcher.IPHistoryList(), QStringList({"10.0.0.1", "10.0.0.2"}));
}

TEST(IpWatch, KeepsTheLast25DistinctAddressesAndWritesThemWhenItEnds) {
    qxs::testing::TempDir pasta;
    const QString arquivo = pasta.file("iphist.dat");
    QByteArray anteriores;
    for (int i = 1; i <= 30; ++i) anteriores += "192.168.0." + QByteArray::number(i) + "\n";
    pasta.write("iphist.dat", anteriores);

    FonteControlada fonte;
    fonte.muda("192.168.0.30");
    {
        TIdIPWatch watcher({fonte.fonte(), std::chrono::hours(1), arquivo});
        QStringList historico = watcher.IPHistoryList();
        ASSERT_EQ(historico.size(), 25);
        EXPECT_EQ(historico.first(), "192.168.0.6");
        EXPECT_EQ(historico.last(), "192.168.0.30");  // the same address as the last one is not repeated

        fonte.muda("");
        watcher.ForceCheck();  // no address: nothing to remember
        fonte.muda("10.9.9.9");
        watcher.ForceCheck();
        watcher.ForceCheck();
        historico = watcher.IPHistoryList();
        ASSERT_EQ(historico.size(), 25);
        EXPECT_EQ(historico.first(), "192.168.0.7");
        EXPECT_EQ(historico.last(), "10.9.9.9");
    }
    QFile gravado(arquivo);
    ASSERT_TRUE(gravado.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(gravado.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 25);
    EXPECT_EQ(linhas.first(), "192.168.0.7");
    EXPECT_EQ(linhas.last(), "10.9.9.9");
}

// With a history to keep and no history file, the watcher writes nothing, not even beside the process (its
// working folder here is an empty folder of the test's).
TEST(IpWatch, WithoutAHistoryFileNothingIsWritten) {
    qxs::testing::TempDir pasta;
    const QString anterior = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(pasta.path()));
    FonteControlada fonte;
    {
        TIdIPWatch watcher({fonte.fonte(), std::chrono::hours(1), QString()});
        fonte.muda("10.0.0.2");
        watcher.ForceCheck();
        EXPECT_EQ(watcher.IPHistoryList(), QStringList({"10.0.0.1", "10.0.0.2"}));
    }
    QDir::setCurrent(anterior);
    EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_FALSE(TIdIPWatch::enderecoLocal().isEmpty());
}

}  // namespace
}  // namespace qxs::client
