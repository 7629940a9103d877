/*
 * Writes an error line to the call log file when the profile has one, otherwise to standard error
 * in the local encoding.
 */
#include "collector/error_log.h"

#include <cstdio>

#include "common/log_file.h"

namespace qxs::collector {

void GravaErroColetor(const ModuleProfile &profile, const QString &linha) {
    if (profile.callLog)
        common::GravaLogArquivo(profile.file(kArquivoLogChamada), linha);
    else
        std::fprintf(stderr, "%s\n", linha.toLocal8Bit().constData());
}

}  // namespace qxs::collector
