// The server's configuration files: sextan.ini, ConexaoServidor.dat and senhabd.dat.
#include <gtest/gtest.h>

#include "qstring_printer.h"

#include <QDir>
#include <QFile>

#include "files/drive_path.h"
#include "server/server_config.h"
#include "testsupport/temp_dir.h"
#include "utility/scramblers.h"

namespace qxs::server {
namespace {

// Passed to the constructor as the database password to use when senhabd.dat supplies none.
const QString kSenhaPadrao = QStringLiteral("padrao-de-teste");

// The order matters: AbreArqIni settles the folder in which AbreArqDat then looks for the
// connection file. Both must succeed even though no sextan.ini is written here.
ConfiguracaoServidor leia(const testing::TempDir &pasta, const QByteArray &dat) {
    pasta.write(kArquivoConexao, dat);
    ConfiguracaoServidor c(pasta.path(), kSenhaPadrao);
    EXPECT_TRUE(c.AbreArqIni());
    EXPECT_TRUE(c.AbreArqDat());
    return c;
}

TEST(ConexaoServidorDat, KeyTable) {
    // The pointer to member lets each row name the field it checks, so one loop can test them all.
    struct Caso {
        const char *nome;
        QByteArray dat;
        QString ConfiguracaoServidor::*campo;
        QString esperado;
    };
    // The limits cut long values silently: 24 characters become 20 and 120 become 100. A port
    // counts only after the name VORTELINK, otherwise 233 stays. For the text encoding, the byte
    // E3 followed by "o" is not valid UTF-8, so that row can only be read as Latin-1, while C3 A3
    // is the same letter in UTF-8.
    const Caso casos[] = {
        {"comment line is skipped", "//[DIRLOG]=/outra/\r\n", &ConfiguracaoServidor::sPbDirLog, "C:\\Temp\\"},
        {"port with blanks", "[PORTA]=VORTELINK: 8211 \r\n", &ConfiguracaoServidor::sPbPorta, "8211"},
        {"no port entry", "[BANCODADOS]=INTERBASE\r\n", &ConfiguracaoServidor::sPbPorta, "233"},
        {"other server's port ignored", "[PORTA]=OTHERSRV:999\r\n", &ConfiguracaoServidor::sPbPorta, "233"},
        {"last [DIRLOG] wins", "[DIRLOG]=/a/\n[DIRLOG]=/b/\n", &ConfiguracaoServidor::sPbDirLog, "/b/"},
        {"kind keeps its trailing blank", "[BANCODADOS]=INTERBASE \r\n", &ConfiguracaoServidor::BancoDados,
         "INTERBASE "},
        {"kind cut to 20", "[BANCODADOS]=123456789012345678901234\n", &ConfiguracaoServidor::BancoDados,
         "12345678901234567890"},
        {"database cut to 100", "[DATABASE]=" + QByteArray(120, 'x') + "\n", &ConfiguracaoServidor::DataBase,
         QString(100, u'x')},
        {"database value after the first '='", "[DATABASE]=SRV01:DMS=1\n", &ConfiguracaoServidor::DataBase,
         "SRV01:DMS=1"},
        {"oracle user trimmed", "[USUARIO_ORACLE]=  DMS  \n", &ConfiguracaoServidor::sPbUsuarioOracle, "DMS"},
        {"oracle user default", "\n", &ConfiguracaoServidor::sPbUsuarioOracle, "VESK"},
        {"heartbeat port default", "\n", &ConfiguracaoServidor::sPbPortaVer, "0"},
        {"heartbeat port present and empty", "[PORTA_VERIFICADOR]=\n", &ConfiguracaoServidor::sPbPortaVer,
         ""},
        {"key anywhere in the line", "xx[DIRATUALIZACAO]=/atualiza\n", &ConfiguracaoServidor::DirAtualizacao,
         "/atualiza"},
        {"public url up to 500", "[URL_PUBLICA]=" + QByteArray(600, 'u') + "\n",
         &ConfiguracaoServidor::sPbURLPublica, QString(500, u'u')},
        {"Latin-1 file", "[LOGINPADRAO]=Jo\xe3o\r\n", &ConfiguracaoServidor::sPvLoginPadrao,
         QStringLiteral("João")},
        {"UTF-8 file", "[LOGINPADRAO]=Jo\xc3\xa3o\r\n", &ConfiguracaoServidor::sPvLoginPadrao,
         QStringLiteral("João")},
    };
    for (const Caso &caso : casos) {
        // A new folder for each row keeps one row's file from influencing the next.
        testing::TempDir pasta;
        const ConfiguracaoServidor c = leia(pasta, caso.dat);
        EXPECT_EQ(c.*(caso.campo), caso.esperado) << caso.nome;
    }
}

TEST(ConexaoServidorDat, PortsAsTheServerReadsThem) {
    EXPECT_EQ(portaDoTransporte("8211"), 8211);
    // Text that is not a number falls back to 211 here, whereas the file reader's own default is
    // the text "233".
    EXPECT_EQ(portaDoTransporte("abc"), 211);
    EXPECT_EQ(portaDoTransporte(""), 211);
    EXPECT_EQ(portaDoVerificador("0"), 0);
    EXPECT_EQ(portaDoVerificador("6000"), 6000);
    // The two ports treat bad text differently: this one throws. An empty text is what a
    // [PORTA_VERIFICADOR] line without a value leaves, while a missing line leaves "0", which is
    // accepted.
    EXPECT_THROW(portaDoVerificador(""), std::invalid_argument);
    EXPECT_THROW(portaDoVerificador("x1"), std::invalid_argument);
}

TEST(ConexaoServidorDat, MissingFileGivesTheErrorTextAndKeepsThePresets) {
    testing::TempDir pasta;
    ConfiguracaoServidor c(pasta.path(), kSenhaPadrao);
    c.AbreArqIni();
    // A missing file is reported by the return value and a message naming the full path, not by an
    // exception.
    EXPECT_FALSE(c.AbreArqDat());
    EXPECT_EQ(
        c.mensagemErro(),
        QStringLiteral("[Erro 2001] Não consegui abrir o arquivo [%1].").arg(pasta.file(kArquivoConexao)));
    EXPECT_EQ(c.sPbDirLog, "C:\\Temp\\");
    // The default 233 is set while a file is being read, so without one the port remains empty.
    // The log folder and the password are already in place, which means the failure itself can be
    // logged.
    EXPECT_EQ(c.sPbPorta, "");
    EXPECT_EQ(c.SenhadoBanco, kSenhaPadrao);
    EXPECT_EQ(c.arquivoLog(), QDir(files::drivePath("C:\\Temp\\")).filePath("ServerQxS.log"));
}

TEST(SextanIni, FirstLineNamesTheFolderOfTheConnectionFile) {
    testing::TempDir programa;
    testing::TempDir dados;
    dados.write(kArquivoConexao, "[BANCODADOS]=ORACLE\r\n");
    // The path ends at CR LF, which must not become part of the folder name, and the second line
    // is ignored.
    programa.write(kArquivoIni, (dados.path() + "\r\nsegunda linha\r\n").toUtf8());
    ConfiguracaoServidor c(programa.path(), kSenhaPadrao);
    EXPECT_TRUE(c.AbreArqIni());
    EXPECT_EQ(c.sPvLocalServidor, dados.path());
    EXPECT_TRUE(c.AbreArqDat());
    EXPECT_EQ(c.BancoDados, "ORACLE");

    // Without sextan.ini the program's folder holds the file.
    ConfiguracaoServidor semIni(dados.path(), kSenhaPadrao);
    // A missing sextan.ini is a normal case and not an error, unlike a missing connection file.
    EXPECT_TRUE(semIni.AbreArqIni());
    EXPECT_EQ(semIni.sPvLocalServidor, dados.path());
}

TEST(SenhaBd, PathWithAndWithoutSeparatorAndMissingFile) {
    ConfiguracaoServidor c(QString(), kSenhaPadrao);
    c.DirAtualizacao = "/atualiza";
    // A separator is added when the folder lacks one and not doubled when it has one. Windows
    // paths also go through the drive mapping.
    EXPECT_EQ(c.arquivoSenha(), "/atualiza/senhabd.dat");
    c.DirAtualizacao = "D:\\Atualiza\\";
    EXPECT_EQ(c.arquivoSenha(), files::drivePath("D:\\Atualiza\\senhabd.dat"));
    c.DirAtualizacao.clear();
    // An empty folder gives an empty path; joining it anyway would point to senhabd.dat at the
    // root.
    EXPECT_EQ(c.arquivoSenha(), QString());

    testing::TempDir pasta;
    const QString senha = QStringLiteral("S3nhaDoBanco");
    // The file holds the scrambled password followed by a line end, which has to be removed before
    // unscrambling or the result would differ.
    const QString arquivo =
        pasta.write("atualiza/senhabd.dat", utility::criptografa(senha).toLatin1() + "\r\n");
    QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner);
    // The line has no line end, so this also shows that an unterminated last line is read.
    const ConfiguracaoServidor lida = leia(pasta, ("[DIRATUALIZACAO]=" + pasta.file("atualiza")).toUtf8());
    EXPECT_EQ(lida.SenhadoBanco, senha);

    testing::TempDir vazia;
    const ConfiguracaoServidor semArquivo = leia(vazia, ("[DIRATUALIZACAO]=" + vazia.file("nada")).toUtf8());
    // A missing password file does not make reading fail, as leia checks; the password given to
    // the constructor stays.
    EXPECT_EQ(semArquivo.SenhadoBanco, kSenhaPadrao);
}

TEST(ConexaoServidorDat, RereadSetsDefaultsAgainButKeepsUnlistedValues) {
    testing::TempDir pasta;
    ConfiguracaoServidor c = leia(pasta, "[BANCODADOS]=ORACLE\n[DATABASE]=XE\n[USUARIO_ORACLE]=DMS\n");
    // The new content lists just the port, so every other field shows what a second reading does
    // with a key that is no longer there.
    pasta.write(kArquivoConexao, "[PORTA]=VORTELINK:9000\n");
    EXPECT_TRUE(c.AbreArqDat());
    EXPECT_EQ(c.BancoDados, "ORACLE");  // not a default: unchanged
    EXPECT_EQ(c.DataBase, "");          // default: empty
    EXPECT_EQ(c.sPbUsuarioOracle, "VESK");
    // Defaults are put back before the lines are applied, so a listed key still wins over its
    // default of 233.
    EXPECT_EQ(c.sPbPorta, "9000");
}

}  // namespace
}  // namespace qxs::server
