/*
 * Gives callers process, log and desktop services under Windows conventions on a Linux system.
 * Paths in drive form are translated by caminhoLocal before use, and start failures are turned
 * into Windows error codes by codigoWindows. Process questions go to service::processInfo and
 * answer 0 when it knows nothing of the process.
 */
#include "utility/system.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cerrno>

#include "files/drive_path.h"
#include "files/locked_append.h"
#include "rtl/clock.h"
#include "rtl/datetime_format.h"
#include "rtl/format_settings.h"
#include "service/process_launch.h"
#include "service/process_list.h"
#include "service/windows_command_line.h"

namespace qxs::utility {
namespace {

// Windows codes of the start failures a caller may test for.
constexpr std::uint32_t kArquivoNaoEncontrado = 2;  // ERROR_FILE_NOT_FOUND
constexpr std::uint32_t kCaminhoNaoEncontrado = 3;  // ERROR_PATH_NOT_FOUND
constexpr std::uint32_t kAcessoNegado = 5;          // ERROR_ACCESS_DENIED
constexpr std::uint32_t kNaoEPrograma = 193;        // ERROR_BAD_EXE_FORMAT

QString caminhoLocal(const QString &caminho) {
    return files::isDrivePath(caminho) ? files::drivePath(caminho) : caminho;
}

// An errno value without a case here is returned unchanged, so such a result is not a Windows
// code.
std::uint32_t codigoWindows(int erro, const QString &programa) {
    switch (erro) {
        case ENOENT:
            // A program named by a path whose folder is missing, as against a missing file in a folder.
            return programa.contains(QLatin1Char('/')) && !QFileInfo(programa).dir().exists()
                       ? kCaminhoNaoEncontrado
                       : kArquivoNaoEncontrado;
        case ENOTDIR:
            return kCaminhoNaoEncontrado;
        case EACCES:
        case EPERM:
            return kAcessoNegado;
        case ENOEXEC:
            return kNaoEPrograma;
        default:
            return static_cast<std::uint32_t>(erro);
    }
}

}  // namespace

// Returns 0 once the program has started, whatever its exit code was, and otherwise the code for
// the start failure. A blank command line counts as a file not found.
std::uint32_t winExecAndWait32(const QString &linha, std::uint16_t /*mostra*/, std::chrono::milliseconds limite) {
    QStringList argumentos = service::splitWindowsCommandLine(linha);
    if (argumentos.isEmpty()) return kArquivoNaoEncontrado;
    // Only the program is translated; its arguments pass as written. codigoWindows needs this
    // local form too, since it looks for a slash and tests the folder.
    argumentos[0] = caminhoLocal(argumentos[0]);
    const service::LaunchResult resultado = service::launchAndWait(argumentos, limite);
    return resultado.started ? 0 : codigoWindows(resultado.startError, argumentos[0]);
}

QString escreveLog(const QString &arquivo, const QString &linha) {
    // The clock is read once, so date and time belong to the same instant even around midnight.
    const rtl::DateTime agora = rtl::now();
    const rtl::FormatSettings &formato = rtl::formatSettings();
    const QString texto = QStringLiteral("[") + rtl::formatDateTime(formato.shortDateFormat, agora) +
                          QStringLiteral("] [") + rtl::formatDateTime(formato.longTimeFormat, agora) +
                          QStringLiteral("] : ") + linha;
    files::appendLineLocked(caminhoLocal(arquivo), texto);
    // The result is this fixed text, not a sign of success.
    return QStringLiteral("NULL");
}

std::uint32_t pegaIDSessao() {
    const auto processo = service::processInfo(::getpid());
    return processo ? processo->loginSessionId : 0;
}

std::int32_t getTThreadsCount(std::uint32_t pid) {
    if (pid == 0) return 0;
    const auto processo = service::processInfo(pid);
    return processo ? processo->threadCount : 0;
}

void abreURL(const QString &texto) {
    if (texto.isEmpty()) return;
    service::DetachedOptions opcoes;
    opcoes.workingFolder = QDir::currentPath();
    service::startDetached(QStringLiteral("xdg-open"), {caminhoLocal(texto)}, opcoes);
}

}  // namespace qxs::utility
