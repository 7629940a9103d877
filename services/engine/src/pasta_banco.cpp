#include "services/pasta_banco.h"

#include <QDir>
#include <QFileInfo>

#include "files/drive_path.h"
#include "rtl/text.h"

namespace qxs::services {

QString PastaDoBanco(const QString &valor) {
    QString pasta = rtl::trim(valor);
    if (files::isDrivePath(pasta)) pasta = files::drivePath(pasta);
    if (!pasta.endsWith(u'\\') && !pasta.endsWith(u'/')) pasta += u'/';
    if (!QFileInfo(pasta).isDir()) QDir().mkdir(pasta);
    return pasta;
}

}  // namespace qxs::services
