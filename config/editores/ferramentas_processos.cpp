#include "ferramentas_processos.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// Under the address sanitizer every block comes from the sanitizer's own allocator, which the C library's
// counts never see; the sanitizer's runtime keeps the bytes in use itself. GCC ships no header for it.
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif
#endif

namespace qxs::config {

std::size_t MemoriaUtilizada() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

QString TextoMemoria(std::size_t inicial, std::size_t atual) {
    return QStringLiteral("Memória inicial utilizada: ") + QString::number(inicial / 1024) +
           QStringLiteral("K Memória atual utilizada: ") + QString::number(atual / 1024) +
           QStringLiteral("K");
}

QString TextoCopiaResultado(dataset::ClientDataSet &cds) {
    QString texto;
    if (!cds.isActive() || cds.fieldCount() == 0) return texto;
    for (cds.first(); !cds.eof(); cds.next()) texto += cds.field(0).asString() + QStringLiteral("\r\n");
    cds.first();
    return texto;
}

void NumeraTitulos(dataset::ClientDataSet &cds) {
    for (int i = 0; i < cds.fieldCount(); ++i) {
        const QString nome = cds.fieldDefs()[std::size_t(i)].name;
        cds.setDisplayLabel(nome, QString::number(i + 1) + QStringLiteral(" - ") + nome);
    }
}

}  // namespace qxs::config
