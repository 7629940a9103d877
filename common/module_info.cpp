/*
 * Finds the path of the module that holds this code, derives its ini file name and version from
 * that path, and tunes the C library's heap. CaminhoModulo is the base of NomeArquivoIni and
 * VersaoArquivo, so inside a shared library both refer to the library and not to the host program.
 * The heap calls compile to nothing under AddressSanitizer, which brings its own allocator.
 */
#include "common/module_info.h"

#include <dlfcn.h>
#include <link.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "files/file_version.h"
#include "rtl/text.h"

#if defined(__SANITIZE_ADDRESS__)
#define QXS_ASAN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QXS_ASAN_ALLOCATOR 1
#endif
#endif

namespace qxs::common {

namespace {

// An address inside this module's copy of the code.
int moduleAnchor = 0;

QString programPath() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
}

}  // namespace

QString CaminhoModulo() {
    Dl_info info{};
    struct link_map *map = nullptr;
    if (::dladdr1(&moduleAnchor, &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP) != 0 &&
        map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0') {
        return QFileInfo(QFile::decodeName(map->l_name)).absoluteFilePath();
    }
    return programPath();  // the main program's link map has no name
}

// Replaces ".dll" and ".exe" in any case and anywhere in the path, folder names included. Only an
// unchanged path reaches the suffix rules: "/a/libx.so" gives "/a/libx.ini" and "/a/x" gives
// "/a/x.ini".
QString NomeArquivoIniDoModulo(const QString &modulePath) {
    const int flags = rtl::ReplaceAll | rtl::IgnoreCase;
    QString ini = rtl::stringReplace(modulePath, QStringLiteral(".dll"), QStringLiteral(".ini"), flags);
    ini = rtl::stringReplace(ini, QStringLiteral(".exe"), QStringLiteral(".ini"), flags);
    if (ini != modulePath) return ini;
    if (rtl::sameTextAscii(modulePath.right(3), QStringLiteral(".so")))
        return modulePath.chopped(3) + QStringLiteral(".ini");
    return modulePath + QStringLiteral(".ini");
}

QString NomeArquivoIni() {
    return NomeArquivoIniDoModulo(CaminhoModulo());
}

QString VersaoArquivo() {
    return files::fileVersion(CaminhoModulo());
}

void DevolveMemoriaLivre() {
#ifndef QXS_ASAN_ALLOCATOR
    ::malloc_trim(0);
#endif
}

// Caps glibc at 4 malloc arenas, which limits the memory that many threads can hold in separate
// heaps.
void LimitaArenasDeMemoria() {
#ifndef QXS_ASAN_ALLOCATOR
    ::mallopt(M_ARENA_MAX, 4);
#endif
}

void LiberaMemoria() {
    DevolveMemoriaLivre();
    QCoreApplication *app = QCoreApplication::instance();
    // Events are processed only on the application's own thread. Their handlers run before this
    // returns, so callers must tolerate reentry.
    if (app != nullptr && QThread::currentThread() == app->thread()) QCoreApplication::processEvents();
}

}  // namespace qxs::common
