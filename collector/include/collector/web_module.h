#pragma once

#include <QString>

#include "collector/collector_settings.h"
#include "collector/http_types.h"
#include "collector/kept_connection.h"
#include "collector/module_profile.h"
#include "collector/request_capture.h"
#include "collector/request_values.h"

// The collector's HTTP side: the six paths, the request capture, the call log LogChamadaQxS.txt and the
// acknowledgements of "/ClaimProcessing". Every database matter goes through a DataModule of its own per
// request, on the instance's kept database connection (kept_connection.h). One instance per host process
// (or per thread), one request at a time.
//
//   path                    answer
//   "/" and any other path  the fixed page
//   /BusinessPartnerData    the data module's answer for the service "BusinessPartnerData"
//   /CustomerVehicleData    … "CustomerVehicleData"
//   /WorkshopOrder          … "WorkshopOrder"
//   /ShopData               … "ShopData"
//   /ClaimProcessing        acknowledgements of notifications and responses, the data module's answer to
//                           requests
//
// Answers go out with status 200 and kContentType, encoded in ISO-8859-1; the two plain-text failures with
// status 500: the database cannot be reached ("Banco de dados não acessível.", the details in the call log
// only), an error outside the data module's answer (its message). A peer outside the
// ini's IPS_PERMITIDOS (loopback always allowed) gets 403 and a call-log line, and nothing else happens.
// The profile's switches leave out the call log, the capture and the memory release (Colektrix).
namespace qxs::collector {

class DataModule;

class WebModule {
public:
    explicit WebModule(ModuleProfile profile);

    HttpResponse handle(const HttpRequest &request);

    // Requests dispatched by this instance, plus 1: after every 20th value the process's free memory is
    // given back (first after the 19th request).
    int contador() const { return iPcCont_; }

private:
    // Values of a call row that the "/ClaimProcessing" path takes from the warranty command.
    struct ValoresChamada {
        QString conversationId;
        QString idDms;
        QString servico;
        QString dealer;
        QString metodo;
        QString idComando;
    };

    HttpResponse acaoServico(const QString &servico, const QByteArray &body,
                             const ConfiguracaoColetor &config);
    HttpResponse acaoClaimProcessing(const QByteArray &body, const ConfiguracaoColetor &config);
    HttpResponse acaoPadrao(const ConfiguracaoColetor &config);
    // The call row of a request read once (LePedido): its text is the received document.
    void GravaLogChamada(DataModule &modulo, const PedidoColetor &pedido, const QString &resposta,
                         ValoresChamada valores);
    // 500 with a short fixed text: the database cannot be reached (it cannot be opened, or the connection
    // dropped). The whole message goes to the call log whatever GRAVA_XML says (without a call log, to
    // standard error).
    HttpResponse bancoInacessivel(const QString &servico, const QString &mensagemCompleta);
    void aposDespacho(const ConfiguracaoColetor &config);
    void gravaLog(const QString &text) const;

    ModuleProfile profile_;
    ConfiguracaoModulo configuracao_;  // the ini's values and the password, read again when they change
    CapturaPedidos capturas_;
    ConexaoMantida conexao_;
    QString sPvArquivo_;  // the call log
    int iPcCont_ = 1;
};

}  // namespace qxs::collector
