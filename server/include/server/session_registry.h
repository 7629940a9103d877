#pragma once

// The session registry `TListaUnitDatasnap`: what the server keeps per TCP connection and per session.
// None of the maps owns the server-class instances it maps; the session's database connection is shared
// with the registry and closed by the disconnect or the kick.
//
// Locks: the monitor lock of ListofTCPConnection (`monitorTCP`) is taken before the users lock; every map
// operation below takes the registry's own short lock, innermost.

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "rpc/session.h"
#include "server/session_database.h"

namespace qxs::server {

class TdmConexaoMestrio;
class TdmQxSS;

class TListaUnitDatasnap {
public:
    using SessionId = rpc::SessionId;
    using ChannelId = rpc::ChannelId;

    explicit TListaUnitDatasnap(std::function<void(const QString &)> log = {});

    // ListofTCPConnection: the transport's connections and their channels, under monitorTCP.
    std::mutex monitorTCP;
    void adicionaTCP(ChannelId conexao);   // caller holds monitorTCP
    bool removeTCP(ChannelId conexao);     // caller holds monitorTCP; false when absent
    bool temTCP(ChannelId conexao) const;  // caller holds monitorTCP
    std::size_t quantidadeTCP();           // takes monitorTCP

    // ListofConnectionEvent and ListofSession, added together at session connect.
    void adicionaSessao(const rpc::SessionInfo &sessao);
    bool temSessao(SessionId id) const;
    // The sessions whose channel is the given one (ListofConnectionEvent).
    std::vector<SessionId> sessoesDoCanal(ChannelId canal) const;

    // ListofConnection: the session's connection, created unconfigured and registered when missing.
    std::shared_ptr<ConexaoSessao> SQLConnection(SessionId id);
    std::shared_ptr<ConexaoSessao> conexaoRegistrada(SessionId id) const;  // nullptr when none
    // RemoveListaConexao: forgets the connection without closing it.
    void RemoveListaConexao(SessionId id);

    // ListofdmConexaoServer: registers the instance unless the session has one already.
    void registraConexaoServer(SessionId id, TdmConexaoMestrio *instancia);
    TdmConexaoMestrio *conexaoServer(SessionId id) const;
    // ListofdmQxSS, the same for the integration class.
    void registraQxSS(SessionId id, TdmQxSS *instancia);
    TdmQxSS *qxss(SessionId id) const;

    // Removes the key from the five maps keyed by session; false after an error, which is logged as
    // "TMestrioService.RemoveListas " and its text.
    bool RemoveListas(SessionId key);

    // Whether any of the five maps holds the key.
    bool conhece(SessionId id) const;

private:
    std::function<void(const QString &)> log_;
    mutable std::mutex mapas_;
    std::map<ChannelId, ChannelId> listofTCPConnection_;
    std::map<SessionId, ChannelId> listofConnectionEvent_;
    std::map<SessionId, rpc::SessionInfo> listofSession_;
    std::map<SessionId, std::shared_ptr<ConexaoSessao>> listofConnection_;
    std::map<SessionId, TdmConexaoMestrio *> listofdmConexaoServer_;
    std::map<SessionId, TdmQxSS *> listofdmQxSS_;
};

}  // namespace qxs::server
