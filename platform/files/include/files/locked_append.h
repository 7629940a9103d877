#pragma once

#include <QString>

namespace qxs::files {

// Appends one line, ended by CR LF, to a text file (created when missing), in the file's own encoding: a file
// that begins with a byte-order mark (UTF-8, UTF-16 little- or big-endian) keeps it; any other file, and a new
// one, is code page 1252, a character outside it becoming "?". A file whose last character is not a line
// break gets CR LF first. The existing content stays byte for byte. An exclusive lock on the file (flock) is
// held from the look at its first and last bytes to the end of the write, so writers in other threads and
// processes never lose or mix a line. Throws std::system_error, with the system's message, when the file
// cannot be opened, read or written.
void appendLineLocked(const QString &path, const QString &line);

}  // namespace qxs::files
