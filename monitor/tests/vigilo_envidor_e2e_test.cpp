// Vigilo and the real sender Envidor: the service started and stopped through qxs-svc writes its heartbeat
// row, "A" then "P", and Vigilo mails the alert of its stop. The application server runs in this process on
// the embedded database; Envidor runs from a folder of the test, so that killing it by its path reaches
// nothing else.
#include <gtest/gtest.h>

#include "testsupport/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <csignal>

#include "client/parametros_conexao.h"
#include "envio_fixture.h"
#include "monitor/alert_settings.h"
#include "monitor/vigilo.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "settings/registry.h"
#include "smtp_servidor.h"

namespace qxs::monitor {
namespace {

using services::testing::kDealer;

const QString kServicoEnvidor = QStringLiteral("USrvQxS");

int roda(const QString &programa, const QStringList &argumentos, QString *saida = nullptr) {
    QProcess processo;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    for (const char *nome : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) ambiente.remove(nome);
    processo.setProcessEnvironment(ambiente);
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(60000)) {
        processo.kill();
        processo.waitForFinished();
        return -1;
    }
    if (saida) *saida = QString::fromUtf8(processo.readAllStandardOutput() + processo.readAllStandardError());
    return processo.exitCode();
}

class VigiloEnvidor : public services::testing::Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        if (HasFatalFailure()) return;
        programa = servidor.pasta().file("programa/Envidor");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(programa).path()));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QXS_ENVIDOR), programa));
        ASSERT_TRUE(QFile::setPermissions(programa, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ExeOwner));
        ASSERT_TRUE(QFile::link(QStringLiteral(QXS_SVC), QFileInfo(programa).path() + "/qxs-svc"));
        client::gravaParRegistro({QStringLiteral("QORV"), server::testing::kSenhaRemota});
        settings::Registry maquina(settings::Hive::Machine);
        const QString chave = QLatin1String(client::kChaveQxS);
        maquina.writeInteger(chave, "EnvidorEsperaInicio", 0);
        maquina.writeInteger(chave, "EnvidorEsperaFalha", 0);
        maquina.writeString(chave, "Porta", QString::number(servidor.porta()));
        executa("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_LOG, DIRETORIO_TRABALHO) "
                "values (:DN, 1, 1, :LOG, :TRAB)",
                {services::ValorTexto("DN", kDealer), services::ValorTexto("LOG", servidor.pasta().file("logs")),
                 services::ValorTexto("TRAB", servidor.pasta().file("trab"))});
        QString saida;
        ASSERT_EQ(roda(programa, {"/install"}, &saida), 0) << saida.toStdString();
        maquina.writeString(chave, "Numero_DN", kDealer);
    }
    void TearDown() override {
        roda(QStringLiteral(QXS_SVC), {"net", "stop", kServicoEnvidor});
        for (const qint64 pid : service::processesByImage(programa)) service::signalProcess(pid, SIGKILL);
    }
    QString statusEnvidor() {
        const QStringList l = linhas("select STATUS from QXS_MONITOR where SERVICO = 'Integracao qxs_comando'");
        return l.isEmpty() ? QString() : l.first();
    }

    QString programa;
};

TEST_F(VigiloEnvidor, TheStoppedSenderIsMailed) {
    testing::ServidorSmtp smtp(testing::ModoServidor::Plano);
    ASSERT_TRUE(smtp.iniciou()) << smtp.erro().toStdString();
    ConfiguracaoAlerta c = testing::ligaAlertasPorEmail(smtp.porta());

    QString saida;
    ASSERT_EQ(roda(QStringLiteral(QXS_SVC), {"net", "start", kServicoEnvidor}, &saida), 0) << saida.toStdString();
    ASSERT_TRUE(service::waitFor([&] { return statusEnvidor() == "A"; }, std::chrono::milliseconds(90000)));

    const qxs::testing::TempDir pasta;
    pasta.write("conexao.dat", "[BANCODADOS]=DATASNAP\r\n[DATABASE]=127.0.0.1:" +
                                   QByteArray::number(servidor.porta()) + "\r\n");
    pasta.write("conexaopar.dat", "[DS_USUARIO]=QORV\r\n[DS_SENHA]=" + server::testing::kSenhaRemota.toUtf8() + "\r\n");
    OpcoesVigilo opcoes;
    opcoes.pasta = pasta.path();
    opcoes.ip = client::TIdIPWatch::Opcoes{[] { return QStringLiteral("10.0.0.5"); }, std::chrono::milliseconds(1000),
                                           QString()};
    VigiloLogica vigilo(opcoes);
    ASSERT_TRUE(vigilo.FormShow());
    vigilo.tmrHora().stop();
    vigilo.tmrMonitor().stop();
    vigilo.tmrMonitorTimer();
    EXPECT_TRUE(smtp.mensagens().isEmpty()) << "an active sender raises no alert";

    ASSERT_EQ(roda(QStringLiteral(QXS_SVC), {"net", "stop", kServicoEnvidor}, &saida), 0) << saida.toStdString();
    ASSERT_TRUE(service::waitFor([&] { return statusEnvidor() == "P"; }, std::chrono::milliseconds(90000)));
    vigilo.tmrMonitorTimer();
    const auto recebidas = smtp.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(recebidas.first().corpo.trimmed(), "Revenda - Serviço [" + kDealer + " - Integracao qxs_comando] parou.");
}

}  // namespace
}  // namespace qxs::monitor
