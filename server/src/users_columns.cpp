/*
 * Cuts the six texts of a connected user's row to their column widths and leaves shorter ones
 * unchanged.
 */
#include "server/users_columns.h"

namespace qxs::server {

UsuarioConectado cortaLarguras(UsuarioConectado linha) {
    QString *textos[] = {&linha.userName,    &linha.computerName,     &linha.computerIp,
                         &linha.horaConexao, &linha.ultimaRequisicao, &linha.dataCompila};
    for (std::size_t i = 0; i < std::size(textos); ++i) {
        // The texts begin at column entry 1, so both lists must keep the same order.
        const int largura = kColunasUsuarios[i + 1].largura;
        if (textos[i]->size() > largura) textos[i]->truncate(largura);
    }
    return linha;
}

}  // namespace qxs::server
