#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

#include "common/layout_document.h"
#include "engine/layout/command_template.h"

// A service layout document (QorvTVConfig) read once for a run: its input lines, its commands as templates,
// its output layout cut into loop blocks, and the source of its user functions. And the request values
// that its input lines read.
namespace qxs::engine::layout {

// The document cannot be run (raised while it is read or filled).
class ErroLayout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One loop block of the output layout (or the main text "MAIN"), its lines without their "\" ends. A
// loop's lines are those between its "#LOOPINI" and "#LOOPFIM" lines; an inner loop stands as one line
// "#LOOP:" + name + ";" + columns.
struct BlocoLayout {
    QString nome;          // loop name with its mark ("PRINCIPAL|S", "ITENS|N"), or "MAIN"
    QString campos;        // the loop's columns joined by "|"
    QStringList colunas;   // the same, one per entry
    QStringList linhas;
    bool completo = true;  // false: its "#LOOPFIM" is missing (LacoSemFim::LayoutVazio), no lines
};

struct ComandoDocumento {
    QString nome;
    ModeloComando modelo;
};

struct DocumentoServico {
    QList<common::LinhaEntrada> entradas;  // lines beginning "#COMANDO" left out
    QList<ComandoDocumento> comandos;      // in document order; the first is the main command
    BlocoLayout principal;                 // "MAIN"
    QList<BlocoLayout> lacos;              // innermost first, as they are cut
    QString modulo;                        // the user functions' source ("\"-ended pieces)
};

// LeConfigLayout: reads the four sections. The output is marked (MarcaLoopsLayout) and cut into blocks
// (LeLayoutsXml): as often as there are "#LOOPINI" lines, the last one left and the lines up to the first
// "#LOOPFIM" of the same name and columns become a block, and every occurrence of it in the text becomes
// its "#LOOP:" line. Throws ErroLayout for a document without any command and for a "#LOOPINI" without
// its "#LOOPFIM".
DocumentoServico LeConfigLayout(const QString &documento);

// What the cutting does with a "#LOOPINI" whose "#LOOPFIM" is missing: the collector refuses the document
// (ErroLayout); the message engine gives the loop an empty layout and leaves its start line in the text.
enum class LacoSemFim { Erro, LayoutVazio };

// LeLayoutsXml: cuts the marked output layout into the document's loops and its main text. Each start line
// is taken once; an empty block never replaces anything.
void LeLayoutsXml(const QString &marcado, DocumentoServico &documento, LacoSemFim semFim = LacoSemFim::Erro);

// LocalizaLayout: the first loop of that name, and of those columns when given (both any case); null
// when none. LocalizaComandoSql: the first command of that name (exact case); null when none.
const BlocoLayout *LocalizaLayout(const DocumentoServico &documento, const QString &nome,
                                  const QString &campos = QString());
const ModeloComando *LocalizaComandoSql(const DocumentoServico &documento, const QString &nome);

// The request values of the input lines (TrocaValoresComandos, repeated): without a multiple input one
// set of values; with one, a set per occurrence of it, the j-th set reading its j-th occurrence (several
// multiple inputs advance one shared counter). A value is the matched attribute, or the node's text.
struct ValoresPedido {
    QList<QHash<QString, QString>> copias;  // one per copy of the main command
    QHash<QString, QString> finais;         // what the other commands and the layouts get: the last set
    QStringList chaves;                     // every value read for a multiple input, in order
    bool multiplaSemOcorrencia = false;     // a multiple input that the request does not hold at all
};
ValoresPedido LeValoresPedido(const QList<common::LinhaEntrada> &entradas, const QString &pedido);

// Fills the request values into every block's lines ("<IN>name</IN>", exact case, becomes the value held
// with its stand-ins and followed by the marker) and then the constants (TrocaConstantes).
void TrocaValoresLayouts(DocumentoServico &documento, const QHash<QString, QString> &valores,
                         const QString &marcador);
// The same for one text of layout lines.
QString TrocaValoresTexto(const QString &texto, const QHash<QString, QString> &valores, const QString &marcador);

// TrocaConstantes: "<DF>VAR_CURRENCY</DF>" "BRL", "<DF>VAR_COUNTRY</DF>" "BRA", "<DF>VAR_LANG</DF>" "pt",
// any case.
QString TrocaConstantes(const QString &linha);

}  // namespace qxs::engine::layout
