// The engine's fixed answers: alive, method not implemented, warning.
#include "common/module_info.h"
#include "common/status_reply.h"
#include "engine/message/qxc_modulos.h"
#include "xml/xml.h"

namespace qxs::engine {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kVendor = QStringLiteral("Qorv Zovareda e Zivazeredir Veza");
// Goes into the MESSAGE element of both kinds of answer, and in AliveTest into RESPONSE and
// SERVICE as well; the RESPONSE of an error answer carries kVersaoResposta instead.
const QString kVersaoMensagem = QStringLiteral("1.4.0.0");
const QString kVersaoResposta = QStringLiteral("1.1.1.0");

// An attribute value: & < > " escaped.
QString atributo(const QString &value) {
    return xml::escape(value);
}

// An element's text: & < > escaped.
QString texto(const QString &value) {
    QString out = value;
    // The ampersand has to go first, because a later pass would also hit the ampersands that the
    // other two replacements bring in. For example a<b becomes a&lt;b; with the ampersand last it
    // would end as a&amp;lt;b.
    out.replace(u'&', QLatin1String("&amp;"))
        .replace(u'<', QLatin1String("&lt;"))
        .replace(u'>', QLatin1String("&gt;"));
    return out;
}

QString blancos(int n) {
    return QString(n, u' ');
}

// The one-line error answer shared by MetodoNaoImplementado and RetornaAviso.
QString respostaErro(const QString &id, const QString &name, const QString &dtd, const QString &level,
                     const QString &codeSrc, const QString &code, const QString &text, const QString &topic) {
    // Every argument except topic is escaped here. topic goes in as it is, so callers pass
    // finished markup with its text already escaped, or an empty string for none. Values of one
    // element are handed to arg together, because Qt then fills the markers in one pass and a %2
    // inside a name stays plain text.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>") +
           QStringLiteral("<MESSAGE DTD=\"XMLMSG\" VERSION=\"%1\">").arg(kVersaoMensagem) + blancos(2) +
           QStringLiteral("<RESULT>") + blancos(4) +
           QStringLiteral("<RESPONSE NAME=\"%1\" DTD=\"%2\" VERSION=\"%3\" ID=\"%4\">")
               .arg(atributo(name), atributo(dtd), kVersaoResposta, atributo(id)) +
           blancos(4) + QStringLiteral("</RESPONSE>") + blancos(2) + QStringLiteral("</RESULT>") +
           blancos(2) + QStringLiteral("<EXCEPTION>") + blancos(4) +
           QStringLiteral("<ERROR IDREFS=\"%1\" LEVEL=\"%2\">").arg(atributo(id), atributo(level)) +
           blancos(6) + QStringLiteral("<CODE SRC=\"%1\">%2</CODE>").arg(atributo(codeSrc), texto(code)) +
           blancos(6) + QStringLiteral("<TEXT LANG=\"pt\">%1</TEXT>").arg(texto(text)) + topic + blancos(4) +
           QStringLiteral("</ERROR>") + blancos(2) + QStringLiteral("</EXCEPTION>") +
           QStringLiteral("</MESSAGE>");
}

}  // namespace

// The methods come from the query service through ListaMetodos, so a failed look-up throws and no
// answer is returned. The opening lines are collected first, then one METHOD line per entry, then
// the closing lines, innermost element first.
QString TdmQxCModulos::AliveTest(const QString &AName, const QString &ADtd, const QString &AId) {
    QStringList linhas{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<MESSAGE DTD=\"XMLMSG\" VERSION=\"%1\">").arg(kVersaoMensagem),
        blancos(2) + QStringLiteral("<RESULT>"),
        blancos(4) + QStringLiteral("<RESPONSE NAME=\"AliveTest\" DTD=\"%1\" VERSION=\"%2\" ID=\"%3\">")
                         .arg(atributo(ADtd), kVersaoMensagem, atributo(AId)),
        blancos(6) + QStringLiteral("<DATA>"),
        blancos(8) + QStringLiteral("<APPLICATION HOSTNAME=\"%1\" NAME=\"%2\" VERSION=\"%3\" VENDOR=\"%4\"/>")
                         .arg(atributo(common::RetornaNomeHost()), atributo(common::RetornaNomeComputador()),
                              atributo(common::VersaoArquivo()), kVendor),
        blancos(8) + QStringLiteral("<SERVICE NAME=\"%1\" DTD=\"%2\" VERSION=\"%3\">")
                         .arg(atributo(AName), atributo(ADtd), kVersaoMensagem),
    };
    // The list begins with the built-in AliveTest entry, so the loop runs at least once, even for
    // a service without rows.
    for (const QString &entrada : ListaMetodos(AName).split(u';')) {
        const qsizetype igual = entrada.indexOf(u'=');
        // Without an equals sign igual is -1. The test then gives an empty element text, where
        // mid(0) would repeat the whole entry.
        linhas << blancos(10) + QStringLiteral("<METHOD VERSION=\"%1\">%2</METHOD>")
                                    .arg(atributo(entrada.left(igual)),
                                         texto(igual < 0 ? QString() : entrada.mid(igual + 1)));
    }
    linhas << blancos(8) + QStringLiteral("</SERVICE>") << blancos(6) + QStringLiteral("</DATA>")
           << blancos(4) + QStringLiteral("</RESPONSE>") << blancos(2) + QStringLiteral("</RESULT>")
           << QStringLiteral("</MESSAGE>");
    // join puts CR LF only between the lines, so the last one gets its own here.
    return linhas.join(kCrLf) + kCrLf;
}

QString TdmQxCModulos::MetodoNaoImplementado(const QString &AId, const QString &AName,
                                             const QString &ADtd) const {
    // ADtd serves twice, as the DTD of the response and as the topic's text. It is escaped here
    // because respostaErro inserts the topic unchanged.
    const QString topic =
        blancos(6) + QStringLiteral("<TOPIC REF=\"SUBSCRIBER\">%1</TOPIC>").arg(texto(ADtd));
    return respostaErro(AId, AName, ADtd, QStringLiteral("Error"), QStringLiteral("mainapp:testadr:alive"),
                        QStringLiteral("DMS1003E"), QStringLiteral("Método não implementado"), topic);
}

QString TdmQxCModulos::RetornaAviso(const QString &AId, const QString &AService, const QString &ADtd,
                                    const QString &ANivel, const QString &ACodigo, const QString &AErro,
                                    const QString &ATopicName, const QString &ATopicValue) const {
    // An empty ATopicName drops the whole element, and ATopicValue with it.
    const QString topic = ATopicName.isEmpty()
                              ? QString()
                              : blancos(6) + QStringLiteral("<TOPIC NAME=\"%1\">%2</TOPIC>")
                                                 .arg(atributo(ATopicName), texto(ATopicValue));
    // The code's source is derived from the DTD: an ADtd of ABC gives ABC:chkreq.app.
    return respostaErro(AId, AService, ADtd, ANivel, ADtd + QStringLiteral(":chkreq.app"), ACodigo, AErro,
                        topic);
}

}  // namespace qxs::engine
