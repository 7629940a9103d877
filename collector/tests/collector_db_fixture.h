#pragma once

#include <gtest/gtest.h>

#include <QFile>

#include "collector/web_module.h"
#include "collector_testing/collector_database.h"
#include "schema_testing/test_database.h"
#include "testsupport/temp_dir.h"

namespace qxs::collector::testing {

// The collector in the test's process on a fresh embedded database seeded by semeiaBase: the module's folder
// with its ini, and a connection of the test's own.
class ColetorNaBase : public ::testing::Test {
protected:
    schema::testing::TestDatabase base;
    qxs::testing::TempDir pasta;
    db::Connection conexao = base.connect();

    void SetUp() override {
        semeiaBase(conexao);
        ini();
    }

    void ini(const QString &extra = {}) { escreveIni(perfil().iniPath(), "FIREBIRD", base.path(), extra); }

    ModuleProfile perfil() const {
        ModuleProfile p;
        p.folder = pasta.path();
        p.version = "1.0.0.4";
        return p;
    }

    HttpResponse posta(WebModule &modulo, const QString &path, const QByteArray &body,
                       const QString &endereco = "127.0.0.1") {
        return modulo.handle({"POST", path, endereco, body});
    }
    HttpResponse posta(const QString &path, const QString &body) {
        WebModule modulo(perfil());
        return posta(modulo, path, body.toUtf8());
    }
    // The answer of a request that must be answered 200, as text (the body is ISO-8859-1).
    QString postaTexto(const QString &path, const QString &body) {
        const HttpResponse r = posta(path, body);
        EXPECT_EQ(r.status, 200);
        return QString::fromLatin1(r.body);
    }

    QString logChamada() const {
        QFile f(pasta.file(kArquivoLogChamada));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

}  // namespace qxs::collector::testing
