/*
 * Builds a private Firebird server inside one folder and turns the current process into it,
 * keeping its SYSDBA password in the machine settings. prepareFirebirdServer fills the folder and
 * sets the password through the embedded engine, and runFirebirdServer expects that folder to be
 * ready. The folder's firebird.conf is both output and memory: the port written there is read back
 * by firebirdServerPort, so chooseFirebirdServerPort keeps it between starts. The same
 * environment, pointing Firebird at the folder, serves the SQL tool and the server.
 */
#include "db/firebird_server.h"

#include "db/error.h"
#include "settings/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <cerrno>
#include <unistd.h>

namespace qxs::db {

namespace {

// The installed engine (found when the build was configured).
const char *const engineFolder = QXS_FIREBIRD_ENGINE_DIR;
const char *const isqlProgram = QXS_FIREBIRD_ISQL;
const char *const serverProgram = QXS_FIREBIRD_SERVER;

QString securityDatabase(const QString &folder) {
    return folder + "/security3.fdb";
}

// A text as an SQL string literal.
QString quoted(const QString &text) {
    return "'" + QString(text).replace("'", "''") + "'";
}

// The settings layer finds the machine hive through QXS_SETTINGS_ROOT: another program's root is this
// process's while the object lives (empty: this process's own stays).
class SettingsRoot {
public:
    // Whether the variable existed is kept apart from its value, so the destructor can tell an
    // unset variable from an empty one. The environment belongs to the whole process, so the
    // object should live briefly.
    explicit SettingsRoot(const QString &root)
        : had_(qEnvironmentVariableIsSet("QXS_SETTINGS_ROOT")), own_(qgetenv("QXS_SETTINGS_ROOT")) {
        if (!root.isEmpty()) qputenv("QXS_SETTINGS_ROOT", QFile::encodeName(root));
    }
    ~SettingsRoot() { had_ ? qputenv("QXS_SETTINGS_ROOT", own_) : qunsetenv("QXS_SETTINGS_ROOT"); }
    SettingsRoot(const SettingsRoot &) = delete;
    SettingsRoot &operator=(const SettingsRoot &) = delete;

private:
    bool had_;
    QByteArray own_;
};

void makeFolder(const QString &path, QFile::Permissions permissions) {
    if (!QDir().mkpath(path) || !QFile::setPermissions(path, permissions))
        throw DbError(QString("Não foi possível criar a pasta %1 do servidor Firebird").arg(path));
}

void writeConfiguration(const FirebirdServerFolder &server) {
    QFile file(server.folder + "/firebird.conf");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QString("Não foi possível gravar %1: %2").arg(file.fileName(), file.errorString()));
    // The port goes in first, then both paths in one two-argument call, so a "%3" inside the first
    // path is not taken for a placeholder.
    const QString text = QString(
                             "# The private server of this folder, written at each start; changes are lost.\n"
                             "RemoteServicePort = %1\n"
                             "RemoteBindAddress = 127.0.0.1\n"
                             "ServerMode = Super\n"
                             "SecurityDatabase = %2\n"
                             "DatabaseAccess = Restrict %3\n"
                             "UdfAccess = None\n")
                             .arg(server.port)
                             .arg(securityDatabase(server.folder), server.dataFolder);
    // Writes are buffered: the flush brings a full disk to light here instead of at the silent
    // close.
    if (file.write(text.toUtf8()) < 0 || !file.flush())
        throw DbError(QString("Não foi possível gravar %1: %2").arg(file.fileName(), file.errorString()));
}

// The engine takes this folder as its root, so its plugins, character sets and messages must be
// found here. A link with the right target stays; one to an earlier engine folder is replaced. The
// result of the removal is not checked, since a missing link is normal and a name still taken
// makes QFile::link fail.
void linkEngineFiles(const QString &folder) {
    for (const char *name : {"plugins", "intl", "firebird.msg", "plugins.conf"}) {
        const QString link = folder + "/" + name;
        const QString target = QString(engineFolder) + "/" + name;
        if (QFileInfo(link).symLinkTarget() == target) continue;
        QFile::remove(link);
        if (!QFile::link(target, link))
            throw DbError(QString("Não foi possível ligar %1 a %2").arg(link, target));
    }
}

// Runs the engine's SQL tool on the security database through the embedded engine of the server's folder,
// with the statements on its standard input.
void runOnSecurityDatabase(const QString &folder, const QString &statements, const QString &secret) {
    QProcess isql;
    isql.setProcessEnvironment(firebirdServerEnvironment(folder));
    // Error messages must reach the output read below, because any output counts as a failure
    // there.
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(isqlProgram, {"-q", "-b", "-user", "SYSDBA"});
    if (!isql.waitForStarted(30000))
        throw DbError(QString("Não foi possível executar %1: %2").arg(isqlProgram, isql.errorString()));
    isql.write(statements.toUtf8());
    // End of input is what makes the tool finish; without it the wait below would run to its
    // limit.
    isql.closeWriteChannel();
    if (!isql.waitForFinished(120000)) {
        isql.kill();
        isql.waitForFinished();
        throw DbError(QString("%1 não terminou em 120 s").arg(isqlProgram));
    }
    // The output becomes part of an exception message, so the secret's text is masked first.
    const QString output = QString::fromUtf8(isql.readAll()).replace(secret, "***").trimmed();
    if (isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0 || !output.isEmpty())
        throw DbError(QString("A base de segurança do servidor Firebird em %1 não foi preparada: %2")
                          .arg(folder, output));
}

}  // namespace

// Can be repeated on a prepared folder, and the password given last is the one in force. The links
// and firebird.conf must be in place before the SQL tool runs, because its embedded engine loads
// its plugins and settings from this folder.
void prepareFirebirdServer(const FirebirdServerFolder &server, const QString &sysdbaPassword) {
    if (server.port == 0) throw DbError("O servidor Firebird precisa de uma porta");
    if (sysdbaPassword.isEmpty()) throw DbError("O servidor Firebird precisa de uma senha para SYSDBA");
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    makeFolder(server.folder, ownerOnly);
    makeFolder(server.folder + "/lock", ownerOnly);
    makeFolder(server.folder + "/tmp", ownerOnly);
    linkEngineFiles(server.folder);
    writeConfiguration(server);

    const QString security = securityDatabase(server.folder);
    // The first run creates the security database and later runs connect to it: for the folder
    // /srv/fb the statement names '/srv/fb/security3.fdb'.
    const QString open = QFile::exists(security) ? "connect " + quoted(security) + ";\n"
                                                 : "create database " + quoted(security) + ";\n";
    runOnSecurityDatabase(server.folder,
                          open + "create or alter user SYSDBA password " + quoted(sysdbaPassword) +
                              " using plugin Srp;\ncommit;\n",
                          sysdbaPassword);
    if (!QFile::setPermissions(security, QFile::ReadOwner | QFile::WriteOwner))
        throw DbError(QString("Não foi possível proteger %1").arg(security));
}

// Returns 0 when the file or the setting is missing. The line "RemoteServicePort = 3051" gives
// 3051; a line starting with "#" does not match, as only blanks may precede the name.
quint16 firebirdServerPort(const QString &folder) {
    QFile file(folder + "/firebird.conf");
    if (!file.open(QIODevice::ReadOnly)) return 0;
    static const QRegularExpression line(R"(^\s*RemoteServicePort\s*=\s*(\d+)\s*$)",
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(QString::fromUtf8(file.readAll()));
    return match.hasMatch() ? quint16(match.captured(1).toUInt()) : 0;
}

QString firebirdServerProgram() {
    return serverProgram;
}

QProcessEnvironment firebirdServerEnvironment(const QString &folder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD", folder);
    env.insert("FIREBIRD_LOCK", folder + "/lock");
    env.insert("FIREBIRD_TMP", folder + "/tmp");
    // Firebird clients take these two variables as default credentials, which must not leak in
    // from the caller's environment.
    env.remove("ISC_USER");
    env.remove("ISC_PASSWORD");
    return env;
}

QString firebirdServerDatabase(quint16 port, const QString &path) {
    return QString("127.0.0.1/%1:%2").arg(port).arg(path);
}

QString ensureFirebirdServerPassword() {
    settings::Registry machine(settings::Hive::Machine);
    if (const auto kept = machine.readString(kFirebirdServerKey, kFirebirdServerPasswordValue);
        kept && !kept->isEmpty())
        return *kept;
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString password;
    // The bound leaves out the array's closing zero byte: 63 - 1 = 62 characters to draw from.
    for (int i = 0; i < 32; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    machine.writeSecret(kFirebirdServerKey, kFirebirdServerPasswordValue, password);
    return password;
}

void grantFirebirdServerPassword(const QString &settingsRoot, const QString &key, const QString &value) {
    // Must come before the root is switched, or the password would be looked up and created in the
    // other program's settings.
    const QString password = ensureFirebirdServerPassword();
    const SettingsRoot other(settingsRoot);
    settings::Registry(settings::Hive::Machine).writeSecret(key, value, password);
}

quint16 chooseFirebirdServerPort(const QString &folder) {
    if (const quint16 kept = firebirdServerPort(folder)) return kept;
    QTcpServer probe;
    // Port 0 lets the system pick a free one; the probe closes on return and releases it for the
    // server.
    if (!probe.listen(QHostAddress::LocalHost, 0)) throw DbError("Nenhuma porta livre em 127.0.0.1");
    return probe.serverPort();
}

// Does not return on success: execl replaces the process, so no destructors run. The new program
// inherits the process environment, which is why the variables are set here and not just in the
// QProcessEnvironment.
void runFirebirdServer(const QString &folder) {
    const QProcessEnvironment env = firebirdServerEnvironment(folder);
    for (const char *name : {"FIREBIRD", "FIREBIRD_LOCK", "FIREBIRD_TMP"})
        qputenv(name, QFile::encodeName(env.value(name)));
    qunsetenv("ISC_USER");
    qunsetenv("ISC_PASSWORD");
    ::execl(serverProgram, serverProgram, static_cast<char *>(nullptr));
    throw DbError(QString("Não foi possível executar %1: %2").arg(serverProgram, qt_error_string(errno)));
}

}  // namespace qxs::db
