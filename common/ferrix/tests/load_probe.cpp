// A program that uses the collector's wrappers; it prints what the library answers. It also calls a dialog
// export, which without a Qt application answers without a window, and then tells whether the process mapped
// Qt Gui, Qt Widgets or the library's companion libFerrix01Qt.so (it must not).
#include <cstdio>

#include <QFile>

#include "common/ferrix_client.h"
#include "ferrix01.h"

int main() {
    const int virgulas = qxs::common::numStr(QStringLiteral("a,b,,c"), QLatin1Char(','));
    const bool numero = qxs::common::isNumber(QStringLiteral("1.234,56"));
    const char16_t mensagem[] = u"Continuar?";
    const FxTexto texto{const_cast<char16_t *>(mensagem), 10};
    const int32_t resposta = DLL_MessageDlgVesk(&texto, FX_DLG_CONFIRMACAO, FX_BOTAO_SIM | FX_BOTAO_NAO, 0, 0);

    QFile mapas(QStringLiteral("/proc/self/maps"));
    const QByteArray mapeado = mapas.open(QIODevice::ReadOnly) ? mapas.readAll() : QByteArray("?");
    int janelas = 0;
    for (const char *biblioteca : {"libQt6Gui", "libQt6Widgets", "libFerrix01Qt"})
        if (mapeado.contains(biblioteca)) ++janelas;
    std::printf("%d %d %d %d\n", virgulas, numero ? 1 : 0, resposta, janelas);
    return virgulas == 3 && numero && resposta == FX_MR_SIM && janelas == 0 ? 0 : 1;
}
