// The installers' copies of a package: where each file goes, what is kept, and what is a failure.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "arquivo_teste.h"
#include "qstring_printer.h"
#include "setup/execucao_instalacao.h"
#include "settings/registry.h"
#include "testsupport/temp_dir.h"

namespace qxs::setup {
namespace {

// Drives the copy steps of an installer run over real files in a temporary folder, then checks the
// disk, the run's failure list and its signals. The subclass republishes the run's copy methods so
// that tests can call them directly. The fixture builds the source and target folders, and its
// helpers write sources, the package list and the destination. A fixture test calls iniciaExecucao
// before copiaArquivos or gravaQuandoFalta, and calls it again before a further copy, because the
// failure counts asserted afterwards belong to the latest run alone.
class Execucao : public ExecucaoInstalacao {
public:
    using ExecucaoInstalacao::ExecucaoInstalacao;
    using ExecucaoInstalacao::copiaArquivos;
    using ExecucaoInstalacao::gravaQuandoFalta;
    using ExecucaoInstalacao::iniciaExecucao;
};

using testing::conteudo;
using testing::modo;

class CopiaPacote : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *p : {"atualiza", "programa", "web", "sistema"}) ASSERT_TRUE(QDir().mkpath(pasta.file(p)));
        // mkpath leaves the mode to the process's umask. A fixed 0755 keeps other accounts from
        // writing here whatever the environment, so copies that check the source are not refused
        // for the folder's sake.
        ASSERT_EQ(::chmod(QFile::encodeName(pasta.file("atualiza")).constData(), 0755), 0);
        // The run takes its system folder from this value, which is why the tests find the copied
        // driver under the temporary folder and not in a real system path.
        settings::Registry(settings::Hive::Machine).writeString(kChaveQxS, "PastaSistema", pasta.file("sistema"));
    }
    QString origem(const QString &nome, const QByteArray &bytes, mode_t m = 0644) {
        // The mode is set after the write, since a copy with the check on judges the source by its
        // permission bits and must not depend on the umask.
        const QString caminho = pasta.write("atualiza/" + nome, bytes);
        ::chmod(QFile::encodeName(caminho).constData(), m);
        return caminho;
    }
    // The two flags stand in the opposite order to the fields they fill: destino(false, true)
    // gives confere = false and pula = true. With confere on, a source that another account may
    // write is refused; with pula on, a web file already in the application list is not copied
    // again.
    DestinoCopia destino(bool confere = true, bool pula = false) const {
        return {"Copiando", pasta.file("atualiza"), pasta.file("programa"), pasta.file("web"), pula, confere};
    }
    QString lista(const QByteArray &texto) { return pasta.write("ArquivosDN.dat", texto); }

    // Must stay declared before execucao, whose initializer reads its path; members are destroyed
    // in reverse order, so the folder also outlives the run.
    qxs::testing::TempDir pasta;
    Execucao execucao{pasta.path()};
};

TEST_F(CopiaPacote, FilesGoToTheirFoldersWithModeTimeAndProgress) {
    const QString envidor = origem("Envidor", "programa novo", 0755);
    // The fields are access time, then modification time. They differ so that the check for
    // 1500000000 below proves that the modification time was carried over.
    const struct utimbuf antes {1600000000, 1500000000};
    ASSERT_EQ(::utime(QFile::encodeName(envidor).constData(), &antes), 0);
    origem("dbexpoda40.dll", "driver");
    origem("DBEXPSDA40.DLL", "outro");
    origem("Colektra", "web", 0755);
    QStringList textos;
    qint64 bytes = 0;
    QObject::connect(&execucao, &ExecucaoInstalacao::arquivoAtual, [&](const QString &t) { textos << t; });
    QObject::connect(&execucao, &ExecucaoInstalacao::andamentoArquivo, [&](qint64 c, qint64) { bytes = std::max(bytes, c); });

    execucao.iniciaExecucao();
    execucao.copiaArquivos(lista("[APLICACAO]=Envidor\r\n[WEB]=Colektra,dbexpoda40.dll,DBEXPSDA40.DLL\r\n"),
                           destino());
    EXPECT_TRUE(execucao.falhas().isEmpty()) << execucao.falhas().join('\n').toStdString();
    EXPECT_EQ(conteudo(pasta.file("programa/Envidor")), "programa novo");
    EXPECT_EQ(modo(pasta.file("programa/Envidor")), 0755u);
    EXPECT_EQ(QFileInfo(pasta.file("programa/Envidor")).lastModified().toSecsSinceEpoch(), 1500000000);
    EXPECT_EQ(conteudo(pasta.file("web/Colektra")), "web");
    EXPECT_EQ(conteudo(pasta.file("sistema/dbexpoda40.dll")), "driver");
    // The upper-case name is announced and causes no failure, yet it does not reach the system
    // folder, while the lower-case dbexpsda40.dll of the dealer package test does. The match on
    // driver names is therefore case-sensitive.
    EXPECT_FALSE(QFileInfo::exists(pasta.file("sistema/DBEXPSDA40.DLL")));
    // Texts follow the order of the list, with "o arquivo" for application files and plain
    // "arquivo" for web files. The empty text at the end clears the display.
    EXPECT_EQ(textos, (QStringList{"Copiando o arquivo Envidor", "Copiando arquivo Colektra",
                                   "Copiando arquivo dbexpoda40.dll", "Copiando arquivo DBEXPSDA40.DLL", ""}));
    // The largest count equals the 13 bytes of "programa novo", the longest source. A running
    // total over the four files would have reached 27 (13 + 3 + 6 + 5), so progress is counted per
    // file.
    EXPECT_EQ(bytes, 13);
}

// Linux refuses to open a running executable for writing, so overwriting it in place would fail.
// The copy has to put a new file under the name, which leaves the running process on the old one.
TEST_F(CopiaPacote, ARunningProgramIsReplaced) {
    const QString alvo = pasta.file("programa/Escutor");
    ASSERT_TRUE(QFile::copy("/bin/sleep", alvo));
    ASSERT_EQ(::chmod(QFile::encodeName(alvo).constData(), 0755), 0);
    QProcess rodando;
    rodando.start(alvo, {"30"});
    ASSERT_TRUE(rodando.waitForStarted());
    origem("Escutor", "nova versão", 0755);
    execucao.iniciaExecucao();
    execucao.copiaArquivos(lista("[APLICACAO]=Escutor\r\n"), destino());
    EXPECT_TRUE(execucao.falhas().isEmpty()) << execucao.falhas().join('\n').toStdString();
    EXPECT_EQ(conteudo(alvo), "nova versão");
    EXPECT_EQ(rodando.state(), QProcess::Running);
    rodando.kill();
    rodando.waitForFinished();
}

// Every kind of failure is reported with the file's name, and the other files are still copied.
TEST_F(CopiaPacote, RefusedMissingAndUntrustedFilesAreFailuresAndTheRestIsCopied) {
    origem("bom", "ok");
    origem("aberto", "qualquer conta escreve", 0666);
    pasta.write("x", "fora da pasta de atualização");
    execucao.iniciaExecucao(pasta.file("LogRenovo.txt"));
    // The order of the names fixes the indexes into falhas() below: 0 for ../x, 1 for falta, 2 for
    // aberto. The good file comes last to show that the run goes on after three failures.
    execucao.copiaArquivos(lista("[APLICACAO]=../x,falta,aberto,bom\r\n"), destino());
    ASSERT_EQ(execucao.falhas().size(), 3) << execucao.falhas().join('\n').toStdString();
    EXPECT_TRUE(execucao.falhas()[0].contains("[../x]"));
    EXPECT_TRUE(execucao.falhas()[1].contains(pasta.file("atualiza/falta")));
    EXPECT_TRUE(execucao.falhas()[2].contains(pasta.file("atualiza/aberto")));
    EXPECT_TRUE(execucao.falhas()[2].contains("outra conta"));
    EXPECT_EQ(conteudo(pasta.file("programa/bom")), "ok");
    EXPECT_FALSE(QFileInfo::exists(pasta.file("programa/aberto")));
    // The log holds one line per failure, ended by CR LF, because iniciaExecucao was given a log
    // path.
    const QStringList log = QString::fromLatin1(conteudo(pasta.file("LogRenovo.txt"))).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(log.size(), 3);
    EXPECT_TRUE(log[0].contains(QRegularExpression("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d : Nome de arquivo")))
        << log[0].toStdString();

    // A shared update folder that another account may write: nothing from it is copied.
    ASSERT_EQ(::chmod(QFile::encodeName(pasta.file("atualiza")).constData(), 0777), 0);
    execucao.iniciaExecucao();
    execucao.copiaArquivos(lista("[APLICACAO]=bom\r\n"), destino());
    EXPECT_EQ(execucao.falhas().size(), 1);
    // The server's own package folder is not checked.
    execucao.iniciaExecucao();
    // With confere off, even the 0666 file in the 0777 folder is copied.
    execucao.copiaArquivos(lista("[APLICACAO]=bom,aberto\r\n"), destino(false));
    EXPECT_TRUE(execucao.falhas().isEmpty()) << execucao.falhas().join('\n').toStdString();
}

// A copy that fails halfway (here the file-size limit of the process) leaves the old file as it was.
TEST_F(CopiaPacote, AFailedCopyKeepsTheOldFile) {
    pasta.write("programa/Envidor", "versão antiga");
    origem("Envidor", QByteArray(64 * 1024, 'n'), 0755);
    struct rlimit anterior {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &anterior), 0);
    // The default action of SIGXFSZ would end the test process. Ignored, it lets the write past
    // the limit fail with an error that the copy can report.
    const auto sinal = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limite = anterior;
    // Only the soft limit is lowered, so an unprivileged process can raise it again afterwards.
    // The source has 65536 bytes, so the write fails after part of it is on disk.
    limite.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limite), 0);
    execucao.iniciaExecucao();
    execucao.copiaArquivos(lista("[APLICACAO]=Envidor\r\n"), destino());
    ::setrlimit(RLIMIT_FSIZE, &anterior);
    ::signal(SIGXFSZ, sinal);
    // Limit and signal handling are restored before this assertion, which leaves the test when it
    // fails.
    ASSERT_EQ(execucao.falhas().size(), 1);
    EXPECT_TRUE(execucao.falhas()[0].startsWith("Erro ao copiar o arquivo [" + pasta.file("atualiza/Envidor")))
        << execucao.falhas()[0].toStdString();
    EXPECT_EQ(conteudo(pasta.file("programa/Envidor")), "versão antiga");
    // The old file must be the only entry: a partial copy left under another name would show up
    // here.
    EXPECT_EQ(QDir(pasta.file("programa")).entryList(QDir::Files), QStringList{"Envidor"});
}

TEST_F(CopiaPacote, TheDealerPackageCopiesAWebFileOfBothListsOnce) {
    for (const char *nome : {"a", "w", "dbexpsda40.dll"}) origem(nome, nome);
    QStringList textos;
    QObject::connect(&execucao, &ExecucaoInstalacao::arquivoAtual, [&](const QString &t) { textos << t; });
    execucao.iniciaExecucao();
    DestinoCopia d = destino(false, true);
    // Both lists now lead to the same folder, so copying w for each would write one target twice.
    // The web list's w is skipped, and dbexpsda40.dll still goes to the system folder.
    d.pastaWeb = d.pastaAplicacao = pasta.file("web");
    execucao.copiaArquivos(lista("[APLICACAO]=a,w\r\n[WEB]=w,dbexpsda40.dll\r\n"), d);
    EXPECT_TRUE(execucao.falhas().isEmpty());
    EXPECT_EQ(textos, (QStringList{"Copiando o arquivo a", "Copiando o arquivo w", "Copiando arquivo dbexpsda40.dll", ""}));
    EXPECT_EQ(conteudo(pasta.file("sistema/dbexpsda40.dll")), "dbexpsda40.dll");
}

// A name that differs only in case counts as present: Conexao.dat blocks conexao.dat, and no
// second file appears beside it. A missing folder is not created but reported as a failure with
// the full path.
TEST_F(CopiaPacote, FilesWrittenOnlyWhenMissingInAnyCase) {
    pasta.write("programa/Conexao.dat", "antigo");
    execucao.iniciaExecucao();
    execucao.gravaQuandoFalta(pasta.file("programa"), "conexao.dat", "novo");
    execucao.gravaQuandoFalta(pasta.file("programa"), "conexaopar.dat", "par", 0640);
    execucao.gravaQuandoFalta(pasta.file("nao-existe"), "sextan.ini", "x");
    EXPECT_EQ(conteudo(pasta.file("programa/Conexao.dat")), "antigo");
    EXPECT_FALSE(QFileInfo::exists(pasta.file("programa/conexao.dat")));
    EXPECT_EQ(conteudo(pasta.file("programa/conexaopar.dat")), "par");
    EXPECT_EQ(modo(pasta.file("programa/conexaopar.dat")), 0640u);
    ASSERT_EQ(execucao.falhas().size(), 1);
    EXPECT_TRUE(execucao.falhas()[0].contains(pasta.file("nao-existe/sextan.ini")));
}

// Without the ini file the given folder is returned. A path beginning with a backslash gets
// forward slashes and the drive root in front, so \ZK\Programas becomes QXS_DRIVE_ROOT plus
// /ZK/Programas; a Unix path is returned unchanged. Lines after the first are ignored.
TEST(PastaArquivosServidor, TheExecutablesFolderOrTheFirstLineOfSextanIni) {
    qxs::testing::TempDir pasta;
    EXPECT_EQ(PastaArquivosServidor(pasta.path()), pasta.path());
    pasta.write("Sextan.ini", "\\ZK\\Programas\r\nsegunda\r\n");
    EXPECT_EQ(PastaArquivosServidor(pasta.path()), qgetenv("QXS_DRIVE_ROOT") + "/ZK/Programas");
    pasta.write("Sextan.ini", "/opt/qorv\n");
    EXPECT_EQ(PastaArquivosServidor(pasta.path()), "/opt/qorv");
}

}  // namespace
}  // namespace qxs::setup
