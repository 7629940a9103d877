/*
 * Loads and stores the service settings under one key of the machine hive, and tells whether a
 * display is named. A missing value is read as its default, so Le followed by Grava turns defaults
 * into stored values.
 */
#include "services/config/configuracao_servico.h"

#include "client/parametros_conexao.h"
#include "settings/registry.h"

namespace qxs::services::config {

namespace {
const QString kChave = QLatin1String(client::kChaveQxS);
}

ConfiguracaoServico ConfiguracaoServico::Le() {
    const settings::Registry registro(settings::Hive::Machine);
    // The braces fill the struct by position, and all four members are QString, so a changed order
    // would swap values without a compile error.
    return {registro.readString(kChave, QLatin1String(client::kValorServidor), client::kServidorPadrao),
            registro.readString(kChave, QLatin1String(client::kValorPorta), client::kPortaPadrao),
            registro.readString(kChave, QStringLiteral("Numero_DN"), kNumeroDNPadrao),
            registro.readString(kChave, QStringLiteral("Utiliza_Recover"), QStringLiteral("N"))};
}

void ConfiguracaoServico::Grava() const {
    settings::Registry registro(settings::Hive::Machine);
    registro.writeString(kChave, QLatin1String(client::kValorServidor), Servidor);
    registro.writeString(kChave, QLatin1String(client::kValorPorta), Porta);
    registro.writeString(kChave, QStringLiteral("Numero_DN"), Numero_DN);
}

bool TemTela() {
    // A variable that is set but empty counts as no display.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace qxs::services::config
