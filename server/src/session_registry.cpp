/*
 * Holds the server's lists of TCP connections and, by session id, of each session's channel,
 * details, database connection and two module instances. Each method takes the mapas_ lock for its
 * own duration only, so an answer may be out of date once it returns. A session's entries are
 * added by separate calls and removed together by RemoveListas.
 */
#include "server/session_registry.h"

namespace qxs::server {

TListaUnitDatasnap::TListaUnitDatasnap(std::function<void(const QString &)> log) : log_(std::move(log)) {}

void TListaUnitDatasnap::adicionaTCP(ChannelId conexao) {
    std::lock_guard trava(mapas_);
    listofTCPConnection_[conexao] = conexao;
}

bool TListaUnitDatasnap::removeTCP(ChannelId conexao) {
    std::lock_guard trava(mapas_);
    return listofTCPConnection_.erase(conexao) > 0;
}

bool TListaUnitDatasnap::temTCP(ChannelId conexao) const {
    std::lock_guard trava(mapas_);
    return listofTCPConnection_.count(conexao) > 0;
}

// Takes monitorTCP before mapas_. Code that needs both locks must keep this order, or two threads
// can block each other.
std::size_t TListaUnitDatasnap::quantidadeTCP() {
    std::lock_guard monitor(monitorTCP);
    std::lock_guard trava(mapas_);
    return listofTCPConnection_.size();
}

void TListaUnitDatasnap::adicionaSessao(const rpc::SessionInfo &sessao) {
    std::lock_guard trava(mapas_);
    listofConnectionEvent_[sessao.session] = sessao.channel;
    listofSession_[sessao.session] = sessao;
}

bool TListaUnitDatasnap::temSessao(SessionId id) const {
    std::lock_guard trava(mapas_);
    return listofSession_.count(id) > 0;
}

// Returns a copy of the ids, so the caller can remove those sessions one by one without holding
// the lock or disturbing the loop here.
std::vector<rpc::SessionId> TListaUnitDatasnap::sessoesDoCanal(ChannelId canal) const {
    std::lock_guard trava(mapas_);
    std::vector<SessionId> ids;
    for (const auto &[id, deCanal] : listofConnectionEvent_)
        if (deCanal == canal) ids.push_back(id);
    return ids;
}

// Creates the entry on first request; conexaoRegistrada only looks it up. The shared pointer keeps
// the connection usable for a caller that still holds it after the session is removed.
std::shared_ptr<ConexaoSessao> TListaUnitDatasnap::SQLConnection(SessionId id) {
    std::lock_guard trava(mapas_);
    auto &conexao = listofConnection_[id];
    if (!conexao) conexao = std::make_shared<ConexaoSessao>();
    return conexao;
}

std::shared_ptr<ConexaoSessao> TListaUnitDatasnap::conexaoRegistrada(SessionId id) const {
    std::lock_guard trava(mapas_);
    const auto it = listofConnection_.find(id);
    return it == listofConnection_.end() ? nullptr : it->second;
}

void TListaUnitDatasnap::RemoveListaConexao(SessionId id) {
    std::lock_guard trava(mapas_);
    listofConnection_.erase(id);
}

// The first instance registered for an id stays; a later call with the same id changes nothing.
// The list holds a plain pointer and does not delete the instance.
void TListaUnitDatasnap::registraConexaoServer(SessionId id, TdmConexaoMestrio *instancia) {
    std::lock_guard trava(mapas_);
    listofdmConexaoServer_.try_emplace(id, instancia);
}

TdmConexaoMestrio *TListaUnitDatasnap::conexaoServer(SessionId id) const {
    std::lock_guard trava(mapas_);
    const auto it = listofdmConexaoServer_.find(id);
    return it == listofdmConexaoServer_.end() ? nullptr : it->second;
}

void TListaUnitDatasnap::registraQxSS(SessionId id, TdmQxSS *instancia) {
    std::lock_guard trava(mapas_);
    listofdmQxSS_.try_emplace(id, instancia);
}

TdmQxSS *TListaUnitDatasnap::qxss(SessionId id) const {
    std::lock_guard trava(mapas_);
    const auto it = listofdmQxSS_.find(id);
    return it == listofdmQxSS_.end() ? nullptr : it->second;
}

// An unknown id also gives true, so a repeated removal is harmless. The TCP list is left alone,
// since its key is the channel.
bool TListaUnitDatasnap::RemoveListas(SessionId key) {
    try {
        std::lock_guard trava(mapas_);
        // If this was the last reference, the connection's destructor closes the database
        // connection here, while the lock is held.
        listofConnection_.erase(key);
        listofConnectionEvent_.erase(key);
        listofSession_.erase(key);
        listofdmConexaoServer_.erase(key);
        listofdmQxSS_.erase(key);
        return true;
    } catch (const std::exception &erro) {
        // Leaving the try block has already released the lock, so the log function may call back
        // into this class.
        if (log_) log_(QStringLiteral("TMestrioService.RemoveListas ") + QString::fromUtf8(erro.what()));
        return false;
    }
}

// One remaining entry is enough: after RemoveListaConexao alone, a session with its other entries
// is still known.
bool TListaUnitDatasnap::conhece(SessionId id) const {
    std::lock_guard trava(mapas_);
    return listofConnection_.count(id) || listofConnectionEvent_.count(id) || listofSession_.count(id) ||
           listofdmConexaoServer_.count(id) || listofdmQxSS_.count(id);
}

}  // namespace qxs::server
