/*
 * Runs a Python SMTP server as a child process and turns the JSON files it writes into
 * MensagemRecebida values. The constructor picks a free port, builds the command line and waits
 * for the script to print READY; if that fails, the reason is kept as the error text, so callers
 * check iniciou() before anything else. Servers with TLS share one set of certificates, made with
 * openssl on first use. The server's folder is the only channel for received messages, and it is
 * read afresh at each request.
 */
#include "smtp_servidor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

#include "testsupport/free_port.h"

namespace qxs::monitor::testing {

namespace {

// True only when the program started, ended by itself within 60 seconds and returned 0. A missing
// program, a crash and a timeout all give false.
bool roda(const QString &programa, const QStringList &argumentos, const QString &pasta) {
    QProcess p;
    p.setWorkingDirectory(pasta);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Arguments for a self-signed authority. The file names are relative, so they land in the working
// directory given to roda: "TesteCA" gives TesteCA.key and TesteCA.pem.
QStringList ca(const QString &nome) {
    return {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
            "-keyout", nome + ".key", "-out", nome + ".pem", "-days", "2", "-subj", "/CN=" + nome,
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign"};
}

Certificados fazCertificados(const QString &pasta) {
    const QString openssl = QStringLiteral("openssl");
    QFile extensoes(pasta + "/servidor.ext");
    extensoes.open(QIODevice::WriteOnly);
    extensoes.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n");
    extensoes.close();
    // The order matters: the signing step at the end needs TesteCA's key and the server's request.
    // The chain stops at the first step that fails.
    const bool ok =
        roda(openssl, ca("TesteCA"), pasta) && roda(openssl, ca("OutraCA"), pasta) &&
        roda(openssl,
             {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
              "servidor.key", "-out", "servidor.csr", "-subj", "/CN=127.0.0.1"},
             pasta) &&
        roda(openssl,
             {"x509", "-req", "-in", "servidor.csr", "-CA", "TesteCA.pem", "-CAkey", "TesteCA.key",
              "-CAcreateserial", "-out", "servidor.pem", "-days", "2", "-extfile", "servidor.ext"},
             pasta);
    // An empty result marks the failure, and callers recognise it by the empty ca path.
    if (!ok) return {};
    return {pasta + "/TesteCA.pem", pasta + "/servidor.pem", pasta + "/servidor.key", pasta + "/OutraCA.pem"};
}

}  // namespace

const Certificados &Certificados::teste() {
    // Declared before the certificates because making them needs the folder. Both are made once
    // per program, so a failure is remembered as well and openssl is not tried again.
    static const auto pasta = std::make_unique<qxs::testing::TempDir>();
    static const Certificados certificados = fazCertificados(pasta->path());
    return certificados;
}

ServidorSmtp::ServidorSmtp(ModoServidor modo, const QString &usuario, const QString &senha) {
    porta_ = qxs::testing::freePort();
    // The script takes its arguments by position: mode, port, folder, then certificate and key for
    // the TLS modes, then user and password if a login is wanted. A plain server with a login
    // therefore has the user right after the folder.
    QStringList argumentos{QStringLiteral(QXS_SMTP_FIXTURE)};
    argumentos << (modo == ModoServidor::Plano       ? "plain"
                   : modo == ModoServidor::StartTls ? "starttls"
                                                     : "implicit")
               << QString::number(porta_) << pasta_.path();
    if (modo != ModoServidor::Plano) {
        const Certificados &c = Certificados::teste();
        if (c.ca.isEmpty()) {
            erro_ = QStringLiteral("openssl could not make the test certificates");
            // The process was not started on this path, so the destructor finds it not running and
            // returns at once.
            return;
        }
        argumentos << c.certificado << c.chave;
    }
    if (!usuario.isEmpty()) argumentos << usuario << senha;
    processo_.setProcessChannelMode(QProcess::SeparateChannels);
    processo_.start(QStringLiteral(QXS_SYSTEM_PYTHON), argumentos);
    QByteArray saida;
    // The output is collected across reads, so a READY split in two is still found. The 20 seconds
    // apply to each wait, not to the whole start, and the loop also ends when the process exits.
    while (processo_.waitForReadyRead(20000)) {
        saida += processo_.readAllStandardOutput();
        if (saida.contains("READY")) {
            iniciou_ = true;
            return;
        }
    }
    erro_ = QString::fromUtf8(saida + processo_.readAllStandardError());
}

ServidorSmtp::~ServidorSmtp() {
    // Covers a server that failed to start or has already ended; there is nothing to wait for.
    if (processo_.state() == QProcess::NotRunning) return;
    // Closing the script's standard input comes first, with 10 seconds for it to end by itself;
    // only then is it killed.
    processo_.closeWriteChannel();
    if (!processo_.waitForFinished(10000)) {
        processo_.kill();
        processo_.waitForFinished(5000);
    }
}

QList<MensagemRecebida> ServidorSmtp::mensagens() const {
    QList<MensagemRecebida> lista;
    // Sorted by file name, which fixes the order of the returned messages. A file that cannot be
    // opened is skipped.
    const QStringList arquivos = QDir(pasta_.path()).entryList({"*.json"}, QDir::Files, QDir::Name);
    for (const QString &nome : arquivos) {
        QFile arquivo(pasta_.file(nome));
        if (!arquivo.open(QIODevice::ReadOnly)) continue;
        const QJsonObject o = QJsonDocument::fromJson(arquivo.readAll()).object();
        MensagemRecebida m;
        m.remetente = o["mail_from"].toString();
        for (const auto &d : o["rcpt_tos"].toArray()) m.destinatarios << d.toString();
        m.tls = o["tls"].toBool();
        m.login = o["login"].toString();
        // One character becomes one byte, so the line lengths a test measures on dados are byte
        // counts.
        m.dados = o["data"].toString().toLatin1();
        for (const auto &n : o["header_names"].toArray()) m.nomesCabecalhos << n.toString();
        const QJsonObject cabecalhos = o["headers"].toObject();
        for (auto it = cabecalhos.begin(); it != cabecalhos.end(); ++it) m.cabecalhos[it.key()] = it.value().toString();
        m.charset = o["charset"].toString();
        // Mail lines end in CR LF; they are reduced to LF so that tests can compare the body with
        // ordinary strings.
        m.corpo = o["body"].toString().replace("\r\n", "\n");
        lista << m;
    }
    return lista;
}

// Stores an enabled setup without user or password, which fits a ServidorSmtp started without a
// login, and returns it so that a test can change and store it again.
ConfiguracaoAlerta ligaAlertasPorEmail(quint16 porta) {
    ConfiguracaoAlerta c;
    c.HostAtivo = true;
    c.HostSMTP = QStringLiteral("127.0.0.1");
    c.Porta = porta;
    c.EmailOrigem = QStringLiteral("vigilo@revenda.com.br");
    c.EmailDestino1 = QStringLiteral("ti@revenda.com.br");
    gravaConfiguracaoAlerta(c, {});
    return c;
}

}  // namespace qxs::monitor::testing
