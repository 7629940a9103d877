#pragma once

// A query of the configuration program with bound values (":NAME" in the statement): the connection module's
// RetornaDataset with a ComandoSql, in the form the configuration program's logic classes call it.

#include <QList>
#include <QString>
#include <memory>

#include "client/conexao_qxszk.h"

namespace qxs::config {

// As TdmConexaoQxSZK::RetornaDataset (with a table name the set saves its own edits); false with the error's
// text stored on the server.
bool RetornaDatasetParametros(client::TdmConexaoQxSZK &conexao, std::unique_ptr<dataset::ClientDataSet> &cds,
                              const QString &sql, const QList<client::ParametroSql> &parametros,
                              const QString &tabela = {});

}  // namespace qxs::config
