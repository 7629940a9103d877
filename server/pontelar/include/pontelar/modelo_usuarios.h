#pragma once

// The grid's data: a read-only table model over the users module's rows, with the windowed server's six
// columns and titles. Refreshed on the GUI thread (the users module's change notification is delivered
// there queued); worker threads change the users table, the model only reads it.

#include <QAbstractTableModel>
#include <vector>

#include "server/users_table.h"

namespace qxs::pontelar {

class ModeloUsuarios : public QAbstractTableModel {
public:
    explicit ModeloUsuarios(server::TdmMestrioInterface &usuarios, QObject *parent = nullptr);

    // Reads the users table again.
    void atualiza();
    int quantidade() const { return int(linhas_.size()); }
    // The session of a row; 0 outside the rows.
    qint64 id(int linha) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    server::TdmMestrioInterface &usuarios_;
    std::vector<server::UsuarioConectado> linhas_;
};

}  // namespace qxs::pontelar
