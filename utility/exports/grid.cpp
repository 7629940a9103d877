// Exports of the grid family. The routines work on Qt widgets, which this library (on Qt Core) does not link:
// they run in the companion libFerrix01Qt.so, loaded on the first call, and its error is passed on here.
#include "companion_loader.h"
#include "ferrix01_grid.h"
#include "utility/c_abi.h"

using namespace qxs::utility;

namespace {

// Calls the companion's entry and raises here the error it stored in its own slot.
template <typename Chamada>
auto naCompanheira(Chamada &&chamada) {
    // The table is asked for on each call instead of being kept here, so no export needs a
    // separate set-up step before its first use.
    const TabelaGrade &grade = tabelaFerrix01QtOuErro().grade;
    // A void result cannot be stored in a variable, so routines that return nothing need their own
    // branch. Both branches keep the same order: call first, then read the companion's error slot.
    if constexpr (std::is_void_v<decltype(chamada(grade))>) {
        chamada(grade);
        QString mensagem;
        // The slot is read right after the call, because a failure in the companion is left there
        // as a stored error. Without this line a failed limpaGrid would look like a success.
        abi::relancaErro(grade.ultimoErro(&mensagem), mensagem);
    } else {
        // The result waits in a local variable until the slot has been read. If relancaErro
        // throws, the value is dropped and does not reach the caller.
        const auto resultado = chamada(grade);
        QString mensagem;
        abi::relancaErro(grade.ultimoErro(&mensagem), mensagem);
        return resultado;
    }
}

}  // namespace

void DLL_LimpaGrid(void *grade) {
    // naCompanheira can throw, so it runs inside abi::executa and not around it: an exception must
    // not cross into a C caller. The other exports here nest their guard in the same way.
    abi::executa([&] { naCompanheira([&](const TabelaGrade &g) { g.limpaGrid(grade); }); });
}

void DLL_InsereLinhaGrid(void *grade, int32_t linha) {
    abi::executa([&] { naCompanheira([&](const TabelaGrade &g) { g.insereLinhaGrid(grade, linha); }); });
}

void DLL_InsereColunaGrid(void *grade, int32_t coluna) {
    abi::executa([&] { naCompanheira([&](const TabelaGrade &g) { g.insereColunaGrid(grade, coluna); }); });
}

void DLL_RemoveLinha(void *grade, int32_t linha) {
    abi::executa([&] { naCompanheira([&](const TabelaGrade &g) { g.removeLinha(grade, linha); }); });
}

void DLL_RemoveColuna(void *grade, int32_t coluna) {
    abi::executa([&] { naCompanheira([&](const TabelaGrade &g) { g.removeColuna(grade, coluna); }); });
}

void DLL_TrocaLinhasGrid(void *grade, int32_t linhaA, int32_t linhaB) {
    abi::executa([&] { naCompanheira([&](const TabelaGrade &g) { g.trocaLinhasGrid(grade, linhaA, linhaB); }); });
}

void DLL_RedimensionaColunas(void *grade) {
    abi::executa([&] { naCompanheira([&](const TabelaGrade &g) { g.redimensionaColunas(grade); }); });
}

void DLL_OrdenaGrid(void *grade, int32_t x, int32_t y) {
    abi::executa([&] { naCompanheira([&](const TabelaGrade &g) { g.ordenaGrid(grade, x, y); }); });
}

void DLL_GridZebrado(FxConjuntoDados *conjunto, void *grade, const FxRetangulo *retangulo, int32_t colunaDados,
                     int32_t coluna, int32_t estado) {
    // retangulo, like the other pointers, is handed on as it came, neither read nor checked on
    // this side.
    abi::executa([&] {
        naCompanheira(
            [&](const TabelaGrade &g) { g.gridZebrado(conjunto, grade, retangulo, colunaDados, coluna, estado); });
    });
}

// The fallback is -1, where DLL_TamanhoCampo uses 0, so a caller must not take 0 for the failure
// value.
int32_t DLL_ComboFind(void *combo, const FxTexto *texto) {
    return abi::protege<int32_t>(
        -1, [&] { return naCompanheira([&](const TabelaGrade &g) { return g.comboFind(combo, texto); }); });
}

void DLL_LimpaControlesFiltro(void *container, void *dono) {
    abi::executa([&] { naCompanheira([&](const TabelaGrade &g) { g.limpaControlesFiltro(container, dono); }); });
}

bool DLL_TestaControlesFiltro(void *container, void *dono) {
    return abi::protege(false, [&] {
        return naCompanheira([&](const TabelaGrade &g) { return g.testaControlesFiltro(container, dono); });
    });
}

void DLL_BloqueiaControles(void *container, void *dono, bool bloqueia) {
    abi::executa(
        [&] { naCompanheira([&](const TabelaGrade &g) { g.bloqueiaControles(container, dono, bloqueia); }); });
}

// arquivo goes to the companion still as an FxTexto; no QString is made from it here.
void DLL_SalvarComoArquivo(FxConjuntoDados *conjunto, const FxTexto *arquivo) {
    abi::executa([&] { naCompanheira([&](const TabelaGrade &g) { g.salvarComoArquivo(conjunto, arquivo); }); });
}

int32_t DLL_TamanhoCampo(FxCampo campo) {
    return abi::protege<int32_t>(
        0, [&] { return naCompanheira([&](const TabelaGrade &g) { return g.tamanhoCampo(campo); }); });
}
