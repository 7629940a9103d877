#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <memory>

#include "db/connection.h"
#include "engine/message/qxc_modulos.h"
#include "engine/message/testing/qxcs_test_server.h"
#include "schema_testing/test_database.h"
#include "testsupport/temp_dir.h"

// A fresh test database, the test's query service over it, and an engine whose ini file points at it, with
// a short timeout. The secrets hold characters that XML and ini readers treat specially.
namespace qxs::engine::testing {

inline const QString kUsuarioTeste = QStringLiteral("motor");
inline const QString kTokenTeste = QStringLiteral("tok,%en\"&x");
inline const QString kSenhaTeste = QStringLiteral("a<b&c,%1\";z");

class EngineTest : public ::testing::Test {
protected:
    EngineTest()
        : database(base.connect()),
          server(base.params(), kUsuarioTeste, kTokenTeste),
          modulos(std::make_unique<TdmQxCModulos>(iniWith(server.url()))) {
        modulos->timeouts.connect = std::chrono::milliseconds(2000);
        modulos->timeouts.call = std::chrono::milliseconds(1500);
    }

    QString iniWith(const QString &url) {
        return folder.write("QxC.ini",
                            QStringLiteral("[CONEXAO]\r\nTIPO=INTERBASE\r\nHOST=127.0.0.1\r\nBANCO=%1\r\n"
                                           "USUARIO=SYSDBA\r\nSENHA=%2\r\n[SOAP]\r\nURL=%3\r\n"
                                           "[IDENTIFICACAO]\r\nUSER=%4\r\nPASSWD=%5\r\n")
                                .arg(base.path(), kSenhaTeste, url, kUsuarioTeste, kTokenTeste)
                                .toUtf8());
    }

    schema::testing::TestDatabase base;
    db::Connection database;
    QxCSTestServer server;
    qxs::testing::TempDir folder;
    std::unique_ptr<TdmQxCModulos> modulos;
};

}  // namespace qxs::engine::testing
