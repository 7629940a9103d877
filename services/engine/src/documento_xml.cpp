/*
 * Turns a flat, ordered list of rows into an indented XML text. TDocumentoXML fetches the rows
 * through the reader it was given, MontaTextoXML builds a pugixml tree from them, and
 * escreveElemento writes that tree out. The row order matters, because a row's depth is read
 * relative to the element placed before it. Names and values are checked before they enter the
 * tree, and a refusal fails the whole build instead of giving a partial document. The Cria_
 * functions at the end fill or add single nodes with the same checks.
 */
#include "services/documento_xml.h"

#include <pugixml.hpp>

#include <stdexcept>

#include "xml/xml.h"

namespace qxs::services {

namespace {

// Only a label: the text stays a QString here, and the code that turns it into bytes chooses the
// encoding.
const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
const QString kFimLinha = QStringLiteral("\r\n");
const QString kRaizErro = QStringLiteral("ERRO");
const QString kMensagemErro = QStringLiteral("MENSAGEM");
const QString kTipoElemento = QStringLiteral("N");
const QString kTipoAtributo = QStringLiteral("A");
const QString kTipoTexto = QStringLiteral("T");
const QString kSubcampoTexto = QStringLiteral("TEXT");

// What the DOM refuses; the build catches it and fails.
class Recusa : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// pugixml stores whatever name it is given, so an invalid one has to be stopped here or it would
// reach the output.
std::string nomeValido(const QString &nome) {
    if (!xml::isXmlName(nome)) throw Recusa("nome XML inválido: " + nome.toStdString());
    return xml::toUtf8(nome);
}

std::string valorValido(const QString &valor) {
    if (!xml::isXmlChars(valor)) throw Recusa("caractere inválido em XML");
    return xml::toUtf8(valor);
}

// Refuses a second root element and also a null parent, which is what MontaNodos passes when the
// rows climb above the root.
pugi::xml_node novoFilho(pugi::xml_node pai, const QString &nome) {
    const std::string nomeXml = nomeValido(nome);
    if (!pai || (pai.type() == pugi::node_document && pai.first_child()))
        throw Recusa("o documento já tem um elemento raiz");
    return pai.append_child(nomeXml.c_str());
}

// A repeated name overwrites the earlier value, since XML allows an attribute only once per
// element.
void defineAtributo(pugi::xml_node elemento, const QString &nome, const QString &valor) {
    const std::string nomeXml = nomeValido(nome);
    const std::string valorXml = valorValido(valor);
    pugi::xml_attribute atributo = elemento.attribute(nomeXml.c_str());
    if (!atributo) atributo = elemento.append_attribute(nomeXml.c_str());
    atributo.set_value(valorXml.c_str());
}

// Replaces the element's text and keeps its child elements. The next sibling is fetched before a
// node is removed because the removed one can no longer be followed. An empty value leaves no text
// node at all.
void defineTexto(pugi::xml_node elemento, const QString &valor) {
    const std::string valorXml = valorValido(valor);
    for (pugi::xml_node filho = elemento.first_child(); filho;) {
        const pugi::xml_node proximo = filho.next_sibling();
        if (filho.type() == pugi::node_pcdata) elemento.remove_child(filho);
        filho = proximo;
    }
    if (valorXml.empty()) return;
    elemento.prepend_child(pugi::node_pcdata).set_value(valorXml.c_str());
}

// MontaNodos: places the rows from `atual` on, starting at the element of depth `nivel`.
void MontaNodos(pugi::xml_node elemento, int nivel, const QList<LinhaDocumento> &linhas, qsizetype atual) {
    const qsizetype total = linhas.size();
    for (;;) {
        // Rows of the current depth that are not "N" belong to the element just placed. A type
        // other than "A" or "T" is passed over without effect.
        while (atual < total && linhas[atual].NIVEL == nivel && linhas[atual].TIPO_VALOR != kTipoElemento) {
            const LinhaDocumento &linha = linhas[atual];
            if (linha.TIPO_VALOR == kTipoAtributo)
                defineAtributo(elemento, linha.NOMESUBCAMPO, linha.VALOR);
            else if (linha.TIPO_VALOR == kTipoTexto)
                defineTexto(elemento, linha.VALOR);
            ++atual;
        }
        if (atual >= total) return;
        const LinhaDocumento &linha = linhas[atual];
        const int novoNivel = linha.NIVEL;
        pugi::xml_node pai = elemento;
        if (novoNivel <= nivel) {
            // A sibling of the ancestor at the new depth: its parent takes the new element.
            for (int i = 0; i < nivel - novoNivel && pai; ++i) pai = pai.parent();
            pai = pai ? pai.parent() : pai;
        }
        elemento = novoFilho(pai, linha.NOMECAMPO);
        nivel = novoNivel;
        // An attribute or text row that arrives at a new depth opens the element named in its
        // NOMECAMPO but is not consumed, so the next pass applies its value to that element.
        if (linha.TIPO_VALOR == kTipoElemento) ++atual;
        if (atual >= total) return;
    }
}

void escreveElemento(const pugi::xml_node &elemento, int nivel, QString &saida) {
    const QString recuo(2 * nivel, u' ');
    const QString nome = xml::fromUtf8(elemento.name());
    saida += recuo + u'<' + nome;
    for (const pugi::xml_attribute &atributo : elemento.attributes())
        saida += u' ' + xml::fromUtf8(atributo.name()) + QStringLiteral("=\"") +
                 xml::escape(xml::fromUtf8(atributo.value())) + u'"';
    QString texto;
    bool temFilhos = false;
    for (const pugi::xml_node &filho : elemento.children()) {
        if (filho.type() == pugi::node_pcdata)
            texto += xml::fromUtf8(filho.value());
        else if (filho.type() == pugi::node_element)
            temFilhos = true;
    }
    // Without child elements everything goes on one line: an empty A becomes <A/>, and one holding
    // x becomes <A>x</A>.
    if (!temFilhos) {
        saida += texto.isEmpty() ? QStringLiteral("/>") + kFimLinha
                                 : u'>' + xml::escape(texto) + QStringLiteral("</") + nome + u'>' + kFimLinha;
        return;
    }
    // With child elements, all the text is gathered right after the start tag, and the children
    // follow on their own lines, two spaces deeper.
    saida += u'>' + xml::escape(texto) + kFimLinha;
    for (const pugi::xml_node &filho : elemento.children())
        if (filho.type() == pugi::node_element) escreveElemento(filho, nivel + 1, saida);
    saida += recuo + QStringLiteral("</") + nome + u'>' + kFimLinha;
}

}  // namespace

// An empty list is not a failure: it yields an ERRO document with a message. No value is returned
// only when a name, a value or the structure was refused.
std::optional<QString> MontaTextoXML(const QList<LinhaDocumento> &linhas) {
    try {
        pugi::xml_document documento;
        if (linhas.isEmpty()) {
            pugi::xml_node raiz = novoFilho(documento, kRaizErro);
            defineTexto(novoFilho(raiz, kMensagemErro), kSemDadosXml);
        } else {
            // The document element stands at the depth of its own row; taking the depth of the row after
            // it made a root followed by its first child a second root, so the build failed.
            const LinhaDocumento &primeira = linhas.front();
            pugi::xml_node raiz = novoFilho(documento, primeira.NOMECAMPO);
            // A first row of type "N" is used up by creating the root; one of another type is
            // handed on, since its value still has to be set on the root.
            const qsizetype atual = primeira.TIPO_VALOR == kTipoElemento ? 1 : 0;
            if (atual < linhas.size()) MontaNodos(raiz, primeira.NIVEL, linhas, atual);
        }
        QString texto = kDeclaracao + kFimLinha;
        escreveElemento(documento.document_element(), 0, texto);
        return texto;
    } catch (const Recusa &) {
        return std::nullopt;
    }
}

TDocumentoXML::TDocumentoXML(LeitorLinhas leitor) : leitor_(std::move(leitor)) {}

// saida is left untouched when the build fails, so the caller has to clear it beforehand to
// notice.
void TDocumentoXML::Retorna_XML(const QString &codigo, const QString &codigoWS, QString &saida) {
    XMLGerado.clear();
    if (MontaXML(codigoWS, codigo)) saida = XMLGerado;
}

// Errors from the row reader are turned into false as well, so the caller cannot tell a failed
// read from refused content.
bool TDocumentoXML::MontaXML(const QString &codigoWS, const QString &codigo) {
    try {
        const std::optional<QString> texto = MontaTextoXML(leitor_(codigo, codigoWS));
        if (!texto) return false;
        XMLGerado = *texto;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The subfield name alone decides: TEXT sets the node's text, anything else becomes an attribute.
// TIPO_VALOR is not looked at.
void Cria_Nodo_LeAtributos(pugi::xml_node &nodo, const QList<LinhaDocumento> &linhas) {
    for (const LinhaDocumento &linha : linhas) {
        if (linha.NOMESUBCAMPO == kSubcampoTexto)
            defineTexto(nodo, linha.VALOR);
        else
            defineAtributo(nodo, linha.NOMESUBCAMPO, linha.VALOR);
    }
}

// Adds one child per row, so repeated names give repeated elements here, unlike attributes.
void Cria_Nodo_LeTexts(pugi::xml_node &nodo, const QList<LinhaDocumento> &linhas) {
    for (const LinhaDocumento &linha : linhas) defineTexto(novoFilho(nodo, linha.NOMESUBCAMPO), linha.VALOR);
}

// The first row names the element. With no rows the parent is left unchanged; a refused name or
// value is thrown to the caller as a std::invalid_argument.
std::optional<pugi::xml_node> Cria_Generico(pugi::xml_node &pai, const QList<LinhaDocumento> &linhas) {
    if (linhas.isEmpty()) return std::nullopt;
    pugi::xml_node elemento = novoFilho(pai, linhas.front().NOMECAMPO);
    for (const LinhaDocumento &linha : linhas) {
        if (linha.TIPO_VALOR == kTipoAtributo)
            defineAtributo(elemento, linha.NOMESUBCAMPO, linha.VALOR);
        else if (linha.TIPO_VALOR == kTipoTexto)
            defineTexto(elemento, linha.VALOR);
    }
    return elemento;
}

}  // namespace qxs::services
