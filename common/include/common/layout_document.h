#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "common/layout_routines.h"

// The service layout document QorvTVConfig: the configuration program writes it, the collector's engine
// and the message engine read it.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <QorvTVConfig>
//   <INPUT>
//   <ELEMENT_INPUT><![CDATA[ …input lines:
//   VARIAVEL;CAMINHO_XML;ATRIBUTOS;ATRIBUTOBUSCAR;MULTIPLO\ ]]></ELEMENT_INPUT> <COMMAND_INPUT
//   NAME="PRINCIPAL"><![CDATA[ …SQL lines, each ended by "\"… ]]></COMMAND_INPUT>   (one per command)
//   </INPUT>
//   <OUTPUT>
//   <XML_OUTPUT NAME="MASTER"><![CDATA[ …ID|ID_PAI|ORDEM[$]path;value;attributes;occurrence;columns;
//                                        value-if-null;mandatory\ … ]]></XML_OUTPUT>
//   </OUTPUT>
//   <SOURCE>
//   <MODULO NAME="FuncoesGerais"><![CDATA[ …function lines, each ended by "\"… ]]></MODULO>
//   </SOURCE>
//   </QorvTVConfig>
//
// Physical line breaks carry no meaning inside the sections: readers cut logical lines at "\" (see
// SeparaLinhas) and fields at ";".
namespace qxs::common {

// --- Readers of the interpreters (XPath reads on the document text) ---

// Text of "//QorvTVConfig/INPUT/ELEMENT_INPUT", "//QorvTVConfig/OUTPUT/XML_OUTPUT" and
// "//QorvTVConfig/SOURCE/MODULO" (the first such node; empty when missing or when the text is not XML).
QString LeSecaoEntrada(const QString &document);
QString LeSecaoSaida(const QString &document);
QString LeSecaoModulo(const QString &document);

// Every "/QorvTVConfig/INPUT/COMMAND_INPUT" in document order: Nome = its NAME (empty when missing),
// Comando = its text without line breaks (RetiraQuebraLinha), so the "\" line ends stay. A text that is
// not XML gives no command.
TComandosSql LeComandosLayout(const QString &document);

// One logical input line, its five fields trimmed.
struct LinhaEntrada {
    QString variavel;        // VARIAVEL: the name in "<IN>name</IN>"
    QString caminhoXml;      // CAMINHO_XML: XPath of the request node
    QString atributos;       // ATRIBUTOS: optional predicate, e.g. NAME="DEALER"
    QString atributoBuscar;  // ATRIBUTOBUSCAR: attribute read; empty = the node's text
    QString multiplo;        // MULTIPLO: "S" = every occurrence of the node is answered

    // Variable and path both given.
    bool usada() const { return !variavel.isEmpty() && !caminhoXml.isEmpty(); }
    // The path with the predicate: path + "[@" + predicate + "]" when a predicate is given.
    QString caminhoCompleto() const;
    bool multipla() const;
};
LinhaEntrada LeLinhaEntrada(const QString &logicalLine);
// Lines whose first 8 characters are "#COMANDO" are passed over by both interpreters.
bool LinhaEntradaIgnorada(const QString &logicalLine);

// --- The configuration program's model of a document ---

struct VariavelEntrada {
    int id = 0;
    QString variavel;
    QString caminhoXml;
    QString atributos;
    QString atributoBuscar;
    int ordem = 0;  // write order
    QString multiplo;
};

struct ComandoEntrada {
    int id = 0;
    QString nome;
    QString comando;  // the SQL text, lines separated by line breaks
};

struct AtributoNo {
    QString campo;
    QString valor;
};

struct NoSaida {
    int id = 0;
    int idPai = 0;  // 0 at the root
    int ordem = 0;  // among siblings
    QString descricao;
    QString valor;
    int ocorrencia = 0;  // 0 element, 1 group/loop
    QString obrigatorio;
    QString valorCasoNulo;
    QList<AtributoNo> atributos;  // written for elements only
    QStringList colunas;          // written for groups only
};

struct FuncaoFonte {
    int id = 0;
    QString nome;     // the header after the word "function"
    QString comando;  // the whole function text
};

struct LayoutDocument {
    QList<VariavelEntrada> entradas;
    QList<ComandoEntrada> comandos;
    QList<NoSaida> nos;
    QList<FuncaoFonte> funcoes;
    int novoIdSaida = 0;  // highest node ID read
};

// Writes the document exactly as the layout editor stores it (lines ended by CR LF). Output nodes go in
// tree order from the roots (ID_PAI 0), siblings by ORDEM. A "//" is reduced to "/" in paths only; a "]]>"
// inside a text is split across two CDATA sections so the document stays well-formed.
QString MontaConfiguracao(const LayoutDocument &document);

// Reads a document back into the editor's model by its lines, as the layout editor does: variables get
// ID and ORDEM by position; a node's name is the last name of its path; an empty mandatory flag reads as
// "S" and a group's as "N"; attribute values are everything after the first "="; function names come from
// their first lines (FuncaoNome).
LayoutDocument CarregaLayout(const QString &document);

// The name of a function from its text: its first line without everything up to and including the word
// "function" (any case) and the character after it.
QString FuncaoNome(const QString &functionText);

}  // namespace qxs::common
