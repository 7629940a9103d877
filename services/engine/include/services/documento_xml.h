#pragma once

// `TDocumentoXML`: the document builder. It replays the staged rows of one document code (QXS_ENVIO, in
// SEQUENCIA order) into a DOM and writes it out as the text that the posting sends:
//   - "N" opens an element named NOMECAMPO at depth NIVEL (1: the document element); "A" sets the attribute
//     NOMESUBCAMPO = VALOR on the current element (an overwritten attribute keeps its place); "T" sets the
//     current element's text; any other kind is skipped. The document element stands at the depth of its
//     own row. A row at another depth than the current element's
//     opens an element named after its NOMECAMPO there first; a jump of more than one level down adds the
//     element as a direct child; going up past the document element fails (a second document element);
//   - the text: the declaration <?xml version="1.0" encoding="ISO-8859-1"?>, then each element on its own
//     line indented two blanks per level below the document element, attributes in the order first set,
//     an element without content as <NAME/>, one with text only as <NAME>text</NAME>, one with children
//     with its text (if any) after the start tag and its end tag on a line of its own; every line ends
//     in CR LF, the last one too; "&", "<", ">" and '"' are written as entities;
//   - what a DOM refuses fails the build: a second document element, an element or attribute name that is
//     not an XML name, a value holding a character XML 1.0 does not allow;
//   - no rows give the document ERRO/MENSAGEM "Não existem dados para geração do XML!".

#include <pugixml.hpp>

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qxs::services {

inline const QString kSemDadosXml = QStringLiteral("Não existem dados para geração do XML!");

// One staged row as the builder reads it.
struct LinhaDocumento {
    QString NOMECAMPO;
    QString NOMESUBCAMPO;
    QString VALOR;
    int NIVEL = 0;
    QString TIPO_VALOR;
};

// The document text of the rows; nullopt when the DOM refuses them.
std::optional<QString> MontaTextoXML(const QList<LinhaDocumento> &linhas);

class TDocumentoXML {
public:
    // The rows of a document code and web-service code, in SEQUENCIA order (the engine module reads them
    // for its dealer); it may raise, which fails the build.
    using LeitorLinhas = std::function<QList<LinhaDocumento>(const QString &codigo, const QString &codigoWS)>;

    explicit TDocumentoXML(LeitorLinhas leitor);

    // Clears XMLGerado and builds; on success `saida` receives XMLGerado, on failure it is left untouched.
    void Retorna_XML(const QString &codigo, const QString &codigoWS, QString &saida);
    // The build itself: true with the text in XMLGerado.
    bool MontaXML(const QString &codigoWS, const QString &codigo);

    QString XMLGerado;

private:
    LeitorLinhas leitor_;
};

// The three node builders over staged rows that the engine module offers beside the builder. Each row
// refers to the node given; a name the DOM refuses raises std::invalid_argument.
// Sets NOMESUBCAMPO = VALOR of each row as an attribute of the node, or its text when NOMESUBCAMPO is
// "TEXT".
void Cria_Nodo_LeAtributos(pugi::xml_node &nodo, const QList<LinhaDocumento> &linhas);
// Adds one child per row, named NOMESUBCAMPO, with VALOR as its text.
void Cria_Nodo_LeTexts(pugi::xml_node &nodo, const QList<LinhaDocumento> &linhas);
// Adds the element of the rows (named by the first row's NOMECAMPO) under the parent and sets its
// attributes ("A" rows) and text ("T" rows); returns it. Nothing is added without rows.
std::optional<pugi::xml_node> Cria_Generico(pugi::xml_node &pai, const QList<LinhaDocumento> &linhas);

}  // namespace qxs::services
