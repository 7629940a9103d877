// The parts of the integration class and of the trace that need no server: version verdicts, the
// status-monitor statement per kind, trace lines and files, the source passwords, the day schedule, the
// database date statements and the process values.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <vector>

#include "rpc/dispatcher.h"
#include "rpc/errors.h"
#include "rtl/clock.h"
#include "rtl/datetime.h"
#include "server/catalogue.h"
#include "server/day_schedule.h"
#include "server/mestrio_dispatcher.h"
#include "server/qxss.h"
#include "server/server_secrets.h"
#include "server/source_password.h"
#include "server/sql_trace.h"
#include "server/status_monitor.h"
#include "settings/registry.h"
#include "testsupport/temp_dir.h"

namespace qxs::server {
namespace {

// Gives just the nine permission bits, since the mask 0777 drops the file type. A failed stat
// gives -1, which no real mode equals, so a missing file fails a comparison with 0600 instead of
// passing by chance.
int modo(const QString &arquivo) {
    struct stat st {};
    if (::stat(QFile::encodeName(arquivo).constData(), &st) != 0) return -1;
    return int(st.st_mode & 0777);
}

TEST(QxSSVersions, ComparedPartByPartAsNumbers) {
    struct Caso {
        const char *a, *b;
        int esperado;
    };
    for (const Caso &c : std::initializer_list<Caso>{{"1.10.0.0", "1.9.0.0", 1},
                                                     {"1.9.0.0", "1.10.0.0", -1},
                                                     {"5.19", "5.2", 1},
                                                     {"1.0.0.3", "1.0.0.3", 0},
                                                     {"1.0", "1.0.0.0", 0},
                                                     {"1.0.0.1", "0.0.0.0", 1},
                                                     {"2.01", "2.1", 0},
                                                     {"1.2.3.4.5", "1.2.3.4", 1},
                                                     {"99999999999999999999.1", "99999999999999999998.9", 1},
                                                     {"1.0.b", "1.0.a", 1}}) {
        EXPECT_EQ(comparaVersoes(c.a, c.b), c.esperado) << c.a << " vs " << c.b;
    }
    // Text order would choose "5.9" here. An empty list has no highest version, so the result
    // tests as false rather than being an empty or zero version.
    EXPECT_EQ(maiorVersao({"5.2", "5.19", "5.9"}), QString("5.19"));
    EXPECT_FALSE(maiorVersao({}));
}

TEST(QxSSVersions, VerdictsOfTheProgramAndOfTheDatabase) {
    // The sign of the comparison chooses the verdict: a greater first version gives NOK1, a
    // smaller one NOK2, and equal versions OK. An absent first version also gives OK, so a missing
    // value does not block.
    EXPECT_EQ(veredictoVersao(QString("1.10.0.0"), "1.9.0.0"), "NOK1");
    EXPECT_EQ(veredictoVersao(QString("1.0.0.1"), "0.0.0.0"), "NOK1");
    EXPECT_EQ(veredictoVersao(QString("1.0.0.1"), "1.0.0.2"), "NOK2");
    EXPECT_EQ(veredictoVersao(QString("1.0.0.3"), "1.0.0.3"), "OK");
    EXPECT_EQ(veredictoVersao(std::nullopt, "1.0.0.3"), "OK");

    // The database kind changes the verdict. ORACLE tells both directions apart with NOK1 and
    // NOK2, INTERBASE answers a greater first version with a plain NOK, and SQLSERVER accepts a
    // smaller first version as OK.
    EXPECT_EQ(veredictoVersaoBD(QString("5.19"), QString("5.2"), "ORACLE"), "NOK1");
    EXPECT_EQ(veredictoVersaoBD(QString("5.2"), QString("5.19"), "ORACLE"), "NOK2");
    EXPECT_EQ(veredictoVersaoBD(QString("5.19"), QString("5.2"), "INTERBASE"), "NOK");
    EXPECT_EQ(veredictoVersaoBD(QString("5.2"), QString("5.19"), "SQLSERVER"), "OK");
    // A version missing on either side leaves nothing to compare, and the verdict is OK.
    EXPECT_EQ(veredictoVersaoBD(std::nullopt, QString("5.2"), "ORACLE"), "OK");
    EXPECT_EQ(veredictoVersaoBD(QString("5.2"), std::nullopt, "INTERBASE"), "OK");
}

TEST(QxSSStatusMonitor, StatementPerKind) {
    const QString oracle = sqlStatusMonitor("ORACLE", "1.0.0.3");
    // Subtracting two Oracle DATE values gives a number of days, so the limit is 90 * 0.000012 =
    // 0.00108 days, about 93 seconds. Without the cast, a TIMESTAMP column would turn the
    // difference into an INTERVAL, which cannot be compared with a number.
    EXPECT_TRUE(oracle.contains("(SYSDATE - CAST(MO.DTR_STATUS AS DATE)) > 90 * 0.000012"));
    EXPECT_FALSE(oracle.contains("CURRENT_TIMESTAMP"));
    // Oracle refuses the (+) notation in a query block that also uses ANSI joins, so the statement
    // has to keep to LEFT JOIN throughout.
    EXPECT_FALSE(oracle.contains("(+)"));
    EXPECT_TRUE(oracle.contains("LEFT JOIN ZKB_PARAMETRO PA ON PA.NUMERO_DN = MO.NUMERO_DN"));
    EXPECT_TRUE(oracle.contains("'00000', 'Servidor', 'Servidor de Integração (Mestrio/Pontelar)', SYSDATE"));
    EXPECT_TRUE(oracle.contains(
        ", 'A', '1.0.0.3', (SELECT VE.VERSAO FROM QXS_VERSAO VE WHERE VE.PROGRAMA = 'Mestrio')"));
    // A plain UNION removes duplicate rows, which UNION ALL would let through.
    EXPECT_TRUE(oracle.contains(" UNION SELECT "));
    EXPECT_FALSE(oracle.contains("UNION ALL"));

    const QString sqlServer = sqlStatusMonitor("SQLSERVER", "1.0.0.3");
    // In SQL Server the difference of two datetime values is itself a datetime; the cast to FLOAT
    // turns it into a number of days.
    EXPECT_TRUE(sqlServer.contains("CAST(CURRENT_TIMESTAMP - MO.DTR_STATUS AS FLOAT) AS DIFERENCA"));
    const QString firebird = sqlStatusMonitor("INTERBASE", "1.0.0.3");
    // Here the difference of two timestamps is already a number of days, so the expression needs
    // no cast.
    EXPECT_TRUE(firebird.contains("(CURRENT_TIMESTAMP - MO.DTR_STATUS) AS DIFERENCA"));
    EXPECT_TRUE(
        firebird.contains("WHEN 'Integracao qxs_comando' THEN 'Envidor' WHEN 'Monitor qxs_comando' THEN "
                          "'Escutor' WHEN 'Collectors Ouvex' THEN 'Colektra'"));
    // The version is a literal of the statement, quotes doubled.
    EXPECT_TRUE(sqlStatusMonitor("INTERBASE", "1'0").contains("'1''0'"));
}

TEST(QxSSTrace, LinesAreCollapsedAndDriverTracesDropped) {
    // Blanks at both ends go and each inner run shrinks to one, which keeps a statement on a
    // single tidy line.
    EXPECT_EQ(linhaRastreada("  select   *  from    QXS_LOG  "), QString("select * from QXS_LOG"));
    // The collapsing does not look at quotes, so blanks inside a string literal shrink as well. A
    // traced line is therefore for reading and may differ from the statement that ran.
    EXPECT_EQ(linhaRastreada("update X set A = 'a     b'"), QString("update X set A = 'a b'"));
    // Driver lines are recognised by how they begin, and the last sample shows that leading blanks
    // do not hide the prefix. A dropped line gives an empty result, not an empty string.
    for (const char *rastro : {"OCI: call", "INTERBASE - isc_dsql_execute", "OLEDB x", "DB2 - y", "  OCI z"})
        EXPECT_FALSE(linhaRastreada(rastro)) << rastro;
    // The prefix test is case-sensitive, and for DB2 the hyphen is part of the prefix. Both rules
    // keep ordinary statements that merely start with similar letters.
    EXPECT_TRUE(linhaRastreada("oci lower case is a statement"));
    EXPECT_TRUE(linhaRastreada("DB2 without the hyphen"));
}

TEST(QxSSTrace, StrictSessionIds) {
    // The id is turned into a number, so leading zeros vanish: "007" and "7" mean the same session
    // and the same file.
    EXPECT_EQ(idSessaoMonitor("12"), 12);
    EXPECT_EQ(idSessaoMonitor("007"), 7);
    // The id ends up in a file name such as Monitor42.txt, so nothing but plain ASCII digits
    // passes: no sign, blank, dot or path, and not the full-width digit at the end of the list.
    // Twenty nines are digits but overflow a 64-bit integer, so they are refused too instead of
    // wrapping round.
    for (const char *ruim :
         {"", "12a", "-1", "+1", " 1", "1 ", "../etc/passwd", "1.0", "99999999999999999999", "１"})
        EXPECT_FALSE(idSessaoMonitor(ruim)) << ruim;
}

TEST(QxSSTrace, FileHoldsTheLinesSinceTheLastSwitchWithMode0600) {
    qxs::testing::TempDir pasta;
    const rtl::DateTime momento = rtl::encodeDateTime(2026, 12, 17, 9, 5, 3, 0);
    // The clock stands still while this object lives, which makes the time stamps below exact. The
    // lambda captures the moment by reference, so the moment has to be declared first and thus
    // outlive the clock.
    rtl::ScopedClock relogio([&] { return momento; });
    RastreioSQL rastreio(pasta.path(), 42);
    // The file name comes from the folder and the session id alone, and is known before any file
    // exists.
    EXPECT_EQ(rastreio.arquivo(), pasta.file("Monitor42.txt"));

    rastreio.registra("select 1 from RDB$DATABASE");  // off: nothing
    EXPECT_FALSE(QFile::exists(rastreio.arquivo()));
    // With no file the reader gives an empty result, so a caller can tell a session that was never
    // traced from one with an empty trace.
    EXPECT_FALSE(leArquivoMonitor(pasta.path(), 42));

    rastreio.habilita(true);
    rastreio.registra("select  A,   B from T");
    // This driver line falls between two statements and must leave no gap or time stamp in the
    // file.
    rastreio.registra("OCI internal call");
    rastreio.registra("delete from T");
    EXPECT_EQ(modo(rastreio.arquivo()), 0600);
    // The comparison covers the whole file: day/month/year with padded parts, one blank before the
    // hyphen and two after it, the collapsed statement, and CR LF at the end of every line, the
    // last included.
    EXPECT_EQ(*leArquivoMonitor(pasta.path(), 42),
              "17/12/2026 09:05:03 -  select A, B from T\r\n17/12/2026 09:05:03 -  delete from T\r\n");

    // Off keeps the file as it is; on again starts it anew at the first line.
    rastreio.habilita(false);
    rastreio.registra("select 2 from T");
    EXPECT_TRUE(leArquivoMonitor(pasta.path(), 42)->contains("delete from T"));
    rastreio.habilita(true);
    rastreio.registra("select 3 from T");
    // Two earlier statements and the one issued while the trace was off are all gone, which shows
    // that the restart truncates the file rather than appending to it.
    EXPECT_EQ(*leArquivoMonitor(pasta.path(), 42), "17/12/2026 09:05:03 -  select 3 from T\r\n");

    // A file left with a looser mode is tightened at the next line.
    ASSERT_TRUE(QFile::setPermissions(
        rastreio.arquivo(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    rastreio.registra("select 4 from T");
    // The file stood at 0604 before this line was traced. The mode must therefore be enforced on
    // an existing file as well, since a mode given at creation has no effect on a file that is
    // already there.
    EXPECT_EQ(modo(rastreio.arquivo()), 0600);
}

TEST(QxSSTrace, ATraceNeverWritesThroughASymbolicLink) {
    qxs::testing::TempDir pasta;
    pasta.write("alvo.txt", "intacto");
    // The link takes the exact name that session 5 would use for its trace. Opening that name in
    // the ordinary way would follow the link and write into alvo.txt.
    ASSERT_TRUE(QFile::link(pasta.file("alvo.txt"), pasta.file("Monitor5.txt")));
    RastreioSQL rastreio(pasta.path(), 5);
    rastreio.habilita(true);
    // The call has to return normally even though the line cannot be stored, because tracing runs
    // alongside the statement being traced.
    rastreio.registra("select 1 from T");
    QFile alvo(pasta.file("alvo.txt"));
    ASSERT_TRUE(alvo.open(QIODevice::ReadOnly));
    EXPECT_EQ(alvo.readAll(), "intacto");
}

TEST(QxSSSourcePassword, EncryptedOnceWithAKeyMadeOnFirstUse) {
    settings::Registry maquina(settings::Hive::Machine);
    const QString chave = QString::fromLatin1(kChaveMestrio);
    // Removing the stored key makes the next encryption the first use. The machine registry is
    // shared with the other tests, so the key is removed at the end as well.
    maquina.deleteValue(chave, kValorChaveSenhasOrigem);

    // This call creates the key and stores it before returning; the checks below find it in the
    // registry and decrypt with it.
    const QString cifrada = cifraSenhaOrigem("segredo-da-origem");
    ASSERT_TRUE(cifrada.startsWith("ENC:"));
    EXPECT_FALSE(cifrada.contains("segredo"));
    // The file behind the registry key holds the encryption key in readable form, so it must be
    // open to its owner alone.
    EXPECT_EQ(modo(maquina.filePath(chave)), 0600);
    EXPECT_TRUE(maquina.readString(chave, kValorChaveSenhasOrigem).has_value());
    EXPECT_EQ(decifraSenhaOrigem(cifrada), QString("segredo-da-origem"));

    // A fresh nonce each time; an encrypted value is never encrypted again; empty stays empty.
    EXPECT_NE(cifraSenhaOrigem("segredo-da-origem"), cifrada);
    // The "ENC:" prefix marks a value as done. Callers can therefore pass a password through
    // again, for instance when saving an unchanged record, without wrapping it twice.
    EXPECT_EQ(cifraSenhaOrigem(cifrada), cifrada);
    EXPECT_EQ(cifraSenhaOrigem(""), "");
    // Text outside Latin-1, such as the check mark, must survive the round trip, so the password
    // cannot pass through an 8-bit character set on the way.
    EXPECT_EQ(decifraSenhaOrigem(cifraSenhaOrigem("ção ✓")), QString("ção ✓"));

    // Clear values written by the installers are still accepted.
    EXPECT_EQ(decifraSenhaOrigem("senha-clara"), QString("senha-clara"));

    // An altered value, garbage, or a value of another server's key does not decrypt.
    QByteArray bytes = QByteArray::fromBase64(cifrada.mid(4).toLatin1());
    // After the four characters of "ENC:" are cut off, one bit in the middle byte is flipped.
    // Decryption has to notice this and give no result, rather than return a slightly wrong
    // password.
    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 1);
    EXPECT_FALSE(decifraSenhaOrigem("ENC:" + QString::fromLatin1(bytes.toBase64())));
    EXPECT_FALSE(decifraSenhaOrigem("ENC:!!nao-e-base64"));
    EXPECT_FALSE(decifraSenhaOrigem("ENC:"));
    // The replacement key has a proper length but other contents, so the earlier value fails on
    // its authenticity and not on the form of the key.
    maquina.writeSecret(chave, kValorChaveSenhasOrigem, QString::fromLatin1(QByteArray(32, 'x').toBase64()));
    EXPECT_FALSE(decifraSenhaOrigem(cifrada));
    maquina.writeSecret(chave, kValorChaveSenhasOrigem, "curta");
    // A stored key that cannot be used raises an error. Quietly making a new one would leave every
    // value encrypted earlier unreadable.
    EXPECT_THROW(cifraSenhaOrigem("x"), SenhaOrigemError);
    maquina.deleteValue(chave, kValorChaveSenhasOrigem);
}

// Runs the step in `quantos` child processes released at the same moment and gives what each returned
// (empty when it failed), in the children's order.
QList<QByteArray> emProcessosJuntos(int quantos, const std::function<QByteArray(int)> &passo) {
    // This pipe is the starting gate. Nothing is ever written to it; children block reading it,
    // and end-of-file arrives once no process holds the write end. Each child must close its own
    // copy, or it would wait for itself forever.
    int largada[2];
    if (::pipe(largada) != 0) return {};
    // The parent keeps the process id to wait on and the read end of the pipe that carries this
    // child's answer.
    struct Filho {
        pid_t pid;
        int saida;
    };
    std::vector<Filho> filhos;
    for (int i = 0; i < quantos; ++i) {
        int resposta[2];
        // When a pipe or a process cannot be made, the loop stops and the children already started
        // still run and are collected. The result is then shorter than requested, which is why
        // callers check its size before indexing.
        if (::pipe(resposta) != 0) break;
        const pid_t pid = ::fork();
        // The child must never return into the test framework, or the remaining tests would run
        // twice. It leaves through _exit, which also skips static destructors and the flushing of
        // buffers copied from the parent.
        if (pid == 0) {
            ::close(largada[1]);
            ::close(resposta[0]);
            char c;
            // The loop ends at end-of-file, when the parent closes the last write end after
            // forking the whole group.
            while (::read(largada[0], &c, 1) > 0) {
            }
            QByteArray saida;
            // An exception must not unwind out of the child's branch. A step that throws leaves
            // the answer empty, and an empty answer is what the caller sees as failure.
            try {
                saida = passo(i);
            } catch (...) {
            }
            // A partial write makes the exit code 1, so the parent discards a truncated answer.
            const bool escreveu =
                ::write(resposta[1], saida.constData(), size_t(saida.size())) == ssize_t(saida.size());
            ::_exit(escreveu ? 0 : 1);
        }
        ::close(resposta[1]);
        if (pid < 0) {
            ::close(resposta[0]);
            break;
        }
        filhos.push_back({pid, resposta[0]});
    }
    ::close(largada[0]);
    ::close(largada[1]);  // every child starts now
    QList<QByteArray> saidas;
    for (const Filho &filho : filhos) {
        QByteArray saida;
        char bloco[512];
        // Reading comes before waiting, so a child with an answer larger than the pipe's buffer is
        // not stuck. End-of-file comes when this child exits, since the parent closed its copy of
        // the write end before forking the next one.
        for (ssize_t n; (n = ::read(filho.saida, bloco, sizeof bloco)) > 0;) saida.append(bloco, n);
        ::close(filho.saida);
        int estado = 0;
        // An answer counts only from a child that ended normally with code 0. One killed by a
        // signal gives an empty entry, which keeps the positions of the others.
        const bool terminou =
            ::waitpid(filho.pid, &estado, 0) == filho.pid && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
        saidas.append(terminou ? saida : QByteArray());
    }
    return saidas;
}

// One round may pass by lucky timing, so the race is run several times, each from a state without
// the stored value.
constexpr int kRodadas = 6;
constexpr int kProcessos = 8;

// Processes that start at the same time on a server without a key make one key between them: every
// value any of them encrypted decrypts with the key that stays.
TEST(QxSSSourcePassword, ProcessesStartingTogetherMakeOneKey) {
    settings::Registry maquina(settings::Hive::Machine);
    const QString chave = QString::fromLatin1(kChaveMestrio);
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        maquina.deleteValue(chave, kValorChaveSenhasOrigem);
        const QList<QByteArray> cifradas = emProcessosJuntos(
            kProcessos, [](int i) { return cifraSenhaOrigem(QStringLiteral("senha-%1").arg(i)).toLatin1(); });
        // This has to stop the test, because the loop below indexes up to kProcessos.
        ASSERT_EQ(cifradas.size(), kProcessos);
        for (int i = 0; i < kProcessos; ++i) {
            ASSERT_TRUE(cifradas[i].startsWith("ENC:")) << "process " << i;
            // The parent decrypts after every child has ended, with the key that is stored by
            // then. A child whose key had been overwritten by another's would have its value fail
            // here.
            EXPECT_EQ(decifraSenhaOrigem(QString::fromLatin1(cifradas[i])), QStringLiteral("senha-%1").arg(i))
                << "round " << rodada << ", process " << i;
        }
    }
    maquina.deleteValue(chave, kValorChaveSenhasOrigem);
}

// Set-ups that run together generate one remote-call password between them: each hands the client
// programs the password that the server keeps.
TEST(ServerSecrets, SetUpsRunningTogetherGenerateOnePassword) {
    settings::Registry maquina(settings::Hive::Machine);
    const QString chave = QString::fromLatin1(kChaveMestrio);
    for (int rodada = 0; rodada < kRodadas; ++rodada) {
        maquina.deleteValue(chave, kValorSenhaRemota);
        const QList<QByteArray> senhas =
            emProcessosJuntos(kProcessos, [](int) { return garanteSegredos().senhaRemota.toUtf8(); });
        ASSERT_EQ(senhas.size(), kProcessos);
        // Read back by a separate function after the children have ended, so it is the stored
        // password and not one that a child merely returned.
        const QByteArray guardada = leSegredos().senhaRemota.toUtf8();
        // Without this check, failed children with empty answers would match an empty stored
        // password and the test would pass.
        ASSERT_FALSE(guardada.isEmpty());
        for (int i = 0; i < kProcessos; ++i)
            EXPECT_EQ(senhas[i], guardada) << "round " << rodada << ", process " << i;
    }
    maquina.deleteValue(chave, kValorSenhaRemota);
}

// The transport's limits for connections without a session come from the server's settings; a missing or
// unusable value keeps the default (30 s, 256 in all, 16 from one address).
TEST(ServerSecrets, TransportLimitsFromTheSettings) {
    settings::Registry maquina(settings::Hive::Machine);
    const QString chave = QString::fromLatin1(kChaveMestrio);
    // The three rows cover absent values, usable ones, and values that are present but zero or
    // negative. Times are in milliseconds, so 30000 is the 30-second default.
    const struct {
        std::optional<qint32> tempo, semSessao, porEndereco;
        qint64 tempoEsperado;
        int semSessaoEsperado, porEnderecoEsperado;
    } casos[] = {
        {std::nullopt, std::nullopt, std::nullopt, 30000, 256, 16},
        {5000, 10, 4, 5000, 10, 4},
        {0, -1, 0, 30000, 256, 16},
    };
    const char *const valores[] = {kValorTempoAutenticacao, kValorMaxConexoesSemSessao,
                                   kValorMaxConexoesSemSessaoPorEndereco};
    for (const auto &c : casos) {
        // Values written for the previous row would otherwise remain: the 5000, 10 and 4 of the
        // second row must not reach the third.
        for (const char *valor : valores) maquina.deleteValue(chave, valor);
        // The condition asks whether a value is present, not whether it is non-zero, so the 0 of
        // the third row really is written.
        if (c.tempo) maquina.writeInteger(chave, kValorTempoAutenticacao, *c.tempo);
        if (c.semSessao) maquina.writeInteger(chave, kValorMaxConexoesSemSessao, *c.semSessao);
        if (c.porEndereco) maquina.writeInteger(chave, kValorMaxConexoesSemSessaoPorEndereco, *c.porEndereco);
        const LimitesTransporte l = leLimitesTransporte();
        EXPECT_EQ(l.autenticacao.count(), c.tempoEsperado);
        EXPECT_EQ(l.semSessao, c.semSessaoEsperado);
        EXPECT_EQ(l.semSessaoPorEndereco, c.porEnderecoEsperado);
    }
    for (const char *valor : valores) maquina.deleteValue(chave, valor);
}

AgendaProcesso agenda(const char *tipo, int quantidade, int intervalo, rtl::DateTime hora) {
    AgendaProcesso a;
    a.tipo = tipo;
    a.quantidadeExecucoes = quantidade;
    a.intervaloMinutos = intervalo;
    // 30 December 1899 is day zero of the Delphi date scale, so this start is a bare time of day.
    // The schedule has to apply it to the day being planned.
    a.horaInicial = rtl::encodeDate(1899, 12, 30) + hora;
    // Every weekday starts enabled; a test switches off the one it needs.
    a.diasSemana.fill("S");
    return a;
}

// Turns runs into text to the second, so that expected lists are easy to read and a failure shows
// the times instead of raw numbers.
QStringList horas(const std::vector<rtl::DateTime> &execucoes) {
    QStringList texto;
    for (const rtl::DateTime e : execucoes) {
        int h, m, s, ms;
        rtl::decodeTime(e, h, m, s, ms);
        texto << QString::asprintf("%02d:%02d:%02d", h, m, s);
    }
    return texto;
}

TEST(QxSSDaySchedule, RunsOfTheDay) {
    const rtl::DateTime quinta = rtl::encodeDate(2026, 12, 17);  // a Thursday
    const auto as = [&](int h, int m, int s = 0) { return quinta + rtl::encodeTime(h, m, s, 0); };

    // Repeating: 23:30 every 10 minutes, the last before midnight at 23:50.
    EXPECT_EQ(horas(execucoesDoDia(agenda("C", 0, 10, rtl::encodeTime(23, 30, 0, 0)), as(23, 0))),
              (QStringList{"23:30:00", "23:40:00", "23:50:00"}));
    // Only the runs after the current time.
    EXPECT_EQ(horas(execucoesDoDia(agenda("C", 0, 10, rtl::encodeTime(23, 30, 0, 0)), as(23, 40))),
              (QStringList{"23:50:00"}));
    // Fixed, three runs, interval 1 taken as 2.
    EXPECT_EQ(horas(execucoesDoDia(agenda("F", 3, 1, rtl::encodeTime(8, 0, 0, 0)), as(7, 0))),
              (QStringList{"08:00:00", "08:02:00", "08:04:00"}));
    // For the fixed type the count is the limit, so zero means no runs. The repeating type ignores
    // it: the schedules above also pass 0 and run until the end of the day.
    EXPECT_TRUE(execucoesDoDia(agenda("F", 0, 5, rtl::encodeTime(8, 0, 0, 0)), as(7, 0)).empty());
    // 23:50:01 is the last start: a run at 23:50:01 is kept, one at 23:50:02 is not.
    EXPECT_EQ(horas(execucoesDoDia(agenda("C", 0, 2, rtl::encodeTime(23, 46, 1, 0)), as(23, 0))),
              (QStringList{"23:46:01", "23:48:01", "23:50:01"}));
    EXPECT_EQ(horas(execucoesDoDia(agenda("C", 0, 2, rtl::encodeTime(23, 46, 2, 0)), as(23, 0))),
              (QStringList{"23:46:02", "23:48:02"}));
    // Repeating from midnight every 2 minutes: the series ends at 23:50 (the run at 00:00 is not later
    // than now).
    const auto dia = execucoesDoDia(agenda("C", 0, 2, 0), quinta);
    // 23:50 is minute 1430, and 1430 / 2 = 715 runs from 00:02 to 23:50. Including midnight would
    // give 716.
    EXPECT_EQ(dia.size(), 715u);
    EXPECT_EQ(horas(dia).last(), "23:50:00");

    AgendaProcesso semQuinta = agenda("F", 1, 2, 0);
    EXPECT_TRUE(rodaNoDia(semQuinta, quinta));
    // The weekday flags count from Sunday as 0, which puts Thursday at index 4.
    semQuinta.diasSemana[4] = "N";  // EXEC_QUI
    EXPECT_FALSE(rodaNoDia(semQuinta, quinta));
    EXPECT_TRUE(rodaNoDia(semQuinta, quinta + 1));
    // The column names follow the same order as the flags, so one index serves both; reordering
    // either list alone would shift the days.
    EXPECT_STREQ(kColunasDiaSemana[4], "EXEC_QUI");
}

TEST(QxSSDatabaseDate, OracleTextsAndTheOtherKinds) {
    // Oracle delivers the date as day/month/year text, the form that leDataOracle reads back
    // below.
    EXPECT_EQ(sqlDataBD("ORACLE"), "select TO_CHAR(SYSDATE, 'DD/MM/RRRR') from DUAL");
    EXPECT_EQ(sqlDataHoraBD("ORACLE"), "select SYSDATE from DUAL");
    // The kind must match exactly. Lower case or a trailing blank is not Oracle here and gets the
    // general statement.
    for (const char *outro : {"INTERBASE", "SQLSERVER", "oracle", "ORACLE "}) {
        EXPECT_EQ(sqlDataBD(outro),
                  "SELECT cast(CURRENT_TIMESTAMP as date) Campo1 from GER_DBVERSAO where VERSAO is not null");
        EXPECT_EQ(sqlDataHoraBD(outro),
                  "SELECT CURRENT_TIMESTAMP from GER_DBVERSAO where VERSAO is not null");
    }
    // dd/MM/yyyy whatever the format settings say.
    EXPECT_EQ(leDataOracle("03/02/2026"), rtl::encodeDate(2026, 2, 3));
    // Day and month need two digits, and the date must exist: 31/02/2026 is refused instead of
    // rolling over into March.
    for (const char *ruim : {"2026-02-03", "31/02/2026", "3/2/2026", ""})
        EXPECT_THROW(leDataOracle(ruim), std::invalid_argument) << ruim;
}

TEST(QxSSServerValues, MemoryAndThreadsFromProcStatus) {
    // VmPeak comes first and looks just like VmRSS, so the value has to be found by its label. The
    // tab and padding before the number and the unit after it are not part of the value.
    const ValoresProcesso v =
        leValoresProcesso("Name:\tMestrio\nVmPeak:\t  900 kB\nVmRSS:\t   51234 kB\nThreads:\t7\n");
    EXPECT_EQ(v.memoriaKB, 51234);
    EXPECT_EQ(v.threads, 7);
    // Input without a Threads line gives 0 instead of an error.
    EXPECT_EQ(leValoresProcesso("").threads, 0);
}

TEST(QxSSDispatch, AKickFailureReachesTheCallerWithItsText) {
    TListaUnitDatasnap registro;
    AmbienteServidor ambiente;
    // The environment holds a plain pointer, so the registry object has to outlive it and the
    // dispatcher built from it.
    ambiente.registro = &registro;
    // The removal of a user is a replaceable function, which lets the test force the failure
    // without a server or a connection.
    ambiente.kickUser = [](qint64) -> bool {
        throw rpc::Error(QStringLiteral("Exception"), QStringLiteral("Erro ao remover conexão da lista"));
    };
    const std::shared_ptr<rpc::Dispatcher> d = criaDispatcher(ambiente);
    rpc::SessionObjects objetos;
    const rpc::CallContext contexto(7, 1, {});
    try {
        d->call(objetos, contexto, "TdmQxSS.KickUser", QCborArray{3});
        FAIL() << "no error";
    } catch (const rpc::Error &erro) {
        // The text must arrive unchanged, since it is what the caller gets to show.
        EXPECT_EQ(erro.text(), "Erro ao remover conexão da lista");
    }
    // Without a TdmConexaoMestrio the session's database methods end with an error.
    EXPECT_THROW(d->call(objetos, contexto, "TdmQxSS.DataBD", {}), rpc::Error);
    // A non-numeric trace id is an error; a never-traced one is false.
    EXPECT_THROW(d->call(objetos, contexto, "TdmQxSS.MostraMonitor", QCborArray{"12a"}), rpc::Error);
    // Switching a trace on applies the same strict id rule as reading one, so a path cannot stand
    // in for the id.
    EXPECT_THROW(d->call(objetos, contexto, "TdmQxSS.HabilitaMonitor", QCborArray{true, "../x"}), rpc::Error);
}

}  // namespace
}  // namespace qxs::server
