#pragma once

// The web server of the installers' tests: this test's Apache httpd, configured in a folder of the test's,
// registered as the service "Apache2.4" of the service table and started and stopped by its own command
// lines, as an installation's web server is; its error log; an AliveTest posted to its collector.

#include <QDir>
#include <QFile>
#include <QString>
#include <chrono>
#include <string>

#include "collector_testing/apache_host.h"
#include "collector_testing/collector_requests.h"
#include "service/service_control.h"
#include "service/service_table.h"

namespace qxs::setup::testing {

inline const QString kServicoApache = QStringLiteral("Apache2.4");

// Writes httpd.conf for `opcoes` into `pasta` and installs the service entry. Its stop waits until httpd and
// its children have ended and let the port go, as the service manager's stop does (httpd removes its pid
// file before its children are gone). False when a file could not be written.
inline bool instalaApacheComoServico(const QString &pasta, const collector::testing::ApacheOptions &opcoes) {
    const auto escreve = [&](const char *nome, const QByteArray &texto) {
        QFile f(pasta + u'/' + QLatin1String(nome));
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(texto) == texto.size();
    };
    if (!QDir().mkpath(pasta + QStringLiteral("/fcgid")) ||
        !escreve("httpd.conf", collector::testing::apacheConfiguration(opcoes).toUtf8()) ||
        !escreve("para.sh",
                 "/usr/sbin/apache2 -f \"$1/httpd.conf\" -k stop\n"
                 "for i in $(seq 1 300); do\n"
                 "  pgrep -f \"$1/httpd.conf\" >/dev/null || exit 0\n"
                 "  sleep 0.1\n"
                 "done\nexit 1\n"))
        return false;
    service::ServiceEntry web;
    web.name = kServicoApache;
    web.startType = service::StartType::Manual;
    web.startCommand = "/usr/sbin/apache2 -f " + pasta + "/httpd.conf -k start";
    web.stopCommand = "/bin/sh " + pasta + "/para.sh " + pasta;
    service::ServiceTable().install(web);
    return true;
}

// The error log of the Apache configured in `pasta` ("" when there is none).
inline std::string erroApache(const QString &pasta) {
    QFile f(pasta + QStringLiteral("/error.log"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// An AliveTest of `dealer` posted to the collector on `porta` (from `origem` when given), posted again while
// nothing answers, for 30 s at most; status 0 when nothing answered.
inline collector::testing::HttpAnswer aliveTestColektra(quint16 porta, const QString &dealer,
                                                        const QString &id, const char *origem = nullptr) {
    collector::testing::HttpAnswer resposta;
    service::waitFor(
        [&] {
            resposta = collector::testing::httpRequest(
                porta, "POST", "/QorvDms/Colektra.dll/ShopData",
                collector::testing::pedidoXml("ShopData", "AliveTest", id, dealer).toUtf8(), origem);
            return resposta.status != 0;
        },
        std::chrono::milliseconds(30000));
    return resposta;
}

}  // namespace qxs::setup::testing
