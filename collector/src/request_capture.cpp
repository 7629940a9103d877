#include "collector/request_capture.h"

#include <QDir>
#include <QFile>

#include "collector/module_profile.h"
#include "collector/request_text.h"
#include "common/log_file.h"
#include "file_lock.h"
#include "rtl/clock.h"
#include "rtl/datetime_format.h"

namespace qxs::collector {

void GravaCaptura(const QString &moduleFolder, const QString &servico, const QByteArray &body) {
    const QString folder = moduleFolder + QLatin1Char('/') + kPastaCaptura;
    if (!QDir().mkpath(folder)) return;
    const TravaArquivo trava(folder + QStringLiteral("/.captura.lock"));
    common::ApagaArquivosAntigos(folder + QLatin1Char('/') + servico + QStringLiteral("*.xml"),
                                 kMaximoCapturas);
    QFile file(folder + QLatin1Char('/') + servico +
               rtl::formatDateTime(QStringLiteral("yyyymmddhhnnsszzz"), rtl::now()) + QStringLiteral(".xml"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    file.write(mascaraToken(body));
}

}  // namespace qxs::collector
