#pragma once

#include <QString>

#include "dataset/client_data_set.h"

// The readers of the query service's status replies:
//   <Response><Status><Codigo>0000</Codigo><Descricao>…</Descricao><Detalhe>…</Detalhe></Status>
//             <Resultado><Dados>XML data packet</Dados></Resultado></Response>
// Code "0000" is success; the rows travel as the text of Dados.
namespace qxs::engine {

// The text of the first node that matches the XPath, or of its attribute; empty when the text is not XML,
// nothing matches or the attribute is missing (common::LeValorXPath with index 0).
QString LeNoXPath(const QString &xml, const QString &xpath, const QString &attribute = QString());

struct StatusResposta {
    QString codigo;  // empty for a reply that is not XML
    QString descricao;
    QString detalhe;
    bool sucesso() const;
};
StatusResposta LeStatusResposta(const QString &reply);

// Code "0000": the data set is closed and opened again on the reply's Dados (a reply without Dados throws
// the data set's PacketError); any other code leaves the data set as it is.
void CarregaDadosResposta(const QString &reply, dataset::ClientDataSet &dataSet);

// The Dados text of a reply whose code is "0000"; empty otherwise.
QString RetornaDadosResposta(const QString &reply);

}  // namespace qxs::engine
