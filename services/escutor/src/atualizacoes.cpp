/*
 * Compares files by modification time and passes the ownership question on to the files library.
 */
#include "escutor/atualizacoes.h"

#include <QFileInfo>

#include "files/posix_file.h"

namespace qxs::escutor {

QDateTime DataArquivo(const QString &caminho) {
    const QFileInfo info(caminho);
    return info.exists() ? info.lastModified() : QDateTime();
}

bool MaisNovo(const QString &origem, const QString &destino) {
    const QDateTime nova = DataArquivo(origem);
    const QDateTime instalada = DataArquivo(destino);
    // A missing source gives false, a missing destination counts as older, and equal times are not
    // newer.
    return nova.isValid() && (!instalada.isValid() || nova > instalada);
}

bool SoDoServico(const QString &caminho) {
    return files::writableOnlyByTrustedAccounts(caminho);
}

}  // namespace qxs::escutor
