#pragma once

// The build's Colektra served by httpd for a test (apache_host.h) over a database of a private Firebird
// server: the module folder's "Colektra.ini" names the database and the machine hive holds its password, as an
// installation leaves them.

#include <QString>
#include <QStringList>

#include "collector/collector_settings.h"
#include "collector_testing/apache_host.h"
#include "collector_testing/collector_database.h"
#include "schema_testing/test_database.h"
#include "settings/registry.h"
#include "testsupport/free_port.h"
#include "testsupport/temp_dir.h"

namespace qxs::collector::testing {

// The marks of a FastCGI process that failed in the web server's error log: a sanitizer's report, a runtime
// error, a process ended by force, a crash. The marks the log holds; empty when none.
inline QStringList falhasNoLog(const QString &log) {
    QStringList achadas;
    for (const char *marca : {"Sanitizer", "runtime error:", "terminating forcefully", "segfault"})
        if (log.contains(QLatin1String(marca))) achadas << QLatin1String(marca);
    return achadas;
}

struct ColektraServido {
    schema::testing::ServedTestDatabase base;
    qxs::testing::TempDir modulo;    // the web-module folder, with Colektra.ini
    qxs::testing::TempDir servidor;  // httpd's configuration and logs
    quint16 porta = qxs::testing::freePort();
    ApacheHost apache;

    QString ini() const { return modulo.file("Colektra.ini"); }

    // Writes Colektra.ini for the database and the database's password, then starts httpd serving the program
    // of `colektraDir` through the deployment's snippet; false with the reason.
    bool inicia(const QString &colektraDir, const QString &deploySnippet, QString *erro) {
        escreveIni(ini(), "FIREBIRD", base.name());
        settings::Registry(settings::Hive::Machine)
            .writeSecret(kChaveColetor, kValorSenhaPadraoBanco, base.password());
        return apache.start(testColektraOptions(servidor.path(), porta, colektraDir, deploySnippet, modulo.path()),
                            erro);
    }
};

}  // namespace qxs::collector::testing
