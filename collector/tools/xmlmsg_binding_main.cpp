// qxs-xmlmsg-binding SOURCE_DIR: writes collector/include/collector/workshop_order_binding.h and
// collector/src/workshop_order_binding.cpp under the source folder from the XMLMSG element table.
#include <QFile>
#include <cstdio>

#include "collector/xmlmsg_binding_generator.h"

namespace {

bool write(const QString &path, const QString &text) {
    QFile f(path);
    // Truncate drops the old content, so a shorter text leaves no tail behind. The open is tested
    // first; a failed one skips the write.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "Cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

}  // namespace

// Exit codes: 0 when both files were written, 1 when a write failed, 2 for a wrong argument count.
int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Usage: qxs-xmlmsg-binding SOURCE_DIR\n");
        return 2;
    }
    const QString top = QString::fromLocal8Bit(argv[1]);
    const auto files = qxs::collector::xmlmsg::generateBinding();
    // A failed header stops the source from being written, but a failed source leaves the new
    // header in place.
    return write(top + "/collector/include/collector/workshop_order_binding.h", files.header) &&
                   write(top + "/collector/src/workshop_order_binding.cpp", files.source)
               ? 0
               : 1;
}
