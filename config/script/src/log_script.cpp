/*
 * Writes a text log in the folder of a script, each line ended by CR LF, encoded in the Windows
 * Latin code page and flushed at once, so the lines so far are on disk if a run breaks off.
 */
#include "config_script/log_script.h"

#include <QDir>
#include <QFileInfo>

#include "rtl/clock.h"
#include "rtl/codepage.h"
#include "rtl/convert.h"

namespace qxs::config {

QString PastaDoArquivo(const QString &arquivo) {
    return QFileInfo(arquivo).absolutePath();
}

LogScript::LogScript(const QString &arquivoScript, const QString &nome)
    : arquivo_(QDir(PastaDoArquivo(arquivoScript)).filePath(nome)) {
    // Truncate drops the log of an earlier run. A failed open is not reported: the file stays
    // closed and escreve then skips every line.
    if (!arquivo_.open(QIODevice::WriteOnly | QIODevice::Truncate)) arquivo_.setFileName(QString());
}

void LogScript::escreve(const QString &linha) {
    if (!arquivo_.isOpen()) return;
    arquivo_.write(rtl::toCodePage(linha + QStringLiteral("\r\n"), rtl::kCodePageWindowsLatin1));
    arquivo_.flush();
}

void LogScript::escreveInicio(const QString &titulo) {
    const rtl::DateTime agora = rtl::now();
    escreve(titulo + rtl::dateToStr(agora) + u' ' + rtl::timeToStr(agora));
}

}  // namespace qxs::config
