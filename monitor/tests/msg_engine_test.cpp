// The alert e-mail engine against a real SMTP server on 127.0.0.1: the TLS modes, the certificate check, the
// login, the recipients, and what the message carries once received; the cases that must open no connection;
// a server that never answers.
#include <gtest/gtest.h>

#include "testsupport/qt_printers.h"
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>
#include <optional>

#include "monitor/alert_settings.h"
#include "monitor/msg_engine.h"
#include "settings/registry.h"
#include "smtp_servidor.h"
#include "testsupport/free_port.h"

namespace qxs::monitor {
namespace {

using testing::Certificados;
using testing::ModoServidor;
using testing::ServidorSmtp;

// The same name and password go to the test server and into the stored settings, so a login
// succeeds unless a case changes one side.
const QString kUsuario = QStringLiteral("alertas");
const QString kSenha = QStringLiteral("s3nha-Certa");
// The accented letter makes the body check depend on the character set that the message declares.
const QString kAlerta = QStringLiteral("Revenda - Serviço [12345 - Integracao qxs_comando] parou.");

// A client and a server that wait for each other (plain text against TLS) end within these.
const LimitesSmtp kLimitesCurtos{std::chrono::milliseconds(3000), std::chrono::milliseconds(6000)};

// Sets the authority file against which the server's certificate is checked. TheHostTestConnects
// changes it without loading the settings again and expects the change to count, so the engine has
// to read it when it connects.
void defineCa(const QString &arquivo) {
    settings::Registry(settings::Hive::Machine)
        .writeString(QString::fromLatin1(kChaveVigilo), QString::fromLatin1(kValorArquivoCA), arquivo);
}

// A complete, enabled setup for a server on this machine. SSL, TLS and the third recipient keep
// their defaults, and the password is not part of the structure: it is passed to
// gravaConfiguracaoAlerta separately.
ConfiguracaoAlerta configuracao(quint16 porta) {
    ConfiguracaoAlerta c;
    c.HostAtivo = true;
    c.HostSMTP = "127.0.0.1";
    c.Porta = porta;
    c.Usuario = kUsuario;
    c.NomeOrigem = "Monitor de Serviços";
    c.EmailOrigem = "monitor@revenda.com.br";
    c.EmailDestino1 = "ti@revenda.com.br";
    c.EmailDestino2 = "gerente@revenda.com.br";
    return c;
}

// A socket that listens and never accepts: the kernel completes connections, nobody answers them.
class SocketMudo {
public:
    // The steps are chained, so ok_ is true only if the socket is bound, listening and
    // non-blocking. Tests check ok() first, because without a listener a refused connection would
    // look like the result they expect.
    SocketMudo() : porta_(qxs::testing::freePort()) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(porta_);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok_ = ::bind(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 && ::listen(fd_, 8) == 0 &&
              ::fcntl(fd_, F_SETFL, O_NONBLOCK) == 0;
    }
    ~SocketMudo() { ::close(fd_); }
    bool ok() const { return ok_; }
    quint16 porta() const { return porta_; }
    // Whether a connection waits to be accepted.
    bool alguemConectou() const {
        // The listening socket is non-blocking, so this returns at once when nobody is waiting;
        // the flags passed here apply only to the accepted socket. Accepting takes the connection
        // off the queue, so one connection is reported once.
        const int c = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (c >= 0) ::close(c);
        return c >= 0;
    }

private:
    quint16 porta_;
    int fd_ = -1;
    bool ok_ = false;
};

// Each test starts from no settings of its own (the tests of one program share the settings roots).
class MsgEngine : public ::testing::Test {
protected:
    // The alert settings are in the user's hive and the authority file in the machine's, so both
    // keys must be deleted. Otherwise a test would start with the server or authority of the one
    // before it.
    void SetUp() override {
        settings::Registry(settings::Hive::User).deleteKey(QString::fromLatin1(kChaveAlerta));
        settings::Registry(settings::Hive::Machine).deleteKey(QString::fromLatin1(kChaveVigilo));
    }
};

// Each row starts its own server, stores the settings, sends one alert and compares the result
// with what the server received. The rows differ in server mode, SSL and TLS settings, authority,
// password and recipients.
TEST_F(MsgEngine, ModesCertificatesLoginAndRecipients) {
    enum class Ca { Teste, Outra };
    const struct {
        const char *nome;
        ModoServidor servidor;
        // When this is off the TLS value must not matter: the first row has mode 2 and is still
        // expected to go out in plain text.
        bool ssl;
        // As the row names show, 0 is without TLS, 1 explicit, 2 implicit and 3 required. Modes 1
        // and 3 differ against a server without STARTTLS: 1 sends in plain text, 3 does not send.
        qint32 tls;
        Ca ca;
        QString senha;
        QStringList destinos;  // Email 1..3
        // 1 means sent and -1 not sent.
        qint32 esperado;
        bool sobTls;
    } casos[] = {
        {"SSL off, Implícito: plain", ModoServidor::Plano, false, 2, Ca::Teste, kSenha, {"a@x.com", "", ""}, 1,
         false},
        {"Explícito against STARTTLS", ModoServidor::StartTls, true, 1, Ca::Teste, kSenha, {"a@x.com", "", ""}, 1,
         true},
        {"Explícito against plain stays plain", ModoServidor::Plano, true, 1, Ca::Teste, kSenha,
         {"a@x.com", "", ""}, 1, false},
        {"Requerido against plain", ModoServidor::Plano, true, 3, Ca::Teste, kSenha, {"a@x.com", "", ""}, -1,
         false},
        {"Requerido against STARTTLS", ModoServidor::StartTls, true, 3, Ca::Teste, kSenha, {"a@x.com", "", ""}, 1,
         true},
        {"Implícito against implicit", ModoServidor::Implicito, true, 2, Ca::Teste, kSenha, {"a@x.com", "", ""}, 1,
         true},
        {"Sem TLS against implicit", ModoServidor::Implicito, true, 0, Ca::Teste, kSenha, {"a@x.com", "", ""}, -1,
         false},
        {"untrusted CA", ModoServidor::Implicito, true, 2, Ca::Outra, kSenha, {"a@x.com", "", ""}, -1, false},
        {"untrusted CA on STARTTLS", ModoServidor::StartTls, true, 1, Ca::Outra, kSenha, {"a@x.com", "", ""}, -1,
         false},
        {"wrong password", ModoServidor::Plano, false, 0, Ca::Teste, "errada", {"a@x.com", "", ""}, -1, false},
        {"Email 1 and Email 3", ModoServidor::Plano, false, 0, Ca::Teste, kSenha, {"um@x.com", "", "tres@x.com"},
         1, false},
        {"all three", ModoServidor::StartTls, true, 3, Ca::Teste, kSenha, {"um@x.com", "dois@x.com", "tres@x.com"},
         1, true},
        {"no recipient", ModoServidor::Plano, false, 0, Ca::Teste, kSenha, {"", "", ""}, -1, false},
    };
    // Makes the certificates before the first row, so a missing openssl shows up as one clear
    // failure and not as a series of rows that cannot connect.
    ASSERT_FALSE(Certificados::teste().ca.isEmpty()) << "openssl made no certificates";
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.nome);
        ServidorSmtp servidor(caso.servidor, kUsuario, kSenha);
        ASSERT_TRUE(servidor.iniciou()) << servidor.erro().toStdString();
        // The other authority is a valid one that did not sign the server's certificate, so these
        // rows fail on the check of the signer alone.
        defineCa(caso.ca == Ca::Teste ? Certificados::teste().ca : Certificados::teste().outraCa);
        ConfiguracaoAlerta c = configuracao(servidor.porta());
        c.SSL = caso.ssl;
        c.TLS = caso.tls;
        c.EmailDestino1 = caso.destinos[0];
        c.EmailDestino2 = caso.destinos[1];
        c.EmailDestino3 = caso.destinos[2];
        gravaConfiguracaoAlerta(c, caso.senha);

        TfrmMsgEngine engine(kLimitesCurtos);
        engine.CarregaConfiguracao();
        EXPECT_EQ(engine.EnviaMensagens(kAlerta), caso.esperado);
        const auto recebidas = servidor.mensagens();
        if (caso.esperado != 1) {
            // The return value alone is not enough: a refused alert must not have reached the
            // server either.
            EXPECT_TRUE(recebidas.isEmpty());
            continue;
        }
        ASSERT_EQ(recebidas.size(), 1);
        const auto &m = recebidas.first();
        QStringList esperados;
        for (const QString &d : caso.destinos)
            if (!d.isEmpty()) esperados << d;
        EXPECT_EQ(m.destinatarios, esperados);
        // This is what the server saw, not what was configured: explicit TLS against a plain
        // server is sent, but without encryption.
        EXPECT_EQ(m.tls, caso.sobTls);
        EXPECT_EQ(m.login, kUsuario);
        EXPECT_EQ(m.remetente, "monitor@revenda.com.br");
        EXPECT_EQ(m.cabecalhos["From"], "Monitor de Serviços <monitor@revenda.com.br>");
        EXPECT_EQ(m.cabecalhos["To"], esperados.join(", "));
        EXPECT_EQ(m.cabecalhos["Subject"], "Servicos Integracao ZK");
        EXPECT_TRUE(m.nomesCabecalhos.contains("Date"));
        EXPECT_TRUE(m.nomesCabecalhos.contains("Message-ID"));
        EXPECT_EQ(m.charset, "utf-8");
        // Trimmed because the body arrives with a line break at its end; the next test compares
        // the ending exactly.
        EXPECT_EQ(m.corpo.trimmed(), kAlerta);
    }
}

TEST_F(MsgEngine, HeaderValuesCannotCarryHeadersAndLongTextsArriveWhole) {
    ServidorSmtp servidor(ModoServidor::Plano);
    ASSERT_TRUE(servidor.iniciou()) << servidor.erro().toStdString();
    ConfiguracaoAlerta c = configuracao(servidor.porta());
    c.Usuario.clear();  // no login: the server asks none
    // If the line break got through, the rest would become a Bcc header of its own. With the break
    // removed, the text runs together as "MonitorBcc: ..." and stays inside the sender's name.
    c.NomeOrigem = "Monitor\r\nBcc: intruso@fora.com";
    // A line break at the end of an address must vanish from both the envelope and the To header,
    // which are checked separately below.
    c.EmailDestino1 = "ti@revenda.com.br\r\n";
    c.EmailDestino2.clear();
    gravaConfiguracaoAlerta(c, {});
    TfrmMsgEngine engine;
    engine.CarregaConfiguracao();
    // The first line has 228 characters, so it must be folded for transport. The text also holds
    // an "=", a line starting with a dot and spaces at line ends, all of which mail encoding or
    // SMTP treats specially.
    const QString longo = QString("Linha com acentuação = e espaço final ").repeated(6) + "\n. ponto\nfim ";
    ASSERT_EQ(engine.EnviaMensagens(longo), 1);
    const auto recebidas = servidor.mensagens();
    ASSERT_EQ(recebidas.size(), 1);
    const auto &m = recebidas.first();
    EXPECT_FALSE(m.nomesCabecalhos.contains("Bcc"));
    EXPECT_EQ(m.destinatarios, QStringList{"ti@revenda.com.br"});
    EXPECT_EQ(m.cabecalhos["To"], "ti@revenda.com.br");
    // Both spellings of the sender are accepted, with and without quotes around the name, since
    // only the missing line break matters here.
    EXPECT_TRUE(m.cabecalhos["From"].startsWith("\"MonitorBcc: intruso@fora.com\"") ||
                m.cabecalhos["From"].startsWith("MonitorBcc: intruso@fora.com"))
        << m.cabecalhos["From"].toStdString();
    // Everything arrives unchanged apart from one line break added at the end, so the spaces
    // before line ends must survive.
    EXPECT_EQ(m.corpo, longo + "\n");
    // Measured on the raw message, where folded lines show; the decoded body above has its long
    // line back.
    for (const QByteArray &linha : m.dados.split('\n')) EXPECT_LE(linha.size(), 78) << linha.constData();
}

TEST_F(MsgEngine, NoConnectionWhenOffOrWithoutHost) {
    // Connections the kernel completes stay in this socket's queue, so one look after several
    // sends is enough to notice an attempt made by any of them.
    SocketMudo escuta;
    ASSERT_TRUE(escuta.ok());
    TfrmMsgEngine engine;
    engine.CarregaConfiguracao();  // nothing stored
    EXPECT_EQ(engine.EnviaMensagens(kAlerta), -1);

    ConfiguracaoAlerta c = configuracao(escuta.porta());
    c.HostAtivo = false;
    gravaConfiguracaoAlerta(c, kSenha);
    engine.CarregaConfiguracao();
    EXPECT_EQ(engine.EnviaMensagens(kAlerta), -1);
    c.HostAtivo = true;
    // The third address was not set in the first place, so clearing two leaves no recipient while
    // the host is switched on.
    c.EmailDestino1.clear();
    c.EmailDestino2.clear();
    gravaConfiguracaoAlerta(c, {});
    engine.CarregaConfiguracao();
    EXPECT_EQ(engine.EnviaMensagens(kAlerta), -1);
    EXPECT_FALSE(escuta.alguemConectou());
    // The host is still enabled in the loaded settings, so the refusal comes from the argument.
    // TheHostTestConnects shows that 1 does connect.
    EXPECT_FALSE(engine.TestaHost(2));
    EXPECT_FALSE(escuta.alguemConectou());
}

TEST_F(MsgEngine, AServerThatNeverAnswersEndsAsNotSent) {
    SocketMudo mudo;
    ASSERT_TRUE(mudo.ok());
    gravaConfiguracaoAlerta(configuracao(mudo.porta()), kSenha);
    // The kernel completes the connection, so connecting succeeds and the engine is left waiting
    // for a greeting. The short limits end that wait within the test's time.
    TfrmMsgEngine engine({std::chrono::milliseconds(300), std::chrono::milliseconds(800)});
    engine.CarregaConfiguracao();
    EXPECT_EQ(engine.EnviaMensagens(kAlerta), -1);
    EXPECT_FALSE(engine.TestaHost(1));
}

TEST_F(MsgEngine, TheHostTestConnects) {
    ServidorSmtp servidor(ModoServidor::Implicito, kUsuario, kSenha);
    ASSERT_TRUE(servidor.iniciou()) << servidor.erro().toStdString();
    defineCa(Certificados::teste().ca);
    ConfiguracaoAlerta c = configuracao(servidor.porta());
    c.SSL = true;
    c.TLS = 2;
    gravaConfiguracaoAlerta(c, kSenha);
    TfrmMsgEngine engine;
    engine.CarregaConfiguracao();
    EXPECT_TRUE(engine.TestaHost(1));
    // Same server and same settings as the successful call, so only the argument makes the
    // difference.
    EXPECT_FALSE(engine.TestaHost(0));
    defineCa(Certificados::teste().outraCa);
    // The settings are not loaded again after the authority changed; the new file must count at
    // the next connection.
    EXPECT_FALSE(engine.TestaHost(1));
}

TEST_F(MsgEngine, TheOlderPlainPasswordStillLogsIn) {
    ServidorSmtp servidor(ModoServidor::Plano, kUsuario, kSenha);
    ASSERT_TRUE(servidor.iniciou()) << servidor.erro().toStdString();
    // Stored without a password on purpose. The value written next is then the only password there
    // is, and it has to be written after this call.
    gravaConfiguracaoAlerta(configuracao(servidor.porta()), {});
    // The older form is the password's UTF-8 bytes in Base64. The server insists on the login, so
    // a message that arrives proves the value was decoded.
    settings::Registry(settings::Hive::User)
        .writeString(QString::fromLatin1(kChaveAlerta), "Senha", QString::fromLatin1(kSenha.toUtf8().toBase64()));
    TfrmMsgEngine engine;
    engine.CarregaConfiguracao();
    EXPECT_EQ(engine.EnviaMensagens(kAlerta), 1);
    EXPECT_EQ(servidor.mensagens().size(), 1);
}

}  // namespace
}  // namespace qxs::monitor
