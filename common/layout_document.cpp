/*
 * Turns a LayoutDocument into its configuration text and back. MontaConfiguracao writes the input
 * rows, the commands, the output tree and the source functions in that order; CarregaLayout cuts
 * the text into lines and hands the same list to four readers, which find their sections by marker
 * lines rather than by parsing XML. The line breaks, the header lines and the "\" that ends a
 * logical line are therefore part of the format, and writer and readers must change together. The
 * LeSecao functions and LeComandosLayout read through XPath instead.
 */
#include "common/layout_document.h"

#include <QSet>
#include <algorithm>

#include "common/layout_tokens.h"
#include "common/string_routines.h"
#include "common/xml_reply.h"
#include "rtl/text.h"
#include "xml/xml.h"

namespace qxs::common {

namespace {

using namespace tokens;

const QString kCrLf = QStringLiteral("\r\n");
const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
const QString kFimCdata = QStringLiteral("]]>");
const QString kFimCdataDividido = QStringLiteral("]]]]><![CDATA[>");

// Text going into a CDATA section: a "]]>" is split over two sections.
QString cdata(const QString &text) {
    // "a]]>b" becomes "a]]]]><![CDATA[>b": the first section ends after "a]]" and the next begins
    // with ">", so an XML parser joins them to the old text, and a closing tag inside the content
    // is not mistaken for the end of the section.
    return QString(text).replace(kFimCdata, kFimCdataDividido);
}
QString semDivisaoCdata(const QString &text) {
    // The line readers work on the raw text, where the split is still visible, and have to undo it
    // themselves.
    return QString(text).replace(kFimCdataDividido, kFimCdata);
}

// Every line break (CR LF, LF or CR) preceded by "\".
QString quebrasComBarra(const QString &text) {
    // The added CR LF lets a break at the end of the text survive, since linhasDoTexto adds no
    // line for a final break: "a" plus a break becomes "a\" plus CR LF, while "a" alone stays "a".
    return linhasDoTexto(text + kCrLf).join(QStringLiteral("\\\r\n"));
}

// One pass is not enough: "///" leaves "//", which the next turn makes "/".
QString reduzBarrasDuplas(QString path) {
    while (path.contains(QStringLiteral("//"))) path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

// --- writer ---

void gravaElementosEntrada(const LayoutDocument &document, QString &out) {
    QList<VariavelEntrada> entradas = document.entradas;
    // Sorts a copy, so the document keeps its own order; rows with equal ordem stay in list order.
    std::stable_sort(entradas.begin(), entradas.end(),
                     [](const VariavelEntrada &a, const VariavelEntrada &b) { return a.ordem < b.ordem; });
    // The declaration stands on a line of its own after the opening tag; leElementosEntrada skips
    // exactly these two lines.
    out += QStringLiteral("<ELEMENT_INPUT><![CDATA[") + kCrLf + kDeclaracao + kFimLinha + kCrLf;
    for (const VariavelEntrada &e : entradas) {
        QString line = e.variavel + kSeparadorCampo + e.caminhoXml;
        // A loop-start row runs into the next line (no reader gives it a meaning).
        if (!e.variavel.contains(kLoopIniEntrada)) {
            line += kSeparadorCampo + e.atributos + kSeparadorCampo + e.atributoBuscar + kSeparadorCampo +
                    e.multiplo + kFimLinha;
        }
        out += cdata(line) + kCrLf;
    }
    out += QStringLiteral("]]></ELEMENT_INPUT>") + kCrLf + kCrLf;
}

void gravaComandosEntrada(const LayoutDocument &document, QString &out) {
    for (const ComandoEntrada &c : document.comandos) {
        out += QStringLiteral("<COMMAND_INPUT NAME=\"") + xml::escape(c.nome) +
               QStringLiteral("\"><![CDATA[") + kCrLf;
        // Each inner break gets a "\" and the whole command a last one: "SELECT 1" and "FROM X" on
        // two lines are written as "SELECT 1\" and "FROM X\".
        out += cdata(rtl::trim(quebrasComBarra(c.comando))) + kFimLinha + kCrLf;
        out += QStringLiteral("]]></COMMAND_INPUT>") + kCrLf + kCrLf;
    }
}

// Writes the output nodes depth first: the nodes with parent 0 are the roots, a node comes before
// its own children, and siblings follow ordem. A node whose chain of parents does not lead to 0 is
// not written. The node list and the output text are held by reference and must outlive the
// object.
class GravadorSaida {
public:
    GravadorSaida(const QList<NoSaida> &nos, QString &out) : nos_(nos), out_(out) {}

    void grava() { gravaFilhos(0, QString()); }

private:
    void gravaFilhos(int idPai, const QString &path) {
        QList<const NoSaida *> filhos;
        for (const NoSaida &no : nos_) {
            if (no.idPai == idPai && !visitados_.contains(no.id)) filhos.append(&no);
        }
        std::stable_sort(filhos.begin(), filhos.end(),
                         [](const NoSaida *a, const NoSaida *b) { return a->ordem < b->ordem; });
        for (const NoSaida *no : filhos) {
            // Marked before the descent, so that a chain of parents coming back to the same id
            // cannot recurse without end. Two siblings with one id are both written, but the first
            // takes the children.
            visitados_.insert(no->id);
            gravaNo(*no, path);
            gravaFilhos(no->id, path + u'/' + no->descricao);
        }
    }

    void gravaNo(const NoSaida &no, const QString &path) {
        QStringList atributos;
        // Attributes are written only for ocorrencia 0 and columns only for 1; the separators of
        // an empty field are still written, so that the later fields hold their positions.
        if (no.ocorrencia == 0) {
            for (const AtributoNo &a : no.atributos) atributos.append(a.campo + u'=' + a.valor);
        }
        const QString colunas = no.ocorrencia == 1 ? no.colunas.join(kSeparadorItem) : QString();
        // Node "B" with id 3, parent 1 and ordem 2 under "/A" begins with "3|1|2", the prefix
        // separator and "/A/B".
        const QString line = QStringLiteral("%1|%2|%3").arg(no.id).arg(no.idPai).arg(no.ordem) +
                             kSeparadorPrefixo + reduzBarrasDuplas(path + u'/' + no.descricao) +
                             kSeparadorCampo + no.valor + kSeparadorCampo + atributos.join(kSeparadorItem) +
                             kSeparadorCampo + QString::number(no.ocorrencia) + kSeparadorCampo + colunas +
                             kSeparadorCampo + no.valorCasoNulo + kSeparadorCampo + no.obrigatorio +
                             kFimLinha;
        out_ += cdata(line) + kCrLf;
    }

    const QList<NoSaida> &nos_;
    QString &out_;
    QSet<int> visitados_;
};

void gravaXmlSaida(const LayoutDocument &document, QString &out) {
    out += QStringLiteral("<OUTPUT>") + kCrLf + QStringLiteral("<XML_OUTPUT NAME=\"MASTER\"><![CDATA[") +
           kCrLf + kDeclaracao + kFimLinha + kCrLf;
    GravadorSaida(document.nos, out).grava();
    out += QStringLiteral("]]></XML_OUTPUT>") + kCrLf + QStringLiteral("</OUTPUT>") + kCrLf;
}

void gravaFuncoesFonte(const LayoutDocument &document, QString &out) {
    // No declaration line follows here, which is why leFuncoesFonte skips one line and the other
    // section readers two.
    out += QStringLiteral("<SOURCE>") + kCrLf + QStringLiteral("<MODULO NAME=\"FuncoesGerais\"><![CDATA[") +
           kCrLf;
    for (const FuncaoFonte &f : document.funcoes) {
        out += cdata(quebrasComBarra(rtl::trim(f.comando))) + kFimLinha + kCrLf;
    }
    out += QStringLiteral("]]></MODULO>") + kCrLf + QStringLiteral("</SOURCE>") + kCrLf;
}

// --- reader ---

// The lines of a section: from `skip` lines after the first line that begins with start, up to the first
// later line for which isEnd holds.
template <typename IsEnd>
QStringList linhasDaSecao(const QStringList &lines, const QString &start, int skip, IsEnd isEnd) {
    QStringList section;
    qsizetype i = 0;
    while (i < lines.size() && !lines.at(i).startsWith(start)) ++i;
    // When no line begins with start, i is already at the end and the result is empty; when no end
    // line follows, the section runs to the last line.
    for (i += skip; i < lines.size() && !isEnd(lines.at(i)); ++i) section.append(lines.at(i));
    return section;
}

void leElementosEntrada(const QStringList &lines, LayoutDocument &document) {
    const QStringList section =
        linhasDaSecao(lines, QStringLiteral("<ELEMENT_INPUT>"), 2,
                      [](const QString &l) { return l.startsWith(QStringLiteral("]]></ELEMENT_INPUT>")); });
    int contador = 0;
    for (const QString &raw : section) {
        const QStringList fields = semDivisaoCdata(raw).remove(kFimLinha).split(kSeparadorCampo);
        // A row with fewer fields, such as a loop start with two, gives empty texts for the
        // others.
        const auto field = [&fields](qsizetype i) {
            if (i >= fields.size()) return QString();
            return i < 4 ? fields.at(i) : fields.mid(4).join(kSeparadorCampo);  // the last takes the rest
        };
        VariavelEntrada e;
        // The row's position becomes both id and ordem, whatever numbers the rows had when they
        // were written.
        e.id = e.ordem = ++contador;
        e.variavel = field(0);
        e.caminhoXml = field(1);
        e.atributos = field(2);
        e.atributoBuscar = field(3);
        e.multiplo = field(4);
        document.entradas.append(e);
    }
}

void leComandosEntrada(const QStringList &lines, LayoutDocument &document) {
    int contador = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines.at(i).startsWith(QStringLiteral("<COMMAND_INPUT"))) continue;
        ComandoEntrada c;
        c.id = ++contador;
        // The name is what stands between the first two double quotes of the line; no XML parser
        // reads it here, so the writer's escaping is undone by hand.
        c.nome = xml::unescape(SeparaCampos(lines.at(i), 2, u'"'));
        QString text;
        // The inner loop moves the shared index to the closing line and the outer step then passes
        // it; without a closing line the command takes all the remaining text.
        for (++i; i < lines.size() && !lines.at(i).contains(QStringLiteral("]]></COMMAND_INPUT>")); ++i) {
            // The line split has already taken the physical breaks away, so only a "\" makes a new
            // line; a line without one runs on into the next.
            text += semDivisaoCdata(lines.at(i)).replace(kFimLinha, kCrLf);
        }
        c.comando = rtl::trim(text);
        document.comandos.append(c);
    }
}

NoSaida leNo(const QString &line) {
    const qsizetype mark = line.indexOf(kSeparadorPrefixo);
    const QString prefixo = line.left(mark);
    QString fields = line.mid(mark + kSeparadorPrefixo.size());
    fields.truncate(fields.indexOf(kFimLinha) < 0 ? fields.size() : fields.indexOf(kFimLinha));
    const auto field = [&fields](int n) { return SeparaCampos(fields, n, kSeparadorCampo); };

    NoSaida no;
    no.id = SeparaCampos(prefixo, 1, kSeparadorItem).toInt();
    no.idPai = SeparaCampos(prefixo, 2, kSeparadorItem).toInt();
    no.ordem = SeparaCampos(prefixo, 3, kSeparadorItem).toInt();
    // Only the last name is kept, "B" of "/A/B": idPai gives the parent and the writer builds the
    // path anew.
    no.descricao = UltimoNoCaminho(field(1)).nome;
    no.valor = field(2);
    for (const QString &item : field(3).split(kSeparadorItem)) {
        if (rtl::trim(item).isEmpty()) continue;
        // Only the first "=" divides: "x=1=2" gives "x" and "1=2". An item "x" without one gets an
        // empty value and is written back as "x=".
        const qsizetype equals = item.indexOf(u'=');
        no.atributos.append(
            {equals < 0 ? item : item.left(equals), equals < 0 ? QString() : item.mid(equals + 1)});
    }
    no.ocorrencia = field(4).toInt();
    for (const QString &coluna : field(5).split(kSeparadorItem)) {
        if (!coluna.isEmpty()) no.colunas.append(coluna);
    }
    no.valorCasoNulo = field(6);
    no.obrigatorio = field(7);
    if (no.obrigatorio.isEmpty()) no.obrigatorio = kSim;
    // Comes after the default, because ocorrencia 1 overrides both an empty flag and a written
    // one.
    if (no.ocorrencia == 1) no.obrigatorio = kNao;
    return no;
}

void leXmlSaida(const QStringList &lines, LayoutDocument &document) {
    const QStringList section = linhasDaSecao(lines, QStringLiteral("<XML_OUTPUT"), 2, [](const QString &l) {
        return l.startsWith(QStringLiteral("]]></XML_OUTPUT>"));
    });
    for (const QString &raw : section) {
        const QString line = semDivisaoCdata(raw);
        if (!line.contains(kSeparadorPrefixo)) continue;
        document.nos.append(leNo(line));
        // Nodes need not come in id order, so the highest id is tracked.
        document.novoIdSaida = std::max(document.novoIdSaida, document.nos.last().id);
    }
}

void leFuncoesFonte(const QStringList &lines, LayoutDocument &document) {
    const QStringList section = linhasDaSecao(lines, QStringLiteral("<MODULO "), 1, [](const QString &l) {
        return l.contains(QStringLiteral("]]></MODULO>"));
    });
    int contador = 0;
    FuncaoFonte atual;
    bool iniciada = false;
    // Finishes the function being collected. It runs when the next one begins and once more after
    // the loop, without which the last function would be lost.
    const auto posta = [&] {
        if (!iniciada) return;
        atual.nome = FuncaoNome(atual.comando);
        document.funcoes.append(atual);
    };
    for (const QString &raw : section) {
        const QString line = semDivisaoCdata(raw).remove(kFimLinha);
        // The word counts anywhere in the line and in any ASCII letter case; lines ahead of the
        // first such line are dropped.
        if (rtl::upperAscii(line).contains(QStringLiteral("FUNCTION"))) {
            posta();
            atual = FuncaoFonte{++contador, QString(), line};
            iniciada = true;
        } else if (iniciada) {
            atual.comando += kCrLf + line;
        }
    }
    posta();
}

}  // namespace

QString LeSecaoEntrada(const QString &document) {
    return LeValorXPath(document, QStringLiteral("//QorvTVConfig/INPUT/ELEMENT_INPUT"), QString(), 0);
}

QString LeSecaoSaida(const QString &document) {
    return LeValorXPath(document, QStringLiteral("//QorvTVConfig/OUTPUT/XML_OUTPUT"), QString(), 0);
}

QString LeSecaoModulo(const QString &document) {
    return LeValorXPath(document, QStringLiteral("//QorvTVConfig/SOURCE/MODULO"), QString(), 0);
}

TComandosSql LeComandosLayout(const QString &document) {
    TComandosSql commands;
    pugi::xml_document doc;
    if (!xml::load(doc, document)) return commands;
    for (const pugi::xpath_node &node :
         xml::select(doc, QStringLiteral("/QorvTVConfig/INPUT/COMMAND_INPUT"))) {
        // Unlike leComandosEntrada, this removes the breaks but keeps each "\", so the command can
        // still be cut with SeparaLinhas.
        commands.append({xml::fromUtf8(node.node().attribute("NAME").value()),
                         RetiraQuebraLinha(xml::trimXmlSpace(xml::textOf(node)))});
    }
    return commands;
}

QString LinhaEntrada::caminhoCompleto() const {
    // Path "/A/B" with atributos "X" gives "/A/B[@X]", which selects only the elements that carry
    // the attribute.
    return atributos.isEmpty() ? caminhoXml : caminhoXml + QStringLiteral("[@") + atributos + u']';
}

bool LinhaEntrada::multipla() const {
    return multiplo == kSim;
}

LinhaEntrada LeLinhaEntrada(const QString &logicalLine) {
    // Fields are trimmed here and the fifth ends at the next separator, whereas leElementosEntrada
    // trims nothing and lets the fifth take the rest.
    const auto field = [&logicalLine](int n) {
        return rtl::trim(SeparaCampos(logicalLine, n, kSeparadorCampo));
    };
    return {field(1), field(2), field(3), field(4), field(5)};
}

bool LinhaEntradaIgnorada(const QString &logicalLine) {
    // Only the very start of the line counts; a blank before the mark makes it an ordinary line.
    return logicalLine.startsWith(kComandoIgnorado);
}

QString MontaConfiguracao(const LayoutDocument &document) {
    QString out =
        kDeclaracao + kCrLf + QStringLiteral("<QorvTVConfig>") + kCrLf + QStringLiteral("<INPUT>") + kCrLf;
    gravaElementosEntrada(document, out);
    gravaComandosEntrada(document, out);
    out += QStringLiteral("</INPUT>") + kCrLf + kCrLf;
    gravaXmlSaida(document, out);
    out += kCrLf;
    gravaFuncoesFonte(document, out);
    out += QStringLiteral("</QorvTVConfig>") + kCrLf;
    return out;
}

LayoutDocument CarregaLayout(const QString &document) {
    const QStringList lines = linhasDoTexto(document);
    LayoutDocument result;
    // Each reader scans the whole list for itself, so a missing section leaves just its own part
    // of the result empty.
    leElementosEntrada(lines, result);
    leComandosEntrada(lines, result);
    leXmlSaida(lines, result);
    leFuncoesFonte(lines, result);
    return result;
}

QString FuncaoNome(const QString &functionText) {
    const QString first = linhasDoTexto(functionText).value(0);
    // The search runs on a lower-case copy and the cut on the original, so the name keeps its
    // letter case. Nine characters cover the word and one blank: "Function Soma(a)" gives
    // "Soma(a)", parameters included.
    return rtl::from(first, rtl::pos(QStringLiteral("function"), rtl::lowerAscii(first)) + 9);
}

}  // namespace qxs::common
