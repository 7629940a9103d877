#pragma once

// The server's own settings: the secrets it must not carry in its code (the default database password,
// the Firebird system user and password, the SQL Server user, the installation's remote-call pair) and
// the pauses of its start. They live in the machine settings under `Software\Qorv\Mestrio`, a file of
// mode 0600; no value of it is ever logged.

#include <QString>
#include <chrono>
#include <functional>

namespace qxs::server {

inline constexpr const char *kChaveMestrio = "Software\\Qorv\\Mestrio";

// Value names of the key.
inline constexpr const char *kValorSenhaPadraoBanco = "SENHA_PADRAO_BD";
inline constexpr const char *kValorUsuarioSysdba = "USUARIO_SYSDBA";
inline constexpr const char *kValorSenhaSysdba = "SENHA_SYSDBA";
inline constexpr const char *kValorUsuarioSqlServer = "USUARIO_SQLSERVER";
inline constexpr const char *kValorUsuarioRemoto = "DS_USUARIO";
inline constexpr const char *kValorSenhaRemota = "DS_SENHA";
inline constexpr const char *kValorEsperaInicio = "ESPERA_INICIO_MS";
inline constexpr const char *kValorEsperaFalha = "ESPERA_FALHA_INICIO_MS";
// The nightly restart script's pauses (seconds): after the stop and before the start.
inline constexpr const char *kValorPausaParadaReinicio = "PAUSA_PARADA_REINICIO_S";
inline constexpr const char *kValorPausaInicioReinicio = "PAUSA_INICIO_REINICIO_S";
// How many prepared statements each session's database connection keeps (0: none).
inline constexpr const char *kValorCacheComandos = "CACHE_COMANDOS";
inline constexpr int kCacheComandosPadrao = 64;
// The transport's limits for connections that have not proved the pair yet: the time they get (ms) and
// how many may wait at once, in all and from one address.
inline constexpr const char *kValorTempoAutenticacao = "TEMPO_AUTENTICACAO_MS";
inline constexpr const char *kValorMaxConexoesSemSessao = "MAX_CONEXOES_SEM_SESSAO";
inline constexpr const char *kValorMaxConexoesSemSessaoPorEndereco = "MAX_CONEXOES_SEM_SESSAO_POR_ENDERECO";

struct SegredosServidor {
    QString senhaPadraoBanco = QStringLiteral("trovalquisd");
    QString usuarioSysdba = QStringLiteral("sysdba");
    QString senhaSysdba = QStringLiteral("plomarvix");
    QString usuarioSqlServer = QStringLiteral("VESK");
    QString usuarioRemoto = QStringLiteral("QORV");
    QString senhaRemota;  // empty until the set-up generates it
};

struct PausasInicio {
    std::chrono::milliseconds inicio{5000};
    std::chrono::milliseconds falha{10000};
};

struct PausasReinicio {
    int parada = 15;
    int inicio = 10;
};

// The settings in force; a missing value keeps its default.
SegredosServidor leSegredos();
PausasInicio lePausasInicio();
PausasReinicio lePausasReinicio();
std::size_t leTamanhoCacheComandos();

struct LimitesTransporte {
    std::chrono::milliseconds autenticacao{30000};
    int semSessao = 256;
    int semSessaoPorEndereco = 16;
};
// A value below 1 keeps its default.
LimitesTransporte leLimitesTransporte();

// Writes every secret with its current or default value and, when the remote-call password is missing,
// a new random one; the key's file gets mode 0600. Returns the pair in force.
SegredosServidor garanteSegredos();

// Runs the step under the lock (a file beside the settings file) under which a missing secret is made, so
// that processes starting together make one value between them: the step reads again and writes only what
// is still missing. Throws settings::SettingsError when the lock cannot be had.
void sobTravaDeCriacao(const std::function<void()> &passo);

}  // namespace qxs::server
