/*
 * Puts a confirmation in place of a message's COMMAND element and recognises error replies by the
 * tag names listed in a setting text.
 */
#include "collector/claim_processing.h"

namespace qxs::collector {

namespace {

const QString kCommand = QStringLiteral("COMMAND");
constexpr qsizetype kAlcanceToken = 200;

}  // namespace

QString MontaConfirmacao(const QString &body, const QString &confirmacao, common::ClosingTag closing) {
    const QString comando = common::SeparaTagXml(body, kCommand, true, closing);
    if (comando.isEmpty()) return body;
    QString result = body;
    // Replaces every occurrence of the COMMAND text, ignoring case.
    result.replace(comando, confirmacao, Qt::CaseInsensitive);
    return result;
}

QStringList TokensIndicativoErro(const QString &indicativo) {
    const QString text = indicativo.trimmed();
    QStringList tokens;
    qsizetype abre = text.indexOf(QLatin1Char('<'));
    while (abre >= 0) {
        // Looks for the closing bracket within 200 characters, so a token has at most 199. Without
        // one the scan ends and later tokens are not read.
        const qsizetype fecha = text.mid(abre + 1, kAlcanceToken).indexOf(QLatin1Char('>'));
        if (fecha < 0) break;
        tokens << text.mid(abre + 1, fecha);
        abre = text.indexOf(QLatin1Char('<'), abre + 1 + fecha + 1);
    }
    return tokens;
}

bool ContemIndicativoErro(const QString &text, const QStringList &tokens) {
    // An empty token, as from "<>", would be found in every text and is skipped.
    for (const QString &token : tokens)
        if (!token.isEmpty() && text.contains(token, Qt::CaseSensitive)) return true;
    return false;
}

}  // namespace qxs::collector
