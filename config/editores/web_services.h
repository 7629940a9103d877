#pragma once

// The logic of the web-services editor: the catalogue of the automaker's operations (QXS_WEBSERVICES), the
// elements of the current one (QXS_WS_CAMPOS, edited only) with their tree, and its endpoint per dealer
// (QXS_WS_DN). The three lists save each post and delete to their table at once; an endpoint test is asked
// for by marking the row "PENDENTE", which the dealer's sender replaces with "OK" or "ERRO".

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "arvore_campos.h"
#include "dataset/client_data_set.h"

namespace qxs::client {
class TdmConexaoQxSZK;
}

namespace qxs::config {

inline const QString kTestePendente = QStringLiteral("PENDENTE");

class LogicaWebServices {
public:
    explicit LogicaWebServices(client::TdmConexaoQxSZK &conexao);
    ~LogicaWebServices();
    LogicaWebServices(const LogicaWebServices &) = delete;
    LogicaWebServices &operator=(const LogicaWebServices &) = delete;

    // Reads the web services with a name, shown by code; the elements and endpoints follow the current one.
    bool FormShow();
    void FormClose();

    // The current web service changed: without one, or with a null code, the element list is closed (the
    // endpoint list stays); otherwise its elements, its endpoints and the tree are read again.
    void dtsWSDataChange();
    // Reads the current web service's endpoints again.
    void CarregaEnderecos();
    // A tree node chosen: the element list moves to its row when the id is above 0 and not the last one.
    void dtsSaidaDataChange(qint64 id);

    // "Testar": the current endpoint (edited or not) is posted with TESTE "PENDENTE".
    void btnTesteClick();
    // "Retorno Teste": the endpoints as the sender left them.
    void btnRetornoClick();

    dataset::ClientDataSet *cdsPvWS() { return cdsPvWS_.get(); }
    dataset::ClientDataSet *cdsPvWSC() { return cdsPvWSC_.get(); }
    dataset::ClientDataSet *cdsPvWSDN() { return cdsPvWSDN_.get(); }
    const QList<NoArvore> &arvore() const { return arvore_; }

    // Told before the lists above are replaced or freed (a window lets go of them) and after (it shows the
    // new ones and the tree).
    std::function<void()> antesDeTrocarListas;
    std::function<void()> listasTrocadas;

private:
    // Runs the replacement between the two calls above.
    void troca(const std::function<void()> &acao);
    void MontaArvoreCampos();
    void leEnderecos();
    // The current web service's code; nothing without a row or with a null code.
    std::optional<qint64> codigoAtual();
    std::unique_ptr<dataset::ClientDataSet> abre(const QString &sql, std::optional<qint64> codigo,
                                                 const QString &tabela);

    client::TdmConexaoQxSZK &conexao_;
    std::unique_ptr<dataset::ClientDataSet> cdsPvWS_;
    std::unique_ptr<dataset::ClientDataSet> cdsPvWSC_;
    std::unique_ptr<dataset::ClientDataSet> cdsPvWSDN_;
    QList<NoArvore> arvore_;
    qint64 iPvUltID_ = 0;
    // The code the lists were last read for; a change of row without a change of code reads nothing.
    std::optional<std::optional<qint64>> lido_;
};

}  // namespace qxs::config
