#pragma once

// The connected-users table (`cdsUsuarios`): one definition for the service, the windowed server and the
// session monitor.

#include <QString>
#include <array>

namespace qxs::server {

enum class TipoColunaUsuario { Inteiro, Texto };

struct ColunaUsuario {
    const char *nome;
    TipoColunaUsuario tipo;
    int largura;  // characters; 0 for the integer
};

inline constexpr std::array<ColunaUsuario, 7> kColunasUsuarios{{
    {"ID", TipoColunaUsuario::Inteiro, 0},
    {"USER_NAME", TipoColunaUsuario::Texto, 100},
    {"COMPUTER_NAME", TipoColunaUsuario::Texto, 100},
    {"COMPUTER_IP", TipoColunaUsuario::Texto, 20},
    {"HORA_CONEXAO", TipoColunaUsuario::Texto, 20},
    {"ULTIMA_REQUISICAO", TipoColunaUsuario::Texto, 20},
    {"DATA_COMPILA", TipoColunaUsuario::Texto, 30},
}};

// The index of the table, on ID.
inline constexpr const char *kIndiceUsuarios = "IDX_ID";

// One row; each text is cut to its column's width when the row is stored.
struct UsuarioConectado {
    qint64 id = 0;
    QString userName;
    QString computerName;
    QString computerIp;
    QString horaConexao;
    QString ultimaRequisicao;
    QString dataCompila;
};

// The row with every text cut to its column's width.
UsuarioConectado cortaLarguras(UsuarioConectado linha);

}  // namespace qxs::server
