#pragma once

#include <QString>
#include <chrono>
#include <cstdint>

// Running programs, the library's own log, the login session and thread count of a process, and the
// desktop's open action.
namespace qxs::utility {

// How long winExecAndWait32 waits for its program by default: one hour.
inline constexpr std::chrono::milliseconds kEsperaWinExec{3600000};

// Runs a Windows command line (split by the Windows rules, never by a shell; the show mode has no meaning
// here and is ignored) with the caller's environment and folder, and waits for it to end for at most
// `limite`. Returns 0 when the program ended or the limit passed (the program is then left running; its exit
// code is not read), or at once the Windows code of a start failure: 2 program not found (an empty command
// line too), 3 a folder of its path missing, 5 not allowed to run, 193 not a program; any other cause gives
// the system's error number. Blocks the calling thread.
std::uint32_t winExecAndWait32(const QString &linha, std::uint16_t mostra,
                               std::chrono::milliseconds limite = kEsperaWinExec);

// Appends "[<date>] [<time>] : <linha>" (short date and long time formats of the format settings, the
// clock's now) to the file, ended by CR LF, under a lock on the file and in its own encoding (see
// files::appendLineLocked); a Windows drive path is mapped under the drive root. Returns "NULL". Throws
// std::system_error with the system's message when the file cannot be opened, read or written.
QString escreveLog(const QString &arquivo, const QString &linha);

// The login session of this process (/proc/self/sessionid); 0 when unset or unreadable.
std::uint32_t pegaIDSessao();

// How many threads the process has; 0 when there is no such process or nothing can be read.
std::int32_t getTThreadsCount(std::uint32_t pid);

// Hands the text, unchanged (a Windows drive path mapped under the drive root), to the desktop's open action
// (xdg-open, started detached in the current folder). Nothing is started for an empty text; nothing is
// reported when it cannot start. Never blocks.
void abreURL(const QString &texto);

}  // namespace qxs::utility
