#pragma once

// The table of entry points of libFerrix01Qt.so, the companion that carries the library's windows (Qt
// Widgets) so that libFerrix01.so itself stays on Qt Core. libFerrix01.so loads it on first need from its own
// folder and looks up FX_TabelaFerrix01Qt, its one export; the size it reports is checked against this
// struct before any entry is used.

#include <QObject>
#include <QString>
#include <cstdint>

#include "utility/dialogs.h"

namespace qxs::utility {

struct TabelaFerrix01Qt {
    // Shows the dialog in a window (the caller checked podeMostrarJanela) and returns the button pressed.
    Botao (*mostraDialogo)(const Dialogo &dialogo);
    // desabilitaTimer / habilitaTimer of the timer switch; false with the error's message in *erro.
    bool (*desabilitaTimer)(QObject *componente, QString *erro);
    bool (*habilitaTimer)(QString *erro);
};

inline constexpr const char *kBibliotecaFerrix01Qt = "libFerrix01Qt.so";
inline constexpr const char *kTabelaFerrix01Qt = "FX_TabelaFerrix01Qt";

// The companion's one export (extern "C"): the table, and its size in *tamanho.
using FnTabelaFerrix01Qt = const TabelaFerrix01Qt *(*)(std::int32_t *tamanho);

}  // namespace qxs::utility
