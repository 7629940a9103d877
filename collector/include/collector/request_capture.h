#pragma once

#include <QByteArray>
#include <QString>

// The capture of request bodies into the folder "xml" of the module (while the ini's GRAVA_XML is "S"): one
// file per request, "{service}{yyyymmddHHnnsszzz}.xml", at most 50 per service (the oldest go before the new
// one is written), the body as received with its authentication token masked. An existing file of the same
// name is appended to. Purge and write happen under an flock on the folder, as several collector processes
// share it. Errors are ignored.
namespace qxs::collector {

inline constexpr int kMaximoCapturas = 50;

void GravaCaptura(const QString &moduleFolder, const QString &servico, const QByteArray &body);

}  // namespace qxs::collector
