#pragma once

#include <QString>

#include "common/string_routines.h"
#include "sqltext/compat_banco.h"

// What differs between the collector's builds (the web-server extension Colektra and the stand-alone
// Colektrix), and where the module's files live.
namespace qxs::collector {

struct ModuleProfile {
    // The module's folder: its ini file, "senhabd.dat", the call log, the capture folder "xml" and the
    // SQL trace.
    QString folder;
    QString iniFileName = QStringLiteral("Colektra.ini");
    // The VERSION of the AliveTest answer's APPLICATION element.
    QString version;
    common::ClosingTag closingTag = common::ClosingTag::LessThanSlash;
    sqltext::ConverterBuild converterBuild = sqltext::ConverterBuild::Colektra;

    QString iniPath() const { return folder + QLatin1Char('/') + iniFileName; }
    QString file(const QString &name) const { return folder + QLatin1Char('/') + name; }
};

// Files of the module's folder.
inline const QString kArquivoLogChamada = QStringLiteral("LogChamadaQxS.txt");
inline const QString kPastaCaptura = QStringLiteral("xml");
inline const QString kArquivoTraceSql = QStringLiteral("Vigilo.txt");

}  // namespace qxs::collector
