// The sender's tick in the process, with its work, clock, pauses and restart script replaced: the recovery
// setting, the lock and the periodic success line.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "envidor/srv_qxs.h"
#include "service/pause.h"
#include "testsupport/temp_dir.h"

namespace qxs::envidor {
namespace {

// Fixture for the sender's tick. SetUp points both files into a temporary folder and swaps the
// clock, the work and the script run for members that a test sets or reads, so no test sleeps,
// runs a script or needs a database.
class Tick : public ::testing::Test {
protected:
    void SetUp() override {
        servico.DirLog = pasta.file("SrvQxS.log");
        servico.arquivoRecuperacao = pasta.file("EnvidorRec.log");
        servico.agora = [this] { return relogio; };
        servico.trabalho = [this] {
            ++trabalhos;
            if (falha) throw std::runtime_error("Erro ao verificar/executar comando - caiu");
        };
        servico.executaScript = [this](const QString &caminho, const service::ShellScript &script) {
            scripts << caminho;
            ultimoScript = caminho;
            textos << script.text();
        };
    }
    QStringList log() const {
        QFile arquivo(servico.DirLog);
        if (!arquivo.open(QIODevice::ReadOnly)) return {};
        QStringList linhas;
        // The first 24 characters of each line are cut off, so the tests compare the message
        // alone.
        for (const QString &l : QString::fromUtf8(arquivo.readAll()).split("\r\n", Qt::SkipEmptyParts))
            linhas << l.mid(24);
        return linhas;
    }

    qxs::testing::TempDir pasta;
    TUSrvQxS servico{[] { return ConfiguracaoEnvidor(); }};
    // The clock counts days, so .5 is noon and one minute is 1/1440.
    rtl::DateTime relogio = 46000.5;
    int trabalhos = 0;
    bool falha = false;
    QStringList scripts;
    QString ultimoScript;
    QList<QByteArray> textos;
    int pausas = 0;
    service::ScopedPause semPausa{[this](std::chrono::milliseconds) { ++pausas; }};
};

TEST_F(Tick, RecoverySettingTimesTickOutcome) {
    struct Caso {
        const char *recupera;
        bool falha;
        bool arquivoOk;
        bool reinicia;
    };
    // Just the exact "S" with work that succeeds writes the recovery file, and just the exact "N"
    // with work that raises restarts. Lower case, "X" and an empty setting do neither.
    const Caso casos[] = {
        {"N", false, false, false}, {"N", true, false, true},   {"S", false, true, false},
        {"S", true, false, false},  {"s", false, false, false}, {"s", true, false, false},
        {"n", false, false, false}, {"n", true, false, false},  {"X", true, false, false},
        {"", false, false, false},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(std::string(c.recupera) + (c.falha ? " raises" : " succeeds"));
        // Without the removal, the file of an earlier "S" case would still exist when the next
        // case is checked.
        QFile::remove(servico.arquivoRecuperacao);
        scripts.clear();
        servico.GUtilizaRecover = c.recupera;
        servico.LogAtivo = true;
        falha = c.falha;
        servico.tmrVerComandoTimer();
        EXPECT_EQ(QFileInfo::exists(servico.arquivoRecuperacao), c.arquivoOk);
        EXPECT_EQ(scripts.size(), c.reinicia ? 1 : 0);
        // Whatever the outcome, the tick must leave its timer armed and the lock at 0, or no later
        // tick could work.
        EXPECT_TRUE(servico.tmrVerComando.isActive());
        EXPECT_EQ(servico.tmrVerComando.interval(), 3000);
        EXPECT_EQ(servico.trava.load(), 0);
    }
    EXPECT_TRUE(log().contains("Erro ao verificar/executar comando - caiu"));
    // The restart script: stop, pause, kill this program by its path, pause, start.
    ASSERT_FALSE(textos.isEmpty());
    // Unlike scripts, textos is not cleared between cases, so its last entry is the script of the
    // one case that restarted, "N" raises.
    const QString texto = QString::fromUtf8(textos.last());
    EXPECT_EQ(ultimoScript, pasta.file("QxSerRestart.sh"));
    EXPECT_TRUE(texto.contains("'sc' 'stop' 'USrvQxS'\nsleep 15\n")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("'taskkill' '/F' '/IM' '" + QCoreApplication::applicationFilePath() +
                               "'\nsleep 10\n"));
    EXPECT_TRUE(texto.endsWith("'sc' 'start' 'USrvQxS'\n"));
}

TEST_F(Tick, ALockHeldTwentyTimesRestartsAndTheWorkStillRuns) {
    servico.GUtilizaRecover = "N";
    // With 19 the lock is freed in time and nothing restarts. With 20 it is freed at the very
    // pause that reaches the limit, and the restart still happens. With 21 the hook does not free
    // it, and the tick itself gives up waiting after 21 pauses and works anyway.
    for (int presa : {19, 20, 21}) {
        SCOPED_TRACE(presa);
        scripts.clear();
        trabalhos = 0;
        pausas = 0;
        servico.trava = 1;
        // Takes the place of the fixture's hook while in scope, so it has to count the pauses
        // itself.
        service::ScopedPause libera{[&](std::chrono::milliseconds) {
            if (++pausas == presa && presa < 21) servico.trava = 0;
        }};
        servico.tmrVerComandoTimer();
        EXPECT_EQ(pausas, presa);
        EXPECT_EQ(scripts.size(), presa >= 20 ? 1 : 0);
        EXPECT_EQ(trabalhos, 1);
        EXPECT_EQ(servico.trava.load(), 0);
        EXPECT_TRUE(servico.tmrVerComando.isActive());
    }
    // After a tick that raised the flag is free again.
    falha = true;
    servico.tmrVerComandoTimer();
    EXPECT_EQ(servico.trava.load(), 0);
}

TEST_F(Tick, TheSuccessLineAtTheFirstTickThenAtMostEveryFifteenMinutes) {
    const rtl::DateTime minuto = 1.0 / (24 * 60);
    const struct {
        double minutos;
        bool falha;
        int linhas;
    } passos[] = {{0, false, 1},  {5, false, 1},  {14.9, false, 1}, {15.5, true, 1},
                  {16, false, 2}, {30, false, 2}, {31.5, false, 3}};
    const rtl::DateTime inicio = relogio;
    for (const auto &p : passos) {
        relogio = inicio + p.minutos * minuto;
        falha = p.falha;
        servico.tmrVerComandoTimer();
        EXPECT_EQ(log().count("Registros processados com sucesso."), p.linhas) << p.minutos;
    }
}

}  // namespace
}  // namespace qxs::envidor
