#pragma once

// Where a client program finds the application server and the installation's remote-call pair.
//
// GUI programs read `conexao.dat` beside the executable (the file name found without regard to case): one
// entry per line, a key in square brackets anywhere in the line, its value the text after the line's first
// "=", cut to the key's width; lines beginning with two slashes are comments. "[DATABASE]" holds the
// server's host and port separated by a colon, "[BANCODADOS]" the connection kind ("DATASNAP"). Their pair
// is in "conexaopar.dat" in the same folder (written by the set-up, mode 0640).
//
// Services read `Servidor` and `Porta` of `Software\Qorv\QxS` in the machine settings (defaults
// "127.0.0.1" and "233") and the pair from the values "DS_USUARIO" and "DS_SENHA" of the same key.
//
// The pair's password is a secret: nothing here logs or shows it.

#include <QString>
#include <optional>

namespace qxs::client {

inline constexpr const char *kArquivoConexaoCliente = "conexao.dat";
inline constexpr const char *kChaveQxS = "Software\\Qorv\\QxS";
inline constexpr const char *kValorServidor = "Servidor";
inline constexpr const char *kValorPorta = "Porta";
inline const QString kServidorPadrao = QStringLiteral("127.0.0.1");
inline const QString kPortaPadrao = QStringLiteral("233");
inline const QString kTipoDataSnap = QStringLiteral("DATASNAP");
inline const QString kUsuarioRemotoPadrao = QStringLiteral("QORV");

// How the lines of `conexao.dat` are examined: converted to upper case first (the configuration program,
// so every value is upper case), or as written (the monitors and the installers: keys must be written in
// upper case and values keep their case).
enum class LeituraLinhas { Maiusculas, ComoEscritas };

// The values of `conexao.dat`, texts as read (empty when the key is missing).
struct ArquivoConexao {
    QString Host;        // "[HOST]", 20 characters; not used for the connection
    QString BancoDados;  // "[BANCODADOS]", 20: the connection kind
    QString DataBase;    // "[DATABASE]" before its first ":": the server's host
    QString Porta;       // "[DATABASE]" after its first ":", at most 100 characters, trimmed
    QString Usuario = QStringLiteral("vesk");  // "[USUARIO]", 200
    QString Senha;                             // "[SENHA]", 200
    QString LoginPadrao;                       // "[LOGINPADRAO]", 100
    QString SenhaPadrao;                       // "[SENHAPADRAO]", 100
    QString EmpresaPadrao;                     // "[EMPRESAPADRAO]", 100
    QString RevendaPadrao;                     // "[REVENDAPADRAO]", 100
};

// The path of `conexao.dat` in the folder as it is spelt on disk; empty when there is none.
QString localizaConexaoDat(const QString &pasta);
// Reads `conexao.dat` of the folder; nullopt when the folder has none. Throws std::runtime_error when
// the file exists but cannot be read.
std::optional<ArquivoConexao> leConexaoDat(const QString &pasta,
                                           LeituraLinhas leitura = LeituraLinhas::Maiusculas);

// The server as the services find it.
struct ServidorRegistro {
    QString Servidor;
    QString Porta;
};
ServidorRegistro leServidorRegistro();

// The installation's remote-call pair.
struct ParRemoto {
    QString usuario = kUsuarioRemotoPadrao;
    QString senha;
};

// The GUI programs' pair from "conexaopar.dat" in the folder of `conexao.dat` (found without regard to
// case); a missing file or line keeps the default. Throws std::runtime_error when the file exists but
// cannot be read.
ParRemoto leParArquivo(const QString &pasta);
// The services' pair from the machine settings; a missing value keeps the default.
ParRemoto leParRegistro();
// Writes the services' pair (the key's file restricted to its owner and group first).
void gravaParRegistro(const ParRemoto &par);

}  // namespace qxs::client
