#pragma once

#include <QString>
#include <optional>

#include "collector/module_profile.h"
#include "files/file_stamp.h"

// The collector's ini file ("Colektra.ini" beside the module), section "[CONEXAO]", and the database
// password.
//
//   [CONEXAO]
//   TIPO=INTERBASE                 ORACLE | SQLSERVER | INTERBASE | FIREBIRD (exact, upper case)
//   BANCO=/var/lib/qorv/qxs.fdb    Oracle: net service name; SQL Server: host:database;
//                                  Firebird: file or host:file
//   USUARIO=SYSDBA
//   MONITOR=S                      S: every statement goes to the SQL trace Vigilo.txt
//   GRAVA_XML=S                    S: request capture into xml/ and call-log lines
//   IPS_PERMITIDOS=10.1.2.3,192.168.0.0/24
//                                  peers allowed besides loopback (missing: loopback only)
//
// Read with common::IniFile: names without case, values trimmed and literal, missing keys empty.
namespace qxs::collector {

struct ConfiguracaoColetor {
    QString tipo;
    QString banco;
    QString usuario;
    QString monitor;
    QString gravaXml;
    QString ipsPermitidos;

    bool monitorLigado() const { return monitor == QLatin1String("S"); }
    bool gravaXmlLigado() const { return gravaXml == QLatin1String("S"); }
};

// The "[CONEXAO]" values of an ini file; a missing or unreadable file gives empty values. The text is read
// as UTF-8 when it is valid UTF-8, otherwise in code page 1252.
ConfiguracaoColetor leConfiguracao(const QString &iniPath);

// The machine setting that holds the deployment's default database password (a file of mode 0600 readable
// by the account that runs the collector); the password is used when "senhabd.dat" is missing.
inline const QString kChaveColetor = QStringLiteral("Software\\Qorv\\Colektra");
inline const QString kValorSenhaPadraoBanco = QStringLiteral("SENHA_PADRAO_BD");

// The database password: the deployment's default, replaced by the first line of "senhabd.dat" in the
// module's folder (any case) when that file exists. Errors while reading either leave the value read so
// far. Never logged.
QString leSenhaBanco(const ModuleProfile &profile);

// A value read from a file (or folder) by a reader function, read again only when the file's stamp (identity,
// size, modification time: one stat) differs from the one of the last read, or was too recent to be trusted
// then (files::settled), or another path is asked.
template <class T>
class LidoPorMudanca {
public:
    template <class Le>
    const T &valor(const QString &path, Le &&le) {
        const std::optional<files::FileStamp> stamp = files::stampOf(path);
        if (!lido_ || !confiavel_ || path != path_ || stamp != stamp_) {
            valor_ = le(path);
            path_ = path;
            stamp_ = stamp;
            confiavel_ = files::settled(stamp);
            lido_ = true;
        }
        return valor_;
    }

private:
    T valor_{};
    QString path_;
    std::optional<files::FileStamp> stamp_;
    bool lido_ = false;
    bool confiavel_ = false;
};

// The ini values and the password of a module, as leConfiguracao and leSenhaBanco give them, kept from one
// request to the next and read again only when their files change: the ini file, the module's folder (where
// "senhabd.dat" is looked up without case), that file, and the machine settings file of the default password
// (only looked at when "senhabd.dat" gives no password). One instance per host thread.
class ConfiguracaoModulo {
public:
    explicit ConfiguracaoModulo(const ModuleProfile &profile);

    const ConfiguracaoColetor &configuracao();
    QString senha();

private:
    QString pasta_;
    QString ini_;
    LidoPorMudanca<ConfiguracaoColetor> valores_;
    LidoPorMudanca<QString> arquivoSenha_;  // keyed on the folder
    LidoPorMudanca<std::optional<QString>> senhaArmazenada_;
    LidoPorMudanca<QString> senhaPadrao_;
};

}  // namespace qxs::collector
