#include "collector/request_text.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include "common/xml_reply.h"
#include "rtl/codepage.h"

namespace qxs::collector {

namespace {

const QByteArray kBomUtf8("\xEF\xBB\xBF");

// The declaration at the start of the body (after a byte-order mark) names UTF-8.
bool declaraUtf8(const QByteArray &body) {
    static const QRegularExpression declaracao(
        QStringLiteral(R"(^\s*<\?xml[^>]*encoding\s*=\s*["']utf-8["'])"),
        QRegularExpression::CaseInsensitiveOption);
    QByteArray inicio = body.left(200);
    if (inicio.startsWith(kBomUtf8)) inicio.remove(0, kBomUtf8.size());
    return declaracao.match(QString::fromLatin1(inicio)).hasMatch();
}

const QRegularExpression &elementoToken() {
    // Start tag (not self-closing), content, end tag; a prefix such as "ns2:" on either tag.
    static const QRegularExpression re(
        QStringLiteral(
            R"((<(?:[\w.-]+:)?AUTHENTICATION_TOKEN\b[^>]*(?<!/)>)(.*?)(</(?:[\w.-]+:)?AUTHENTICATION_TOKEN\s*>))"),
        QRegularExpression::DotMatchesEverythingOption);
    return re;
}

}  // namespace

QString decodificaCorpo(const QByteArray &body) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(body);
    if (utf8.hasError() && !declaraUtf8(body)) text = rtl::fromCodePage(body, rtl::kCodePageWindowsLatin1);
    return common::RetiraBOM(text);
}

QString mascaraToken(const QString &document) {
    if (!document.contains(QLatin1String("AUTHENTICATION_TOKEN"))) return document;
    QString masked = document;
    masked.replace(elementoToken(),
                   QStringLiteral("\\1") + QLatin1String(kTokenMascarado) + QStringLiteral("\\3"));
    return masked;
}

QByteArray mascaraToken(const QByteArray &document) {
    if (!document.contains("AUTHENTICATION_TOKEN")) return document;
    // Latin-1 maps every byte to one character and back, so the bytes outside the token stay as they are.
    return mascaraToken(QString::fromLatin1(document)).toLatin1();
}

}  // namespace qxs::collector
