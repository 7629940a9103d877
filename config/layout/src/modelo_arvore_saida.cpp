/*
 * Shows the output nodes as a one-column Qt tree and turns drops into MoveNo calls. It works
 * straight on the caller's document and keeps no copy of the structure: an index carries the node
 * id, and rows are worked out from FilhosDe on request. Code that changes the tree outside the
 * model therefore has to call recarrega, or views keep stale indexes.
 */
#include "config_layout/modelo_arvore_saida.h"

#include <QMimeData>

#include "config_layout/arvore_layout.h"

namespace qxs::config {

// Holds a reference, so the document must outlive the model.
ModeloArvoreSaida::ModeloArvoreSaida(common::LayoutDocument &documento, QObject *parent)
    : QAbstractItemModel(parent), documento_(documento) {}

void ModeloArvoreSaida::recarrega() {
    // Nothing is cached, so the bare reset pair is enough to make views ask for everything again.
    beginResetModel();
    endResetModel();
}

// An invalid index gives 0, the parent id of top-level nodes, so Qt's invisible root works with
// FilhosDe unchanged.
int ModeloArvoreSaida::idDoIndice(const QModelIndex &indice) const {
    return indice.isValid() ? int(indice.internalId()) : 0;
}

QModelIndex ModeloArvoreSaida::indiceDoId(int id) const {
    const common::NoSaida *no = NoPorId(documento_, id);
    if (!no) return {};
    // The row is the position among the sorted siblings, not ordem itself: orders 0 and 7 are rows
    // 0 and 1.
    const int linha = int(FilhosDe(documento_, no->idPai).indexOf(id));
    return createIndex(linha, 0, quintptr(id));
}

QModelIndex ModeloArvoreSaida::index(int row, int column, const QModelIndex &parent) const {
    const QList<int> filhos = FilhosDe(documento_, idDoIndice(parent));
    if (column != 0 || row < 0 || row >= filhos.size()) return {};
    return createIndex(row, 0, quintptr(filhos[row]));
}

QModelIndex ModeloArvoreSaida::parent(const QModelIndex &child) const {
    const common::NoSaida *no = NoPorId(documento_, idDoIndice(child));
    if (!no || no->idPai == 0) return {};
    return indiceDoId(no->idPai);
}

int ModeloArvoreSaida::rowCount(const QModelIndex &parent) const {
    // By Qt convention only column 0 has children.
    if (parent.column() > 0) return 0;
    return int(FilhosDe(documento_, idDoIndice(parent)).size());
}

int ModeloArvoreSaida::columnCount(const QModelIndex &) const {
    return 1;
}

QVariant ModeloArvoreSaida::data(const QModelIndex &index, int role) const {
    const common::NoSaida *no = NoPorId(documento_, idDoIndice(index));
    if (!no || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return no->descricao;
}

Qt::ItemFlags ModeloArvoreSaida::flags(const QModelIndex &index) const {
    // The invalid index accepts drops too, which lets a node be dropped at the top level.
    const Qt::ItemFlags base = Qt::ItemIsDropEnabled;
    if (!index.isValid()) return base;
    return base | Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

Qt::DropActions ModeloArvoreSaida::supportedDropActions() const {
    return Qt::MoveAction;
}

QStringList ModeloArvoreSaida::mimeTypes() const {
    return {kMimeNoSaida};
}

QMimeData *ModeloArvoreSaida::mimeData(const QModelIndexList &indexes) const {
    if (indexes.isEmpty()) return nullptr;
    auto *dados = new QMimeData;
    // Only the first index travels, as its node id in decimal text.
    dados->setData(kMimeNoSaida, QByteArray::number(idDoIndice(indexes.first())));
    return dados;
}

bool ModeloArvoreSaida::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                       const QModelIndex &) const {
    return permiteArrastar_ && data && data->hasFormat(kMimeNoSaida) && action == Qt::MoveAction;
}

bool ModeloArvoreSaida::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                    const QModelIndex &parent) {
    if (!canDropMimeData(data, action, row, column, parent)) return false;
    bool ok = false;
    const int id = data->data(kMimeNoSaida).toInt(&ok);
    if (!ok) return false;
    // The reset encloses the move because MoveNo can change rows under two parents. It ends before
    // noMovido is emitted, so listeners can build valid indexes.
    beginResetModel();
    // Qt passes row -1 for a drop onto an item, which MoveNo takes as last child.
    const bool moveu = MoveNo(documento_, id, idDoIndice(parent), row);
    endResetModel();
    if (moveu) emit noMovido(id);
    // The move is done here: the view must not remove the dragged row afterwards.
    return false;
}

}  // namespace qxs::config
