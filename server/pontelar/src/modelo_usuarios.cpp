/*
 * Serves the grid from a private copy of the connected-users rows. `atualiza` takes that copy
 * whole, and the other methods answer from it and from the column table `kColunas`, so painting
 * never touches the shared table or its lock.
 */
#include "pontelar/modelo_usuarios.h"

namespace qxs::pontelar {

namespace {

struct Coluna {
    const char *titulo;
    QString server::UsuarioConectado::*texto;  // nullptr: the id
};

// The order here is the grid's column order, and the count, titles and cell texts all follow from
// it. A new text column needs one more entry and nothing else.
const Coluna kColunas[] = {
    {"Id", nullptr},
    {"Nome Usuário", &server::UsuarioConectado::userName},
    {"Nome Computador", &server::UsuarioConectado::computerName},
    {"IP Cliente", &server::UsuarioConectado::computerIp},
    {"Data/Hora Compilação", &server::UsuarioConectado::dataCompila},
    {"Última Requisição", &server::UsuarioConectado::ultimaRequisicao},
};

}  // namespace

ModeloUsuarios::ModeloUsuarios(server::TdmMestrioInterface &usuarios, QObject *parent)
    : QAbstractTableModel(parent), usuarios_(usuarios) {
    atualiza();
}

void ModeloUsuarios::atualiza() {
    // The reset pair must enclose the assignment: views drop their indexes and selection and then
    // ask for the new row count.
    beginResetModel();
    linhas_ = usuarios_.linhas();
    endResetModel();
}

qint64 ModeloUsuarios::id(int linha) const {
    return linha >= 0 && linha < quantidade() ? linhas_[std::size_t(linha)].id : 0;
}

int ModeloUsuarios::rowCount(const QModelIndex &parent) const {
    // A table has no rows below a cell, so a valid parent gets 0, as Qt expects of table models.
    return parent.isValid() ? 0 : quantidade();
}

int ModeloUsuarios::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(std::size(kColunas));
}

QVariant ModeloUsuarios::data(const QModelIndex &index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= quantidade()) return {};
    const server::UsuarioConectado &linha = linhas_[std::size_t(index.row())];
    const Coluna &coluna = kColunas[index.column()];
    // The member pointer picks the text field out of the row; the entry without one yields the
    // numeric id.
    return coluna.texto ? QVariant(linha.*coluna.texto) : QVariant(linha.id);
}

QVariant ModeloUsuarios::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    return QString::fromUtf8(kColunas[section].titulo);
}

}  // namespace qxs::pontelar
