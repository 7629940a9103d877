#pragma once

// The function test (TestaFuncao, shared with the function library form) over a layout document's functions:
// the whole list compiled, the operator asked for each parameter, the call run through the message engine.

#include <QList>
#include <QString>
#include <memory>

#include "common/layout_document.h"
#include "config_layout/editor_layout.h"
#include "dataset/client_data_set.h"

namespace qxs::engine {
class TdmQxCModulos;
}

namespace qxs::config {

// The document's functions as the test reads a library: a set of ID, NOME and COMANDO rows.
std::unique_ptr<dataset::ClientDataSet> ConjuntoFuncoes(const QList<common::FuncaoFonte> &funcoes);

// "Testar função": the test of the function named by its header, with the result in a dialog when `mostra`.
QString TestaFuncaoDocumento(const QString &cabecalho, bool mostra, const QList<common::FuncaoFonte> &funcoes,
                             engine::TdmQxCModulos &modulos);

// The command test's results: each call "<FT>name[…]</FT>" is answered by the test of the function of that
// name (returning mode: no dialog of the result).
ResultadoFuncao ResultadoDoTeste(engine::TdmQxCModulos &modulos);

}  // namespace qxs::config
