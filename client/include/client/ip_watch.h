#pragma once

// The IP watcher of the connection module: reports the machine's current local IPv4 address, polling it
// once a second on a thread of its own, and keeps the last 25 addresses it saw in a history file (one
// address a line), read at start and written when the watcher is destroyed.

#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace qxs::client {

inline constexpr const char *kArquivoHistoricoIp = "iphist.dat";

class TIdIPWatch {
public:
    static constexpr int kMaxHistorico = 25;

    struct Opcoes {
        // The address source; empty: the first IPv4 address of an interface that is up and not the
        // loopback, else "127.0.0.1".
        std::function<QString()> fonte;
        std::chrono::milliseconds intervalo{1000};
        // Empty: no history is read or written.
        QString arquivoHistorico;
    };

    // Reads the history, takes the current address at once and starts polling.
    explicit TIdIPWatch(Opcoes opcoes);
    // Stops polling and writes the history.
    ~TIdIPWatch();
    TIdIPWatch(const TIdIPWatch &) = delete;
    TIdIPWatch &operator=(const TIdIPWatch &) = delete;

    // "iphist.dat" in the current folder.
    static QString arquivoHistoricoPadrao();
    // The machine's local IPv4 address as the default source reads it.
    static QString enderecoLocal();

    QString CurrentIP() const;
    // Oldest first.
    QStringList IPHistoryList() const;
    // Polls the source now, on the caller's thread.
    void ForceCheck();

private:
    void observa();
    void leHistorico();
    void gravaHistorico() const;

    Opcoes opcoes_;
    mutable std::mutex mutex_;
    std::condition_variable parar_;
    bool parando_ = false;
    QString atual_;
    QStringList historico_;
    std::thread thread_;
};

}  // namespace qxs::client
