#pragma once

// The layout editor's edits of a document's lists, without widgets: the output tree (a new node as the last
// sibling, moves that renumber the receiving parent's children, the switch between element and loop, deletes
// that refuse a node with children), the input variables' order, and the commands and functions appended.

#include <QList>
#include <QString>
#include <optional>

#include "common/layout_document.h"

namespace qxs::config {

inline const QString kExcluaFilhos = QStringLiteral("Exclua primeiro os nós filhos.");
inline const QString kObrigatorioSim = QStringLiteral("S");
inline const QString kObrigatorioNao = QStringLiteral("N");

// The node of that ID, or null.
common::NoSaida *NoPorId(common::LayoutDocument &documento, int id);
const common::NoSaida *NoPorId(const common::LayoutDocument &documento, int id);
// The IDs of a parent's children (0: the roots) in ORDEM order.
QList<int> FilhosDe(const common::LayoutDocument &documento, int idPai);

// Inserts a node as the last sibling of the focused one (same ID_PAI; a root when nothing is focused), with
// OCORRENCIA 0, OBRIGATORIO "S" and ID NovoIdSaida + 1; the siblings' ORDEM become 0, 1, 2… Returns its ID.
int InsereNo(common::LayoutDocument &documento, std::optional<int> focado);

// Every listed child of the parent (0: the root) gets ID_PAI = the parent and ORDEM = its position.
void ReposicionaNos(common::LayoutDocument &documento, int idPai, const QList<int> &filhos);

// A drop: the node goes under `novoPai` (0: the root) before the child at `posicao` (-1 or past the end:
// last); both parents' children are renumbered. False (nothing changed) when the node would go under itself
// or one of its descendants, or is unknown.
bool MoveNo(common::LayoutDocument &documento, int id, int novoPai, int posicao);

// The switch between element (0) and group/loop (1): to a loop clears VALOR and VALOR_CASO_NULO, sets
// OBRIGATORIO "N" and drops the attribute rows; to an element drops the column rows.
void TrocaOcorrencia(common::NoSaida &no, int ocorrencia);

// Deletes the node with its attribute and column rows; a node with children is refused with kExcluaFilhos.
std::optional<QString> ExcluiNo(common::LayoutDocument &documento, int id);

// Swaps the variable's ORDEM with the previous (-1) or next (+1) one in ORDEM order; false at an end.
bool MoveVariavel(common::LayoutDocument &documento, int id, int direcao);

// New rows at the end of their lists, with the next ID (and, for variables, the next ORDEM); return the ID.
int InsereVariavel(common::LayoutDocument &documento);
int InsereComando(common::LayoutDocument &documento);
// A copy of a library function's text as a function of the document, its name taken from the text.
int CopiaFuncao(common::LayoutDocument &documento, const QString &texto);

}  // namespace qxs::config
