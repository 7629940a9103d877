// Renovo as the listener starts it: "/AUT=S /DN=<dealer>", no display, against the application server of
// the test (in this process, on the embedded database). Its package names the real Envidor and Escutor, the
// utility library and a web file; the web server's entry records its stops and starts. The settings, state
// and drive roots and every folder are the test's, so the services and kills reach nothing else.
#include <sys/stat.h>
#include <utime.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>

#include "arquivo_teste.h"
#include "client/parametros_conexao.h"
#include "envio_fixture.h"
#include "files/drive_path.h"
#include "qstring_printer.h"
#include "testsupport/run_without_display.h"
#include "rtl/codepage.h"
#include "service/pause.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "settings/registry.h"
#include "setup/atualizacao_dn.h"
#include "utility/dialogs.h"

namespace qxs::setup {
namespace {

using services::testing::kDealer;

using testing::conteudo;

class RenovoProcesso : public services::testing::Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        if (HasFatalFailure()) return;
        for (const char *p : {"instalador", "atualiza", "programa", "web", "sistema", "logs", "trab"})
            ASSERT_TRUE(QDir().mkpath(pasta(p)));
        for (const char *p : {"atualiza", "instalador"})
            ASSERT_EQ(::chmod(QFile::encodeName(pasta(p)).constData(), 0755), 0);
        // The installer's folder: the program, its package list, the connection file and its pair.
        copiaPrograma(QStringLiteral(QXS_RENOVO), pasta("instalador/Renovo"));
        ASSERT_TRUE(QFile::link(QStringLiteral(QXS_SVC), pasta("instalador/qxs-svc")));
        ASSERT_TRUE(QFile::link(QStringLiteral(QXS_SVC), pasta("programa/qxs-svc")));
        lista("[APLICACAO]=Envidor,Escutor,libFerrix01.so\r\n[WEB]=pagina.html\r\n");
        QFile::remove(pasta("instalador/conexao.dat"));
        escreve("instalador/Conexao.dat",
                "[HOST]=DEALER\r\n[BANCODADOS]=DATASNAP\r\n[DATABASE]=127.0.0.1:" +
                    QByteArray::number(servidor.porta()) + "\r\n", 0600);
        escreve("instalador/conexaopar.dat",
                "[DS_USUARIO]=QORV\r\n[DS_SENHA]=" + server::testing::kSenhaRemota.toUtf8() + "\r\n", 0640);
        // The update folder: the new builds, dated in the past.
        copiaPrograma(QStringLiteral(QXS_ENVIDOR), pasta("atualiza/Envidor"));
        copiaPrograma(QStringLiteral(QXS_ESCUTOR), pasta("atualiza/Escutor"));
        copiaPrograma(QStringLiteral(QXS_FERRIX01), pasta("atualiza/libFerrix01.so"));
        escreve("atualiza/pagina.html", "<html>QxS</html>", 0644);
        for (const char *nome : {"Envidor", "Escutor", "libFerrix01.so", "pagina.html"}) {
            const struct utimbuf antes {1600000000, 1500000000};
            ASSERT_EQ(::utime(QFile::encodeName(pasta(QStringLiteral("atualiza/") + nome)).constData(), &antes), 0);
        }

        settings::Registry maquina(settings::Hive::Machine);
        const QString chave = QLatin1String(client::kChaveQxS);
        maquina.writeString(chave, "Servidor", "127.0.0.1");
        maquina.writeString(chave, "Porta", QString::number(servidor.porta()));
        maquina.writeString(chave, "Numero_DN", kDealer);
        maquina.writeString(chave, "PastaSistema", pasta("sistema"));
        maquina.writeInteger(chave, "EnvidorEsperaInicio", 0);
        maquina.writeInteger(chave, "EnvidorEsperaFalha", 0);
        maquina.writeInteger(chave, "EscutorEsperaFalha", 0);
        QDir().mkpath(files::drivePath("\\ZK"));
        executa(
            "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_LOG, DIRETORIO_TRABALHO, "
            "PASTA_ATUALIZA_QXS, PASTA_PROGRAMA_QXS, PASTA_SERVICO_WEB_QXS, TIPO_SERVICO_WEB_QXS) values (:DN, 1, 1, "
            ":LOG, :TRAB, :ATU, :PROG, :WEB, 'A')",
            {services::ValorTexto("DN", kDealer), services::ValorTexto("LOG", pasta("logs")),
             services::ValorTexto("TRAB", pasta("trab")), services::ValorTexto("ATU", pasta("atualiza")),
             services::ValorTexto("PROG", pasta("programa")), services::ValorTexto("WEB", pasta("web"))});
        servidorWeb();
    }
    void TearDown() override {
        for (const char *nome : {"UEscutor", "USrvQxS"}) executaSvc({"net", "stop", nome});
        for (const char *nome : {"Envidor", "Escutor"})
            for (const qint64 pid : service::processesByImage(pasta(QStringLiteral("programa/") + nome)))
                service::signalProcess(pid, SIGKILL);
        // The roots are the test program's: the next test starts from an empty service table.
        for (const char *nome : {"UEscutor", "USrvQxS", "Apache2.4"}) service::ServiceTable().uninstall(nome);
    }

    QString pasta(const QString &nome) const { return servidor.pasta().file(nome); }
    void escreve(const QString &nome, const QByteArray &bytes, mode_t modo) {
        const QString caminho = servidor.pasta().write(nome, bytes);
        ASSERT_EQ(::chmod(QFile::encodeName(caminho).constData(), modo), 0);
    }
    void lista(const QByteArray &texto) { escreve("instalador/ArquivosDN.dat", texto, 0644); }
    static void copiaPrograma(const QString &origem, const QString &destino) {
        QFile::remove(destino);
        ASSERT_TRUE(QFile::copy(origem, destino)) << destino.toStdString();
        ASSERT_EQ(::chmod(QFile::encodeName(destino).constData(), 0755), 0);
    }
    // The web server's entry: its stop and start commands append to a file.
    void servidorWeb() {
        const QByteArray registro = pasta("web.log").toUtf8();
        escreve("para.sh", "echo para >> '" + registro + "'\n", 0755);
        escreve("inicia.sh", "echo inicia >> '" + registro + "'\n", 0755);
        service::ServiceEntry entrada;
        entrada.name = QStringLiteral("Apache2.4");
        entrada.startType = service::StartType::Manual;
        entrada.startCommand = "/bin/sh " + pasta("inicia.sh");
        entrada.stopCommand = "/bin/sh " + pasta("para.sh");
        service::ServiceTable().install(entrada);
        ASSERT_EQ(executaSvc({"net", "start", "Apache2.4"}), 0);
        QFile::remove(pasta("web.log"));
    }
    QStringList chamadasWeb() const {
        QFile f(pasta("web.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }

    static int roda(const QString &caminho, const QStringList &argumentos, QString *saida = nullptr) {
        return qxs::testing::runWithoutDisplay(caminho, argumentos, saida);
    }
    static int executaSvc(const QStringList &argumentos) { return roda(QStringLiteral(QXS_SVC), argumentos); }
    int renovo(QString *saida) {
        return roda(pasta("instalador/Renovo"), {"/AUT=S", "/DN=" + kDealer}, saida);
    }
    // The log is written in code page 1252.
    QString log() const {
        return rtl::fromCodePage(conteudo(pasta("instalador/LogRenovo.txt")), rtl::kCodePageWindowsLatin1);
    }
    static service::ServiceStatus estado(const QString &nome) { return service::ServiceControl().query(nome); }
    bool conectados() {
        return service::waitFor(
            [&] {
                return linhas("select SERVICO, STATUS from QXS_MONITOR where SERVICO <> 'Collectors Ouvex' order "
                              "by SERVICO") ==
                       QStringList({"Integracao qxs_comando|A", "Monitor qxs_comando|A"});
            },
            std::chrono::milliseconds(90000));
    }
};

TEST_F(RenovoProcesso, InstallsStartsAndUpdatesTheDealerMachine) {
    // An earlier installation of the listener runs from the program folder; the machine then loses the
    // pair, which the installer writes again.
    client::gravaParRegistro({QStringLiteral("QORV"), server::testing::kSenhaRemota});
    copiaPrograma(QStringLiteral(QXS_ESCUTOR), pasta("programa/Escutor"));
    ASSERT_EQ(roda(pasta("programa/Escutor"), {"/install"}), 0);
    QString saida;
    ASSERT_EQ(roda(QStringLiteral(QXS_SVC), {"net", "start", "UEscutor"}, &saida), 0) << saida.toStdString();
    const qint64 antigo = estado("UEscutor").pid;
    ASSERT_GT(antigo, 0);
    settings::Registry(settings::Hive::Machine).deleteValue(client::kChaveQxS, "DS_SENHA");

    ASSERT_EQ(renovo(&saida), 0) << saida.toStdString() << log().toStdString();
    EXPECT_EQ(log(), "");
    for (const QString nome : {"programa/Envidor", "programa/Escutor", "programa/libFerrix01.so", "web/pagina.html"}) {
        const QFileInfo copia(pasta(nome));
        const QFileInfo origem(pasta("atualiza/" + copia.fileName()));
        EXPECT_EQ(conteudo(copia.filePath()), conteudo(origem.filePath())) << nome.toStdString();
        EXPECT_EQ(copia.lastModified(), origem.lastModified()) << nome.toStdString();
        EXPECT_EQ(copia.permissions(), origem.permissions()) << nome.toStdString();
    }
    EXPECT_TRUE(QFileInfo(pasta("programa/Envidor")).isExecutable());
    // Written because they were missing.
    EXPECT_EQ(conteudo(pasta("programa/conexao.dat")), conteudo(pasta("instalador/Conexao.dat")));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(pasta("programa/conexao.dat")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(conteudo(pasta("programa/sextan.ini")), pasta("programa").toUtf8() + "\r\n");
    EXPECT_EQ(conteudo(pasta("web/QxCQorvOuvex.ini")), "[CONEXAO]\r\nURL=http://127.0.0.1:8080/QorvDms/Colektra.dll\r\n");
    // The services: installed, running (the listener in a new process) and connected.
    EXPECT_EQ(estado("USrvQxS").state, service::ServiceState::Running);
    EXPECT_EQ(estado("UEscutor").state, service::ServiceState::Running);
    EXPECT_NE(estado("UEscutor").pid, antigo);
    EXPECT_FALSE(service::processInfo(antigo).has_value());
    EXPECT_TRUE(conectados());
    EXPECT_EQ(settings::Registry(settings::Hive::Machine).readString(client::kChaveQxS, "DS_SENHA", {}),
              server::testing::kSenhaRemota);
    EXPECT_EQ(chamadasWeb(), (QStringList{"para", "inicia"}));

    // A second run changes none of the files it writes only when missing, also spelt in another case, and a
    // machine without a web server has none to stop or start.
    ASSERT_TRUE(QFile::rename(pasta("programa/conexao.dat"), pasta("programa/Conexao.dat")));
    servidor.pasta().write("programa/sextan.ini", "outra\r\n");
    servidor.pasta().write("web/QxCQorvOuvex.ini", "[CONEXAO]\r\nURL=http://outro\r\n");
    escreve("instalador/Conexao.dat",
            "[HOST]=OUTRO\r\n[BANCODADOS]=DATASNAP\r\n[DATABASE]=127.0.0.1:" + QByteArray::number(servidor.porta()) +
                "\r\n",
            0600);
    service::ServiceTable().uninstall("Apache2.4");
    ASSERT_EQ(renovo(&saida), 0) << saida.toStdString() << log().toStdString();
    EXPECT_EQ(log(), "");
    EXPECT_TRUE(conteudo(pasta("programa/Conexao.dat")).contains("[HOST]=DEALER"));
    EXPECT_FALSE(QFileInfo::exists(pasta("programa/conexao.dat")));
    EXPECT_EQ(conteudo(pasta("programa/sextan.ini")), "outra\r\n");
    EXPECT_EQ(conteudo(pasta("web/QxCQorvOuvex.ini")), "[CONEXAO]\r\nURL=http://outro\r\n");
    EXPECT_EQ(chamadasWeb(), (QStringList{"para", "inicia"}));
    EXPECT_EQ(estado("USrvQxS").state, service::ServiceState::Running);
    EXPECT_EQ(estado("UEscutor").state, service::ServiceState::Running);
}

// A missing file and one that another account may write: each is logged by name, the rest is copied, the
// services run again and the run fails.
TEST_F(RenovoProcesso, FailedCopiesAreLoggedAndTheServicesRunAgain) {
    lista("[APLICACAO]=Envidor,Escutor,falta.bin,aberto.bin\r\n[WEB]=pagina.html\r\n");
    escreve("atualiza/aberto.bin", "x", 0666);
    QString saida;
    EXPECT_EQ(renovo(&saida), 1) << saida.toStdString();
    const QStringList linhasLog = log().split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(linhasLog.size(), 2) << log().toStdString();
    EXPECT_TRUE(linhasLog[0].contains(pasta("atualiza/falta.bin"))) << linhasLog[0].toStdString();
    EXPECT_TRUE(linhasLog[1].contains(pasta("atualiza/aberto.bin"))) << linhasLog[1].toStdString();
    EXPECT_FALSE(log().contains(kSucesso));
    EXPECT_FALSE(QFileInfo::exists(pasta("programa/aberto.bin")));
    EXPECT_EQ(conteudo(pasta("web/pagina.html")), "<html>QxS</html>");
    EXPECT_EQ(estado("USrvQxS").state, service::ServiceState::Running);
    EXPECT_EQ(estado("UEscutor").state, service::ServiceState::Running);
    EXPECT_EQ(chamadasWeb(), (QStringList{"para", "inicia"}));
}

TEST_F(RenovoProcesso, NoDealerNumberOrAnUnknownDealerEndsTheRunWithALogLine) {
    QString saida;
    EXPECT_EQ(roda(pasta("instalador/Renovo"), {"/AUT=S"}, &saida), 1) << saida.toStdString();
    EXPECT_TRUE(log().contains(" : Número DN não informado")) << log().toStdString();
    EXPECT_EQ(roda(pasta("instalador/Renovo"), {"/AUT=S", "/DN=00000"}, &saida), 1) << saida.toStdString();
    EXPECT_TRUE(log().contains(" : Pasta de atualização de onde serão copiados os arquivos que ficarão junto a "
                               "Zelbox inválida! Favor informar uma pasta válida nos parâmetros do ZidudozOD."))
        << log().toStdString();
    EXPECT_FALSE(QFileInfo::exists(pasta("programa/Envidor")));
    EXPECT_EQ(chamadasWeb(), QStringList());
}

// An attended run without a dealer number asks for one until it is given; a cancelled box ends the run.
TEST_F(RenovoProcesso, TheDealerNumberIsAskedAndACancelEndsTheRun) {
    AtualizacaoDN execucao(pasta("instalador"), {false, {}});
    QStringList perguntas;
    QList<std::optional<QString>> respostas{QString(" "), std::nullopt};
    execucao.pergunta = [&](const QString &titulo, const QString &rotulo, const QString &padrao) {
        perguntas << titulo + "|" + rotulo + "|" + padrao;
        return respostas.takeFirst();
    };
    EXPECT_FALSE(execucao.btnExecutaClick());
    EXPECT_EQ(perguntas, QStringList(2, "Informe o número DN da revenda|Número DN|"));
    EXPECT_EQ(execucao.falhas(), QStringList{"Operação cancelada pelo usuário"});
    EXPECT_EQ(chamadasWeb(), QStringList());
}

// Attended, the collector's address is asked with its default, and what is typed goes to the ini without its
// line breaks.
TEST_F(RenovoProcesso, AttendedTheCollectorAddressIsAskedAndWrittenWithoutLineBreaks) {
    AtualizacaoDN execucao(pasta("instalador"), {false, kDealer});
    QStringList perguntas;
    execucao.pergunta = [&](const QString &titulo, const QString &rotulo, const QString &padrao) {
        perguntas << titulo + "|" + rotulo + "|" + padrao;
        return std::optional<QString>("http://coletor\r\n.local:8080/QorvDms/Colektra.dll\n");
    };
    const utility::ApresentadorTemporario apresentador([](const utility::Dialogo &) { return utility::BotaoOk; });
    EXPECT_TRUE(execucao.btnExecutaClick()) << execucao.falhas().join('\n').toStdString();
    EXPECT_EQ(perguntas, QStringList{"Confirme o endereço do servidor web|Endereço o servidor web da rede do banco de "
                                     "dados|http://127.0.0.1:8080/QorvDms/Colektra.dll"});
    EXPECT_EQ(conteudo(pasta("web/QxCQorvOuvex.ini")), "[CONEXAO]\r\nURL=http://coletor.local:8080/QorvDms/Colektra.dll\r\n");
}

// An application server that never answers: eleven attempts with a pause after each, then a log line.
TEST_F(RenovoProcesso, AnUnreachableServerIsLoggedAfterElevenAttempts) {
    escreve("instalador/Conexao.dat", "[BANCODADOS]=DATASNAP\r\n[DATABASE]=127.0.0.1:1\r\n", 0600);
    int pausas = 0;
    const service::ScopedPause pausa([&](std::chrono::milliseconds duracao) {
        EXPECT_EQ(duracao, std::chrono::milliseconds(5000));
        ++pausas;
    });
    AtualizacaoDN execucao(pasta("instalador"), {true, kDealer});
    EXPECT_FALSE(execucao.btnExecutaClick());
    EXPECT_EQ(pausas, 11);
    ASSERT_EQ(execucao.falhas().size(), 1);
    EXPECT_TRUE(execucao.falhas()[0].startsWith("Não foi possível conectar com o servidor de aplicação [127.0.0.1:1]"));
    EXPECT_TRUE(log().contains(execucao.falhas()[0]));
}

}  // namespace
}  // namespace qxs::setup
