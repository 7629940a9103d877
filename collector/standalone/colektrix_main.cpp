// Colektrix: the collector with its own HTTP server, as a window (TForm2) or, with --headless, as a process
// without a display. Its folder (Colektrix.ini, senhabd.dat) is the program's own, or QXS_MODULE_DIR.
#include <QApplication>
#include <QCoreApplication>
#include <cstdio>

#include "colektrix/form2.h"
#include "colektrix/headless.h"
#include "common/ferrix_client.h"
#include "settings/format_settings_key.h"
#include "widgets/application_setup.h"

int main(int argc, char **argv) {
    using namespace qxs;
    collector::ModuleProfile profile = collector::ModuleProfile::standalone(collector::pastaDoModulo());
    profile.biblioteca = {common::numStr, common::isNumber};
    if (colektrix::pedeSemJanela(argc, argv)) {
        colektrix::bloqueiaSinaisDeTermino();
        QCoreApplication app(argc, argv);
        if (const QString erro = settings::applyMachineFormatSettings(); !erro.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(erro));
        return colektrix::executaSemJanela(app.arguments(), profile);
    }
    QApplication app(argc, argv);
    widgets::prepareApplication(app);
    if (const QString erro = settings::applyMachineFormatSettings(); !erro.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(erro));
    colektrix::instalaCaixasDeMensagem();
    colektrix::TForm2 janela(profile);
    janela.show();
    return app.exec();
}
