/*
 * Turns a configured folder value into a path that ends in a separator, so callers can append a
 * file name directly.
 */
#include "services/pasta_banco.h"

#include <QDir>
#include <QFileInfo>

#include "files/drive_path.h"
#include "rtl/text.h"

namespace qxs::services {

QString CaminhoDaPasta(const QString &valor) {
    QString pasta = rtl::trim(valor);
    if (pasta.isEmpty()) pasta = QStringLiteral("\\");
    if (files::isDrivePath(pasta)) pasta = files::drivePath(pasta);
    if (!pasta.endsWith(u'\\') && !pasta.endsWith(u'/')) pasta += u'/';
    return pasta;
}

QString PastaDoBanco(const QString &valor) {
    const QString pasta = CaminhoDaPasta(valor);
    // mkdir creates a single level, not missing parents, and its result is ignored: the path is
    // returned either way.
    if (!QFileInfo(pasta).isDir()) QDir().mkdir(pasta);
    return pasta;
}

}  // namespace qxs::services
