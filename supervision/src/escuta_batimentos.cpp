/*
 * Runs a small TCP server whose sockets, timers and callbacks live on one private thread. Opening
 * and destruction hop onto that thread with blocking calls, so neither may be made from a
 * callback: the thread would wait for itself. Complete lines go to aoLer_ on the same thread, so a
 * slow callback holds up every other connection.
 */
#include "supervision/escuta_batimentos.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace qxs::supervision {

namespace {

constexpr int kLimiteLeituraMs = 10000;
constexpr qint64 kLimiteLinha = 1024;

}  // namespace

EscutaBatimentos::EscutaBatimentos(AoLer aoLer, AoErro aoErro)
    : aoLer_(std::move(aoLer)), aoErro_(std::move(aoErro)), contexto_(new QObject) {
    contexto_->moveToThread(&thread_);
    thread_.start();
}

EscutaBatimentos::~EscutaBatimentos() {
    // The server has to die on its own thread while the event loop still runs, taking its child
    // sockets along; contexto_ goes last, once nothing can post to it.
    if (servidor_) {
        QMetaObject::invokeMethod(
            servidor_, [this] { delete servidor_; }, Qt::BlockingQueuedConnection);
    }
    thread_.quit();
    thread_.wait();
    delete contexto_;
}

bool EscutaBatimentos::abre(int porta, QString *erro) {
    bool aberto = false;
    QMetaObject::invokeMethod(
        contexto_,
        [&] {
            auto *servidor = new QTcpServer();
            if (!servidor->listen(QHostAddress(QHostAddress::LocalHost), quint16(porta))) {
                if (erro) *erro = servidor->errorString();
                delete servidor;
                return;
            }
            QObject::connect(servidor, &QTcpServer::newConnection, servidor, [this] { aceita(); });
            QObject::connect(servidor, &QTcpServer::acceptError, servidor, [this](QAbstractSocket::SocketError) {
                aoErro_(QStringLiteral("idServer3CListenException"), servidor_->errorString());
            });
            // Set before control returns to the event loop, so aceita finds the pointer in place.
            servidor_ = servidor;
            porta_ = servidor->serverPort();
            aberto = true;
        },
        Qt::BlockingQueuedConnection);
    return aberto;
}

void EscutaBatimentos::aceita() {
    while (QTcpSocket *conexao = servidor_->nextPendingConnection()) {
        auto *limite = new QTimer(conexao);
        limite->setSingleShot(true);
        QObject::connect(limite, &QTimer::timeout, conexao, [conexao] { conexao->abort(); });
        QObject::connect(conexao, &QTcpSocket::disconnected, conexao, &QObject::deleteLater);
        QObject::connect(conexao, &QTcpSocket::errorOccurred, conexao, [this, conexao](QAbstractSocket::SocketError e) {
            // A peer hanging up is a normal end and is not reported.
            if (e != QAbstractSocket::RemoteHostClosedError)
                aoErro_(QStringLiteral("idServer3CException"), conexao->errorString());
        });
        QObject::connect(conexao, &QTcpSocket::readyRead, conexao, [this, conexao] {
            if (!conexao->canReadLine()) {
                if (conexao->bytesAvailable() > kLimiteLinha) conexao->abort();
                return;
            }
            // One byte beyond the limit leaves room for the line break: 1024 bytes plus "\n" pass,
            // 1025 plus "\n" come back cut and are dropped.
            QByteArray linha = conexao->readLine(kLimiteLinha + 1);
            if (!linha.endsWith('\n')) {
                conexao->abort();
                return;
            }
            while (linha.endsWith('\n') || linha.endsWith('\r')) linha.chop(1);
            // Further lines from the same peer are ignored.
            conexao->disconnect(conexao, &QTcpSocket::readyRead, nullptr, nullptr);
            aoLer_(QString::fromUtf8(linha));
            conexao->disconnectFromHost();
        });
        limite->start(kLimiteLeituraMs);
        // A socket already closed emitted disconnected before the handler existed, so it is
        // released here.
        if (conexao->state() != QAbstractSocket::ConnectedState) conexao->deleteLater();
    }
}

}  // namespace qxs::supervision
