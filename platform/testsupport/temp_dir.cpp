/*
 * Wraps QTemporaryDir for tests and turns a failed creation or write into an exception, so a test
 * stops there instead of running on without its files.
 */
#include "testsupport/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace qxs::testing {

TempDir::TempDir() : dir_(QDir::tempPath() + "/qxs-test-XXXXXX") {
    if (!dir_.isValid()) throw std::runtime_error("cannot create a temporary folder");
    path_ = dir_.path();
}

QString TempDir::file(const QString &name) const { return path_ + "/" + name; }

QString TempDir::write(const QString &name, const QByteArray &bytes) const {
    const QString target = file(name);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile f(target);
    // A short write counts as a failure too, and a parent folder that could not be made shows up
    // here as a failed open.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + target.toStdString());
    return target;
}

}  // namespace qxs::testing
