#pragma once

// The tests' SMTP server: Debian's aiosmtpd run by the system's python3 on a free port of 127.0.0.1, plain,
// with STARTTLS required, or with TLS from the first byte, optionally asking a login; every message it takes
// is kept as a file and read back here, parsed by Python's e-mail parser. The test CA and the server's
// certificate (for 127.0.0.1) are made with openssl in a temporary folder.

#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "monitor/alert_settings.h"
#include "testsupport/temp_dir.h"

namespace qxs::monitor::testing {

enum class ModoServidor { Plano, StartTls, Implicito };

// A CA and a server certificate signed by it, made once per test program; `outraCa` signed nothing here.
struct Certificados {
    QString ca;
    QString certificado;
    QString chave;
    QString outraCa;
    static const Certificados &teste();
};

struct MensagemRecebida {
    QString remetente;
    QStringList destinatarios;
    bool tls = false;
    QString login;
    QByteArray dados;                // the message as received
    QStringList nomesCabecalhos;     // in order
    QMap<QString, QString> cabecalhos;  // decoded values
    QString charset;
    QString corpo;  // decoded, lines ending in LF
};

class ServidorSmtp {
public:
    explicit ServidorSmtp(ModoServidor modo, const QString &usuario = {}, const QString &senha = {});
    ~ServidorSmtp();
    ServidorSmtp(const ServidorSmtp &) = delete;
    ServidorSmtp &operator=(const ServidorSmtp &) = delete;

    bool iniciou() const { return iniciou_; }
    quint16 porta() const { return porta_; }
    QString erro() const { return erro_; }
    // The messages taken so far, in order.
    QList<MensagemRecebida> mensagens() const;

private:
    qxs::testing::TempDir pasta_;
    QProcess processo_;
    quint16 porta_ = 0;
    bool iniciou_ = false;
    QString erro_;
};

// Alerts by mail switched on towards the server's port on 127.0.0.1 (plain, no login), from
// vigilo@revenda.com.br to ti@revenda.com.br; the values written, for a test to change.
ConfiguracaoAlerta ligaAlertasPorEmail(quint16 porta);

}  // namespace qxs::monitor::testing
