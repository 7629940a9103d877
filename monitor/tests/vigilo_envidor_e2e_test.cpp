// Vigilo and the real sender Envidor: the service started and stopped through qxs-svc writes its heartbeat
// row, "A" then "P", and Vigilo mails the alert of its stop. The application server runs in this process on
// the embedded database; Envidor runs from a folder of the test, so that killing it by its path reaches
// nothing else.
#include <gtest/gtest.h>

#include "testsupport/qt_printers.h"

#include "client/parametros_conexao.h"
#include "envidor_instalado.h"
#include "monitor/alert_settings.h"
#include "monitor/vigilo.h"
#include "service/service_control.h"
#include "smtp_servidor.h"

namespace qxs::monitor {
namespace {

using services::testing::kDealer;

class VigiloEnvidor : public envidor::testing::EnvidorInstalado {
protected:
    QString statusEnvidor() {
        const QStringList l = linhas("select STATUS from QXS_MONITOR where SERVICO = 'Integracao qxs_comando'");
        return l.isEmpty() ? QString() : l.first();
    }
};

TEST_F(VigiloEnvidor, TheStoppedSenderIsMailed) {
    testing::ServidorSmtp smtp(testing::ModoServidor::Plano);
    ASSERT_TRUE(smtp.iniciou()) << smtp.erro().toStdString();
    ConfiguracaoAlerta c = testing::ligaAlertasPorEmail(smtp.porta());

    ASSERT_NO_FATAL_FAILURE(servico("start"));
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

    ASSERT_NO_FATAL_FAILURE(servico("stop"));
    ASSERT_TRUE(service::waitFor([&] { return statusEnvidor() == "P"; }, std::chrono::milliseconds(90000)));
    vigilo.tmrMonitorTimer();
    const auto recebidas = smtp.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    EXPECT_EQ(recebidas.first().corpo.trimmed(), "Revenda - Serviço [" + kDealer + " - Integracao qxs_comando] parou.");
}

}  // namespace
}  // namespace qxs::monitor
