/*
 * Reads the collector's connection settings from the module's ini file and its database password
 * from a fallback chain. The password file in the module folder comes first, then the machine
 * settings, then the delivered default. The free functions read anew on each call, while
 * ConfiguracaoModulo goes through value holders, each given a path and the function that reads it.
 */
#include "collector/collector_settings.h"

#include <QFileInfo>
#include <exception>

#include "common/ferrix_local.h"
#include "common/ini_file.h"
#include "common/module_info.h"
#include "files/case_lookup.h"
#include "settings/registry.h"

namespace qxs::collector {

namespace {

const QString kSecaoConexao = QStringLiteral("CONEXAO");
// The delivered configuration's default; a deployment sets its own in the machine settings.
const QString kSenhaPadraoEntregue = QStringLiteral("trovalquisd");

QString arquivoSenhaNaPasta(const QString &pasta) {
    return files::findCaseInsensitive(pasta, QString::fromLatin1(common::kArquivoSenhaBanco));
}

// The password that "senhabd.dat" holds; nothing when it is missing or cannot be read.
std::optional<QString> senhaDoArquivo(const QString &arquivo) {
    // An empty path means the folder holds no such file; it is treated like an unreadable one, and
    // the caller goes on to the default.
    if (arquivo.isEmpty()) return std::nullopt;
    try {
        return common::leSenhaArmazenada(arquivo);
    } catch (const std::exception &) {
        return std::nullopt;  // the deployment's default is tried; a failure names no password
    }
}

// The delivered value serves both when the setting is absent and when the settings cannot be
// opened.
QString senhaPadrao() {
    try {
        return settings::Registry(settings::Hive::Machine)
            .readString(kChaveColetor, kValorSenhaPadraoBanco, kSenhaPadraoEntregue);
    } catch (const std::exception &) {
        return kSenhaPadraoEntregue;
    }
}

// Gives the path under which the default password is held in ConfiguracaoModulo; empty when the
// settings cannot be opened.
QString arquivoDaSenhaPadrao() {
    try {
        return settings::Registry(settings::Hive::Machine).filePath(kChaveColetor);
    } catch (const std::exception &) {
        return {};
    }
}

}  // namespace

ConfiguracaoColetor leConfiguracao(const QString &iniPath) {
    const common::IniFile ini(iniPath);
    ConfiguracaoColetor c;
    c.tipo = ini.ReadString(kSecaoConexao, QStringLiteral("TIPO"));
    c.banco = ini.ReadString(kSecaoConexao, QStringLiteral("BANCO"));
    c.usuario = ini.ReadString(kSecaoConexao, QStringLiteral("USUARIO"));
    c.monitor = ini.ReadString(kSecaoConexao, QStringLiteral("MONITOR"));
    c.gravaXml = ini.ReadString(kSecaoConexao, QStringLiteral("GRAVA_XML"));
    c.ipsPermitidos = ini.ReadString(kSecaoConexao, QStringLiteral("IPS_PERMITIDOS"));
    return c;
}

QString leSenhaBanco(const ModuleProfile &profile) {
    if (const std::optional<QString> armazenada = senhaDoArquivo(arquivoSenhaNaPasta(profile.folder)))
        return *armazenada;
    return senhaPadrao();
}

ConfiguracaoModulo::ConfiguracaoModulo(const ModuleProfile &profile)
    : pasta_(profile.folder), ini_(profile.iniPath()) {}

const ConfiguracaoColetor &ConfiguracaoModulo::configuracao() {
    return valores_.valor(ini_, [](const QString &path) { return leConfiguracao(path); });
}

// Follows the same order as leSenhaBanco. The file is looked up first, and its reader runs only
// when there is a path.
QString ConfiguracaoModulo::senha() {
    const QString &arquivo = arquivoSenha_.valor(pasta_, arquivoSenhaNaPasta);
    if (!arquivo.isEmpty())
        if (const std::optional<QString> &armazenada = senhaArmazenada_.valor(arquivo, senhaDoArquivo))
            return *armazenada;
    // The path only identifies the held value; senhaPadrao opens the settings itself, so the
    // lambda ignores its argument.
    return senhaPadrao_.valor(arquivoDaSenhaPadrao(), [](const QString &) { return senhaPadrao(); });
}

QString pastaDoModulo() {
    // QXS_MODULE_DIR overrides the folder of the running module; set but empty, it counts as not
    // set.
    const QString configured = qEnvironmentVariable("QXS_MODULE_DIR");
    return configured.isEmpty() ? QFileInfo(common::CaminhoModulo()).absolutePath() : configured;
}

}  // namespace qxs::collector
