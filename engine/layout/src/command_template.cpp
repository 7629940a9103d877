/*
 * Reads an operator's command into a list of pieces once and fills that list as often as needed.
 * ModeloComando::le walks the text, with leLiteral and leSlot cutting out quoted literals and
 * slots; monta then hands the pieces in order to a Montagem, which joins the SQL and either binds
 * each value or writes it as a literal, as ValoresComando::literais says. The parameter counter
 * belongs to the caller and runs on from fill to fill, which keeps the names distinct when
 * montaUniao joins several copies. Request and loop slots that find no value are written back as
 * slots.
 */
#include "engine/layout/command_template.h"

#include "common/layout_routines.h"
#include "common/layout_tokens.h"
#include "common/layout_values.h"
#include "engine/layout/statement_values.h"
#include "rtl/text.h"

namespace qxs::engine::layout {

namespace {

using namespace common::tokens;
using Pedaco = ModeloComando::Pedaco;
using Tipo = Pedaco::Tipo;

const QString kCrLf = QStringLiteral("\r\n");
const QString kPrefixoParametro = QStringLiteral("QXS_V");

// The view is clipped at the end of the text, so a token longer than what is left compares unequal
// and callers need no length check.
bool comecaEm(const QString &text, qsizetype i, const QString &token, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    return QStringView(text).mid(i, token.size()).compare(token, cs) == 0;
}

// The text of a command with its "\" line ends as line breaks.
QString textoDoComando(const QString &comando) {
    if (!comando.contains(kFimLinha)) return comando;
    return common::SeparaLinhas(comando).join(kCrLf);
}

// Reads a slot at i into the piece; returns its end, or -1 when no slot begins there.
qsizetype leSlot(const QString &text, qsizetype i, Pedaco &pedaco) {
    // The call is taken whole, markers included, as one piece. Slots among its arguments are not
    // read here; chamadaPreenchida fills them at each filling, because their values change from
    // copy to copy.
    if (comecaEm(text, i, kFtIni, Qt::CaseInsensitive)) {
        const qsizetype fim = text.indexOf(kFtFim, i + kFtIni.size(), Qt::CaseInsensitive);
        if (fim < 0) return -1;
        pedaco = {Tipo::Funcao, text.mid(i, fim + kFtFim.size() - i), {}, {}};
        return fim + kFtFim.size();
    }
    // Unlike the function markers, this one is matched in exact case; another spelling stays plain
    // text.
    if (comecaEm(text, i, kInIni)) {
        const qsizetype fim = text.indexOf(kInFim, i + kInIni.size());
        if (fim < 0) return -1;
        pedaco = {Tipo::Entrada, text.mid(i + kInIni.size(), fim - i - kInIni.size()), {}, {}};
        return fim + kInFim.size();
    }
    if (comecaEm(text, i, kLoopValorIni)) {
        const qsizetype fim = text.indexOf(kLoopValorFim, i + kLoopValorIni.size());
        if (fim < 0) return -1;
        const QString interior = text.mid(i + kLoopValorIni.size(), fim - i - kLoopValorIni.size());
        // Without a colon there is no column to look up, so the text is not a slot. This also lets
        // valorLaco rely on finding a colon.
        if (!interior.contains(u':')) return -1;
        pedaco = {Tipo::Laco, interior, {}, {}};
        return fim + kLoopValorFim.size();
    }
    if (comecaEm(text, i, kTrataSufixo)) {
        pedaco = {Tipo::Sufixo, {}, {}, {}};
        return i + kTrataSufixo.size();
    }
    return -1;
}

// Joins neighbouring text into one piece. The readers add text one character at a time, so
// "select" arrives in six calls and still ends as a single piece.
void acrescentaTexto(QList<Pedaco> &pedacos, const QString &texto) {
    if (texto.isEmpty()) return;
    if (!pedacos.isEmpty() && pedacos.last().tipo == Tipo::Texto)
        pedacos.last().texto += texto;
    else
        pedacos.append({Tipo::Texto, texto, {}, {}});
}

// A quoted literal from its opening quote at i; returns the position after its closing quote (the text's
// end when it is not closed).
qsizetype leLiteral(const QString &text, qsizetype i, Pedaco &literal) {
    literal = {Tipo::Literal, {}, {}, {}};
    qsizetype j = i + 1;
    while (j < text.size()) {
        const QChar c = text.at(j);
        if (c == u'\'') {
            // A doubled quote is one quote of content and does not end the literal: 'd''agua'
            // gives the content d'agua.
            if (j + 1 < text.size() && text.at(j + 1) == u'\'') {
                acrescentaTexto(literal.partes, QStringLiteral("'"));
                j += 2;
                continue;
            }
            ++j;
            break;
        }
        Pedaco slot;
        // Slots are tried before the character is taken as content, so quotes inside a slot do not
        // close the literal: in '<FT>f['x']</FT>' the quotes around x belong to the call.
        const qsizetype fim = leSlot(text, j, slot);
        if (fim >= 0) {
            literal.partes.append(slot);
            j = fim;
            continue;
        }
        acrescentaTexto(literal.partes, QString(c));
        ++j;
    }
    // Kept as written, so that a literal without slots can go out unchanged, doubled quotes
    // included.
    literal.original = text.mid(i, j - i);
    return j;
}

// The value of an enclosing loop's column named by "loop:column"; nothing when another loop is named.
const ValorLaco *valorLaco(const ValoresComando &valores, const QString &interior) {
    if (!valores.laco) return nullptr;
    // The last colon divides the two, so a loop name may itself hold one: "ITENS|N:CODIGO" is loop
    // "ITENS|N" and column "CODIGO". The loop name must match with its mark.
    const qsizetype doisPontos = interior.lastIndexOf(u':');
    if (!rtl::sameTextAscii(interior.left(doisPontos), valores.laco->nome)) return nullptr;
    const QString coluna = interior.mid(doisPontos + 1);
    for (const ValorLaco &v : valores.laco->valores)
        if (rtl::sameTextAscii(v.nome, coluna)) return &v;
    return nullptr;
}

QString dobraAspas(const QString &text) {
    QString out = text;
    return out.replace(u'\'', QStringLiteral("''"));
}

// A function call with its arguments filled as user functions receive them: a request value with its
// quotes doubled and "$!@!$" after it, a loop value with its quotes doubled, each held as one argument.
QString chamadaPreenchida(const QString &chamada, const ValoresComando &valores) {
    QString out;
    qsizetype i = 0;
    while (i < chamada.size()) {
        Pedaco slot;
        const qsizetype fim = leSlot(chamada, i, slot);
        // The call's own opening marker reads as a function slot at index 0. It is copied
        // character by character; taken as a slot, the whole call would be skipped and its
        // arguments never filled. Calls written inside the arguments are passed through the same
        // way, with their slots filled.
        if (fim < 0 || slot.tipo == Tipo::Funcao) {
            out += chamada.at(i++);
            continue;
        }
        // Kept for slots without a value, which go back exactly as the operator wrote them.
        const QString escrito = chamada.mid(i, fim - i);
        if (slot.tipo == Tipo::Entrada && valores.entradas && valores.entradas->contains(slot.texto))
            out += valores.literais ? common::GuardaValorLayout(valores.entradas->value(slot.texto))
                                    : common::GuardaValorLayout(dobraAspas(valores.entradas->value(slot.texto))) +
                                          kMarcaValorComando;
        else if (slot.tipo == Tipo::Laco && valorLaco(valores, slot.texto))
            out += common::GuardaValorLayout(valores.literais ? valorLaco(valores, slot.texto)->texto
                                                              : dobraAspas(valorLaco(valores, slot.texto)->texto));
        else if (slot.tipo == Tipo::Sufixo)
            out += common::GuardaValorLayout(valores.sufixo);
        else
            out += escrito;
        i = fim;
    }
    return out;
}

QString resultadoFuncao(const QString &chamada, const ValoresComando &valores) {
    // Without a function handler a call contributes nothing to the statement.
    if (!valores.chamaFuncao) return QString();
    // The mark that stands for an empty value in the layout is removed from the result, so that it
    // does not end up in the SQL.
    return rtl::stringReplace(valores.chamaFuncao(chamadaPreenchida(chamada, valores)), kErroBranco, QString(),
                              rtl::ReplaceAll);
}

// The state of one filling: the SQL text so far and its parameters. It holds references to the
// values and to the counter, so both must outlive it, and it serves a single copy, since nothing
// clears the text between copies.
class Montagem {
public:
    Montagem(const ValoresComando &valores, int &contador) : valores_(valores), contador_(contador) {}

    void pedaco(const Pedaco &p) {
        switch (p.tipo) {
        case Tipo::Texto:
            sql_ += p.texto;
            break;
        case Tipo::Literal:
            literal(p);
            break;
        case Tipo::Funcao:
            sql_ += resultadoFuncao(p.texto, valores_);
            break;
        case Tipo::Entrada:
            // contains() tells an empty value from an absent one: an empty value is filled in as
            // such, while an absent one leaves the slot in the text.
            if (valores_.entradas && valores_.entradas->contains(p.texto))
                valor(valores_.entradas->value(p.texto), valores_.entradas->value(p.texto));
            else
                sql_ += kInIni + p.texto + kInFim;
            break;
        case Tipo::Laco:
            if (const ValorLaco *v = valorLaco(valores_, p.texto))
                valor(v->valor, textoLaco(*v));
            else
                sql_ += kLoopValorIni + p.texto + kLoopValorFim;
            break;
        case Tipo::Sufixo:
            valor(valores_.sufixo, valores_.sufixo);
            break;
        }
    }

    ComandoMontado resultado() { return {sql_, params_}; }

private:
    // A filled value: bound, or written as a literal of its text.
    void valor(const db::Value &vinculado, const QString &texto) {
        // Only one of the two arguments is used: the text when writing literals, the typed value
        // when binding. So a loop column that is a number is bound as a number, whatever its
        // display text.
        if (valores_.literais)
            sql_ += LiteralSql(common::GuardaValorLayout(texto));
        else
            vincula(vinculado);
    }

    // A loop row's value as statement text: in the form the database reads when it goes out as a literal.
    QString textoLaco(const ValorLaco &v) const {
        return valores_.literais ? TextoValorComando(v.valor, v.texto, valores_.forma) : v.texto;
    }

    // A filled value inside a literal: its text, held when the literal is written out.
    QString parteLiteral(const QString &texto) const {
        // Each value is held by itself, before it joins the literal's own text. Holding the joined
        // text instead would also cover the slots left unfilled there, which a second filling must
        // still recognise.
        return valores_.literais ? common::GuardaValorLayout(texto) : texto;
    }

    void vincula(const db::Value &valor) {
        // The counter is raised before use, so a counter of 0 gives QXS_V1. The name is stored
        // without the colon that the SQL text carries.
        const QString nome = kPrefixoParametro + QString::number(++contador_);
        params_.set(nome, valor);
        sql_ += u':' + nome;
    }

    void literal(const Pedaco &p) {
        bool comSlots = false;
        for (const Pedaco &parte : p.partes) comSlots = comSlots || parte.tipo != Tipo::Texto;
        // Nothing to fill, so the constant stays in the SQL as the operator wrote it and uses no
        // parameter.
        if (!comSlots) {
            sql_ += p.original;
            return;
        }
        // A literal with slots becomes one value: '%<IN>x</IN>%' with x = abc gives the content
        // %abc%, which is bound as :QXS_V1 without quotes around it. Quotes around the parameter
        // would make its name plain text to the database.
        QString conteudo;
        for (const Pedaco &parte : p.partes) {
            switch (parte.tipo) {
            case Tipo::Texto:
                conteudo += parte.texto;
                break;
            case Tipo::Entrada:
                conteudo += valores_.entradas && valores_.entradas->contains(parte.texto)
                             ? parteLiteral(valores_.entradas->value(parte.texto))
                             : kInIni + parte.texto + kInFim;
                break;
            case Tipo::Laco: {
                const ValorLaco *v = valorLaco(valores_, parte.texto);
                conteudo += v ? parteLiteral(textoLaco(*v)) : kLoopValorIni + parte.texto + kLoopValorFim;
                break;
            }
            case Tipo::Sufixo:
                conteudo += parteLiteral(valores_.sufixo);
                break;
            case Tipo::Funcao:
                conteudo += resultadoFuncao(parte.texto, valores_);
                break;
            // leLiteral puts only text and slots into a literal, so one literal never holds
            // another.
            case Tipo::Literal:
                break;
            }
        }
        if (valores_.literais)
            sql_ += LiteralSql(conteudo);
        else if (conteudo.isEmpty())
            sql_ += QStringLiteral("''");
        else
            vincula(conteudo);
    }

    const ValoresComando &valores_;
    int &contador_;
    QString sql_;
    db::Params params_;
};

}  // namespace

ModeloComando ModeloComando::le(const QString &comando) {
    const QString text = textoDoComando(comando);
    ModeloComando modelo;
    QList<Pedaco> &pedacos = modelo.pedacos_;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == u'\'') {
            Pedaco literal;
            i = leLiteral(text, i, literal);
            pedacos.append(literal);
            continue;
        }
        // Stays -1 unless a quoted name or a comment begins here. These are copied whole as text,
        // so a quote or slot inside them has no effect; an apostrophe in a comment, for example,
        // opens no literal. When the end is missing, they run to the end of the text.
        qsizetype fim = -1;
        if (c == u'"') {
            fim = text.indexOf(u'"', i + 1);
            fim = fim < 0 ? text.size() : fim + 1;
        } else if (comecaEm(text, i, QStringLiteral("--"))) {
            // The line break is part of the comment piece, so the text after it is read as SQL
            // again.
            fim = text.indexOf(u'\n', i);
            fim = fim < 0 ? text.size() : fim + 1;
        } else if (comecaEm(text, i, QStringLiteral("/*"))) {
            fim = text.indexOf(QStringLiteral("*/"), i + 2);
            fim = fim < 0 ? text.size() : fim + 2;
        }
        if (fim >= 0) {
            acrescentaTexto(pedacos, text.mid(i, fim - i));
            i = fim;
            continue;
        }
        Pedaco slot;
        fim = leSlot(text, i, slot);
        if (fim >= 0) {
            pedacos.append(slot);
            i = fim;
            continue;
        }
        acrescentaTexto(pedacos, QString(c));
        ++i;
    }
    return modelo;
}

// The template itself does not change, so one template can be filled again for each row or set of
// values.
ComandoMontado ModeloComando::monta(const ValoresComando &valores, int &contador) const {
    Montagem montagem(valores, contador);
    for (const Pedaco &p : pedacos_) montagem.pedaco(p);
    return montagem.resultado();
}

ComandoMontado montaUniao(const ModeloComando &modelo, const QList<QHash<QString, QString>> &copias,
                          const ValoresComando &comuns) {
    ComandoMontado uniao;
    // One counter serves all copies. With one request slot per copy, two copies use QXS_V1 and
    // QXS_V2; starting again at 0 would give both the same name, and they could not hold different
    // values.
    int contador = 0;
    for (const QHash<QString, QString> &entradas : copias) {
        // A copy of the common values, in which only the request values differ. The pointer set
        // next refers to the current element and is used only within this pass.
        ValoresComando valores = comuns;
        valores.entradas = &entradas;
        const ComandoMontado copia = modelo.monta(valores, contador);
        // The separator goes in only once there is text before it, so a single copy stays a plain
        // command and an empty list gives an empty statement.
        if (!uniao.sql.isEmpty()) uniao.sql += QStringLiteral(" union ");
        uniao.sql += copia.sql;
        for (const db::Param &p : copia.params.items()) uniao.params.set(p.name, p.value);
    }
    return uniao;
}

}  // namespace qxs::engine::layout
