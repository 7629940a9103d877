/*
 * Takes one request through a TdmQxCModulos, each step working on what the earlier ones filled in
 * by reference. The first step that fails ends the run with a text in erro, and a std::exception
 * thrown inside the try block becomes such a text too.
 */
#include "engine/message/testing/request_driver.h"

#include "common/layout_routines.h"
#include "common/xml_reply.h"
#include "engine/message/soap_reply.h"

namespace qxs::engine::testing {

namespace {

const QString kRequest = QStringLiteral("/MESSAGE/COMMAND/REQUEST");

}  // namespace

RespostaPedido RespondePedido(TdmQxCModulos &modulos, const QString &pedido, qint64 passosFuncoes) {
    const QString dtd = common::LeValorXPath(pedido, kRequest, QStringLiteral("DTD"), 0);
    const QString name = common::LeValorXPath(pedido, kRequest, QStringLiteral("NAME"), 0);
    const QString id = common::LeValorXPath(pedido, kRequest, QStringLiteral("ID"), 0);
    try {
        if (name == QLatin1String("AliveTest")) return {modulos.AliveTest(dtd, dtd, id), {}};
        QString tipo;
        // Sets tipo, which decides the path: N and C are handled below, and any other value counts
        // as a service that is not configured.
        const QString documento = modulos.BuscaServicoConfig(dtd, name, tipo);
        if (tipo == QLatin1String("N")) return {modulos.MetodoNaoImplementado(id, name, dtd), {}};
        if (tipo != QLatin1String("C"))
            return {{}, QStringLiteral("Serviço não configurado: %1.%2").arg(dtd, name)};

        QStringList entradas, funcoes;
        common::TComandosSql comandos;
        common::TLayoutsXml layouts;
        modulos.LeConfigLayout(documento, entradas, comandos, layouts, funcoes);
        modulos.MontaComandoPascal(funcoes.join(QString()));
        modulos.jvComando().setStepBudget(passosFuncoes);
        modulos.TrocaValoresComandos(pedido, entradas, comandos, layouts);
        if (comandos.isEmpty()) return {{}, QStringLiteral("O documento não tem comando")};

        // The check above makes first() valid. Only this command is sent here; the whole list goes
        // on to MontaResultadoLayout.
        const QString reply = modulos.ConsultaSoap(comandos.first().Comando);
        const StatusResposta status = LeStatusResposta(reply);
        // Needed before loading: CarregaDadosResposta returns silently on a failed reply, and the
        // run would go on with an empty data set as if nothing had been found.
        if (!status.sucesso())
            return {{},
                    QStringLiteral("A consulta principal falhou: código \"%1\" - %2")
                        .arg(status.codigo, status.descricao)};
        dataset::ClientDataSet principal;
        CarregaDadosResposta(reply, principal);

        QString erro;
        const QString expandido = modulos.MontaResultadoLayout(comandos, layouts, principal, erro);
        // This step reports failure through erro, so it has to be tested before the expanded text
        // is executed.
        if (!erro.isEmpty()) return {{}, erro};
        return {common::MontaXmlLayout(modulos.ExecutaComandoPascal(expandido)), {}};
    } catch (const std::exception &e) {
        return {{}, QString::fromUtf8(e.what())};
    }
}

}  // namespace qxs::engine::testing
