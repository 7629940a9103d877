#pragma once

// A query of the configuration program with bound values: the rows in a new set of the caller's, read
// through the connection module's query set with the values as its parameters (":NAME" in the statement).

#include <QList>
#include <QString>
#include <memory>

#include "client/conexao_qxszk.h"

namespace qxs::config {

// As TdmConexaoQxSZK::RetornaDataset (with a table name the set saves its own edits); false with the error's
// text stored on the server. The module's query set is left without parameters.
bool RetornaDatasetParametros(client::TdmConexaoQxSZK &conexao, std::unique_ptr<dataset::ClientDataSet> &cds,
                              const QString &sql, const QList<client::ParametroSql> &parametros,
                              const QString &tabela = {});

}  // namespace qxs::config
