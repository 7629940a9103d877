// Ajustor as a process against the real application server, logged in from its command line: the password
// from standard input ("-") or from a file only its owner can read ("@" + path). The program runs on Qt's VNC
// platform, and the test presses keys through that platform's remote-screen protocol, as an operator would:
// Alt+S chooses the menu entry "&Sair" (45040), which only a logged-in program with its menu has; Enter closes
// a message box. The exit code tells which way the program ended: 0 through the menu, 1 after a failed start.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>
#include <sys/stat.h>

#include "config/testing/servidor_ajustor.h"
#include "testsupport/free_port.h"
#include "testsupport/temp_dir.h"

namespace qxs::config {
namespace {

using testing::ServidorAjustor;

constexpr quint32 kTeclaEnter = 0xff0d;
constexpr quint32 kTeclaAlt = 0xffe9;
constexpr quint32 kTeclaS = 0x73;

// A client of the VNC platform's remote-screen protocol (version 3.3, no security) that only sends keys.
class TecladoRemoto {
public:
    // Connects and does the handshake; false when the program's screen did not answer in time.
    bool conecta(quint16 porta, const QProcess &programa) {
        QElapsedTimer relogio;
        relogio.start();
        while (relogio.elapsed() < 30000 && programa.state() == QProcess::Running) {
            socket_.connectToHost(QStringLiteral("127.0.0.1"), porta);
            if (socket_.waitForConnected(500)) return aperto();
            socket_.abort();
            QThread::msleep(100);
        }
        return false;
    }
    // Presses the keys together and releases them.
    void tecla(std::initializer_list<quint32> teclas) {
        for (quint32 t : teclas) evento(t, true);
        for (auto it = std::rbegin(teclas); it != std::rend(teclas); ++it) evento(*it, false);
        socket_.waitForBytesWritten(1000);
    }

private:
    QByteArray le(qint64 tamanho) {
        QByteArray lido;
        while (lido.size() < tamanho && (socket_.bytesAvailable() > 0 || socket_.waitForReadyRead(5000)))
            lido += socket_.read(tamanho - lido.size());
        return lido;
    }
    bool aperto() {
        const QByteArray versao = le(12);
        if (!versao.startsWith("RFB ")) return false;
        socket_.write(versao);
        if (qFromBigEndian<quint32>(le(4).constData()) != 1) return false;  // no security
        socket_.write(QByteArray(1, '\1'));                                 // shared
        const QByteArray inicio = le(24);
        if (inicio.size() != 24) return false;
        le(qFromBigEndian<quint32>(inicio.constData() + 20));  // the screen's name
        return true;
    }
    void evento(quint32 tecla, bool baixa) {
        char mensagem[8] = {4, static_cast<char>(baixa ? 1 : 0), 0, 0};
        qToBigEndian(tecla, mensagem + 4);
        socket_.write(mensagem, sizeof mensagem);
    }
    QTcpSocket socket_;
};

class AjustorProcesso : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(base.pronto()) << base.erro().toStdString();
        ASSERT_TRUE(base.usuario({"ADM", "CERTA", 7, 0}));
        ASSERT_TRUE(base.empresa(2, 1, "12345"));
        ASSERT_TRUE(base.usuarioEmpresa(7, 2, 1));
        for (const auto &[menu, descricao] : {std::pair{45010, "&Cadastros"}, {45040, "&Sair"}})
            ASSERT_TRUE(base.executa("insert into GER_MENU (MENU, DES_MENU, MENU_PAI, ATIVO) values (:M, :D, 45009, 'S')",
                                     {{"M", dataset::FieldType::Integer, db::Value(menu)},
                                      {"D", dataset::FieldType::String, db::Value(QString(descricao))}}));
        // The program with what it loads from its own folder, and its connection files.
        QDir().mkpath(pasta.file("programa"));
        for (const char *nome : {"Ajustor", "libFerrix01.so", "ferrix01-tabelas.txt"}) {
            const QString origem = QStringLiteral(AJUSTOR_DIR "/") + nome;
            if (QFile::exists(origem)) {
                ASSERT_TRUE(QFile::copy(origem, pasta.file(QStringLiteral("programa/") + nome)));
            }
        }
        programa = pasta.file("programa/Ajustor");
        QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        base.escreveArquivosConexao(pasta.file("programa"));
    }

    QString arquivoSenha(const QString &nome, const QByteArray &texto, mode_t modo) {
        const QString caminho = pasta.write(nome, texto);
        ::chmod(caminho.toLocal8Bit().constData(), modo);
        return caminho;
    }

    // Starts the program with the arguments and the standard input, presses the keys until it ends (at
    // most 60 s), and gives its exit code (-1 when it did not end).
    int executa(const QStringList &argumentos, const QByteArray &entrada, std::initializer_list<quint32> teclas) {
        const quint16 porta = qxs::testing::freePort();
        QProcess ajustor;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("vnc:size=800x600:port=%1").arg(porta));
        ajustor.setProcessEnvironment(ambiente);
        ajustor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The connection module's IP history goes to the current folder: the program's, not the test's.
        ajustor.setWorkingDirectory(pasta.file("programa"));
        ajustor.start(programa, argumentos);
        if (!ajustor.waitForStarted()) return -1;
        ajustor.write(entrada);
        ajustor.waitForBytesWritten(5000);
        ajustor.closeWriteChannel();
        TecladoRemoto teclado;
        if (!teclado.conecta(porta, ajustor)) {
            ADD_FAILURE() << "no remote screen";
        }
        QElapsedTimer relogio;
        relogio.start();
        while (!ajustor.waitForFinished(300) && relogio.elapsed() < 60000) teclado.tecla(teclas);
        if (ajustor.state() != QProcess::NotRunning) {
            ajustor.kill();
            ajustor.waitForFinished();
            return -1;
        }
        return ajustor.exitStatus() == QProcess::NormalExit ? ajustor.exitCode() : -1;
    }

    ServidorAjustor base;
    qxs::testing::TempDir pasta;
    QString programa;
};

TEST_F(AjustorProcesso, CommandLineLoginWithoutTheDialogAndItsRefusals) {
    const QString certa = arquivoSenha("certa", "certa\n", 0600);
    const QString errada = arquivoSenha("errada", "errada\n", 0600);
    const QString aberta = arquivoSenha("aberta", "certa\n", 0644);
    const struct {
        const char *caso;
        QStringList argumentos;
        QByteArray entrada;
        std::initializer_list<quint32> teclas;
        int saida;
    } casos[] = {
        {"the password on standard input", {"adm", "-"}, "certa\n", {kTeclaAlt, kTeclaS}, 0},
        {"the password in a file of mode 0600", {"adm", "@" + certa}, {}, {kTeclaAlt, kTeclaS}, 0},
        {"a wrong pair ends after the warning", {"adm", "-"}, "errada\n", {kTeclaEnter}, 1},
        {"a wrong pair from a file", {"adm", "@" + errada}, {}, {kTeclaEnter}, 1},
        {"a file others can read is refused", {"adm", "@" + aberta}, {}, {kTeclaEnter}, 1},
        {"a literal password is refused", {"adm", "certa"}, {}, {kTeclaEnter}, 1},
    };
    for (const auto &caso : casos) EXPECT_EQ(executa(caso.argumentos, caso.entrada, caso.teclas), caso.saida) << caso.caso;
}

TEST_F(AjustorProcesso, WithoutConexaoDatItEndsAfterTheMessage) {
    ASSERT_TRUE(QFile::remove(pasta.file("programa/conexao.dat")));
    EXPECT_EQ(executa({"adm", "-"}, "certa\n", {kTeclaEnter}), 1);
}

}  // namespace
}  // namespace qxs::config
