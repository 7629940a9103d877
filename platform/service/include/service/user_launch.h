#pragma once

#include <QByteArrayList>
#include <QString>
#include <optional>

// Starting a program for the user of a desktop session: as that user's account and with the environment of
// one of that session's processes (DISPLAY, WAYLAND_DISPLAY, XAUTHORITY, XDG_RUNTIME_DIR...), so that its
// windows reach the user's desktop.
namespace qxs::service {

// The environment of a process, its "NAME=value" entries as /proc/<pid>/environ holds them; nullopt with the
// system's message in *error when it cannot be read (another user's process, a process that ended).
std::optional<QByteArrayList> processEnvironment(qint64 pid, QString *error = nullptr);

// Starts the program without arguments, detached in a session of its own, in its own folder, with standard
// input, output and error on /dev/null and no other descriptor. A caller running as root runs it as the
// account `uid` (that account's groups, group and user set in the child before the program runs); any other
// caller can only start it for its own account. `environment` is the program's whole environment; nullopt
// gives it the caller's. Its pid, or nullopt with the system's message in *error.
std::optional<qint64> startAsUser(const QString &program, uint uid, const std::optional<QByteArrayList> &environment,
                                  QString *error = nullptr);

}  // namespace qxs::service
