/*
 * Cuts a script into items and an insert statement into table, columns and values. The constructor
 * decodes the whole content and splits it at CR LF; each call of proximo joins lines until the end
 * mark appears, and SeparaInsercao takes such a text apart, drawing the values one by one from
 * RestauraValor. Text that breaks the expected form raises ErroScript.
 */
#include "config_script/script_leitor.h"

#include "rtl/codepage.h"

namespace qxs::config {

namespace {

const QString kQuebra = QStringLiteral("\r\n");
const QString kInsertInto = QStringLiteral("insert into ");
const QString kValues = QStringLiteral("values (");

}  // namespace

LeitorScript::LeitorScript(const QByteArray &conteudo)
    : linhas_(rtl::fromCodePage(conteudo, rtl::kCodePageWindowsLatin1).split(kQuebra)) {
    // A final CR LF ends the last line; it starts none.
    if (!linhas_.isEmpty() && linhas_.last().isEmpty()) linhas_.removeLast();
}

std::optional<ItemScript> LeitorScript::proximo() {
    ItemScript item;
    bool iniciado = false;
    while (posicao_ < linhas_.size()) {
        const QString &linha = linhas_[posicao_++];
        if (!iniciado) {
            if (linha.isEmpty()) continue;
            iniciado = true;
            // posicao_ has already moved on, so this is the line number counted from 1: an item
            // that starts at index 6 gets 7.
            item.linha = int(posicao_);
        }
        item.texto += linha;
        // Header lines belong to no item, so what was gathered is dropped and the next non-empty
        // line starts afresh.
        if (item.texto.contains(kCabecalhoExclui) || item.texto.contains(kCabecalhoExpressa)) {
            item = {};
            iniciado = false;
            continue;
        }
        if (item.texto.contains(kItemGatilho)) item.tipo = ItemScript::Tipo::Gatilho;
        if (item.texto.contains(kFimInstrucao)) return item;
        // Puts back the break lost in the split, so a quoted value that spans lines keeps its CR
        // LF.
        item.texto += kQuebra;
    }
    if (!iniciado) return std::nullopt;
    // The lines ran out before the end mark; the partial text is still returned, flagged, so the
    // caller can report its line.
    item.completo = false;
    return item;
}

Insercao SeparaInsercao(const QString &instrucao) {
    if (!instrucao.startsWith(kInsertInto, Qt::CaseInsensitive))
        throw ErroScript(QStringLiteral("Instrução sem \"insert into\""));
    const QString corpo = instrucao.mid(kInsertInto.size()).trimmed();
    const qsizetype abre = corpo.indexOf(u'(');
    const qsizetype fecha = abre < 0 ? -1 : corpo.indexOf(u')', abre);
    if (abre < 0 || fecha < 0) throw ErroScript(QStringLiteral("Instrução sem a lista de colunas entre \"(\" e \")\""));
    Insercao insercao;
    insercao.tabela = corpo.left(abre).trimmed();
    if (insercao.tabela.isEmpty()) throw ErroScript(QStringLiteral("Instrução sem o nome da tabela"));
    for (const QString &coluna : corpo.mid(abre + 1, fecha - abre - 1).split(u','))
        insercao.colunas.append(coluna.trimmed());
    // An empty part of the list, as in (A,,B) or (), arrives here as an empty name.
    if (insercao.colunas.contains(QString()))
        throw ErroScript(QStringLiteral("Instrução com uma coluna sem nome"));

    const QString depois = corpo.mid(fecha + 1).trimmed();
    if (!depois.startsWith(kValues, Qt::CaseInsensitive))
        throw ErroScript(QStringLiteral("Instrução sem \" values (\""));
    const qsizetype fim = depois.indexOf(kFimValores);
    if (fim < 0) throw ErroScript(QStringLiteral("Instrução sem \");%F$\" no fim da lista de valores"));
    // RestauraValor cuts each value off the front of resto, so the loop below ends once nothing is
    // left.
    QString resto = depois.mid(kValues.size(), fim - kValues.size()).trimmed();
    if (!depois.mid(fim + kFimValores.size()).trimmed().isEmpty())
        throw ErroScript(QStringLiteral("Texto depois de \");%F$\""));
    while (!resto.isEmpty()) insercao.valores.append(RestauraValor(resto));
    if (insercao.valores.size() != insercao.colunas.size())
        throw ErroScript(QStringLiteral("Instrução com %1 colunas e %2 valores")
                             .arg(insercao.colunas.size())
                             .arg(insercao.valores.size()));
    return insercao;
}

}  // namespace qxs::config
