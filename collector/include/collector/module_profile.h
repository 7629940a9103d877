#pragma once

#include <QString>

#include "collector/query_preparation.h"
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
    // The utility library's routines bound by the host (see query_preparation.h).
    RotinasBiblioteca biblioteca;
    // The web-server build's host behaviours that the stand-alone build has not:
    bool callLog = true;             // the call log, the request capture and the ini's GRAVA_XML
    bool memoryRelease = true;       // the request counter and the memory release after every 20th
    bool connectionValues = true;    // a connection failure names kind, database and user before the message
    bool brazilianLanguage = true;   // "SET LANGUAGE 'Brazilian'" after connecting to SQL Server
    // Oracle's parameter lines carry "UseUnicode=True", "CharLength=1" and "TrimFixedChar=True".
    bool oracleUnicode = true;
    // Before a call row is written, the rows of QXS_LOG of the request's command id (-1 without one) are
    // opened as the insert's template, and closed unread (the web-server build opens no template).
    bool modeloLogPorComando = false;
    // The stand-alone build's claim intake also takes 0.07 off the claimed time of the warranty labour of
    // courtesy orders (OFI_ORDEM_SERVICO.CORTESIA_QXS = 'S').
    bool claimCortesia = false;

    // The stand-alone collector Colektrix in a folder: "Colektrix.ini", AliveTest version "1.0.0.0", the
    // library builds of the converter and of SeparaTagXml, the claim intake's courtesy rule, Oracle's lines
    // without the three Unicode ones, the call row's template on the command id, none of the web-server
    // behaviours above.
    static ModuleProfile standalone(const QString &folder);

    QString iniPath() const { return folder + QLatin1Char('/') + iniFileName; }
    QString file(const QString &name) const { return folder + QLatin1Char('/') + name; }
};

inline ModuleProfile ModuleProfile::standalone(const QString &folder) {
    ModuleProfile p;
    p.folder = folder;
    p.iniFileName = QStringLiteral("Colektrix.ini");
    p.version = QStringLiteral("1.0.0.0");
    p.closingTag = common::ClosingTag::Slash;
    p.converterBuild = sqltext::ConverterBuild::Library;
    p.callLog = false;
    p.memoryRelease = false;
    p.connectionValues = false;
    p.brazilianLanguage = false;
    p.claimCortesia = true;
    p.oracleUnicode = false;
    p.modeloLogPorComando = true;
    return p;
}

// The module's folder: QXS_MODULE_DIR when the host is given one, else the running program's folder.
QString pastaDoModulo();

// Files of the module's folder.
inline const QString kArquivoLogChamada = QStringLiteral("LogChamadaQxS.txt");
inline const QString kPastaCaptura = QStringLiteral("xml");
inline const QString kArquivoTraceSql = QStringLiteral("Vigilo.txt");

}  // namespace qxs::collector
