#pragma once

#include <QString>

// The running module: the program file, or the shared library when the code runs inside one (the
// routines have hidden visibility, so each program or library that links this static library answers
// for itself).
namespace qxs::common {

// Full path of the running module.
[[gnu::visibility("hidden")]] QString CaminhoModulo();

// The ini file of the running module (NomeArquivoIniDoModulo of CaminhoModulo).
[[gnu::visibility("hidden")]] QString NomeArquivoIni();

// The ini file of a module path: every ".dll", then every ".exe", in any letter case, becomes ".ini"
// anywhere in the path; a path without either gets its ".so" replaced by ".ini" or, without an
// extension of that kind, ".ini" appended ("/opt/qxs/Colektrix" gives "/opt/qxs/Colektrix.ini").
QString NomeArquivoIniDoModulo(const QString &modulePath);

// The running module's file version ("1.0.0.4", put in with QXS_FILE_VERSION of "files/file_version.h");
// empty when it carries none.
[[gnu::visibility("hidden")]] QString VersaoArquivo();

// Gives the process's free heap back to the system, then lets the application process its pending events
// when an application object exists and the caller is its thread (never on a request thread).
void LiberaMemoria();
// Gives the process's free heap back to the system (nothing under AddressSanitizer, whose allocator is not
// the C library's). Safe from any thread.
void DevolveMemoriaLivre();
// Bounds the C library's heap arenas of a program whose threads come and go (one per session or request):
// every new thread may otherwise get an arena of its own, which keeps what the thread freed for ever.
void LimitaArenasDeMemoria();

}  // namespace qxs::common
