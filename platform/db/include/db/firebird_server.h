#pragma once

// A private Firebird server: one server process that owns the database files of an installation (or of a
// test) and that every program reaches as "127.0.0.1/<port>:<path>". Its folder is the engine's root for
// that process alone:
//   <folder>/firebird.conf     our own: the port, loopback only, Super mode, its security database, access
//                              restricted to the data folder
//   <folder>/plugins, intl, firebird.msg, plugins.conf
//                              links to the installed engine's files
//   <folder>/security3.fdb     its own security database (mode 0600), holding SYSDBA's password
//   <folder>/lock, <folder>/tmp
//                              the engine's lock and temporary files
// The folder (mode 0700) is prepared while no server runs on it; the server program then runs in the
// foreground with firebirdServerEnvironment() until SIGINT (it ends at once) or SIGTERM.

#include <QProcessEnvironment>
#include <QString>

namespace qxs::db {

struct FirebirdServerFolder {
    QString folder;      // the server's own folder
    quint16 port = 0;    // on 127.0.0.1
    QString dataFolder;  // the only folder whose database files it opens
};

// Writes the configuration, makes the links, creates the security database when it is missing and sets
// SYSDBA's password in it (the engine's own tool reads the password from its standard input, never from
// its command line). Throws DbError with the reason when a step fails.
void prepareFirebirdServer(const FirebirdServerFolder &server, const QString &sysdbaPassword);

// The port of a prepared folder's configuration; 0 when the folder has none.
quint16 firebirdServerPort(const QString &folder);

// The installed server program.
QString firebirdServerProgram();

// The environment of the server program: this process's, with the engine's root, lock and temporary
// folders in the server's folder.
QProcessEnvironment firebirdServerEnvironment(const QString &folder);

// How a client names a database file of a server on this machine: "127.0.0.1/<port>:<path>".
QString firebirdServerDatabase(quint16 port, const QString &path);

// The SYSDBA password of the installation's private server, kept in the machine settings (key
// `Software\Qorv\Firebird`, value "SENHA_SYSDBA", a file of mode 0600) and generated there at the first
// call. Throws settings::SettingsError when the settings cannot be read or written.
inline const QString kFirebirdServerKey = QStringLiteral("Software\\Qorv\\Firebird");
inline const QString kFirebirdServerPasswordValue = QStringLiteral("SENHA_SYSDBA");
QString ensureFirebirdServerPassword();

// Writes that password into another program's setting (a file of mode 0600) of the machine settings under
// `settingsRoot` (what QXS_SETTINGS_ROOT names for that program; empty: this process's own).
void grantFirebirdServerPassword(const QString &settingsRoot, const QString &key, const QString &value);

// The port of the folder's configuration, or a free port of 127.0.0.1 for a folder without one.
quint16 chooseFirebirdServerPort(const QString &folder);

// Becomes the server of a prepared folder, in the foreground, until SIGINT or SIGTERM; throws DbError when
// the program cannot be run.
[[noreturn]] void runFirebirdServer(const QString &folder);

}  // namespace qxs::db
