/*
 * Keeps the machine's current IP address and a bounded history of its changes, refreshed by a
 * background thread. The constructor loads the saved history, takes a first reading and starts the
 * thread; the destructor stops it and saves the history. mutex_ guards the address, the history
 * and the stop flag while the thread runs.
 */
#include "client/ip_watch.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QSaveFile>

namespace qxs::client {

TIdIPWatch::TIdIPWatch(Opcoes opcoes) : opcoes_(std::move(opcoes)) {
    if (!opcoes_.fonte) opcoes_.fonte = &TIdIPWatch::enderecoLocal;
    leHistorico();
    // Read before the thread starts, so CurrentIP has its first reading once the constructor
    // returns.
    ForceCheck();
    thread_ = std::thread([this] { observa(); });
}

TIdIPWatch::~TIdIPWatch() {
    {
        std::lock_guard trava(mutex_);
        parando_ = true;
    }
    parar_.notify_all();
    // The join must precede the save, because gravaHistorico reads historico_ without locking.
    thread_.join();
    gravaHistorico();
}

QString TIdIPWatch::arquivoHistoricoPadrao() {
    return QDir::current().filePath(QString::fromLatin1(kArquivoHistoricoIp));
}

QString TIdIPWatch::enderecoLocal() {
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entrada : interface.addressEntries()) {
            const QHostAddress endereco = entrada.ip();
            if (endereco.protocol() == QAbstractSocket::IPv4Protocol && !endereco.isLoopback())
                return endereco.toString();
        }
    }
    return QStringLiteral("127.0.0.1");
}

QString TIdIPWatch::CurrentIP() const {
    std::lock_guard trava(mutex_);
    return atual_;
}

QStringList TIdIPWatch::IPHistoryList() const {
    std::lock_guard trava(mutex_);
    return historico_;
}

void TIdIPWatch::ForceCheck() {
    // Called outside the lock, so a slow source does not hold up CurrentIP.
    const QString endereco = opcoes_.fonte();
    std::lock_guard trava(mutex_);
    atual_ = endereco;
    // Only a repeat of the last entry is dropped: readings A, A, B, A are stored as A, B, A. An
    // empty reading replaces atual_ but is not recorded.
    if (endereco.isEmpty() || (!historico_.isEmpty() && historico_.last() == endereco)) return;
    historico_.append(endereco);
    while (historico_.size() > kMaxHistorico) historico_.removeFirst();
}

void TIdIPWatch::observa() {
    std::unique_lock trava(mutex_);
    // The wait yields false on timeout, which leads to a poll, and true once parando_ is set,
    // which ends the loop.
    while (!parar_.wait_for(trava, opcoes_.intervalo, [this] { return parando_; })) {
        // ForceCheck locks mutex_ itself, so it must be free here.
        trava.unlock();
        try {
            ForceCheck();
        } catch (...) {
            // A source that fails keeps the last address; the next poll tries again.
        }
        trava.lock();
    }
}

void TIdIPWatch::leHistorico() {
    if (opcoes_.arquivoHistorico.isEmpty()) return;
    QFile arquivo(opcoes_.arquivoHistorico);
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    for (const QString &linha : QString::fromUtf8(arquivo.readAll()).split(u'\n')) {
        const QString endereco = linha.trimmed();
        if (!endereco.isEmpty()) historico_.append(endereco);
    }
    while (historico_.size() > kMaxHistorico) historico_.removeFirst();
}

void TIdIPWatch::gravaHistorico() const {
    if (opcoes_.arquivoHistorico.isEmpty()) return;
    // QSaveFile replaces the old file only at commit, so a failed write leaves the previous
    // history in place.
    QSaveFile arquivo(opcoes_.arquivoHistorico);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Text)) return;
    for (const QString &endereco : historico_) arquivo.write((endereco + u'\n').toUtf8());
    arquivo.commit();
}

}  // namespace qxs::client
