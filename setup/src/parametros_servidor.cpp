/*
 * Moves the server parameters between their database row and the structure the dialog edits.
 * ParametrosIniciais builds the starting values, ConfereParametros checks the allowed addresses,
 * and GravaParametros writes the folders and types back. The allowed addresses and the chosen
 * script aren't part of that row.
 */
#include "setup/parametros_servidor.h"

#include "collector/peer_filter.h"
#include "dataset/client_data_set.h"

namespace qxs::setup {

ParametrosServidor ParametrosIniciais(dataset::ClientDataSet &cds, const QStringList &scripts,
                                      const QString &ipsPermitidos) {
    ParametrosServidor p;
    p.scripts = scripts;
    p.ipsPermitidos = ipsPermitidos;
    if (!cds.isEmpty()) {
        cds.first();
        p.pastaAtuDN = cds.field(QStringLiteral("PASTA_ATUALIZA_DN")).asString();
        p.pastaPrograma = cds.field(QStringLiteral("PASTA_PROGRAMA")).asString();
        p.pastaServicoWeb = cds.field(QStringLiteral("PASTA_SERVICO_WEB")).asString();
        // Any value other than kTipoAplicacao, an empty one included, selects index 1; the web
        // type below falls back to 0 unless it is "I".
        p.tipoServidor = cds.field(QStringLiteral("TIPO_SERVIDOR_APLICACAO")).asString() == kTipoAplicacao ? 0 : 1;
        p.tipoServicoWeb = cds.field(QStringLiteral("TIPO_SERVICO_WEB")).asString() == QLatin1String("I") ? 1 : 0;
    }
    // The second script is preselected when an update folder is already recorded: two scripts and
    // a folder give 1, a single script gives 0.
    if (!scripts.isEmpty()) p.script = !p.pastaAtuDN.isEmpty() && scripts.size() > 1 ? 1 : 0;
    return p;
}

std::optional<QString> ConfereParametros(const ParametrosServidor &p) {
    const QStringList invalidas = collector::PeerAllowList::entradasInvalidas(p.ipsPermitidos);
    if (invalidas.isEmpty()) return std::nullopt;
    return QStringLiteral("Endereço inválido em IPS_PERMITIDOS: ") + invalidas.join(QStringLiteral(", ")) +
           QStringLiteral(". Informe endereços IP ou faixas (10.1.2.0/24) separados por vírgula.");
}

// Removes one separator at most: "/srv/dn/" becomes "/srv/dn", but "/srv//" becomes "/srv/".
QString SemBarraFinal(const QString &pasta) {
    if (pasta.endsWith(u'\\') || pasta.endsWith(u'/')) return pasta.chopped(1);
    return pasta;
}

// Works on the first row only, creating it with ID 1 when the data set is empty, so saving again
// edits the same row.
void GravaParametros(dataset::ClientDataSet &cds, const ParametrosServidor &p) {
    if (cds.isEmpty()) {
        cds.append();
        cds.field(QStringLiteral("ID")).setValue(db::Value(qint64(1)));
    } else {
        cds.first();
        cds.edit();
    }
    cds.field(QStringLiteral("PASTA_ATUALIZA_DN")).setAsString(SemBarraFinal(p.pastaAtuDN));
    cds.field(QStringLiteral("PASTA_PROGRAMA")).setAsString(SemBarraFinal(p.pastaPrograma));
    cds.field(QStringLiteral("PASTA_SERVICO_WEB")).setAsString(SemBarraFinal(p.pastaServicoWeb));
    cds.field(QStringLiteral("TIPO_SERVIDOR_APLICACAO")).setAsString(p.tipoServidor == 0 ? kTipoAplicacao : kTipoServico);
    cds.field(QStringLiteral("TIPO_SERVICO_WEB")).setAsString(p.tipoServicoWeb == 1 ? QStringLiteral("I")
                                                                                      : QStringLiteral("A"));
    cds.post();
}

// An index outside the list, such as -1 for no selection, gives an empty string.
QString ScriptEscolhido(const ParametrosServidor &p) {
    return p.script >= 0 && p.script < p.scripts.size() ? p.scripts[p.script] : QString();
}

}  // namespace qxs::setup
