#pragma once

// The table of entry points of libFerrix01Qt.so, the companion that carries the library's windows (Qt
// Widgets) so that libFerrix01.so itself stays on Qt Core. libFerrix01.so loads it on first need from its own
// folder and looks up FX_TabelaFerrix01Qt, its one export; the size it reports is checked against this
// struct before any entry is used.

#include <QObject>
#include <QString>
#include <cstdint>

#include "ferrix01_grid.h"
#include "utility/dialogs.h"

namespace qxs::utility {

// The grid family's routines, with the C exports' arguments. Each stores its error in the companion's own
// error slot, which ultimoErro reads (its class, FX_SEM_ERRO after a success, and the message).
struct TabelaGrade {
    void (*limpaGrid)(void *grade);
    void (*insereLinhaGrid)(void *grade, std::int32_t linha);
    void (*insereColunaGrid)(void *grade, std::int32_t coluna);
    void (*removeLinha)(void *grade, std::int32_t linha);
    void (*removeColuna)(void *grade, std::int32_t coluna);
    void (*trocaLinhasGrid)(void *grade, std::int32_t linhaA, std::int32_t linhaB);
    void (*redimensionaColunas)(void *grade);
    void (*ordenaGrid)(void *grade, std::int32_t x, std::int32_t y);
    void (*gridZebrado)(FxConjuntoDados *conjunto, void *grade, const FxRetangulo *retangulo,
                        std::int32_t colunaDados, std::int32_t coluna, std::int32_t estado);
    std::int32_t (*comboFind)(void *combo, const FxTexto *texto);
    void (*limpaControlesFiltro)(void *container, void *dono);
    bool (*testaControlesFiltro)(void *container, void *dono);
    void (*bloqueiaControles)(void *container, void *dono, bool bloqueia);
    void (*salvarComoArquivo)(FxConjuntoDados *conjunto, const FxTexto *arquivo);
    std::int32_t (*tamanhoCampo)(FxCampo campo);
    std::int32_t (*ultimoErro)(QString *mensagem);
};

struct TabelaFerrix01Qt {
    // Shows the dialog in a window (the caller checked podeMostrarJanela) and returns the button pressed.
    Botao (*mostraDialogo)(const Dialogo &dialogo);
    // desabilitaTimer / habilitaTimer of the timer switch; false with the error's message in *erro.
    bool (*desabilitaTimer)(QObject *componente, QString *erro);
    bool (*habilitaTimer)(QString *erro);
    TabelaGrade grade;
};

inline constexpr const char *kBibliotecaFerrix01Qt = "libFerrix01Qt.so";
inline constexpr const char *kTabelaFerrix01Qt = "FX_TabelaFerrix01Qt";

// The companion's one export (extern "C"): the table, and its size in *tamanho.
using FnTabelaFerrix01Qt = const TabelaFerrix01Qt *(*)(std::int32_t *tamanho);

}  // namespace qxs::utility
