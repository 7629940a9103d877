// qxs-dbinit: creates the system's embedded Firebird database when it is missing and says where it is.
//   qxs-dbinit [path]                          default: $QXS_DATABASE, else var/qxs.fdb
//   qxs-dbinit --ddl firebird|oracle|sqlserver integration|dms
//                                              writes a table script of db/ to standard output
#include "db/error.h"
#include "schema/system_database.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

// The text goes to standard error, so a script redirected from standard output never gets it mixed
// in. The exit code 2 tells a wrong command line apart from the 1 of a database error.
int usage() {
    std::fputs(
        "uso: qxs-dbinit [arquivo.fdb]\n"
        "     qxs-dbinit --ddl firebird|oracle|sqlserver integration|dms\n",
        stderr);
    return 2;
}

int writeScript(const QString &dialectName, const QString &setName) {
    using qxs::schema::Dialect;
    Dialect dialect;
    if (dialectName == "firebird")
        dialect = Dialect::Firebird;
    else if (dialectName == "oracle")
        dialect = Dialect::Oracle;
    else if (dialectName == "sqlserver")
        dialect = Dialect::SqlServer;
    else
        return usage();
    // Both names are matched exactly, in lower case, and before anything is printed, so a wrong
    // one leaves standard output empty.
    if (setName != "integration" && setName != "dms") return usage();
    const auto set = setName == "dms" ? qxs::schema::TableSet::Dms : qxs::schema::TableSet::Integration;
    std::fputs(qxs::schema::tableScript(dialect, set).toUtf8().constData(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (!args.isEmpty() && args[0] == "--ddl")
        return args.size() == 3 ? writeScript(args[1], args[2]) : usage();
    // A leading '-' is refused here, so a mistyped option such as "--dll" ends in the usage text
    // and is not taken for a database path.
    if (args.size() > 1 || (!args.isEmpty() && args[0].startsWith('-'))) return usage();

    // The variable counts only when no argument is given. An argument that is present but empty
    // skips it and leads to the default below.
    QString path = args.value(0, qEnvironmentVariable("QXS_DATABASE"));
    if (path.isEmpty()) path = "var/qxs.fdb";
    // Made absolute against the working directory, so the messages below name the exact file.
    path = QFileInfo(path).absoluteFilePath();
    try {
        const bool created = qxs::schema::ensureSystemDatabase(path);
        std::printf("%s %s\n", created ? "Banco de dados criado:" : "Banco de dados existente:",
                    path.toUtf8().constData());
        return 0;
    } catch (const qxs::db::DbError &e) {
        std::fprintf(stderr, "Erro ao criar o banco de dados %s: %s\n", path.toUtf8().constData(), e.what());
        return 1;
    }
}
