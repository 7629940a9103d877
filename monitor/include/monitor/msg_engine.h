#pragma once

// `TfrmMsgEngine`: the alert e-mail engine. It loads the settings of alert_settings.h (`CarregaConfiguracao`,
// run before every alert and every test mail) and sends one plain-text message to up to three recipients
// (`EnviaMensagens` → 1 sent, -1 not sent; it never raises and logs nothing).
//
// The SMTP exchange runs on a worker thread while the calling thread waits in an event loop, so a program's
// windows keep painting and its timers keep ticking during a send (a handler may run in the middle of a
// caller's work: callers guard against that). Every exchange has time limits; a server that stalls ends as
// not sent.
//
// TLS modes (`TLS`, used only when `SSL` is set): 0 none, 1 STARTTLS when the server offers it, 2 TLS from the
// first byte, 3 STARTTLS or failure; any other value none. TLS 1.2 or later, the certificate and host name
// checked against the system's roots or the machine's CA file (arquivoCA()).

#include <QString>
#include <chrono>

#include "monitor/alert_settings.h"

namespace qxs::monitor {

inline const QString kAssuntoAlerta = QStringLiteral("Servicos Integracao ZK");

enum class ModoTls { Nenhum, Explicito, Implicito, Requerido };

struct LimitesSmtp {
    std::chrono::milliseconds conexao{30000};  // to have the connection (and TLS)
    std::chrono::milliseconds total{120000};   // the whole exchange
};

class TfrmMsgEngine {
public:
    explicit TfrmMsgEngine(LimitesSmtp limites = {}) : limites_(limites) {}

    // Reads every value of the settings into the engine; the password through Decoda.
    void CarregaConfiguracao();
    // Opens and closes an SMTP connection to the configured server (with TLS as configured); only host 1
    // exists, any other number answers false.
    bool TestaHost(qint32 host);
    // 1 when the message went out; -1 when alerts are off, there is no host or no recipient (no connection is
    // opened then), or the server could not be reached or refused the TLS, the login or the message.
    qint32 EnviaMensagens(const QString &texto);

    static QString Encoda(const QString &senha) { return monitor::Encoda(senha); }
    static QString Decoda(const QString &armazenada) { return monitor::Decoda(armazenada); }
    static ModoTls ModoTLS(qint32 indice);

    // The SMTP client's values.
    QString host() const { return config_.HostSMTP; }
    qint32 porta() const { return config_.Porta; }

    bool bPvHost1Ativo = false;
    bool bPvSSL1 = false;
    qint32 iPvTLS1 = 0;
    QString sPvNomeOrigem;
    QString sPvEmailOrigem;
    QString sPvDestino1;
    QString sPvDestino2;
    QString sPvDestino3;

private:
    LimitesSmtp limites_;
    ConfiguracaoAlerta config_;
};

}  // namespace qxs::monitor
