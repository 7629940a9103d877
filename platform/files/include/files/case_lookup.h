#pragma once

#include <QString>

// Files that the system names in more than one case (`Conexao.dat` and `conexao.dat`) are found without
// regard to the case of a-z, as on Windows.
namespace qxs::files {

// The path of the entry called `name` in `folder`, compared without case; when several entries match,
// the one spelt exactly as asked wins, otherwise the first in name order. Empty when none matches.
QString findCaseInsensitive(const QString &folder, const QString &name);

// The path with each of its names replaced by the spelling found on disk (compared without case); from the
// first name that does not exist on, the rest is kept as given.
QString resolveCaseInsensitive(const QString &path);

}  // namespace qxs::files
