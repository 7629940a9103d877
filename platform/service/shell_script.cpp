#include "service/shell_script.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "service/process_launch.h"

namespace qxs::service {
namespace {

QByteArray quoted(const QString &argument) {
    QByteArray bytes = argument.toUtf8();
    bytes.replace('\'', "'\\''");
    return '\'' + bytes + '\'';
}

}  // namespace

ShellScript &ShellScript::run(const QStringList &arguments) {
    QByteArrayList words;
    for (const QString &argument : arguments) words << quoted(argument);
    lines_ += words.join(' ') + '\n';
    return *this;
}

ShellScript &ShellScript::svc(const QStringList &arguments) {
    return run(QStringList{svcProgram()} + arguments);
}

ShellScript &ShellScript::pause(int seconds) {
    lines_ += "sleep " + QByteArray::number(std::max(seconds, 0)) + '\n';
    return *this;
}

QByteArray ShellScript::text() const {
    return "#!/bin/sh\n" + lines_;
}

QString svcProgram() {
    if (QCoreApplication::instance()) {
        const QString beside = QCoreApplication::applicationDirPath() + "/qxs-svc";
        if (QFileInfo(beside).isExecutable()) return beside;
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("qxs-svc"));
    return onPath.isEmpty() ? QStringLiteral("qxs-svc") : onPath;
}

QString scriptPath(const QString &batchPath) {
    const QFileInfo batch(batchPath);
    const QString base = batch.suffix().isEmpty() ? batch.fileName() : batch.completeBaseName();
    const QString folder = batchPath.contains(QLatin1Char('/')) ? batch.path() + QLatin1Char('/') : QString();
    return folder + base + ".sh";
}

bool writeScript(const QString &path, const ShellScript &script, ScriptWrite rule, QString *error) {
    if (rule == ScriptWrite::OnlyWhenMissing && QFileInfo::exists(path)) return true;
    QSaveFile file(path);
    const bool written =
        file.open(QIODevice::WriteOnly) && file.write(script.text()) == script.text().size() &&
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) &&
        file.commit();
    if (!written && error) *error = file.errorString();
    return written;
}

std::optional<qint64> runScriptDetached(const QString &path, QString *error) {
    return startDetached(QStringLiteral("/bin/sh"), {path}, {QFileInfo(path).absolutePath(), {}}, error);
}

}  // namespace qxs::service
