#pragma once

#include <QString>

// An exclusive flock on a lock file, held for the life of the object; shared by the collector's processes.
// A lock that cannot be taken (no folder, no access) leaves the object unlocked; the caller goes on.
namespace qxs::collector {

class TravaArquivo {
public:
    explicit TravaArquivo(const QString &lockFile);
    ~TravaArquivo();
    TravaArquivo(const TravaArquivo &) = delete;
    TravaArquivo &operator=(const TravaArquivo &) = delete;

private:
    int fd_ = -1;
};

}  // namespace qxs::collector
