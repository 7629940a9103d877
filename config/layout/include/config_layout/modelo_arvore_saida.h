#pragma once

// The output tree of a layout document as an item model (one column: the node's name), with internal moves
// by drag and drop: a drop puts the node under the receiving parent at the drop's row and renumbers the
// children (ReposicionaNos). Drops are refused while a node is being edited (permiteArrastar false).

#include <QAbstractItemModel>

#include "common/layout_document.h"

namespace qxs::config {

inline const QString kMimeNoSaida = QStringLiteral("application/x-qxs-no-saida");

class ModeloArvoreSaida : public QAbstractItemModel {
    Q_OBJECT
public:
    // The model reads and moves the document's nodes; the document outlives it.
    explicit ModeloArvoreSaida(common::LayoutDocument &documento, QObject *parent = nullptr);

    // After the document's nodes changed elsewhere (a load, an insert, a delete).
    void recarrega();
    void setPermiteArrastar(bool permite) { permiteArrastar_ = permite; }
    bool permiteArrastar() const { return permiteArrastar_; }

    // The node of an index (0 for the root), and the index of a node.
    int idDoIndice(const QModelIndex &indice) const;
    QModelIndex indiceDoId(int id) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;

signals:
    // A node was moved by a drop.
    void noMovido(int id);

private:
    common::LayoutDocument &documento_;
    bool permiteArrastar_ = true;
};

}  // namespace qxs::config
