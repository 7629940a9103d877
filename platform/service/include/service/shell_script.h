#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// Restart scripts: what the services wrote as batch files ("sc stop", a pause, "taskkill", "sc start")
// becomes a shell script with the same steps and pauses, calling qxs-svc. The script is written in one
// step (mode 0700) and run in a session of its own, so it survives the stop of the service that wrote it.
namespace qxs::service {

class ShellScript {
public:
    // One command line; every argument is quoted, so no text can change what the line does.
    ShellScript &run(const QStringList &arguments);
    // A qxs-svc command line, e.g. svc({"sc", "stop", "USrvQxS"}).
    ShellScript &svc(const QStringList &arguments);
    // A pause of that many seconds.
    ShellScript &pause(int seconds);

    QByteArray text() const;

private:
    QByteArray lines_;
};

// The qxs-svc program that scripts call: the one beside the running program, else the one on the PATH.
QString svcProgram();

// The script's name for a batch file's ("QxSerRestart.bat" gives "QxSerRestart.sh").
QString scriptPath(const QString &batchPath);

enum class ScriptWrite { Always, OnlyWhenMissing };

// Writes the script (OnlyWhenMissing keeps an existing one as it is); false with the reason in *error.
bool writeScript(const QString &path, const ShellScript &script, ScriptWrite rule = ScriptWrite::Always,
                 QString *error = nullptr);

// Runs the script with /bin/sh in a session of its own, without waiting; its pid, or nullopt.
std::optional<qint64> runScriptDetached(const QString &path, QString *error = nullptr);

// The folder of the private copies: $QXS_STATE_ROOT/scripts (default /run/qorv/scripts).
QString privateScriptFolder();

// A generated script whose folder comes from outside the program (a database row, a setting): the script is
// written at `publicPath` for operators to read (a failure there does not stop the run), and what runs is a
// private copy of the same text in privateScriptFolder(), which is made with mode 0700 and used only when it
// belongs to this account and no other account may write it. The copy's pid, or nullopt with the reason.
std::optional<qint64> writeAndRunScript(const QString &publicPath, const ShellScript &script,
                                        QString *error = nullptr);
// The second half of writeAndRunScript: the text (a script whose public file the caller has judged) is written
// as the private copy named as the public path and run from there.
std::optional<qint64> runPrivateCopy(const QString &publicPath, const QByteArray &text, QString *error = nullptr);

}  // namespace qxs::service
