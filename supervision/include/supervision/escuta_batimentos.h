#pragma once

#include <QString>
#include <QThread>
#include <functional>

class QTcpServer;

// The watchdog's heartbeat listener: TCP on 127.0.0.1 on a thread of its own; each connection hands over one
// line (without its line break) and is closed. A connection that sends no line within 10 seconds, or more than
// 1 KiB without a line break, is closed without one, so no peer can hold the listener.
namespace qxs::supervision {

class EscutaBatimentos {
public:
    using AoLer = std::function<void(const QString &linha)>;
    // Errors of a connection ("idServer3CException") or of accepting ("idServer3CListenException").
    using AoErro = std::function<void(const QString &rotina, const QString &mensagem)>;

    EscutaBatimentos(AoLer aoLer, AoErro aoErro);
    // Closes the listener and waits for its thread.
    ~EscutaBatimentos();
    EscutaBatimentos(const EscutaBatimentos &) = delete;
    EscutaBatimentos &operator=(const EscutaBatimentos &) = delete;

    // Binds 127.0.0.1 at the port (0: any free port); false with the reason.
    bool abre(int porta, QString *erro);
    int porta() const { return porta_; }

private:
    void aceita();

    AoLer aoLer_;
    AoErro aoErro_;
    QThread thread_;
    QObject *contexto_;  // lives on thread_
    QTcpServer *servidor_ = nullptr;  // lives on thread_
    int porta_ = 0;
};

}  // namespace qxs::supervision
