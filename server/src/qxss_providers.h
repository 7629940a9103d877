#pragma once

// The providers of TdmQxSS over the integration tables.

#include <QString>
#include <functional>
#include <map>
#include <memory>

#include "dataset/provider.h"

namespace qxs::server {

struct FontesProvedoresQxSS {
    std::function<db::Connection &()> sessao;               // the session's connection
    std::function<db::Connection &()> origem;               // the source connection (dspOrigem)
    std::function<void(dataset::StatementText &)> prepara;  // the statement preparation of the session
    QString bancoDados;  // the session's kind when the instance is made: fixed statements with parameters
                         // pass through the server's converter once, with it
};

std::map<QString, std::unique_ptr<dataset::Provider>> criaProvedoresQxSS(const FontesProvedoresQxSS &fontes);

}  // namespace qxs::server
