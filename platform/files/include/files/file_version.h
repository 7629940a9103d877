#pragma once

#include <QString>

// A program or library carries its file version in the ELF section ".qxs_file_version", put there by
// QXS_FILE_VERSION(1, 0, 0, 4) in one of its source files (the one with main() for a program).
#define QXS_FILE_VERSION(major, minor, release, build)                                           \
    [[gnu::used, gnu::section(".qxs_file_version")]] static const char qxs_file_version_text[] = \
        #major "." #minor "." #release "." #build

namespace qxs::files {

// The file version of a program or library as four numbers joined by points ("1.0.0.4"); empty when the
// file carries none or cannot be read.
QString fileVersion(const QString &path);

}  // namespace qxs::files
