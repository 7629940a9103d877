/*
 * Turns a layout text, whose logical lines end in "\", into XML, with helpers for cutting and
 * cleaning such text. MarcaLoopsLayout drops the number prefixes, puts start and end markers
 * around each group and takes the group's name out of the paths; its result has the same line
 * form, so SeparaLinhas can cut it again. MontaXmlLayout feeds the lines in order to an
 * XmlLayoutBuilder, which remembers little more than the previous line's path: closing tags come
 * from comparing depths, so a parent must stand before its children.
 */
#include "common/layout_routines.h"

#include <algorithm>

#include "common/layout_tokens.h"
#include "common/layout_values.h"
#include "common/string_routines.h"
#include "rtl/text.h"

namespace qxs::common {

namespace {

using namespace tokens;

const QString kCrLf = QStringLiteral("\r\n");

QString campo(const QString &line, int n) {
    return SeparaCampos(line, n, kSeparadorCampo);
}

QString blancos(int count) {
    // A path of depth 0 asks for -4 blanks; the lower bound turns that into none.
    return QString(std::max(0, count), u' ');
}

// The part of the attribute items that runs from the last "|" before the last marker through the end
// of the marker (from the start of the text when no "|" stands before it).
QString pedacoComErroBranco(const QString &attributes) {
    const qsizetype marker = attributes.lastIndexOf(kErroBranco);
    const qsizetype bar = attributes.lastIndexOf(kSeparadorItem, marker);
    const qsizetype start = bar < 0 ? 0 : bar;
    return attributes.mid(start, marker + kErroBranco.size() - start);
}

QString retiraErroBrancoDosAtributos(QString attributes) {
    // With M for the marker, "A=1|B=M|C=2" loses "|B=M" and becomes "A=1|C=2". Each removed piece
    // holds a marker, so the loop ends.
    while (attributes.contains(kErroBranco)) {
        attributes =
            rtl::stringReplace(attributes, pedacoComErroBranco(attributes), QString(), rtl::ReplaceAll);
    }
    return attributes;
}

// A plain comparison of the first characters ("/A/BC" begins with "/A/B"); an empty prefix begins every
// text.
bool comecaCom(const QString &text, const QString &prefix) {
    return QStringView(text).left(prefix.size()) == QStringView(prefix);
}

bool valorEmBranco(const QString &bare) {
    return bare.isEmpty() || bare == kErroBranco || bare == kIgnorar;
}

// Removes every copy of the first opening..closing piece, while one is there.
QString retiraSlots(QString text, const QString &opening, const QString &closing) {
    for (;;) {
        const qsizetype start = text.indexOf(opening);
        if (start < 0) break;
        const qsizetype end = text.indexOf(closing, start + opening.size());
        // An opening without its closing stays in the text; the loop has to stop, as the next turn
        // would find the same one again.
        if (end < 0) break;
        const QString piece = text.mid(start, end + closing.size() - start);
        text = rtl::stringReplace(text, piece, QString(), rtl::ReplaceAll);
    }
    return text;
}

}  // namespace

// CR LF counts as one break and a break at the very end adds no empty line: "a", CR LF, CR LF, "b"
// gives three lines, "a" with a final break gives one, an empty text none.
QStringList linhasDoTexto(const QString &text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n') ++i;
        start = i + 1;
    }
    if (start < size) lines.append(text.mid(start));
    return lines;
}

QString textoDasLinhas(const QStringList &lines) {
    QString text;
    for (const QString &line : lines) text += line + kCrLf;
    return text;
}

// The separator is turned into a line break and line n, counted from 1, is taken, so breaks
// already in the text count too. A number out of range gives an empty text.
QString RetornaLinha(const QString &text, int n, const QString &separator) {
    const QStringList lines =
        linhasDoTexto(rtl::stringReplace(text, separator, kCrLf, rtl::ReplaceAll | rtl::IgnoreCase));
    if (n < 1 || n > lines.size()) return QString();
    return lines.at(n - 1);
}

QString LimpaValorLayout(const QString &value) {
    QString result = value;
    for (QChar &c : result) {
        // A "\" left in a value would end the logical line there when SeparaLinhas cuts the
        // layout. One blank replaces one character, so the length stays.
        if (c == u'\\' || c == u'!' || c == u'#') c = u' ';
    }
    return result;
}

QString RetiraQuebraLinha(const QString &text) {
    QString result = text;
    // CR LF has to go first: if LF were removed before it, the CR would stay behind, as a lone CR
    // does.
    result.remove(kCrLf);
    result.remove(u'\n');
    return result;
}

void SeparaLinhas(const QString &text, QStringList &lines, const QString &suffix) {
    lines.clear();
    // An empty text still splits into one piece, which removeLast needs.
    QStringList pieces = RetiraQuebraLinha(text).split(kFimLinha);
    pieces.removeLast();  // the rest after the last "\" (or the whole text without one)
    for (const QString &piece : pieces) lines.append(piece + suffix);
}

QStringList SeparaLinhas(const QString &text, const QString &suffix) {
    QStringList lines;
    SeparaLinhas(text, lines, suffix);
    return lines;
}

QString MontaAtributos(const QString &items) {
    QString result;
    for (const QString &item : items.split(kSeparadorItem)) {
        if (rtl::trim(item).isEmpty()) continue;
        const qsizetype equals = item.indexOf(u'=');
        const QString name = equals < 0 ? item : item.left(equals);
        const QString value = equals < 0 ? QString() : item.mid(equals + 1);
        // Appended piece by piece: no temporary texts per item.
        result += u' ';
        result += RestauraValorLayout(name);
        result += QLatin1String("=\"");
        // Restoring comes before escaping, so that any markup character it brings back is escaped
        // too.
        result += EscapaAtributoXml(RestauraValorLayout(value));
        result += u'"';
    }
    return result;
}

NoCaminho UltimoNoCaminho(const QString &path) {
    NoCaminho no;
    // "/A/B" holds two slashes: the depth is 2 and the name is field 3, field 1 being the empty
    // text before the first slash.
    no.profundidade = Ocorrencias(path, QStringLiteral("/"));
    no.nome = SeparaCampos(path, no.profundidade + 1, u'/');
    return no;
}

QString RetiraTagsValor(const QString &text) {
    return retiraSlots(retiraSlots(text, kOuIni, kOuFim), kInIni, kInFim);
}

QString MarcaLoopsLayout(const QString &layout) {
    const QStringList lines = SeparaLinhas(layout);

    // Groups and the working list (lines without their number prefixes).
    QList<TLoop> loops;
    QStringList working;
    for (const QString &line : lines) {
        // A line without a number prefix has no second part and goes whole into the working list.
        const QString rest = RetornaLinha(line, 2, kSeparadorPrefixo);
        if (campo(rest, 4) == kOcorrenciaGrupo) {
            TLoop loop;
            loop.Caminho = campo(rest, 1);
            loop.Remover =
                SeparaCampos(loop.Caminho, Ocorrencias(loop.Caminho, QStringLiteral("/")) + 1, u'/');
            loop.Nome = loop.Remover + (loops.isEmpty() ? kSufixoPrimeiroGrupo : kSufixoOutrosGrupos);
            loop.Coluna = campo(rest, 5);
            loop.Linha = rest;
            loop.PrimeiraLinha = rest;
            loops.append(loop);
        }
        working.append(rest.isEmpty() ? line : rest);
    }

    // One end marker per group, before the first later line outside the group's path.
    for (const TLoop &loop : std::as_const(loops)) {
        // Each pass works on the result of the one before. With "/R/G" and, last inside it,
        // "/R/G/H", the first pass puts the outer end before "/R/X"; the second meets that end
        // line, whose path is "/R/G", and puts the inner end ahead of it, so the groups close from
        // the inside out.
        QStringList marked;
        bool entered = false;
        bool inserted = false;
        for (const QString &line : std::as_const(working)) {
            const QString path = campo(line, 1);
            if (!inserted) {
                if (!entered) {
                    entered = comecaCom(path, loop.Caminho);
                } else if (path.startsWith(QStringLiteral("/")) && !comecaCom(path, loop.Caminho)) {
                    marked.append(loop.Linha + kFimGrupo);
                    inserted = true;
                }
            }
            marked.append(line);
        }
        // A group that reaches the last line has met no outside line, so its end is added here.
        if (!inserted) marked.append(loop.Linha + kFimGrupo);
        working = marked;
    }

    QString text = textoDasLinhas(working);
    for (const TLoop &loop : std::as_const(loops)) {
        const QString suffix = loop.Nome + kSeparadorCampo + loop.Coluna;
        // Ends are replaced first: an end line contains the group line itself, so replacing the
        // starts first would turn the ends into starts as well.
        text = rtl::stringReplace(text, loop.Linha + kFimGrupo, kLoopFim + suffix,
                                  rtl::ReplaceAll | rtl::IgnoreCase);
        text = rtl::stringReplace(text, loop.PrimeiraLinha, kLoopIni + suffix,
                                  rtl::ReplaceAll | rtl::IgnoreCase);
    }
    for (const TLoop &loop : std::as_const(loops)) {
        // For group "G", "/R/G/X" becomes "/R/X": the group yields no element of its own and its
        // lines move up one level.
        const QString grouping = u'/' + loop.Remover + u'/';
        text = rtl::stringReplace(text, grouping, QStringLiteral("/"), rtl::ReplaceAll | rtl::IgnoreCase);
    }

    QStringList kept;
    for (const QString &line : linhasDoTexto(text)) {
        if (rtl::trim(line).isEmpty() || campo(line, 4) == kOcorrenciaGrupo) continue;
        kept.append(line + kFimLinha);
    }
    return kept.join(kCrLf);
}

namespace {

// A text without its leftover slots and blank markers.
QString semMarcas(const QString &text) {
    const QString semSlots = RetiraTagsValor(text);
    if (!semSlots.contains(kErroBranco, Qt::CaseInsensitive)) return semSlots;
    return rtl::stringReplace(semSlots, kErroBranco, QString(), rtl::ReplaceAll | rtl::IgnoreCase);
}

// State of MontaXmlLayout while it walks the lines.
class XmlLayoutBuilder {
public:
    void linha(const QString &line);
    QString resultado();

private:
    // A closing tag of an element at this depth is written unless it belongs to a left-out part.
    bool dentroDeParteOmitida(int depth) const {
        return (drop_ > 0 && depth >= drop_) || (skip_ > 0 && depth >= skip_);
    }
    void fecha(int depth, const QString &name) {
        if (!dentroDeParteOmitida(depth))
            out_.append(blancos((depth - 1) * 4) + QStringLiteral("</") + name + u'>');
    }

    QStringList out_;
    int n_ = 0;
    QString previousPath_;
    QString previousName_;
    // Tells whether the previous line's element was written; linha reads it before setting it
    // again.
    bool emit_ = true;
    // Depth of the left-out element whose inner lines are being passed over, or -1.
    int skip_ = -1;
    // That depth kept while the first line after the part writes its closing tags, or -1.
    int drop_ = -1;
    bool openEmitted_ = false;  // the previous line's element was written and left open without text
};

void XmlLayoutBuilder::linha(const QString &line) {
    const QStringList campos =
        line.split(kSeparadorCampo);  // field n is campos.value(n - 1), as campo() cuts it
    const QString path = rtl::trim(campos.value(0));
    if (path.startsWith(QStringLiteral("<?xml"))) {
        out_.append(path);
        return;
    }
    const NoCaminho no = UltimoNoCaminho(path);
    const int d = no.profundidade;
    // With "/R/A" left out, "/R/A/B" sets skip_ to 2 and is dropped; "/R/C", again at depth 2,
    // moves the 2 into drop_, so the loop below does not write a closing tag for "A".
    if (d <= skip_) {
        drop_ = skip_;
        skip_ = -1;
    }
    if (skip_ == -1 && n_ < d && !emit_) skip_ = n_;
    emit_ = true;
    QString value = rtl::trim(campos.value(1));
    const QString attributes = retiraErroBrancoDosAtributos(rtl::trim(campos.value(2)));
    const QString valueIfNull = rtl::trim(campos.value(4));
    const QString mandatory = rtl::trim(campos.value(5));

    // An element left open without text is closed when the next line is not inside it.
    if (openEmitted_ && d <= n_) fecha(n_, previousName_);
    openEmitted_ = false;
    // Close the elements between the previous line's depth and this one's.
    for (int k = n_; k > d; --k) fecha(k - 1, SeparaCampos(previousPath_, k, u'/'));
    n_ = std::min(n_, d);
    drop_ = -1;

    QString element = blancos((d - 1) * 4);
    element += u'<';
    element += no.nome;
    element += MontaAtributos(semMarcas(attributes));
    element += u'>';
    QString bare = RetiraTagsValor(value);
    // The fallback takes effect before the element is judged, so an optional element is still
    // written unless its fallback is itself a blank mark.
    if (valorEmBranco(bare) && !valueIfNull.isEmpty()) {
        value = valueIfNull;
        bare = valueIfNull;
    }
    // An empty value or kValorVazio leaves the element open for child lines; a value made of slots
    // alone is not empty here and closes on its line without text.
    const bool closedOnItsLine = !value.isEmpty() && value != kValorVazio;
    if (closedOnItsLine) {
        element += EscapaTextoXml(RestauraValorLayout(semMarcas(value)));
        element += QLatin1String("</");
        element += no.nome;
        element += u'>';
    }
    n_ = d;
    previousPath_ = path;
    previousName_ = no.nome;
    element = semMarcas(element);
    // Attributes do not count: an optional element without a value is left out together with them.
    if (mandatory == kNao && valorEmBranco(bare)) emit_ = false;
    if (skip_ > 0 && skip_ < d) emit_ = false;
    if (emit_) {
        out_.append(element);
        openEmitted_ = !closedOnItsLine;
    }
}

QString XmlLayoutBuilder::resultado() {
    if (openEmitted_) fecha(n_, previousName_);
    openEmitted_ = false;
    // Only ancestors remain to be closed: after "/R/A/B" this writes the tags of "A" and then "R".
    for (; n_ >= 2; --n_) fecha(n_ - 1, SeparaCampos(previousPath_, n_, u'/'));
    return out_.join(kCrLf);
}

}  // namespace

QString MontaXmlLayout(const QString &layout) {
    XmlLayoutBuilder builder;
    for (const QString &line : SeparaLinhas(layout)) builder.linha(line);
    return builder.resultado();
}

}  // namespace qxs::common
