#pragma once

// The sending fixture (Envio: the application server of the test and its endpoints) with the real Envidor
// installed for the fixture's dealer: the program copied into the server's folder, the dealer's parameters
// row (its log and work folders), the service installed and the dealer's number set; the service stopped and
// what is left of the program killed after the test.

#include <QDir>
#include <QLatin1String>

#include "client/parametros_conexao.h"
#include "envidor/srv_qxs.h"
#include "envidor_processo.h"
#include "envio_fixture.h"
#include "settings/registry.h"

namespace qxs::envidor::testing {

class EnvidorInstalado : public services::testing::Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        if (HasFatalFailure()) return;
        programa = servidor.pasta().file("programa/Envidor");
        ASSERT_TRUE(preparaEnvidor(programa, {QStringLiteral("QORV"), server::testing::kSenhaRemota}));
        executa(
            "insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_LOG, DIRETORIO_TRABALHO) "
            "values (:DN, 1, 1, :LOG, :TRAB)",
            {services::ValorTexto("DN", services::testing::kDealer),
             services::ValorTexto("LOG", servidor.pasta().file("logs")),
             services::ValorTexto("TRAB", pastaTrabalho())});
        QDir().mkpath(servidor.pasta().file("logs"));
        const Execucao instalacao = instalaEnvidor(programa, QString::number(servidor.porta()));
        ASSERT_EQ(instalacao.codigo, 0) << instalacao.saida.toStdString();
        settings::Registry(settings::Hive::Machine)
            .writeString(QLatin1String(client::kChaveQxS), "Numero_DN", services::testing::kDealer);
    }
    void TearDown() override { encerraEnvidor(programa); }

    // "net start" or "net stop" of the service through qxs-svc; a refusal fails the test.
    void servico(const char *comando) {
        const Execucao e = executaSvc({"net", QLatin1String(comando), kNomeServico});
        ASSERT_EQ(e.codigo, 0) << comando << ": " << e.saida.toStdString();
    }

    QString programa;
};

}  // namespace qxs::envidor::testing
