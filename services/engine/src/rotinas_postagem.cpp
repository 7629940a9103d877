/*
 * Text functions for posted documents and their answers: they adjust a document, read values out
 * of it, build its file name and sort processes and service codes into cases. Values are found by
 * plain text search, not by parsing XML, so exact spelling and the first match decide the result.
 * A missing marker shows as nullopt, as the unchanged document or as the caller's fallback,
 * depending on the function.
 */
#include "services/rotinas_postagem.h"

#include <QRegularExpression>

namespace qxs::services {

QString CorrigeLoNumber(const QString &documento) {
    return QString(documento).replace(QStringLiteral("  <LO_NUMBER"), QStringLiteral("<LO_NUMBER"));
}

// Everything from the first marker to the end is dropped, which takes the closing tag along, so
// that tag is added again. The space in the marker keeps longer tag names from matching.
QString RetiraEmpRevCon(const QString &documento) {
    const qsizetype marca = documento.indexOf(QStringLiteral("<EMP_REV_CON "));
    if (marca < 0) return documento;
    return documento.left(marca) + QStringLiteral("</MESSAGE>");
}

std::optional<QString> LeConversationID(const QString &resposta) {
    static const QString abre = QStringLiteral("<CONVERSATION_ID>");
    const qsizetype inicio = resposta.indexOf(abre);
    const qsizetype fim = resposta.indexOf(QStringLiteral("</CONVERSATION_ID>"));
    // Both tags must be present; an element that is present but empty gives an empty string, not
    // nullopt.
    if (inicio < 0 || fim < 0) return std::nullopt;
    return resposta.mid(inicio + abre.size(), fim - inicio - abre.size());
}

// Swaps characters one for one, so the length stays the same: "../a" first becomes ".._a" and
// then, as a name may not start with a dot, "_._a". Different codes can meet in one name, as "a/b"
// and "a_b" do.
QString CodigoNoNomeArquivo(const QString &codigo) {
    QString nome = codigo;
    for (QChar &c : nome) {
        const bool permitido = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                               (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
        if (!permitido) c = u'_';
    }
    if (nome.startsWith(u'.')) nome[0] = u'_';
    return nome;
}

QString NomeArquivoDocumento(const QString &processo, const QString &codigo,
                             const QString &dataHoraCompacta) {
    // The time text goes in as it comes; only the process and the code are restricted to file name
    // characters.
    return CodigoNoNomeArquivo(processo) + u'_' + CodigoNoNomeArquivo(codigo) + u'_' + dataHoraCompacta +
           QStringLiteral(".xml");
}

std::optional<QString> LeValorDocumento(const QString &documento, const QString &nome) {
    static const QString valor = QStringLiteral("VALUE=\"");
    const qsizetype onde = documento.indexOf(nome);
    if (onde < 0) return std::nullopt;
    // The search starts at the name, so the first VALUE attribute after it is taken, whichever
    // element holds it.
    const qsizetype inicio = documento.indexOf(valor, onde);
    if (inicio < 0) return std::nullopt;
    const qsizetype de = inicio + valor.size();
    const qsizetype fim = documento.indexOf(u'"', de);
    // A length of -1 makes mid return the rest of the text when the closing quote is missing.
    return documento.mid(de, fim < 0 ? -1 : fim - de);
}

QString DealerDoDocumento(const QString &documento, const QString &dealerDoModulo) {
    static const QString valor = QStringLiteral("VALUE=\"");
    const qsizetype onde = documento.indexOf(QStringLiteral("DEALER"));
    const qsizetype inicio = onde < 0 ? -1 : documento.indexOf(valor, onde);
    if (inicio < 0) return dealerDoModulo;
    // Takes a fixed five characters and does not look for the closing quote.
    return documento.mid(inicio + valor.size(), 5);
}

QString NumeroOrdemServico(const QString &valorIdentificador, const QString &processo) {
    // Without a "C" indexOf gives -1, so mid starts at 0 and keeps the whole value. "OC12G" gives
    // "12G" for WAPDO, WAPPO and WAPSC, and "12" for other processes, which also lose the listed
    // letters.
    QString numero = valorIdentificador.mid(valorIdentificador.indexOf(u'C') + 1);
    if (processo != QLatin1String("WAPDO") && processo != QLatin1String("WAPPO") &&
        processo != QLatin1String("WAPSC")) {
        static const QRegularExpression letras(QStringLiteral("[GERIXB]"),
                                               QRegularExpression::CaseInsensitiveOption);
        numero.remove(letras);
    }
    return numero;
}

// The status matters only for markers 3 and 4, which share the process WAPSC and differ by it
// alone.
bool EnvioManual(int marcador, const QString &processo, const QString &status) {
    switch (marcador) {
        case 1:
            return processo == QLatin1String("OSVSD");
        case 2:
            return processo == QLatin1String("WAPPO") || processo == QLatin1String("WAPDO");
        case 3:
            return processo == QLatin1String("WAPSC") && status == QLatin1String("Closed");
        case 4:
            return processo == QLatin1String("WAPSC") && status == QLatin1String("Deleted");
        default:
            return false;
    }
}

QString FamiliaDoServico(int codigoWS) {
    switch (codigoWS) {
        case 1:
        case 2:
            return QStringLiteral("PMB");
        case 3:
        case 4:
        case 8:
            return QStringLiteral("OSV");
        case 5:
        case 6:
        case 7:
            return QStringLiteral("WPR");
        default:
            return {};
    }
}

}  // namespace qxs::services
