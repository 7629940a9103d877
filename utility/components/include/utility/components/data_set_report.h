#pragma once

// The data-set report: the fields of every record laid into fixed-width columns of a text file (code page
// 1252, CR LF), with a header of display names and a count line.

#include <QString>

#include "dataset/client_data_set.h"

namespace qxs::utility {

// Writes the report. A file that cannot be opened is reported through the dialog interface and the set is
// not touched; a set being edited is posted first (a refused post raises before any line is written); a
// failed write raises std::runtime_error.
void salvarComoArquivo(dataset::ClientDataSet &conjunto, const QString &arquivo);
// The report's column width of the field.
int tamanhoCampo(const dataset::FieldDef &campo);
// The field's value as the report writes it.
QString textoDoCampo(const dataset::Field &campo);

}  // namespace qxs::utility
