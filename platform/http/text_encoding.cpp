/*
 * Finds the encoding an answer names and converts its bytes to text. Names are picked out by
 * regular expressions that give an empty result without a match. Decoding uses Qt for UTF-8 and
 * iconv for the rest, and both ways return nothing rather than damaged text.
 */
#include "http/text_encoding.h"

#include <iconv.h>

#include <QRegularExpression>
#include <QStringDecoder>

namespace qxs::http {

namespace {

const QByteArray kUtf8Bom = QByteArrayLiteral("\xEF\xBB\xBF");

}  // namespace

QByteArray charsetOf(const QByteArray &contentType) {
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([^\";\\s]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    return charset.match(QString::fromLatin1(contentType)).captured(1).toLatin1();
}

QByteArray declaredEncoding(const QByteArray &bytes) {
    static const QRegularExpression declaracao(
        QStringLiteral("^\\s*<\\?xml[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // Only the first 200 bytes after any byte-order mark are searched. Reading them as Latin-1
    // cannot fail, since every byte maps to one character.
    const QByteArray inicio = bytes.startsWith(kUtf8Bom) ? bytes.mid(3, 200) : bytes.left(200);
    return declaracao.match(QString::fromLatin1(inicio)).captured(1).toLatin1();
}

std::optional<QString> decodeText(const QByteArray &bytes, const QByteArray &encoding) {
    const QByteArray nome = encoding.trimmed().toUpper();
    if (nome.isEmpty()) return std::nullopt;
    if (nome == "UTF-8" || nome == "UTF8") {
        // Stateless makes a sequence cut off at the end count as an error instead of being held
        // for a later call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString texto = utf8.decode(bytes.startsWith(kUtf8Bom) ? bytes.mid(3) : bytes);
        if (utf8.hasError()) return std::nullopt;
        return texto;
    }
    iconv_t cd = iconv_open("UTF-8", nome.constData());
    if (cd == iconv_t(-1)) return std::nullopt;
    QByteArray entrada = bytes;
    // Four output bytes per input byte plus a margin: "S\xE3o" in Latin-1 gets 28 bytes, uses 4
    // and leaves 24, which the truncation removes.
    QByteArray saida(bytes.size() * 4 + 16, Qt::Uninitialized);
    char *in = entrada.data();
    size_t inLeft = size_t(entrada.size());
    char *out = saida.data();
    size_t outLeft = size_t(saida.size());
    const size_t r = iconv(cd, &in, &inLeft, &out, &outLeft);
    // Closed before the result is checked, so the failure path releases the converter too.
    iconv_close(cd);
    if (r == size_t(-1)) return std::nullopt;
    saida.truncate(saida.size() - qsizetype(outLeft));
    return QString::fromUtf8(saida);
}

}  // namespace qxs::http
