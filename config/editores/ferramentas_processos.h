#pragma once

// The small tools of the processes editor: the memory in use, the result grid's titles and the text that
// "Copia Resultado" puts on the clipboard.

#include <QString>
#include <cstddef>

#include "dataset/client_data_set.h"

namespace qxs::config {

// The bytes of the heap in use: the C library's small blocks in use plus mapped blocks, or in a build with
// the address sanitizer the bytes its allocator holds for the program.
std::size_t MemoriaUtilizada();
// "Memória inicial utilizada: " + inicial ÷ 1024 + "K Memória atual utilizada: " + atual ÷ 1024 + "K".
QString TextoMemoria(std::size_t inicial, std::size_t atual);
// The first column of every row, each value followed by CR LF; the set returns to its first row.
QString TextoCopiaResultado(dataset::ClientDataSet &cds);
// Each column's title becomes its 1-based position, " - " and its name.
void NumeraTitulos(dataset::ClientDataSet &cds);

}  // namespace qxs::config
