#pragma once

// The alert e-mail settings: the user's key `Software\Qorv\DMS\QxSZKMonitor`, read before every alert and every
// test mail, written by the settings dialog. Booleans are the texts "TRUE"/"FALSE" ("YES", "Y", "NO", "N" read
// too, in any case; any other text reads as the default). The password is kept sealed under the user's key
// (Encoda/Decoda); its file is the owner's only. Nothing here logs or shows the password.

#include <QString>

namespace qxs::monitor {

inline constexpr const char *kChaveAlerta = "Software\\Qorv\\DMS\\QxSZKMonitor";
// The machine setting with a CA file that SMTP servers' certificates are checked against, instead of the
// system's roots (sites with their own CA).
inline constexpr const char *kChaveVigilo = "Software\\Qorv\\Vigilo";
inline constexpr const char *kValorArquivoCA = "ArquivoCA";

inline constexpr qint32 kPortaAusente = 110;
inline constexpr qint32 kPortaCampoInvalido = 587;
inline constexpr qint32 kTlsNenhumEscolhido = -1;

// The values of the key; a missing value keeps its default.
struct ConfiguracaoAlerta {
    bool HostAtivo = false;
    QString HostSMTP;
    qint32 Porta = kPortaAusente;
    QString Usuario;
    QString Senha;  // the clear password (Decoda of the stored value)
    bool SSL = false;
    qint32 TLS = 0;
    QString NomeOrigem;
    QString EmailOrigem;
    QString EmailDestino1;
    QString EmailDestino2;
    QString EmailDestino3;
};

// A stored Boolean: "TRUE", "YES", "Y" → true, "FALSE", "NO", "N" → false (any case), other text → `padrao`.
bool leBooleano(const QString &texto, bool padrao);
QString escreveBooleano(bool valor);

ConfiguracaoAlerta leConfiguracaoAlerta();

// What the dialog's "Salvar" writes, in this order: HostAtivo, HostSMTP, Porta, Usuario, Senha (only when
// `novaSenha` is not empty; otherwise the stored one stays), SSL, TLS, NomeOrigem, EmailOrigem, EmailDestino1..3.
// Throws settings::SettingsError when the key cannot be written.
void gravaConfiguracaoAlerta(const ConfiguracaoAlerta &valores, const QString &novaSenha);

// The password's stored form: base64 of the marker "QDP1", the nonce, the ciphertext and the tag, sealed under
// the user's key (made on first use) and bound to the value's key path. Throws settings::SettingsError when the
// key cannot be had.
QString Encoda(const QString &senha);
// The clear password of a stored value: the sealed form opened; a value without the marker is the older form
// (the base64 of the password itself); a sealed value that does not open (another user's key, altered) gives an
// empty password, never the stored text.
QString Decoda(const QString &armazenada);

// The machine's CA file for SMTP servers; empty: the system's roots.
QString arquivoCA();

}  // namespace qxs::monitor
