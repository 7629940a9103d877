/*
 * A base table object with an emptied field list and a MoveToObj that raises EAbstractError.
 */
#include "utility/components/tabela.h"

#include "rtl/errors.h"

namespace qxs::utility {

TTabela::TTabela(QObject *parent) : QObject(parent) {}

QStringList TTabela::Fields() {
    FFields.clear();
    return FFields;
}

void TTabela::MoveToObj() {
    throw rtl::EAbstractError();
}

}  // namespace qxs::utility
