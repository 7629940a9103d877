/*
 * Turns the program's arguments into options and can remove the display settings from the
 * environment. Unknown arguments are ignored, and a repeated option keeps its last value.
 */
#include "setup/linha_comando.h"

#include <cstdlib>

#include "common/string_routines.h"
#include "rtl/text.h"

namespace qxs::setup {

LinhaComando LeLinhaComando(const QStringList &argumentos) {
    LinhaComando linha;
    for (const QString &argumento : argumentos) {
        const QString texto = rtl::trim(argumento);
        // Only the name ignores case: "/aut=S" turns the option on, "/AUT=s" turns it off.
        const QString nome = rtl::upperAscii(common::SeparaCampos(texto, 1, u'='));
        const QString valor = rtl::trim(common::SeparaCampos(texto, 2, u'='));
        if (nome == QLatin1String("/AUT"))
            linha.bPvExecutaAut = valor == QLatin1String("S");
        else if (nome == QLatin1String("/DN"))
            linha.sPvNumeroDN = valor;
    }
    return linha;
}

LinhaComando LeLinhaComando(int argc, char **argv) {
    QStringList argumentos;
    for (int i = 1; i < argc; ++i) argumentos << QString::fromLocal8Bit(argv[i]);
    return LeLinhaComando(argumentos);
}

// Has to run before the Qt application object is created, which reads these variables.
void DeixaSemTela() {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

}  // namespace qxs::setup
