// The alert e-mail settings: Booleans and defaults as read, what the dialog's save writes, and the password's
// sealed form (never in the clear in a settings file, the older plain form still read, another key refused).
#include <gtest/gtest.h>

#include "testsupport/qt_printers.h"
#include <sys/stat.h>

#include <QDirIterator>
#include <QFile>

#include "monitor/alert_settings.h"
#include "monitor/msg_engine.h"
#include "monitor/tela_config.h"
#include "settings/registry.h"
#include "settings/sealed.h"

namespace qxs::monitor {
namespace {

const QString kChave = QString::fromLatin1(kChaveAlerta);

settings::Registry usuario() { return settings::Registry(settings::Hive::User); }

mode_t modo(const QString &caminho) {
    struct stat st {};
    if (::stat(QFile::encodeName(caminho).constData(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

// Every file under the settings roots (both hives) whose bytes contain the text.
QStringList arquivosCom(const QByteArray &texto) {
    QStringList achados;
    QDirIterator it(qEnvironmentVariable("QXS_SETTINGS_ROOT"), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(texto)) achados << f.fileName();
    }
    return achados;
}

// Each test starts from no settings of its own (the tests of one program share the settings roots).
class AlertSettings : public ::testing::Test {
protected:
    void SetUp() override {
        settings::Registry(settings::Hive::User).deleteKey(QString::fromLatin1(kChaveAlerta));
        settings::Registry(settings::Hive::Machine).deleteKey(QString::fromLatin1(kChaveVigilo));
    }
};

TEST_F(AlertSettings, BooleansAndDefaultsAsRead) {
    const struct {
        const char *texto;
        bool padrao;
        bool esperado;
    } casos[] = {
        {"TRUE", false, true}, {"true", false, true}, {"Yes", false, true},  {"y", false, true},
        {"FALSE", true, false}, {"no", true, false},  {"N", true, false},    {"n", true, false},
        {"1", false, false},   {"1", true, true},     {"", true, true},      {"sim", false, false},
    };
    for (const auto &c : casos) EXPECT_EQ(leBooleano(c.texto, c.padrao), c.esperado) << c.texto;

    // Nothing stored: the defaults, and the port read as 110 by the engine and shown as "110".
    const ConfiguracaoAlerta vazia = leConfiguracaoAlerta();
    EXPECT_FALSE(vazia.HostAtivo);
    EXPECT_FALSE(vazia.SSL);
    EXPECT_EQ(vazia.Porta, 110);
    EXPECT_EQ(vazia.TLS, 0);
    EXPECT_TRUE(vazia.Senha.isEmpty());
    EXPECT_EQ(TelaConfig::FormShow().Porta, "110");
    TfrmMsgEngine engine;
    engine.CarregaConfiguracao();
    EXPECT_EQ(engine.porta(), 110);

    // Stored texts: "yes" is true, an unknown text the default, a port that is no number 110.
    usuario().writeString(kChave, "HostAtivo", "yes");
    usuario().writeString(kChave, "SSL", "talvez");
    usuario().writeString(kChave, "Porta", "vinte");
    const ConfiguracaoAlerta lida = leConfiguracaoAlerta();
    EXPECT_TRUE(lida.HostAtivo);
    EXPECT_FALSE(lida.SSL);
    EXPECT_EQ(lida.Porta, 110);
}

TEST_F(AlertSettings, SaveWritesTheFieldsAsTheDialogHoldsThem) {
    CamposTela t;
    t.valores.HostAtivo = true;
    t.valores.HostSMTP = "smtp.revenda.com.br";
    t.Porta = "abc";
    t.valores.Usuario = "alertas";
    t.valores.SSL = true;
    t.valores.TLS = -1;
    t.valores.NomeOrigem = "Monitor";
    t.valores.EmailOrigem = "monitor@revenda.com.br";
    t.valores.EmailDestino3 = "ti@revenda.com.br";
    TelaConfig::Salvar(t);
    const auto r = usuario();
    EXPECT_EQ(r.readString(kChave, "HostAtivo"), "TRUE");
    EXPECT_EQ(r.readString(kChave, "SSL"), "TRUE");
    EXPECT_EQ(r.readInteger(kChave, "Porta"), 587);
    EXPECT_EQ(r.readInteger(kChave, "TLS"), -1);
    EXPECT_EQ(r.readString(kChave, "EmailDestino1"), "");
    EXPECT_EQ(r.readString(kChave, "EmailDestino3"), "ti@revenda.com.br");
    EXPECT_FALSE(r.valueExists(kChave, "Senha")) << "an empty password field writes no password";

    t.Porta = " 2525 ";
    t.valores.HostAtivo = false;
    TelaConfig::Salvar(t);
    EXPECT_EQ(r.readInteger(kChave, "Porta"), 2525);
    EXPECT_EQ(r.readString(kChave, "HostAtivo"), "FALSE");
    const CamposTela mostrados = TelaConfig::FormShow();
    EXPECT_EQ(mostrados.Porta, "2525");
    EXPECT_EQ(mostrados.valores.TLS, -1);
    EXPECT_EQ(mostrados.valores.EmailOrigem, "monitor@revenda.com.br");
}

TEST_F(AlertSettings, ThePasswordIsKeptSealed) {
    const QString senha = QStringLiteral("Segr3do-da-Conta");
    CamposTela t;
    t.valores.HostSMTP = "smtp.revenda.com.br";
    t.Porta = "25";
    t.Senha = senha;
    TelaConfig::Salvar(t);

    EXPECT_EQ(leConfiguracaoAlerta().Senha, senha);
    EXPECT_EQ(arquivosCom(senha.toUtf8()), QStringList());
    EXPECT_EQ(arquivosCom(senha.toUtf8().toBase64()), QStringList());
    EXPECT_EQ(modo(settings::userSealKeyPath()), 0600u);
    EXPECT_EQ(modo(usuario().filePath(kChave)), 0600u);
    const QString armazenada = usuario().readString(kChave, "Senha").value_or(QString());
    EXPECT_TRUE(QByteArray::fromBase64(armazenada.toLatin1()).startsWith("QDP1"));

    // An empty field keeps the stored password.
    t.Senha.clear();
    t.valores.HostSMTP = "outro.host";
    TelaConfig::Salvar(t);
    EXPECT_EQ(usuario().readString(kChave, "Senha"), armazenada);
    EXPECT_EQ(leConfiguracaoAlerta().Senha, senha);

    // The older form (the base64 of the password itself) is still read.
    usuario().writeString(kChave, "Senha", QString::fromLatin1(QByteArray("antiga-123").toBase64()));
    EXPECT_EQ(leConfiguracaoAlerta().Senha, "antiga-123");
    EXPECT_EQ(Decoda(Encoda("ação")), "ação");

    // A value sealed under another key (another user's, or a key made again) gives no password at all.
    usuario().writeString(kChave, "Senha", armazenada);
    QFile chave(settings::userSealKeyPath());
    ASSERT_TRUE(chave.open(QIODevice::WriteOnly | QIODevice::Truncate));
    chave.write(settings::randomBytes(settings::kSealKeySize));
    chave.close();
    EXPECT_EQ(leConfiguracaoAlerta().Senha, "");
    // An altered value as well.
    QByteArray alterada = QByteArray::fromBase64(Encoda(senha).toLatin1());
    alterada[10] = char(alterada[10] ^ 0x20);
    EXPECT_EQ(Decoda(QString::fromLatin1(alterada.toBase64())), "");
}

}  // namespace
}  // namespace qxs::monitor
