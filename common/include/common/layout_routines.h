#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Records and line routines of the service layout language (the output layout of a QorvTVConfig
// document). Both interpreters (the collector's engine and the message engine) keep a parsed document in
// these records and work on its logical lines with these routines. All routines are plain functions
// without state and raise nothing of their own.
//
// Typical road of an output layout:
//   stored XML_OUTPUT text --MarcaLoopsLayout--> marked layout ("#LOOPINI;…", members, "#LOOPFIM;…")
//   --(interpreter: cut into TLayoutsXml blocks, fill slots per row, expand "#LOOP:" lines)-->
//   filled lines of six fields (path;value;attributes;occurrence;value-if-null;mandatory\)
//   --MontaXmlLayout--> indented XML text.
namespace qxs::common {

// One group found by MarcaLoopsLayout.
struct TLoop {
    QString Nome;           // loop name: grouping name + "|S" (first group) or "|N"
    QString Remover;        // grouping name removed from the paths
    QString Caminho;        // the group's path
    QString Coluna;         // the group's columns field ("|"-joined)
    QString Linha;          // the group's line (the seven fields after "[$]")
    QString PrimeiraLinha;  // the same line
    QString UltimaLinha;    // stays empty
};

// One column of a group and its value in the current row.
struct TValorCampo {
    QString Nome;
    QVariant Valor;
};
using TValoresCampo = QList<TValorCampo>;

// One loop block: element 0 of a TLayoutsXml is "MAIN" (the whole layout with each top-level block
// replaced by a "#LOOP:" line), then one element per group.
struct TLayoutXml {
    QString Nome;         // loop name or "MAIN"
    QString Campos;       // the columns joined by "|"
    TValoresCampo Valor;  // one entry per column
    QString Layout;       // the block's lines
};
using TLayoutsXml = QList<TLayoutXml>;

// One COMMAND_INPUT of a document: its NAME and its text.
struct TComandoSql {
    QString Nome;
    QString Comando;
};
using TComandosSql = QList<TComandoSql>;

// Stored output lines ("ID|ID_PAI|ORDEM[$]path;value;attributes;occurrence;columns;value-if-null;
// mandatory\") in, marked layout out: number prefixes dropped, each group line replaced by
// "#LOOPINI;<name>;<columns>", "#LOOPFIM;<name>;<columns>" inserted where the group ends, grouping names
// removed from every path; every kept line ends with "\"; lines joined by CR LF.
QString MarcaLoopsLayout(const QString &layout);

// Filled lines of six fields (path, value, attributes, occurrence, value-if-null, mandatory) in, the
// indented XML text out (4 blanks per depth below the first, lines joined by CR LF). A line whose path
// begins with "<?xml" is copied. A blank element with mandatory "N" is left out with its subtree (no
// closing tag of the left-out part is written). An element with text is closed on its own line; one
// without text stays open as a container and is closed when a later line is not inside it. Leftover
// "<OU>"/"<IN>" slots and "##ERRO_BRANCO##" are removed; the stand-ins of filled values are put back
// (layout_values.h) and element texts and attribute values are escaped (EscapaTextoXml,
// EscapaAtributoXml), so no value adds markup; a text that is already escaped comes out unchanged.
QString MontaXmlLayout(const QString &layout);

// Line n (from 1) of the text after every occurrence of the separator (any case) became a line break;
// empty when there is no such line. Lines split at CR LF, LF or CR, as string lists do.
QString RetornaLinha(const QString &text, int n, const QString &separator);

// Every "\", "!" and "#" becomes a blank.
QString LimpaValorLayout(const QString &value);

// The text without any CR LF, then without any LF (a lone CR stays).
QString RetiraQuebraLinha(const QString &text);

// Clears the list and adds the logical lines of the text (line breaks removed, cut at each "\", the rest
// after the last "\" dropped), each followed by the suffix.
void SeparaLinhas(const QString &text, QStringList &lines, const QString &suffix);
// The same, returning the list.
QStringList SeparaLinhas(const QString &text, const QString &suffix = QString());

// Attribute items ("name=value|name=value") in, attribute text (' name="value" name="value"') out.
// Blank items are skipped; names and values are used untrimmed; the value is everything after the first
// "=", its stand-ins put back and escaped for an attribute (EscapaAtributoXml).
QString MontaAtributos(const QString &items);

// Depth (number of "/") and element name (the last "/"-field) of a path.
struct NoCaminho {
    int profundidade = 0;
    QString nome;
};
NoCaminho UltimoNoCaminho(const QString &path);

// The text without its "<OU>…</OU>" and "<IN>…</IN>" slots.
QString RetiraTagsValor(const QString &text);

// String-list text semantics: split at CR LF, LF or CR (a trailing break adds no empty line), and join
// with every line followed by CR LF.
QStringList linhasDoTexto(const QString &text);
QString textoDasLinhas(const QStringList &lines);

}  // namespace qxs::common
