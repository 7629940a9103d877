#pragma once

// The rows of a data set as the tests compare them: each row one line of its values joined by "|", a null
// value as "null", from the first row on.

#include <QStringList>

#include "dataset/client_data_set.h"

namespace qxs::server::testing {

QStringList linhasTexto(dataset::ClientDataSet &cds);

}  // namespace qxs::server::testing
