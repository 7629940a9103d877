#pragma once

#include <QString>
#include <QTemporaryDir>

namespace qxs::testing {

// A temporary folder that lives as long as the object and is removed with everything in it.
class TempDir {
public:
    TempDir();
    const QString &path() const { return path_; }
    // Absolute path of a name inside the folder ("a/b.txt" gives "<folder>/a/b.txt").
    QString file(const QString &name) const;
    // Writes bytes to a file inside the folder, creating its parent folders; returns its path.
    QString write(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir dir_;
    QString path_;
};

}  // namespace qxs::testing
