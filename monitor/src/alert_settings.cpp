/*
 * Turns the alert settings between their stored texts and a ConfiguracaoAlerta. Reading passes the
 * stored password through Decoda, and writing passes a newly typed one through Encoda. These two
 * must agree on the marker, the associated data and the user's key. Nothing is cached, so each
 * read goes back to the registry.
 */
#include "monitor/alert_settings.h"

#include "settings/registry.h"
#include "settings/sealed.h"

namespace qxs::monitor {

namespace {

// Decoda tells the two stored forms apart by these four bytes alone, so changing them would make
// sealed values already stored read as the older form.
const QByteArray kMarcaSelada = QByteArrayLiteral("QDP1");

QString chave() { return QString::fromLatin1(kChaveAlerta); }

// Sealing and unsealing must pass identical bytes here; if the key path or the suffix changes,
// passwords already stored no longer open and read as empty.
QByteArray dadosAssociados() { return (chave() + QLatin1String("\\Senha")).toUtf8(); }

}  // namespace

bool leBooleano(const QString &texto, bool padrao) {
    // Trimming and upper-casing come first, so " yes " gives true, while "1" matches nothing and
    // gives `padrao`.
    const QString t = texto.trimmed().toUpper();
    if (t == QLatin1String("TRUE") || t == QLatin1String("YES") || t == QLatin1String("Y")) return true;
    if (t == QLatin1String("FALSE") || t == QLatin1String("NO") || t == QLatin1String("N")) return false;
    return padrao;
}

QString escreveBooleano(bool valor) { return valor ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

ConfiguracaoAlerta leConfiguracaoAlerta() {
    const settings::Registry usuario(settings::Hive::User);
    ConfiguracaoAlerta c;
    const auto texto = [&](const char *nome) { return usuario.readString(chave(), QString::fromLatin1(nome), {}); };
    // A SettingsError while reading a number costs only that value, which falls back to its
    // default; the text reads have no such guard, and their errors reach the caller.
    const auto inteiro = [&](const char *nome, qint32 padrao) {
        try {
            return usuario.readInteger(chave(), QString::fromLatin1(nome), padrao);
        } catch (const settings::SettingsError &) {
            return padrao;
        }
    };
    c.HostAtivo = leBooleano(texto("HostAtivo"), false);
    c.HostSMTP = texto("HostSMTP");
    c.Porta = inteiro("Porta", kPortaAusente);
    c.Usuario = texto("Usuario");
    c.Senha = Decoda(texto("Senha"));
    c.SSL = leBooleano(texto("SSL"), false);
    c.TLS = inteiro("TLS", 0);
    c.NomeOrigem = texto("NomeOrigem");
    c.EmailOrigem = texto("EmailOrigem");
    c.EmailDestino1 = texto("EmailDestino1");
    c.EmailDestino2 = texto("EmailDestino2");
    c.EmailDestino3 = texto("EmailDestino3");
    return c;
}

void gravaConfiguracaoAlerta(const ConfiguracaoAlerta &v, const QString &novaSenha) {
    settings::Registry usuario(settings::Hive::User);
    const QString k = chave();
    usuario.writeString(k, QStringLiteral("HostAtivo"), escreveBooleano(v.HostAtivo));
    usuario.writeString(k, QStringLiteral("HostSMTP"), v.HostSMTP);
    usuario.writeInteger(k, QStringLiteral("Porta"), v.Porta);
    usuario.writeString(k, QStringLiteral("Usuario"), v.Usuario);
    // Skipping the write is what keeps the stored password, so an empty `novaSenha` cannot clear
    // it.
    if (!novaSenha.isEmpty()) usuario.writeSecret(k, QStringLiteral("Senha"), Encoda(novaSenha));
    usuario.writeString(k, QStringLiteral("SSL"), escreveBooleano(v.SSL));
    usuario.writeInteger(k, QStringLiteral("TLS"), v.TLS);
    usuario.writeString(k, QStringLiteral("NomeOrigem"), v.NomeOrigem);
    usuario.writeString(k, QStringLiteral("EmailOrigem"), v.EmailOrigem);
    usuario.writeString(k, QStringLiteral("EmailDestino1"), v.EmailDestino1);
    usuario.writeString(k, QStringLiteral("EmailDestino2"), v.EmailDestino2);
    usuario.writeString(k, QStringLiteral("EmailDestino3"), v.EmailDestino3);
}

QString Encoda(const QString &senha) {
    const QByteArray selado = settings::seal(settings::userSealKey(true), senha.toUtf8(), dadosAssociados());
    // The marker goes in front of the sealed bytes before the base64 step, so Decoda must decode
    // first and then look for it.
    return QString::fromLatin1((kMarcaSelada + selado).toBase64());
}

QString Decoda(const QString &armazenada) {
    const QByteArray bytes = QByteArray::fromBase64(armazenada.trimmed().toLatin1());
    if (!bytes.startsWith(kMarcaSelada)) return QString::fromUtf8(bytes);
    try {
        const auto claro =
            settings::unseal(settings::userSealKey(false), bytes.mid(kMarcaSelada.size()), dadosAssociados());
        return claro ? QString::fromUtf8(*claro) : QString();
    } catch (const settings::SettingsError &) {
        return {};
    }
}

QString arquivoCA() {
    // A settings error gives the same empty answer as a missing value.
    try {
        return settings::Registry(settings::Hive::Machine)
            .readString(QString::fromLatin1(kChaveVigilo), QString::fromLatin1(kValorArquivoCA), {});
    } catch (const settings::SettingsError &) {
        return {};
    }
}

}  // namespace qxs::monitor
