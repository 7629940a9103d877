#include "collector/collector_settings.h"

#include <QFile>
#include <QStringConverter>
#include <exception>
#include <iterator>

#include "common/ferrix_local.h"
#include "files/case_lookup.h"
#include "rtl/codepage.h"
#include "settings/registry.h"

namespace qxs::collector {

namespace {

const QString kSecaoConexao = QStringLiteral("CONEXAO");
// The delivered configuration's default; a deployment sets its own in the machine settings.
const QString kSenhaPadraoEntregue = QStringLiteral("trovalquisd");

QString textoDoArquivo(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) return text;
    return rtl::fromCodePage(bytes, rtl::kCodePageWindowsLatin1);
}

}  // namespace

ConfiguracaoColetor leConfiguracao(const QString &iniPath) {
    ConfiguracaoColetor c;
    const std::pair<const char *, QString *> chaves[] = {
        {"TIPO", &c.tipo},       {"BANCO", &c.banco},        {"USUARIO", &c.usuario},
        {"MONITOR", &c.monitor}, {"GRAVA_XML", &c.gravaXml}, {"IPS_PERMITIDOS", &c.ipsPermitidos}};
    bool lida[std::size(chaves)] = {};
    bool naSecao = false;
    for (QString line : textoDoArquivo(iniPath).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype fim = line.indexOf(QLatin1Char(']'));
            naSecao =
                fim > 0 && line.mid(1, fim - 1).trimmed().compare(kSecaoConexao, Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype igual = line.indexOf(QLatin1Char('='));
        if (!naSecao || igual <= 0 || line.startsWith(QLatin1Char(';'))) continue;
        const QString nome = line.left(igual).trimmed();
        for (std::size_t i = 0; i < std::size(chaves); ++i) {
            // The first occurrence of a key wins, as the platform's ini reader does.
            if (lida[i] || nome.compare(QLatin1String(chaves[i].first), Qt::CaseInsensitive) != 0) continue;
            *chaves[i].second = line.mid(igual + 1).trimmed();
            lida[i] = true;
        }
    }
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

}  // namespace qxs::collector
