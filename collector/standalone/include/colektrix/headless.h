#pragma once

#include <QStringList>

#include "collector/module_profile.h"

// Colektrix without a window, for servers and tests:
//   Colektrix --headless [--port N] [--address A]
// serves at once on port 8080 of all interfaces unless told otherwise, and ends on SIGTERM or SIGINT after
// the requests in hand. It exits non-zero with the reason on standard error when an argument is wrong or the
// port cannot be bound.
namespace qxs::colektrix {

inline const QString kSemJanela = QStringLiteral("--headless");

bool pedeSemJanela(int argc, char **argv);

// SIGTERM and SIGINT are blocked in every thread from here on (call it before any thread starts) and
// executaSemJanela waits for them: the database client's own handlers never see them.
void bloqueiaSinaisDeTermino();

// Serves until SIGTERM or SIGINT; the process's exit code.
int executaSemJanela(const QStringList &argumentos, const collector::ModuleProfile &profile);

}  // namespace qxs::colektrix
