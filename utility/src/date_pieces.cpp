/*
 * Builds the padded numbers, centuries and separator that the date code shares; both century
 * helpers split at 50 (49 is 2049, 50 is 1950) and must change together.
 */
#include "date_pieces.h"

#include "rtl/convert.h"
#include "rtl/format_settings.h"

namespace qxs::utility::pieces {

QString doisDigitos(qint64 numero) {
    const QString texto = QString::number(numero);
    return numero < 10 ? QStringLiteral("0") + texto : texto;
}

int anoCompleto(int ano) {
    if (ano >= 100) return ano;
    return ano >= 50 ? ano + 1900 : ano + 2000;
}

QString seculoFixo(const QString &ano) {
    return (rtl::strToInt(ano) > 49 ? QStringLiteral("19") : QStringLiteral("20")) + ano;
}

QString separadorData() {
    return QString(rtl::formatSettings().dateSeparator);
}

}  // namespace qxs::utility::pieces
