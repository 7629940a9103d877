/*
 * Builds two XMLMSG replies as plain text, without a document tree: the answer to an alive probe
 * and the error for a method that is not implemented. Both start with the same declaration and
 * pass their variable attributes through atributos, which escapes the values; variable text
 * between tags is escaped where it is inserted. The first is a list of lines joined with CR LF,
 * the second one single line. Neither keeps state, so the calls need no order.
 */
#include "collector/answers.h"

#include "collector/xmlmsg_envelope.h"
#include "xml/xml.h"

namespace qxs::collector {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
const QString kVendor = QStringLiteral("Qorv Zovareda e Zivazeredir Veza");
// Serves twice: as the version of the built-in AliveTest method, and as the RESPONSE VERSION of
// the reply for a method that is not implemented.
const QString kVersaoAliveTest = QStringLiteral("1.1.1.0");

QString blanks(int n) {
    return QString(n, QLatin1Char(' '));
}

// ' NAME="value"' per pair, values escaped.
QString atributos(std::initializer_list<std::pair<const char *, QString>> pares) {
    // Each pair brings its own leading blank, so the result goes directly after a tag name: the
    // pair ID and 1 gives a blank followed by ID="1". Names are written as they stand.
    QString text;
    for (const auto &[nome, valor] : pares)
        text += QLatin1Char(' ') + QLatin1String(nome) + QStringLiteral("=\"") + xml::escape(valor) +
                QLatin1Char('"');
    return text;
}

}  // namespace

QString RespostaAliveTest(const QString &servico, const QString &id, const DadosAplicacao &aplicacao,
                          const QList<MetodoVersao> &metodos) {
    // MESSAGE, RESULT, RESPONSE, DATA and SERVICE stay open here; the lines appended after the
    // method loop close them in reverse order, so a tag added here needs its counterpart there.
    QStringList linhas = {
        kDeclaracao,
        QStringLiteral("<MESSAGE") +
            atributos({{"DTD", xmlmsg::kDtdXmlMsg}, {"VERSION", xmlmsg::kVersaoResposta}}) + QLatin1Char('>'),
        blanks(2) + QStringLiteral("<RESULT>"),
        blanks(4) + QStringLiteral("<RESPONSE") +
            atributos({{"NAME", QStringLiteral("AliveTest")},
                       {"DTD", servico},
                       {"VERSION", xmlmsg::kVersaoResposta},
                       {"ID", id}}) +
            QLatin1Char('>'),
        blanks(6) + QStringLiteral("<DATA>"),
        blanks(8) + QStringLiteral("<APPLICATION") +
            atributos({{"HOSTNAME", aplicacao.hostName},
                       {"NAME", aplicacao.computerName},
                       {"VERSION", aplicacao.version},
                       {"VENDOR", kVendor}}) +
            QStringLiteral("/>"),
        blanks(8) + QStringLiteral("<SERVICE") +
            atributos({{"NAME", servico}, {"DTD", servico}, {"VERSION", xmlmsg::kVersaoResposta}}) +
            QLatin1Char('>'),
    };
    // AliveTest is put in front, so SERVICE lists one METHOD even when metodos is empty.
    QList<MetodoVersao> todos = {{QStringLiteral("AliveTest"), kVersaoAliveTest}};
    todos += metodos;
    for (const MetodoVersao &metodo : todos)
        linhas << blanks(10) + QStringLiteral("<METHOD") + atributos({{"VERSION", metodo.nome}}) +
                      QLatin1Char('>') + xml::escape(metodo.versao) + QStringLiteral("</METHOD>");
    linhas << blanks(8) + QStringLiteral("</SERVICE>") << blanks(6) + QStringLiteral("</DATA>")
           << blanks(4) + QStringLiteral("</RESPONSE>") << blanks(2) + QStringLiteral("</RESULT>")
           << QStringLiteral("</MESSAGE>");
    // join puts breaks only between the lines; the final one is added here.
    return linhas.join(kCrLf) + kCrLf;
}

QString MetodoNaoImplementado(const QString &id, const QString &name, const QString &dtd) {
    // The blanks stand between the tags without a line break. The id goes into both the RESPONSE
    // and the IDREFS of ERROR, which ties the error to its response.
    return kDeclaracao + QStringLiteral("<MESSAGE") +
           atributos({{"DTD", xmlmsg::kDtdXmlMsg}, {"VERSION", xmlmsg::kVersaoResposta}}) + QLatin1Char('>') +
           blanks(2) + QStringLiteral("<RESULT>") + blanks(4) + QStringLiteral("<RESPONSE") +
           atributos({{"NAME", name}, {"DTD", dtd}, {"VERSION", kVersaoAliveTest}, {"ID", id}}) +
           QLatin1Char('>') + blanks(4) + QStringLiteral("</RESPONSE>") + blanks(2) +
           QStringLiteral("</RESULT>") + blanks(2) + QStringLiteral("<EXCEPTION>") + blanks(4) +
           QStringLiteral("<ERROR") + atributos({{"IDREFS", id}, {"LEVEL", QStringLiteral("Error")}}) +
           QLatin1Char('>') + blanks(6) +
           QStringLiteral("<CODE SRC=\"mainapp:testadr:alive\">DMS1003E</CODE>") + blanks(6) +
           QStringLiteral("<TEXT LANG=\"pt\">Método não implementado</TEXT>") + blanks(6) +
           QStringLiteral("<TOPIC REF=\"SUBSCRIBER\">") + xml::escape(dtd) + QStringLiteral("</TOPIC>") +
           blanks(4) + QStringLiteral("</ERROR>") + blanks(2) + QStringLiteral("</EXCEPTION>") +
           QStringLiteral("</MESSAGE>");
}

}  // namespace qxs::collector
