/*
 * Runs programs given with a Windows-style parameter string, sending a few Windows tools to the
 * local service program instead, and reads small text files.
 */
#include "supervision/rotinas_instalacao.h"

#include <QFile>
#include <algorithm>

#include "rtl/text.h"
#include "service/process_launch.h"
#include "service/shell_script.h"
#include "service/windows_command_line.h"

namespace qxs::supervision {

bool ExecutaEAguarda(const QString &programa, const QString &parametros, bool espera, int *codigoSaida) {
    // The x stands in for the program name that opens a Windows command line, and is dropped again
    // after the split.
    QStringList argumentos = service::splitWindowsCommandLine(QStringLiteral("x ") + parametros).mid(1);
    QString executavel = programa;
    // The program's name after its folder, Windows-style or not ("C:\Windows\System32\sc.exe").
    const QString nome = programa.mid(std::max(programa.lastIndexOf(u'\\'), programa.lastIndexOf(u'/')) + 1).toLower();
    // sc.exe with "stop X" runs svcProgram() with sc, stop and X; a program not listed runs as
    // given.
    for (const char *verbo : {"sc", "net", "taskkill", "iisreset", "regsvr32"}) {
        if (nome == QLatin1String(verbo) + QStringLiteral(".exe")) {
            executavel = service::svcProgram();
            argumentos.prepend(QLatin1String(verbo));
        }
    }
    // Without waiting there is no exit code, and codigoSaida stays as it was.
    if (!espera) return service::startDetached(executavel, argumentos).has_value();
    const service::RunResult resultado = service::runAndWait(executavel, argumentos);
    if (codigoSaida) *codigoSaida = resultado.exitCode;
    // True means the program started, even if its exit code reports a failure.
    return resultado.started;
}

QString VersaoWindows() {
    return QStringLiteral("Sistema operacional desconhecido.");
}

QString LeArquivoTexto(const QString &caminho) {
    QFile arquivo(caminho);
    // A file that is missing or can't be read gives the same empty text as an empty one.
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    return rtl::trim(QString::fromLocal8Bit(arquivo.readAll()));
}

}  // namespace qxs::supervision
