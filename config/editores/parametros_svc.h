#pragma once

// The logic of the service-parameters dialog: the one row of QXS_PARAMETROS_SERVICO (the engine module's
// set, saved at each post), the dealers' send options and folders of ZKB_PARAMETRO (saved by "Gravar" in
// one bound UPDATE), the collector addresses of the "Monitor Ouvex" list (each changed row applied after
// its post) and the collector probe "Alive Test".

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "dataset/client_data_set.h"
#include "services/postagem.h"

namespace qxs::services {
class TdmSvColExp;
}

namespace qxs::config {

// The send options, by position: the texts the lists offer and the letters stored.
inline const QStringList kOpcoesEnvio = {
    QStringLiteral("Não envia"), QStringLiteral("New"),  QStringLiteral("Update"),   QStringLiteral("Delete"),
    QStringLiteral("Close"),     QStringLiteral("Lock"), QStringLiteral("AllEvents")};
inline const QString kLetrasEnvio = QStringLiteral("0NUDCLA");

// The letter of a list position; no choice (-1) or a position outside the list gives '0'.
QString LetraOpcaoEnvio(int posicao);
// The position of a text the database decoded (kOpcoesEnvio); -1 when it is none of them.
int PosicaoOpcaoEnvio(const QString &texto);
// The database's decoding of a stored letter as a CASE expression (any other value "Não envia").
QString DecodificaOpcaoSql(const QString &coluna);

inline const QString kErroComunicacao = QStringLiteral("Erro na comunicação com o serviço:\r\n");

// "Alive Test": posts the plain AliveTest to url + "/BusinessPartnerData" with the sender's transport and
// time-outs, and gives the answer's text, or kErroComunicacao + the error.
QString TestaCollector(const QString &url, const services::OpcoesPostagem &opcoes);

// What the fields under the dealer grid hold when "Gravar" is pressed.
struct OpcoesDealer {
    int orderService = -1;  // positions in kOpcoesEnvio; -1 no choice
    int pramelbox = -1;
    int orderServiceParts = -1;
    QString diretorioLog;
    QString diretorioTrabalho;
};

class LogicaParametrosSvc {
public:
    explicit LogicaParametrosSvc(services::TdmSvColExp &modulo);

    // Opens the service-parameter row and both dealer lists; false (with the error shown) when a list
    // cannot be read.
    bool FormShow();
    // Replaces both dealer lists; the "Monitor Ouvex" list applies each changed row after its post.
    bool CarregaParametrosDN();

    // The service-parameter row (the engine module's cdsParSvc).
    dataset::ClientDataSet &cdsParSvc();
    // The dealer grid (NUMERO_DN and the three decoded options, with the two folders) and the "Monitor
    // Ouvex" list (EMPRESA, REVENDA, NUMERO_DN, URL_OUVEX); null before the first load.
    dataset::ClientDataSet *cdsPvDN() { return cdsPvDN_.get(); }
    dataset::ClientDataSet *cdsPvDN2() { return cdsPvDN2_.get(); }
    // Told before both dealer lists are replaced (a window lets go of them) and after.
    std::function<void()> antesDeTrocarListas;
    std::function<void()> listasTrocadas;

    // The fields of the grid's current row.
    OpcoesDealer OpcoesAtuais();
    // Writes the options and folders of the grid's current dealer (an empty folder as null); reloads both
    // lists on success, shows the server's text on failure.
    bool btnGravarClick(const OpcoesDealer &opcoes);
    // After a post in the "Monitor Ouvex" list: the changed row goes to ZKB_PARAMETRO; a refusal is shown
    // ("Erro ao gravar registro. " + the server's text) and the change stays pending.
    void ClientDataSet1AfterPost(dataset::ClientDataSet &cds);

    // TestaCollector with the engine module's time-outs.
    QString btnTestarClick(const QString &url);

private:
    services::TdmSvColExp &modulo_;
    std::unique_ptr<dataset::ClientDataSet> cdsPvDN_;
    std::unique_ptr<dataset::ClientDataSet> cdsPvDN2_;
};

}  // namespace qxs::config
