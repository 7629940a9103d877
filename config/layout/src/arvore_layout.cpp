/*
 * Edits a LayoutDocument in memory. The output nodes form a tree inside one flat list: a node
 * names its parent by id, 0 stands for the top level, and ordem gives its place among siblings.
 * Structural edits work out the new list of sibling ids and hand it to ReposicionaNos, which
 * writes parent and order back. Pointers from NoPorId point into that list, so an insertion or
 * removal can invalidate them.
 */
#include "config_layout/arvore_layout.h"

#include <algorithm>

namespace qxs::config {

namespace {

using common::LayoutDocument;
using common::NoSaida;

// Starts from 0, so an empty list yields 1; ids 2 and 7 yield 8, leaving the gap unfilled.
template <typename Lista>
int proximoId(const Lista &lista) {
    int maior = 0;
    for (const auto &item : lista) maior = std::max(maior, item.id);
    return maior + 1;
}

// Climbs through the parents up to the top level. A node does not count as its own ancestor, so
// MoveNo compares the two ids separately.
bool descendente(const LayoutDocument &d, int id, int possivelAncestral) {
    for (const NoSaida *no = NoPorId(d, id); no && no->idPai != 0; no = NoPorId(d, no->idPai))
        if (no->idPai == possivelAncestral) return true;
    return false;
}

}  // namespace

NoSaida *NoPorId(LayoutDocument &documento, int id) {
    for (NoSaida &no : documento.nos)
        if (no.id == id) return &no;
    return nullptr;
}

const NoSaida *NoPorId(const LayoutDocument &documento, int id) {
    for (const NoSaida &no : documento.nos)
        if (no.id == id) return &no;
    return nullptr;
}

QList<int> FilhosDe(const LayoutDocument &documento, int idPai) {
    QList<const NoSaida *> filhos;
    for (const NoSaida &no : documento.nos)
        if (no.idPai == idPai) filhos.append(&no);
    // Stable, so siblings with equal ordem keep their document order.
    std::stable_sort(filhos.begin(), filhos.end(), [](const NoSaida *a, const NoSaida *b) { return a->ordem < b->ordem; });
    QList<int> ids;
    for (const NoSaida *no : filhos) ids.append(no->id);
    return ids;
}

int InsereNo(LayoutDocument &documento, std::optional<int> focado) {
    const NoSaida *irmao = focado ? NoPorId(documento, *focado) : nullptr;
    NoSaida novo;
    // With novoIdSaida 4 and node 4 already deleted, the new id is 5, so the deleted id is not
    // handed out again. A node id above the counter takes precedence over it.
    novo.id = std::max(documento.novoIdSaida, proximoId(documento.nos) - 1) + 1;
    novo.idPai = irmao ? irmao->idPai : 0;
    novo.ocorrencia = 0;
    novo.obrigatorio = kObrigatorioSim;
    // Read before the append, so the new id enters the list once, at its end.
    QList<int> irmaos = FilhosDe(documento, novo.idPai);
    documento.nos.append(novo);
    documento.novoIdSaida = novo.id;
    irmaos.append(novo.id);
    ReposicionaNos(documento, novo.idPai, irmaos);
    return novo.id;
}

void ReposicionaNos(LayoutDocument &documento, int idPai, const QList<int> &filhos) {
    for (qsizetype posicao = 0; posicao < filhos.size(); ++posicao) {
        // An id without a node is skipped but still uses up its position number.
        if (NoSaida *no = NoPorId(documento, filhos[posicao])) {
            no->idPai = idPai;
            no->ordem = int(posicao);
        }
    }
}

bool MoveNo(LayoutDocument &documento, int id, int novoPai, int posicao) {
    NoSaida *no = NoPorId(documento, id);
    if (!no || id == novoPai || (novoPai != 0 && !NoPorId(documento, novoPai)) || descendente(documento, novoPai, id))
        return false;
    // Copied now because ReposicionaNos overwrites idPai.
    const int antigoPai = no->idPai;
    QList<int> destino = FilhosDe(documento, novoPai);
    const qsizetype antes = destino.indexOf(id);
    destino.removeAll(id);
    // posicao counts the siblings with the moved node still among them: in [2, 3], moving 2 to
    // position 2 becomes position 1 once 2 is taken out, giving [3, 2].
    if (antes >= 0 && antes < posicao) --posicao;
    // A negative position, or one past the end, means last.
    if (posicao < 0 || posicao > destino.size()) posicao = int(destino.size());
    destino.insert(posicao, id);
    ReposicionaNos(documento, novoPai, destino);
    if (antigoPai != novoPai) ReposicionaNos(documento, antigoPai, FilhosDe(documento, antigoPai));
    return true;
}

void TrocaOcorrencia(NoSaida &no, int ocorrencia) {
    no.ocorrencia = ocorrencia;
    if (ocorrencia == 1) {
        no.valor.clear();
        no.valorCasoNulo.clear();
        no.obrigatorio = kObrigatorioNao;
        no.atributos.clear();
    } else {
        no.colunas.clear();
    }
}

// Returns a message only when children block the deletion; an unknown id gives nullopt, just like
// a completed deletion.
std::optional<QString> ExcluiNo(LayoutDocument &documento, int id) {
    if (!FilhosDe(documento, id).isEmpty()) return kExcluaFilhos;
    const NoSaida *no = NoPorId(documento, id);
    if (!no) return std::nullopt;
    const int pai = no->idPai;
    documento.nos.removeIf([id](const NoSaida &n) { return n.id == id; });
    ReposicionaNos(documento, pai, FilhosDe(documento, pai));
    return std::nullopt;
}

bool MoveVariavel(LayoutDocument &documento, int id, int direcao) {
    QList<common::VariavelEntrada *> ordem;
    for (common::VariavelEntrada &v : documento.entradas) ordem.append(&v);
    std::stable_sort(ordem.begin(), ordem.end(),
                     [](const common::VariavelEntrada *a, const common::VariavelEntrada *b) { return a->ordem < b->ordem; });
    qsizetype posicao = -1;
    for (qsizetype i = 0; i < ordem.size(); ++i)
        if (ordem[i]->id == id) posicao = i;
    const qsizetype outra = posicao + (direcao < 0 ? -1 : 1);
    // Refusing before the renumbering leaves the document untouched for an unknown id or a
    // variable already at the edge.
    if (posicao < 0 || outra < 0 || outra >= ordem.size()) return false;
    // Equal ORDEM values (a hand-made document) become distinct first, so the swap always moves.
    for (qsizetype i = 0; i < ordem.size(); ++i) ordem[i]->ordem = int(i + 1);
    std::swap(ordem[posicao]->ordem, ordem[outra]->ordem);
    return true;
}

int InsereVariavel(LayoutDocument &documento) {
    common::VariavelEntrada nova;
    nova.id = proximoId(documento.entradas);
    for (const common::VariavelEntrada &v : documento.entradas) nova.ordem = std::max(nova.ordem, v.ordem);
    ++nova.ordem;
    nova.multiplo = kObrigatorioNao;
    documento.entradas.append(nova);
    return nova.id;
}

int InsereComando(LayoutDocument &documento) {
    common::ComandoEntrada novo;
    novo.id = proximoId(documento.comandos);
    documento.comandos.append(novo);
    return novo.id;
}

int CopiaFuncao(LayoutDocument &documento, const QString &texto) {
    common::FuncaoFonte nova;
    nova.id = proximoId(documento.funcoes);
    nova.comando = texto;
    nova.nome = common::FuncaoNome(texto);
    documento.funcoes.append(nova);
    return nova.id;
}

}  // namespace qxs::config
