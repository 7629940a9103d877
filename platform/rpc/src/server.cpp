/*
 * Accepts TCP connections, runs each in a SessionThread and keeps the table of channels through
 * which the server reaches them. Connections without a session are limited per address, by closing
 * the oldest, and in total, by refusing the new one. A session's thread registers its channel, has
 * it admitted once there is a session, and unregisters it at the end. The mutex guards the table
 * and the sessionless bookkeeping, which the owning thread and the session threads share; work for
 * a worker is queued to it and not run in place.
 */
#include "rpc/server.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <algorithm>
#include <limits>

#include <sys/socket.h>
#include <unistd.h>

#include "server_impl.h"
#include "session_worker.h"

namespace qxs::rpc {

// The raw descriptor is passed on without creating a QTcpSocket here, so the socket object can be
// made in the connection's own thread.
void Listener::incomingConnection(qintptr socket) {
    impl_.accept(socket);
}

namespace {

QHostAddress peerOf(qintptr socket) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // On failure the address is null; such connections count towards the total limit but not
    // towards one per address.
    if (::getpeername(int(socket), reinterpret_cast<sockaddr *>(&address), &length) != 0) return {};
    return QHostAddress(reinterpret_cast<const sockaddr *>(&address));
}

}  // namespace

void Server::Impl::accept(qintptr socket) {
    const QHostAddress peer = peerOf(socket);
    // This comes before the total check because closing an older connection of the same address
    // frees a slot, which the new one can then take.
    if (makeRoomFor(peer)) logPeerCap(peer);
    if (unauthenticated.load() >= options.maxUnauthenticated) {
        ::close(int(socket));
        if (!capLogged && hooks.log) {
            try {
                hooks.log(QStringLiteral("Conexão recusada: %1 conexões ainda sem autenticação (o limite)")
                              .arg(options.maxUnauthenticated));
            } catch (...) {  // the log's trouble is not the listener's
            }
        }
        // Only the first refusal in a row is logged; the next accepted connection clears the flag.
        capLogged = true;
        return;
    }
    capLogged = false;
    const ChannelId channel = nextChannel++;
    {
        std::lock_guard lock(mutex);
        // The connection is counted before its thread starts, so forgetSessionless finds the entry
        // however soon the thread calls it.
        ++unauthenticated;
        peerOfSessionless[channel] = peer;
        if (!peer.isNull()) sessionlessByPeer[peer].push_back(channel);
    }
    auto *thread = new SessionThread(*this, socket, channel);
    // With the listener as context, the reaping runs in the listener's thread and not in the one
    // that is ending, because threads may be touched only there.
    QObject::connect(thread, &QThread::finished, &listener, [this] { reapFinishedThreads(); });
    threads.push_back(thread);
    thread->start();
}

bool Server::Impl::makeRoomFor(const QHostAddress &peer) {
    if (peer.isNull()) return false;
    std::lock_guard lock(mutex);
    const auto own = sessionlessByPeer.find(peer);
    if (own == sessionlessByPeer.end()) return false;
    bool evicted = false;
    // With a limit of 3 and 3 connections held, the oldest goes and the new one makes 3 again. The
    // lower bound of 1 stops the loop once the queue is empty, where front() would have no
    // element.
    while (int(own->size()) >= std::max(1, options.maxUnauthenticatedPerPeer)) {
        // Its slot is free at once; its thread closes it when it gets to it.
        const ChannelId oldest = own->front();
        own->pop_front();
        peerOfSessionless.erase(oldest);
        --unauthenticated;
        evicted = true;
        const auto it = channels.find(oldest);
        if (it == channels.end()) {
            // The thread has no worker in the table yet; the mark makes its later registerChannel
            // fail.
            evictedBeforeRegistration.insert(oldest);
            continue;
        }
        SessionWorker *worker = it->second.worker;
        // The call is queued while the mutex is held, so the channel cannot be unregistered in
        // between. A worker must therefore unregister before it is destroyed. Since the call runs
        // later, it may take the mutex itself.
        QMetaObject::invokeMethod(
            worker, [worker] { worker->dropIfSessionless(); }, Qt::QueuedConnection);
    }
    return evicted;
}

void Server::Impl::logPeerCap(const QHostAddress &peer) {
    const auto now = std::chrono::steady_clock::now();
    const auto last = peerCapLoggedAt.constFind(peer);
    if (last != peerCapLoggedAt.constEnd() && now - last.value() < options.peerCapLogEvery) return;
    // Addresses that have not been logged for the interval are forgotten, so the table stays small.
    peerCapLoggedAt.removeIf([&](const auto &entry) { return now - entry.value() >= options.peerCapLogEvery; });
    peerCapLoggedAt.insert(peer, now);
    if (!hooks.log) return;
    try {
        hooks.log(QStringLiteral("Conexões sem sessão do endereço %1 no limite (%2): as mais antigas são fechadas")
                      .arg(peer.toString())
                      .arg(options.maxUnauthenticatedPerPeer));
    } catch (...) {  // the log's trouble is not the listener's
    }
}

// A second call for the same channel changes nothing, because the count drops only when an entry
// in peerOfSessionless is removed.
void Server::Impl::forgetSessionless(ChannelId channel) {
    std::lock_guard lock(mutex);
    evictedBeforeRegistration.erase(channel);
    const auto it = peerOfSessionless.find(channel);
    if (it == peerOfSessionless.end()) return;  // closed for its address's newer ones: already uncounted
    --unauthenticated;
    const auto own = sessionlessByPeer.find(it->second);
    if (own != sessionlessByPeer.end()) {
        std::erase(own.value(), channel);
        if (own.value().empty()) sessionlessByPeer.erase(own);
    }
    peerOfSessionless.erase(it);
}

void Server::Impl::reapFinishedThreads() {
    // Running threads stay in front in their old order and finished ones move to the end, where
    // they are joined and deleted before their pointers are erased.
    const auto done = std::stable_partition(threads.begin(), threads.end(),
                                            [](QThread *thread) { return !thread->isFinished(); });
    for (auto it = done; it != threads.end(); ++it) {
        (*it)->wait();
        delete *it;
    }
    threads.erase(done, threads.end());
}

bool Server::Impl::registerChannel(ChannelId channel, SessionWorker *worker, const SessionInfo &info) {
    std::lock_guard lock(mutex);
    // The closing flag is read under the same lock that close holds while it walks the channels: a
    // channel is either registered in time to be dropped or refused here. Erasing the eviction
    // mark both tests and consumes it.
    if (closing || evictedBeforeRegistration.erase(channel) > 0) return false;
    channels[channel] = Channel{worker, info, nullptr};
    return true;
}

void Server::Impl::admit(ChannelId channel, const SessionInfo &info,
                         std::shared_ptr<std::atomic<bool>> kicked) {
    std::lock_guard lock(mutex);
    const auto it = channels.find(channel);
    if (it == channels.end()) return;
    it->second.info = info;
    it->second.kicked = std::move(kicked);
}

DisconnectInfo Server::Impl::unregisterChannel(ChannelId channel) {
    std::lock_guard lock(mutex);
    // A channel that was never registered is reported with session 0 and as not kicked.
    DisconnectInfo info{channel, 0, false};
    const auto it = channels.find(channel);
    if (it == channels.end()) return info;
    info.session = it->second.info.session;
    // The flag pointer is null until admit stores one.
    info.kicked = it->second.kicked && it->second.kicked->load();
    channels.erase(it);
    return info;
}

Server::Server(std::shared_ptr<const Dispatcher> dispatcher, ServerOptions options, ServerHooks hooks)
    : impl_(std::make_unique<Impl>()) {
    impl_->dispatcher = std::move(dispatcher);
    impl_->options = std::move(options);
    impl_->hooks = std::move(hooks);
}

Server::~Server() {
    close();
}

bool Server::listen(const QHostAddress &address, quint16 port) {
    impl_->dispatcher->verify();
    {
        std::lock_guard lock(impl_->mutex);
        // Clearing the flag lets a closed server listen again.
        impl_->closing = false;
    }
    // The kernel caps the queue of connections not yet accepted at the system's maximum
    // (net.core.somaxconn): asking for more gives that maximum, so a burst of connects is not held back.
    impl_->listener.setListenBacklogSize(std::numeric_limits<int>::max());
    return impl_->listener.listen(address, port);
}

quint16 Server::port() const {
    return impl_->listener.serverPort();
}

QString Server::errorString() const {
    return impl_->listener.errorString();
}

void Server::close() {
    // Listening ends first, so no new threads join those the loop below waits for.
    impl_->listener.close();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->closing = true;
        for (auto &[channel, entry] : impl_->channels) {
            SessionWorker *worker = entry.worker;
            QMetaObject::invokeMethod(
                worker, [worker] { worker->drop(); }, Qt::QueuedConnection);
        }
    }
    // The disconnected hooks may wait for this thread: keep its events flowing while the threads end.
    while (!impl_->threads.empty()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        impl_->reapFinishedThreads();
        // processEvents may already have reaped the last thread, hence the second test. The short
        // wait keeps the loop from spinning while threads are still ending.
        if (!impl_->threads.empty()) impl_->threads.front()->wait(10);
    }
}

QList<SessionInfo> Server::sessions() const {
    std::lock_guard lock(impl_->mutex);
    QList<SessionInfo> list;
    for (const auto &[channel, entry] : impl_->channels) {
        if (entry.info.session == 0) continue;
        SessionInfo info = entry.info;
        // The stored info is a copy from admission, so the current state is read from the shared
        // flag.
        info.kicked = entry.kicked && entry.kicked->load();
        list.append(info);
    }
    return list;
}

std::optional<SessionInfo> Server::session(SessionId session) const {
    // Session 0 finds nothing, because sessions() leaves out channels without a session.
    for (const SessionInfo &info : sessions())
        if (info.session == session) return info;
    return std::nullopt;
}

int Server::connectionCount() const {
    std::lock_guard lock(impl_->mutex);
    // Registered channels without a session count too, so this can exceed the size of sessions().
    return int(impl_->channels.size());
}

bool Server::kick(SessionId session) {
    SessionInfo info;
    {
        std::lock_guard lock(impl_->mutex);
        const auto it = std::find_if(impl_->channels.begin(), impl_->channels.end(),
                                     [&](const auto &entry) { return entry.second.info.session == session; });
        // Channels without a session all hold 0 and may have no kicked flag, so 0 must be turned
        // away before the flag is used.
        if (session == 0 || it == impl_->channels.end()) return false;
        // This only sets the shared flag and queues nothing to the worker; unregisterChannel later
        // reports it to the disconnect side.
        it->second.kicked->store(true);
        info = it->second.info;
        info.kicked = true;
    }
    // Outside the transport's lock: the hook takes the program's own locks.
    if (impl_->hooks.kicked) impl_->hooks.kicked(info);
    return true;
}

bool Server::post(SessionId session, std::function<void()> task) {
    std::lock_guard lock(impl_->mutex);
    for (const auto &[channel, entry] : impl_->channels) {
        if (session == 0 || entry.info.session != session) continue;
        // True means that the task was queued, not that it ran. The task is moved only once, since
        // the loop returns right after this call.
        QMetaObject::invokeMethod(
            entry.worker,
            [task = std::move(task)] {
                try {
                    task();
                } catch (...) {  // a failing task must not end the session's thread
                }
            },
            Qt::QueuedConnection);
        return true;
    }
    return false;
}

}  // namespace qxs::rpc
