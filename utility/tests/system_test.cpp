// The system and process routines with real processes and files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <chrono>
#include <future>
#include <set>
#include <system_error>
#include <thread>

#include "rtl/clock.h"
#include "rtl/datetime.h"
#include "testsupport/temp_dir.h"
#include "utility/system.h"

namespace qxs::utility {
namespace {

using namespace std::chrono_literals;

// Sets an environment variable for the life of the object.
class VariavelTemporaria {
public:
    // Whether the variable was set is noted before it is changed, because qgetenv gives an empty
    // array for an unset variable too. The name must outlive the object, which keeps just the
    // pointer.
    VariavelTemporaria(const char *nome, const QByteArray &valor) : nome_(nome), tinha_(qEnvironmentVariableIsSet(nome)) {
        anterior_ = qgetenv(nome);
        qputenv(nome, valor);
    }
    ~VariavelTemporaria() {
        // A variable that was not set is removed again, since an empty value would still count as
        // set for later code and child processes.
        if (tinha_)
            qputenv(nome_, anterior_);
        else
            qunsetenv(nome_);
    }

private:
    const char *nome_;
    bool tinha_;
    QByteArray anterior_;
};

QByteArray leArquivo(const QString &caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// Polls every 10 ms until the condition holds or the limit passes. The condition is tested before
// the clock, so one that already holds returns at once.
template <typename Condicao>
bool esperaAte(Condicao condicao, std::chrono::milliseconds limite = 10s) {
    QElapsedTimer relogio;
    relogio.start();
    while (!condicao()) {
        if (relogio.elapsed() > limite.count()) return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// What the test program wrote: its pid and the arguments it got.
struct Recebido {
    qint64 pid = 0;
    QStringList argumentos;
};

// Takes the layout apart: "123\na\0\0" gives pid 123 and the arguments "a" and "". An empty or
// missing file gives pid 0 and no arguments.
Recebido leRecebido(const QString &caminho) {
    const QByteArray conteudo = leArquivo(caminho);
    Recebido recebido;
    const qsizetype fim = conteudo.indexOf('\n');
    recebido.pid = conteudo.left(fim).toLongLong();
    QByteArray resto = conteudo.mid(fim + 1);
    while (!resto.isEmpty()) {
        // The loop relies on a NUL after each argument, the last one included: that is what makes
        // resto shorter on each turn.
        const qsizetype nul = resto.indexOf('\0');
        recebido.argumentos << QString::fromUtf8(resto.left(nul));
        resto = resto.mid(nul + 1);
    }
    return recebido;
}

// The path is quoted so that a blank in it does not split it. The arguments are appended after
// arg() has run, so a percent sign in them stays as written.
QString linhaDoPrograma(const QString &argumentos) {
    return QStringLiteral("\"%1\" ").arg(QStringLiteral(QXS_TESTE_PROGRAMA)) + argumentos;
}

TEST(WinExecAndWait32, StartFailuresGiveTheirWindowsCodesAtOnce) {
    qxs::testing::TempDir pasta;
    const QString semExecucao = pasta.write("sem-execucao", "#!/bin/sh\nexit 0\n");
    ::chmod(QFile::encodeName(semExecucao).constData(), 0644);
    const QString texto = pasta.write("texto", "isto não é um programa\n");
    ::chmod(QFile::encodeName(texto).constData(), 0755);
    // A missing last component gives 2, and a missing parent directory, or a regular file used as
    // one, gives 3. A directory, or a file without execute permission, gives 5. An executable file
    // the system cannot load gives 193.
    const struct {
        QString linha;
        std::uint32_t codigo;
    } casos[] = {
        {pasta.file("nao-existe"), 2},
        {QStringLiteral("qxs-programa-que-nao-existe-em-lugar-algum"), 2},
        {QString(), 2},
        {QStringLiteral("   "), 2},
        {pasta.file("sem/pasta/programa"), 3},
        {texto + QStringLiteral("/programa"), 3},
        {semExecucao, 5},
        {pasta.path(), 5},
        {texto, 193},
        {QStringLiteral("/bin/true"), 0},
        {QStringLiteral("true --ignorado"), 0},
        {QStringLiteral("/bin/false"), 0},  // the exit code is not read
    };
    for (const auto &caso : casos) {
        QElapsedTimer relogio;
        relogio.start();
        // A start failure must not sit out the 60 s limit; the 30000 ms bound below would catch
        // that, with room for a slow machine.
        EXPECT_EQ(winExecAndWait32(caso.linha, 1, 60s), caso.codigo) << caso.linha.toStdString();
        EXPECT_LT(relogio.elapsed(), 30000) << caso.linha.toStdString();
    }
}

// The test program records what it received, so the split is checked from the child's side. Two
// backslashes before a quote give one, and the quote opens a quoted part: a\\"b c" arrives as a\b
// c. A single one makes the quote literal: a\"b arrives as a"b. Shell characters arrive as plain
// text.
TEST(WinExecAndWait32, ArgumentsArriveSplitByTheWindowsRules) {
    qxs::testing::TempDir pasta;
    const struct {
        const char *argumentos;
        QStringList esperados;
    } casos[] = {
        {"a b\tc", {"a", "b", "c"}},
        {"\"com brancos\" dois", {"com brancos", "dois"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\" x", {"", "x"}},
        {"a\\\\b \\x\\", {"a\\\\b", "\\x\\"}},
        {"a\\\"b", {"a\"b"}},
        {"a\\\\\"b c\"", {"a\\b c"}},
        {"a\\\\\\\"b", {"a\\\"b"}},
        {"\"aberta até o fim", {"aberta até o fim"}},
        {"a;b | c $(rm -rf x) > saida & fundo", {"a;b", "|", "c", "$(rm", "-rf", "x)", ">", "saida", "&", "fundo"}},
        {"'simples' `crase` *", {"'simples'", "`crase`", "*"}},
        {"", {}},
    };
    int n = 0;
    for (const auto &caso : casos) {
        const QString destino = pasta.file(QStringLiteral("recebido%1").arg(++n));
        VariavelTemporaria variavel("QXS_TESTE_ARGUMENTOS", QFile::encodeName(destino));
        const QString linha = linhaDoPrograma(QString::fromUtf8(caso.argumentos));
        EXPECT_EQ(winExecAndWait32(linha, 0, 60s), 0u) << caso.argumentos;
        EXPECT_EQ(leRecebido(destino).argumentos, caso.esperados) << caso.argumentos;
    }
    EXPECT_FALSE(QFile::exists(pasta.file("saida")));
}

// The child writes its file and then sleeps 3000 ms, so it outlives the 200 ms limit. Reaching the
// limit gives 0, like a normal end.
TEST(WinExecAndWait32, AProgramThatOutlivesTheLimitIsLeftRunningAndReapedWhenItEnds) {
    qxs::testing::TempDir pasta;
    const QString destino = pasta.file("recebido");
    VariavelTemporaria argumentos("QXS_TESTE_ARGUMENTOS", QFile::encodeName(destino));
    VariavelTemporaria espera("QXS_TESTE_ESPERA_MS", "3000");
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_EQ(winExecAndWait32(linhaDoPrograma("x"), 0, 200ms), 0u);
    EXPECT_GE(relogio.elapsed(), 190);
    // The call may return before the child has written its file, so the test polls for it; the
    // steps below need the pid.
    ASSERT_TRUE(esperaAte([&] { return QFile::exists(destino); }));
    const qint64 pid = leRecebido(destino).pid;
    // A process that has ended keeps its entry under /proc until its parent collects it, so the
    // entry's disappearance shows that it was reaped, not just that it ended.
    const QString estado = QStringLiteral("/proc/%1/stat").arg(pid);
    EXPECT_TRUE(QFile::exists(estado));  // still running
    // Once it ends it is reaped: no zombie stays behind.
    EXPECT_TRUE(esperaAte([&] { return !QFile::exists(estado); })) << leArquivo(estado).toStdString();
}

TEST(EscreveLog, WritesOneTimeStampedLineEndedByCrLf) {
    rtl::ScopedClock relogio([] { return rtl::encodeDateTime(2024, 1, 5, 10, 20, 30, 0); });
    qxs::testing::TempDir pasta;
    // The file's start decides the encoding: ç becomes the single byte E7 without a mark, and C3
    // A7 after the mark EF BB BF. An unfinished last line first gets its CR LF; a file that ends
    // in a bare LF, or holds just the mark, gets nothing extra.
    const struct {
        const char *nome;
        QByteArray antes;
        QByteArray depois;
    } casos[] = {
        {"novo.log", QByteArray(), "[05/01/2024] [10:20:30] : texto \xE7\r\n"},
        {"tres.log", "um\r\ndois\r\ntres\r\n", "um\r\ndois\r\ntres\r\n[05/01/2024] [10:20:30] : texto \xE7\r\n"},
        {"sem-fim.log", "um\r\ndois", "um\r\ndois\r\n[05/01/2024] [10:20:30] : texto \xE7\r\n"},
        {"unix.log", "um\n\xE9\n", "um\n\xE9\n[05/01/2024] [10:20:30] : texto \xE7\r\n"},
        {"vazio.log", "", "[05/01/2024] [10:20:30] : texto \xE7\r\n"},
        {"utf8.log", "\xEF\xBB\xBFum\r\n", "\xEF\xBB\xBFum\r\n[05/01/2024] [10:20:30] : texto \xC3\xA7\r\n"},
        {"utf8-sem-fim.log", "\xEF\xBB\xBFum", "\xEF\xBB\xBFum\r\n[05/01/2024] [10:20:30] : texto \xC3\xA7\r\n"},
        {"so-marca.log", "\xEF\xBB\xBF", "\xEF\xBB\xBF[05/01/2024] [10:20:30] : texto \xC3\xA7\r\n"},
    };
    for (const auto &caso : casos) {
        const QString arquivo = pasta.file(caso.nome);
        // A null antes means that no file exists beforehand, so escreveLog has to create it.
        if (!caso.antes.isNull()) pasta.write(caso.nome, caso.antes);
        EXPECT_EQ(escreveLog(arquivo, QStringLiteral("texto ç")), "NULL");
        EXPECT_EQ(leArquivo(arquivo), caso.depois) << caso.nome;
    }
}

TEST(EscreveLog, Utf16FilesKeepTheirEncodingAndMark) {
    rtl::ScopedClock relogio([] { return rtl::encodeDateTime(2024, 1, 5, 10, 20, 30, 0); });
    qxs::testing::TempDir pasta;
    const QString linha = QStringLiteral("[05/01/2024] [10:20:30] : \u20AC\r\n");
    for (const bool pequena : {true, false}) {
        const auto codifica = [&](const QString &texto) {
            QByteArray bytes;
            // The bytes are taken by shifts, so the result does not depend on the machine's order:
            // U+20AC gives AC 20 in little-endian and 20 AC in big-endian.
            for (const QChar c : texto) {
                const char alto = static_cast<char>(c.unicode() >> 8), baixo = static_cast<char>(c.unicode() & 0xFF);
                bytes.append(pequena ? baixo : alto).append(pequena ? alto : baixo);
            }
            return bytes;
        };
        const QByteArray marca = pequena ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        // Both starts must end in the same bytes: after "um" the missing CR LF has to be added, in
        // the file's own encoding.
        for (const QString &antes : {QStringLiteral("um\r\n"), QStringLiteral("um")}) {
            const QString arquivo = pasta.write(QStringLiteral("utf16-%1-%2").arg(pequena).arg(antes.size()),
                                                marca + codifica(antes));
            escreveLog(arquivo, QStringLiteral("\u20AC"));
            EXPECT_EQ(leArquivo(arquivo), marca + codifica(QStringLiteral("um\r\n") + linha)) << pequena;
        }
    }
}

TEST(EscreveLog, FilesThatCannotBeWrittenRaiseWithTheSystemsMessage) {
    qxs::testing::TempDir pasta;
    const struct {
        QString arquivo;
        std::errc erro;
    } casos[] = {
        {pasta.file("nao/existe/a.log"), std::errc::no_such_file_or_directory},
        {pasta.path(), std::errc::is_a_directory},
    };
    for (const auto &caso : casos) {
        try {
            escreveLog(caso.arquivo, QStringLiteral("x"));
            ADD_FAILURE() << "no error for " << caso.arquivo.toStdString();
        } catch (const std::system_error &erro) {
            EXPECT_EQ(erro.code(), caso.erro);
            EXPECT_NE(QString::fromLocal8Bit(erro.what()).indexOf(QString::fromStdString(
                          std::make_error_code(caso.erro).message())),
                      -1)
                << erro.what();
        }
    }
}

// Four writers add 1000 lines each at the same time, so appends must hold between processes and
// between threads.
TEST(EscreveLog, TwoProcessesAndTwoThreadsLoseNoLine) {
    qxs::testing::TempDir pasta;
    const QString arquivo = pasta.file("concorrido.log");
    QList<QProcess *> processos;
    for (const QString &etiqueta : {QStringLiteral("p1"), QStringLiteral("p2")}) {
        auto *processo = new QProcess;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert("QXS_TESTE_LOG", arquivo);
        processo->setProcessEnvironment(ambiente);
        processo->start(QStringLiteral(QXS_TESTE_PROGRAMA), {etiqueta});
        processos << processo;
    }
    const auto escreve = [&](const QString &etiqueta) {
        for (int i = 1; i <= 1000; ++i) escreveLog(arquivo, etiqueta + QStringLiteral(" %1").arg(i));
    };
    std::thread t1(escreve, QStringLiteral("t1"));
    std::thread t2(escreve, QStringLiteral("t2"));
    t1.join();
    t2.join();
    for (QProcess *processo : processos) {
        // The children must have ended before the file is read, or lines still to come would count
        // as lost.
        EXPECT_TRUE(processo->waitForFinished(120000));
        EXPECT_EQ(processo->exitCode(), 0) << processo->readAllStandardError().toStdString();
        delete processo;
    }
    const QList<QByteArray> linhas = leArquivo(arquivo).split('\n');
    std::set<QByteArray> vistas;
    for (const QByteArray &linha : linhas) {
        if (linha.isEmpty()) continue;
        ASSERT_TRUE(linha.endsWith('\r')) << linha.toStdString();
        // The first "] : " closes the time, since the date's bracket is followed by " [". Skipping
        // its four characters and dropping the CR leaves a text such as "t1 5".
        const qsizetype inicio = linha.indexOf("] : ");
        ASSERT_GT(inicio, 0) << linha.toStdString();
        EXPECT_TRUE(vistas.insert(linha.mid(inicio + 4).chopped(1)).second) << linha.toStdString();
    }
    // With no duplicates, 4 x 1000 distinct texts mean that none was lost or merged into another.
    EXPECT_EQ(vistas.size(), 4000u);
    for (const char *etiqueta : {"p1", "p2", "t1", "t2"})
        for (const int i : {1, 500, 1000})
            EXPECT_EQ(vistas.count(QByteArray(etiqueta) + ' ' + QByteArray::number(i)), 1u) << etiqueta << i;
}

TEST(PegaIDSessao, IsTheLoginSessionOfTheProcess) {
    bool numero = false;
    // 4294967295 is the kernel's mark for a process with no login session, and a missing file
    // fails to parse; both are expected as 0.
    const quint32 sessao = leArquivo("/proc/self/sessionid").trimmed().toUInt(&numero);
    EXPECT_EQ(pegaIDSessao(), numero && sessao != 4294967295u ? sessao : 0u);
}

TEST(GetTThreadsCount, CountsTheThreadsOfAProcess) {
    const auto proprio = static_cast<std::uint32_t>(::getpid());
    // The count is taken as a base, not assumed to be 1, because the test process may have other
    // threads.
    const std::int32_t antes = getTThreadsCount(proprio);
    EXPECT_GE(antes, 1);
    std::promise<void> fim;
    std::promise<void> comecou;
    // The thread stays blocked on fim, so it exists while the count is taken; comecou tells that
    // it is running.
    std::thread extra([&] {
        comecou.set_value();
        fim.get_future().wait();
    });
    comecou.get_future().wait();
    EXPECT_EQ(getTThreadsCount(proprio), antes + 1);
    // Must come before join, which would otherwise wait for a thread that waits for fim.
    fim.set_value();
    extra.join();

    QProcess filho;
    filho.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(filho.waitForStarted());
    EXPECT_EQ(getTThreadsCount(static_cast<std::uint32_t>(filho.processId())), 1);
    filho.kill();
    filho.waitForFinished();

    EXPECT_EQ(getTThreadsCount(0x7FFFFFF0u), 0);  // above any pid the system gives
    EXPECT_EQ(getTThreadsCount(0), 0);
}

// A stub xdg-open first on PATH: it writes its one argument to a file, then stays a while.
class AbreURLTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The stub writes under a temporary name and renames it, so that the file is whole once it
        // is seen. The .fim file marks the stub's end, about 2 s later.
        const QString stub = pasta_.write("bin/xdg-open",
                                          "#!/bin/sh\n"
                                          "printf '%s' \"$1\" > \"$QXS_TESTE_URL.tmp\"\n"
                                          "mv \"$QXS_TESTE_URL.tmp\" \"$QXS_TESTE_URL\"\n"
                                          "sleep 2\n"
                                          "touch \"$QXS_TESTE_URL.fim\"\n");
        ::chmod(QFile::encodeName(stub).constData(), 0755);
    }
    qxs::testing::TempDir pasta_;
};

TEST_F(AbreURLTest, HandsTheExactTextToXdgOpenWithoutWaiting) {
    // The rest of PATH is kept, as the stub itself needs mv, sleep and touch.
    VariavelTemporaria caminho("PATH", QFile::encodeName(pasta_.file("bin")) + ":" + qgetenv("PATH"));
    const QStringList textos = {QStringLiteral("https://exemplo.com.br/a?b=1&c=2"),
                                QStringLiteral("documento com brancos \"aspas\"; e & mais.pdf"),
                                QStringLiteral("-opcao")};
    int n = 0;
    for (const QString &texto : textos) {
        const QString destino = pasta_.file(QStringLiteral("url%1").arg(++n));
        VariavelTemporaria url("QXS_TESTE_URL", QFile::encodeName(destino));
        abreURL(texto);
        EXPECT_FALSE(QFile::exists(destino + ".fim"));  // returned before the stub ended
        ASSERT_TRUE(esperaAte([&] { return QFile::exists(destino); }));
        EXPECT_EQ(QString::fromUtf8(leArquivo(destino)), texto);
    }
}

TEST_F(AbreURLTest, AnEmptyTextStartsNothingAndAMissingXdgOpenIsNoError) {
    VariavelTemporaria caminho("PATH", QFile::encodeName(pasta_.file("bin")) + ":" + qgetenv("PATH"));
    const QString destino = pasta_.file("url-vazia");
    {
        VariavelTemporaria url("QXS_TESTE_URL", QFile::encodeName(destino));
        abreURL(QString());
        // Absence cannot be polled for, so a stub started by mistake gets time to write its file.
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(QFile::exists(destino));
    }
    // Replaces PATH completely, so that neither the stub nor an installed xdg-open can be found.
    VariavelTemporaria semNada("PATH", QFile::encodeName(pasta_.file("vazia")));
    EXPECT_NO_THROW(abreURL(QStringLiteral("https://exemplo.com.br")));
}

}  // namespace
}  // namespace qxs::utility
