// Renovix in its window (offscreen) with real processes: the database on a private Firebird server of the
// test, the real Mestrio installed and started as MestrioService from the program folder it copies, seed
// programs that record how they were run, and a web-server entry that records its stops and starts. The
// parameter dialog is answered as a person would.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <csignal>

#include "arquivo_teste.h"
#include "client/conexao_qxszk.h"
#include "client/parametros_conexao.h"
#include "client/qxss_client.h"
#include "qstring_printer.h"
#include "schema_testing/test_database.h"
#include "server/server_secrets.h"
#include "server/source_password.h"
#include "service/process_launch.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "settings/registry.h"
#include "setup/frm_atualiza_server.h"
#include "setup/frm_mnt_parametro.h"
#include "testsupport/free_port.h"
#include "testsupport/screenshot.h"
#include "testsupport/window_checks.h"
#include "testsupport/temp_dir.h"
#include "utility/dialogs.h"
#include "widgets/radio_group.h"

namespace qxs::setup {
namespace {

using testing::conteudo;
using testing::modo;

// What the dialog is answered with; `confere` looks at it as it opens.
struct Respostas {
    QString pastaAtuDN, pastaPrograma, pastaWeb, ips;
    int tipoServidor = -1;
    std::function<void(TfrmMntParametro &)> confere = {};
    QString ipsRecusado = {};  // typed first and refused
};

class RenovixJanela : public ::testing::Test {
protected:
    void SetUp() override {
        settings::Registry maquina(settings::Hive::Machine);
        const QString mestrio = QLatin1String(server::kChaveMestrio);
        maquina.writeSecret(mestrio, server::kValorSenhaSysdba, base.password());
        maquina.writeInteger(mestrio, server::kValorEsperaInicio, 0);
        maquina.writeInteger(mestrio, server::kValorEsperaFalha, 0);
        maquina.writeString(kChaveQxS, "PastaSistema", pasta("sistema"));
        for (const char *p : {"instalador", "atualizadn", "programa", "web", "logs", "sistema"})
            ASSERT_TRUE(QDir().mkpath(pasta(p)));
        dir.write("instalador/ConexaoServidor.dat",
                  "[BANCODADOS]=FIREBIRD\r\n[DATABASE]=" + base.name().toUtf8() + "\r\n[PORTA]=VORTELINK:" +
                      QByteArray::number(porta) + "\r\n[DIRLOG]=" + pasta("logs").toUtf8() + "/\r\n");
        dir.write("instalador/ArquivosDN.dat", "[APLICACAO]=Renovo,pagina.html\r\n[WEB]=pagina.html,dbexpoda40.dll\r\n");
        listaServidor("");
        dir.write("instalador/Renovo", "renovo");
        dir.write("instalador/pagina.html", "<html/>");
        dir.write("instalador/dbexpoda40.dll", "driver");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QXS_MESTRIO), pasta("instalador/Mestrio")));
        ::chmod(QFile::encodeName(pasta("instalador/Mestrio")).constData(), 0755);
        for (const char *nome : {"SemeioA", "SemeioB"}) {
            const QString caminho = dir.write(QStringLiteral("instalador/") + nome,
                                              "#!/bin/sh\necho \"$0 $*\" >> '" + pasta("semeio.log").toUtf8() +
                                                  "'\nexit $(cat '" + pasta("semeio.saida").toUtf8() +
                                                  "' 2>/dev/null || echo 0)\n");
            ::chmod(QFile::encodeName(caminho).constData(), 0755);
        }
        dir.write("instalador/Semeio.txt", "not a program");
        // The web server's entry.
        const QByteArray registro = pasta("web.log").toUtf8();
        for (const auto &[nome, texto] : {std::pair{"para.sh", "para"}, std::pair{"inicia.sh", "inicia"}})
            dir.write(nome, "echo " + QByteArray(texto) + " >> '" + registro + "'\n");
        service::ServiceEntry web;
        web.name = QStringLiteral("Apache2.4");
        web.startType = service::StartType::Manual;
        web.startCommand = "/bin/sh " + pasta("inicia.sh");
        web.stopCommand = "/bin/sh " + pasta("para.sh");
        service::ServiceTable().install(web);

        db::Connection c = base.connect();
        c.execute("delete from QXS_PARAMETROS_SERVICO");
        c.execute("insert into QXS_PROCESSOS (PROCESSO) values ('P1')");
        for (int ws : {1, 2})
            c.execute("insert into QXS_REGISTROS (PROCESSO, CODIGO_WS, NOME_REGISTRO, BANCO, CONEXAO, USUARIO, SENHA) "
                      "values ('P1', " + QString::number(ws) + ", 'R', 'S', 'x', 'y', 'z')");
    }
    void TearDown() override {
        executaSvc({"net", "stop", "MestrioService"});
        for (const char *nome : {"Mestrio", "Pontelar"})
            for (const qint64 pid : service::processesByImage(pasta(QStringLiteral("programa/") + nome)))
                service::signalProcess(pid, SIGKILL);
        for (const char *nome : {"MestrioService", "Apache2.4"}) service::ServiceTable().uninstall(nome);
    }

    QString pasta(const QString &nome) const { return dir.file(nome); }
    void listaServidor(const QByteArray &extra) {
        dir.write("instalador/ArquivosServer.dat", "[APLICACAO]=Mestrio,SemeioA,SemeioB" + extra + "\r\n[WEB]=pagina.html\r\n");
    }
    static int executaSvc(const QStringList &argumentos) {
        QProcess p;
        p.start(QStringLiteral(QXS_SVC), argumentos);
        p.waitForFinished(60000);
        return p.exitCode();
    }
    QStringList linhas(const QString &consulta) {
        db::Connection c = base.connect();
        const db::ResultSet r = c.query(consulta);
        QStringList saida;
        for (const auto &linha : r.rows) {
            QStringList valores;
            for (const db::Value &v : linha) valores << (v.isNull() ? QStringLiteral("null") : v.toString());
            saida << valores.join(u'|');
        }
        return saida;
    }
    QStringList chamadasWeb() const {
        QFile f(pasta("web.log"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }

    // One run through the window, the dialog answered; the run's result and the dialogs shown. With `tela`,
    // the window after the run is saved under that name and the dialog as `tela` + "-parametros", and every
    // text of the window, its bars' at each change, and of the dialog is checked to show whole.
    bool roda(const Respostas &r, QStringList &dialogos, const QString &tela = {}) {
        const utility::ApresentadorTemporario apresentador([&](const utility::Dialogo &d) {
            dialogos << d.texto;
            return utility::BotaoOk;
        });
        AtualizacaoServidor execucao(pasta("instalador"));
        execucao.iniciaDesanexado = [this](const QString &programa) {
            iniciados << programa;
            return service::startDetached(programa, {"30"}).has_value();
        };
        TfrmAtualizaServer janela(execucao);
        janela.show();
        if (!tela.isEmpty()) {
            // Every text of the bars is read whole across the window.
            auto *geral = janela.findChild<QProgressBar *>("pbAndamentoGeral");
            auto *arquivo = janela.findChild<QProgressBar *>("pbAndamentoArquivo");
            const auto cabe = [&janela](const QProgressBar *barra, const QString &texto) {
                EXPECT_LE(barra->fontMetrics().horizontalAdvance(texto) + 2 * barra->fontMetrics().averageCharWidth(),
                          barra->width())
                    << texto.toStdString();
                EXPECT_TRUE(qxs::testing::noClippedText(janela));
            };
            QObject::connect(&execucao, &ExecucaoInstalacao::fase, &janela,
                             [geral, cabe](const QString &texto) { cabe(geral, texto); });
            QObject::connect(&execucao, &ExecucaoInstalacao::arquivoAtual, &janela,
                             [arquivo, cabe](const QString &texto) { cabe(arquivo, texto); });
        }
        bool respondido = false;
        std::function<void()> responde = [&] {
            auto *dialogo = qobject_cast<TfrmMntParametro *>(QApplication::activeModalWidget());
            if (!dialogo) {
                QTimer::singleShot(20, responde);
                return;
            }
            respondido = true;
            if (r.confere) {
                r.confere(*dialogo);
            }
            dialogo->edtPastaAtuDN->setText(r.pastaAtuDN);
            dialogo->edtPastaPrograma->setText(r.pastaPrograma);
            dialogo->edtPastaServicoWEB->setText(r.pastaWeb);
            if (r.tipoServidor >= 0) dialogo->rgTipoServidor->setItemIndex(r.tipoServidor);
            if (!r.ipsRecusado.isEmpty()) {
                dialogo->edtIpsPermitidos->setText(r.ipsRecusado);
                dialogo->btnContinuar->click();
                EXPECT_TRUE(dialogo->isVisible());
            }
            dialogo->edtIpsPermitidos->setText(r.ips);
            if (!tela.isEmpty()) {
                EXPECT_FALSE(qxs::testing::saveScreenshot(tela + "-parametros", *dialogo).isEmpty());
                EXPECT_TRUE(qxs::testing::noElidedGridText(*dialogo));
                EXPECT_TRUE(qxs::testing::noClippedText(*dialogo));
                EXPECT_TRUE(qxs::testing::noEnglishButtons(*dialogo));
            }
            dialogo->btnContinuar->click();
        };
        QTimer::singleShot(0, responde);
        const bool ok = janela.btnExecutaClick();
        EXPECT_TRUE(respondido);
        if (!tela.isEmpty()) {
            // Renovix's own window after the run: its caption and the run's closing text.
            EXPECT_EQ(janela.windowTitle(), kTituloRenovix);
            EXPECT_EQ(janela.findChild<QProgressBar *>("pbAndamentoGeral")->format(), ok ? kSucesso : kFalhasInstalacao);
            // The file bar was emptied after the package's copy; the files written when missing do not fill it.
            const auto *arquivo = janela.findChild<QProgressBar *>("pbAndamentoArquivo");
            EXPECT_EQ(arquivo->value(), arquivo->minimum());
            EXPECT_FALSE(qxs::testing::saveScreenshot(tela, janela).isEmpty());
            EXPECT_TRUE(qxs::testing::noElidedGridText(janela));
            EXPECT_TRUE(qxs::testing::noClippedText(janela));
            EXPECT_TRUE(qxs::testing::noEnglishButtons(janela));
        }
        return ok;
    }

    schema::testing::ServedTestDatabase base;
    qxs::testing::TempDir dir;
    quint16 porta = qxs::testing::freePort();
    QStringList iniciados;
};

TEST_F(RenovixJanela, InstallsTheServerAndASecondRunChangesOnlyWhatItMust) {
    QStringList dialogos;
    Respostas r{pasta("atualizadn") + "/", pasta("programa") + "/", pasta("web"), "10.9.0.0/16"};
    r.ipsRecusado = "10.9.0.0/16, lixo";
    r.confere = [](TfrmMntParametro &d) {
        EXPECT_EQ(d.windowTitle(), "Parâmetros do Servidor");
        EXPECT_EQ(d.rgTipoServidor->itemIndex(), -1);
        EXPECT_EQ(d.rgTipoServicoWeb->itemIndex(), -1);
        EXPECT_EQ(d.rgScript->items(), (QStringList{"SemeioA", "SemeioB"}));
        EXPECT_EQ(d.rgScript->itemIndex(), 0);
    };
    ASSERT_TRUE(roda(r, dialogos, "renovix")) << dialogos.join('\n').toStdString();
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(dialogos[0].contains("lixo")) << dialogos[0].toStdString();

    // The row, its folders without their trailing separator; no kind chosen gives "S" and "A".
    EXPECT_EQ(linhas("select ID, PASTA_ATUALIZA_DN, PASTA_PROGRAMA, PASTA_SERVICO_WEB, TIPO_SERVIDOR_APLICACAO, "
                     "TIPO_SERVICO_WEB from QXS_PARAMETROS_SERVICO"),
              QStringList{"1|" + pasta("atualizadn") + "|" + pasta("programa") + "|" + pasta("web") + "|S|A"});
    // The dealer package once in the update folder; the server package in the program and web folders.
    for (const char *nome : {"Renovo", "pagina.html", "dbexpoda40.dll"})
        EXPECT_EQ(conteudo(pasta(QStringLiteral("atualizadn/") + nome)), conteudo(pasta(QStringLiteral("instalador/") + nome)));
    EXPECT_EQ(conteudo(pasta("sistema/dbexpoda40.dll")), "driver");
    for (const char *nome : {"Mestrio", "SemeioA", "SemeioB"})
        EXPECT_TRUE(QFileInfo(pasta(QStringLiteral("programa/") + nome)).isExecutable()) << nome;
    EXPECT_EQ(conteudo(pasta("web/pagina.html")), "<html/>");
    // The files written because they were missing.
    EXPECT_EQ(conteudo(pasta("programa/ConexaoServidor.dat")), conteudo(pasta("instalador/ConexaoServidor.dat")));
    EXPECT_EQ(conteudo(pasta("programa/sextan.ini")), pasta("programa").toUtf8() + "\r\n");
    EXPECT_EQ(conteudo(pasta("web/Colektra.ini")), "[CONEXAO]\r\nTIPO=FIREBIRD\r\nBANCO=" + base.name().toUtf8() +
                                                       "\r\nUSUARIO=sysdba\r\nIPS_PERMITIDOS=10.9.0.0/16\r\n");
    EXPECT_EQ(modo(pasta("web/Colektra.ini")), 0644u);
    EXPECT_EQ(modo(pasta("programa/conexaopar.dat")), 0640u);
    // The application server runs as a service; the web server was stopped and started; the seed waited for.
    EXPECT_EQ(service::ServiceControl().query("MestrioService").state, service::ServiceState::Running);
    EXPECT_EQ(chamadasWeb(), (QStringList{"para", "inicia"}));
    EXPECT_EQ(conteudo(pasta("semeio.log")), pasta("programa/SemeioA").toUtf8() + " /AUT=S\n");
    // Every record points at this database, its password sealed with the server's key.
    const QStringList registros = linhas("select BANCO, CONEXAO, USUARIO, SENHA from QXS_REGISTROS");
    ASSERT_EQ(registros.size(), 2);
    for (const QString &linha : registros) {
        const QStringList v = linha.split('|');
        EXPECT_EQ(v.mid(0, 3), (QStringList{"F", base.name(), "VESK"}));
        EXPECT_TRUE(v[3].startsWith("ENC:"));
        EXPECT_EQ(server::decifraSenhaOrigem(v[3]), server::leSegredos().senhaPadraoBanco);
    }
    // The installed server opens a record's source connection with those values, reached as the programs of
    // the program folder reach it (its conexaopar.dat).
    {
        client::OpcoesConexaoQxSZK opcoes;
        opcoes.par = client::leParArquivo(pasta("programa"));
        opcoes.ip = {[] { return QStringLiteral("127.0.0.1"); }, std::chrono::milliseconds(1000), QString()};
        client::TdmConexaoQxSZK conexao(opcoes);
        ASSERT_TRUE(service::waitFor(
            [&] {
                return conexao.TestaConexaoBD({.pBanco = "127.0.0.1", .pDataBase = client::kTipoDataSnap,
                                               .pPorta = QString::number(porta)});
            },
            std::chrono::milliseconds(30000)))
            << conexao.sPbMensagem.toStdString();
        client::TdmQxSSClient qxss(&conexao.ConexaoBD());
        const QStringList v = registros[0].split('|');
        EXPECT_TRUE(qxss.ConectaOrigem(v[0], {}, v[1], v[2], v[3]));
    }

    // Second run: the row's values in the dialog, the second seed preselected, the allow-list read back; only
    // the allow-list line of Colektra.ini changes; a missing package file and a failing seed are listed.
    dir.write("programa/ConexaoServidor.dat", "mantido");
    dir.write("semeio.saida", "3");
    listaServidor(",falta.bin");
    QFile::remove(pasta("web.log"));
    dialogos.clear();
    Respostas s{pasta("atualizadn"), pasta("programa"), pasta("web"), "10.9.0.0/16, 192.168.1.5"};
    s.confere = [&](TfrmMntParametro &d) {
        EXPECT_EQ(d.edtPastaAtuDN->text(), pasta("atualizadn"));
        EXPECT_EQ(d.rgTipoServidor->itemIndex(), 1);
        EXPECT_EQ(d.rgTipoServicoWeb->itemIndex(), 0);
        EXPECT_EQ(d.rgScript->itemIndex(), 1);
        EXPECT_EQ(d.edtIpsPermitidos->text(), "10.9.0.0/16");
    };
    EXPECT_FALSE(roda(s, dialogos));
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(dialogos[0].contains(pasta("instalador/falta.bin"))) << dialogos[0].toStdString();
    EXPECT_TRUE(dialogos[0].contains("[" + pasta("programa/SemeioB") + " /AUT=S] terminou com o código 3."))
        << dialogos[0].toStdString();
    EXPECT_EQ(conteudo(pasta("web/Colektra.ini")), "[CONEXAO]\r\nTIPO=FIREBIRD\r\nBANCO=" + base.name().toUtf8() +
                                                       "\r\nUSUARIO=sysdba\r\nIPS_PERMITIDOS=10.9.0.0/16, 192.168.1.5\r\n");
    EXPECT_EQ(conteudo(pasta("programa/ConexaoServidor.dat")), "mantido");
    EXPECT_EQ(service::ServiceControl().query("MestrioService").state, service::ServiceState::Running);
    EXPECT_EQ(chamadasWeb(), (QStringList{"para", "inicia"}));
}

// With a display's larger font (the VNC server's 12 points) the window, its bars' texts through the whole
// run, and the dialog still show every text whole.
TEST_F(RenovixJanela, WithADisplaysLargerFontEveryTextOfTheWindowAndItsDialogIsWhole) {
    const qxs::testing::ApplicationFont fonte(12);
    QStringList dialogos;
    Respostas r{pasta("atualizadn"), pasta("programa"), pasta("web"), ""};
    EXPECT_TRUE(roda(r, dialogos, "renovix_12pt")) << dialogos.join('\n').toStdString();
    EXPECT_EQ(conteudo(pasta("atualizadn/Renovo")), "renovo");
}

// A row the database refuses (a folder longer than its column): the database's text, nothing saved, nothing
// copied or stopped.
TEST_F(RenovixJanela, ARowTheDatabaseRefusesEndsTheRunWithItsText) {
    QStringList dialogos;
    Respostas r{pasta("atualizadn"), "/" + QString(300, 'x'), pasta("web"), ""};
    EXPECT_FALSE(roda(r, dialogos));
    ASSERT_EQ(dialogos.size(), 1);
    EXPECT_TRUE(dialogos[0].contains("truncation")) << dialogos[0].toStdString();
    EXPECT_TRUE(linhas("select ID from QXS_PARAMETROS_SERVICO").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(pasta("atualizadn/Renovo")));
    EXPECT_TRUE(chamadasWeb().isEmpty());
}

// The windowed build: only the program folder's Pontelar is killed (the service build's programs keep
// running) and the new one is started without waiting.
TEST_F(RenovixJanela, TheWindowedBuildReplacesOnlyPontelar) {
    for (const char *nome : {"Pontelar", "Mestrio"}) {
        ASSERT_TRUE(QFile::copy("/bin/sleep", pasta(QStringLiteral("programa/") + nome)));
        ::chmod(QFile::encodeName(pasta(QStringLiteral("programa/") + nome)).constData(), 0755);
    }
    listaServidor("");
    dir.write("instalador/ArquivosServer.dat", "[APLICACAO]=SemeioA\r\n");
    QProcess pontelar, mestrio;
    pontelar.start(pasta("programa/Pontelar"), {"60"});
    mestrio.start(pasta("programa/Mestrio"), {"60"});
    ASSERT_TRUE(pontelar.waitForStarted() && mestrio.waitForStarted());
    QStringList dialogos;
    Respostas r{pasta("atualizadn"), pasta("programa"), pasta("web"), ""};
    r.tipoServidor = 0;
    EXPECT_TRUE(roda(r, dialogos)) << dialogos.join('\n').toStdString();
    EXPECT_TRUE(pontelar.state() == QProcess::NotRunning || pontelar.waitForFinished(10000));
    EXPECT_EQ(pontelar.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(mestrio.state(), QProcess::Running);
    EXPECT_EQ(iniciados, QStringList{pasta("programa/Pontelar")});
    EXPECT_FALSE(service::ServiceTable().find("MestrioService").has_value());
    EXPECT_EQ(linhas("select TIPO_SERVIDOR_APLICACAO from QXS_PARAMETROS_SERVICO"), QStringList{"A"});
    mestrio.kill();
    mestrio.waitForFinished();
}

}  // namespace
}  // namespace qxs::setup
