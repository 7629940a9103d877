/*
 * libFerrix01.so: the grid, combo and filter-control routines (family "grid"). Compiles as C11 and as C++.
 *
 * The routines act on the caller's Qt widgets and data sets, on the widgets' thread (another thread sets
 * FX_ERRO_OUTRO before anything is touched). They run in the companion libFerrix01Qt.so, which the library
 * loads on the first call (a companion that cannot be loaded sets FX_ERRO_OUTRO with the loader's message).
 * - A control, grid, container or owner is a QObject* passed as void*: a string grid is a QTableWidget, a
 *   data grid the platform's DataGrid, a combo a QComboBox, a container and its owner (the form) widgets.
 *   The library's own classes are recognised by class name, so a program that links the component set
 *   itself may pass its own instances.
 * - A data set is a qxs::dataset::ClientDataSet* passed as FxConjuntoDados*. The library works on it with
 *   its own copy of the data-set code: the program and the library must come from the same build (same
 *   sources, same compiler).
 * - A field is its data set and its index among the set's fields.
 * Errors: a NULL handle or a row, column or field outside its range sets FX_ERRO_ARGUMENTO; a handle of
 * another class (a combo where a grid is expected, a string grid given to a data-grid routine) sets
 * FX_ERRO_CONVERSAO_TIPO.
 */
#ifndef FERRIX01_GRID_H
#define FERRIX01_GRID_H

#include "ferrix01.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A client data set of the caller (opaque). */
typedef struct FxConjuntoDados FxConjuntoDados;

/* A field: its data set and its index (0-based) among the set's fields. */
typedef struct FxCampo {
    FxConjuntoDados *conjunto;
    int32_t indice;
} FxCampo;

/* A cell rectangle in the grid's coordinates; direita and base are outside the cell. */
typedef struct FxRetangulo {
    int32_t esquerda;
    int32_t topo;
    int32_t direita;
    int32_t base;
} FxRetangulo;

/* Bits of a cell's drawing state. */
enum { FX_CELULA_SELECIONADA = 1, FX_CELULA_FOCADA = 2, FX_CELULA_FIXA = 4 };

/* ---- String grid (QTableWidget), rows and columns counted from 0 */

/* Every cell emptied; the size kept. */
FERRIX01_API void DLL_LimpaGrid(void *grade);
/* A row added; the cells from the row on move down by one; the row emptied. */
FERRIX01_API void DLL_InsereLinhaGrid(void *grade, int32_t linha);
/* A column added; the cells from the column on move right by one; the column emptied. */
FERRIX01_API void DLL_InsereColunaGrid(void *grade, int32_t coluna);
/* The rows after it move up by one; the row count drops by 1. */
FERRIX01_API void DLL_RemoveLinha(void *grade, int32_t linha);
/* The columns after it move left by one; the column count drops by 1. */
FERRIX01_API void DLL_RemoveColuna(void *grade, int32_t coluna);
FERRIX01_API void DLL_TrocaLinhasGrid(void *grade, int32_t linhaA, int32_t linhaB);
/* Every column 84 pixels wide. */
FERRIX01_API void DLL_RedimensionaColunas(void *grade);

/* ---- Data grid, combo and filter panels */

/* A click at (x, y) of the grid (headers included) on a column title sorts the grid's set by that column
   ("_ORD" field, else "_ORDEMLINHA;" and the field, else the field) and marks the title with "[*]". */
FERRIX01_API void DLL_OrdenaGrid(void *grade, int32_t x, int32_t y);
/* From the grid's cell-drawing event: the cells of even records are filled with (223, 239, 255). */
FERRIX01_API void DLL_GridZebrado(FxConjuntoDados *conjunto, void *grade, const FxRetangulo *retangulo,
                                  int32_t colunaDados, int32_t coluna, int32_t estado);
/* The index of the last item equal to the text (case counts); -1 when none. */
FERRIX01_API int32_t DLL_ComboFind(void *combo, const FxTexto *texto);
/* The owner's controls whose parent is the container, with nested group boxes and panels. */
FERRIX01_API void DLL_LimpaControlesFiltro(void *container, void *dono);
FERRIX01_API bool DLL_TestaControlesFiltro(void *container, void *dono);
FERRIX01_API void DLL_BloqueiaControles(void *container, void *dono, bool bloqueia);

/* ---- Data-set report */

/* The set as a fixed-width text report (code page 1252, CR LF). A file that cannot be opened is shown as an
   error dialog ("Não consegui abrir o arquivo [...]") and the set is not touched. */
FERRIX01_API void DLL_SalvarComoArquivo(FxConjuntoDados *conjunto, const FxTexto *arquivo);
/* The report's column width of the field. */
FERRIX01_API int32_t DLL_TamanhoCampo(FxCampo campo);

#ifdef __cplusplus
}
#endif

#endif /* FERRIX01_GRID_H */
