#pragma once

// A small server class published through the transport, the hooks that record what the transport
// reports, and a server running on a thread of its own so that tests can block in clients.

#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "rpc/client.h"
#include "rpc/dispatcher.h"
#include "rpc/server.h"

inline const QString kUser = QStringLiteral("QORV");
inline const QString kPassword = QStringLiteral("s3nh@-do-servidor");

// The catalogue of the test class "TdmTeste".
const qxs::rpc::Catalogue &testCatalogue();
std::shared_ptr<qxs::rpc::Dispatcher> testDispatcher();

// Instances of the test class alive at this moment (all sessions).
extern std::atomic<int> liveTestObjects;

// What the hooks saw, in order.
struct HookLog {
    std::mutex mutex;
    std::vector<qxs::rpc::ChannelId> opened;
    std::vector<qxs::rpc::SessionInfo> connected;
    std::vector<qxs::rpc::DisconnectInfo> disconnected;
    std::vector<qxs::rpc::SessionInfo> kicked;
    std::vector<qxs::rpc::RequestInfo> requests;
    std::vector<qxs::rpc::SessionId> idle;
    std::vector<QString> lines;                                    // the log hook's
    std::function<void(const qxs::rpc::SessionInfo &)> onConnect;  // may throw to refuse

    qxs::rpc::ServerHooks hooks();
    template <class T>
    T copy(const T &list) {
        std::lock_guard lock(mutex);
        return list;
    }
};

// Polls until the condition holds or the time runs out.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 10000);

class ServerThread {
public:
    explicit ServerThread(HookLog &log, qxs::rpc::ServerOptions options = defaultOptions());
    ~ServerThread();

    static qxs::rpc::ServerOptions defaultOptions();
    qxs::rpc::Server &server() { return *server_; }
    quint16 port() const { return port_; }
    qxs::rpc::ClientOptions clientOptions(const QString &user = kUser,
                                          const QString &password = kPassword) const;

private:
    QThread thread_;
    QObject *context_ = nullptr;
    std::unique_ptr<qxs::rpc::Server> server_;
    quint16 port_ = 0;
};

// The five client properties of a made-up client program.
qxs::rpc::ClientProperties clientProperties(const QString &program);
