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
    QString senha = kSenhaPadraoEntregue;
    try {
        senha = settings::Registry(settings::Hive::Machine)
                    .readString(kChaveColetor, kValorSenhaPadraoBanco, senha);
        const QString arquivo =
            files::findCaseInsensitive(profile.folder, QString::fromLatin1(common::kArquivoSenhaBanco));
        if (!arquivo.isEmpty()) {
            if (const std::optional<QString> armazenada = common::leSenhaArmazenada(arquivo))
                senha = *armazenada;
        }
    } catch (const std::exception &) {
        // The connection is tried with the password read so far; its failure names no password.
    }
    return senha;
}

QString pastaDoModulo() {
    const QString configured = qEnvironmentVariable("QXS_MODULE_DIR");
    return configured.isEmpty() ? QFileInfo(common::CaminhoModulo()).absolutePath() : configured;
}

}  // namespace qxs::collector
