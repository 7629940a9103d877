#pragma once

// One SMTP exchange through libcurl, and the message it carries.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

#include "monitor/msg_engine.h"

namespace qxs::monitor::detail {

struct PedidoSmtp {
    QString host;
    qint32 porta = 0;
    ModoTls modo = ModoTls::Nenhum;
    QString usuario;  // empty: no login
    QString senha;
    QString arquivoCA;  // empty: the system's roots
    LimitesSmtp limites;
    bool soConecta = false;  // a connection test: no message
    QString remetente;
    QStringList destinatarios;
    QByteArray mensagem;  // headers and body, CR LF lines
};

// True when the connection (and, unless soConecta, the message) went through.
bool executaSmtp(const PedidoSmtp &pedido);

// The message: Date, From (display name encoded when not ASCII), To (the addresses separated by ", "), Subject,
// Message-ID, a UTF-8 quoted-printable plain-text body. CR and LF are dropped from every header value.
QByteArray montaMensagem(const QString &nomeOrigem, const QString &emailOrigem, const QStringList &destinos,
                         const QString &assunto, const QString &corpo);

// Runs the work on a worker thread while the calling thread waits in an event loop when it is the
// application's thread; otherwise runs it here.
bool emSegundoPlano(const std::function<bool()> &trabalho);

}  // namespace qxs::monitor::detail
