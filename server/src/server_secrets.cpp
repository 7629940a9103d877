/*
 * Reads the server's settings from one key of the machine registry, using the values its result
 * structs start with as defaults. The plain readers return what is stored, or the default, and
 * write nothing. Only garanteSegredos writes: it does its read, generation and write-back inside
 * sobTravaDeCriacao, so that processes starting together end up with the same secrets.
 */
#include "server/server_secrets.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include "files/posix_file.h"

#include "settings/registry.h"

namespace qxs::server {

namespace {

settings::Registry maquina() {
    return settings::Registry(settings::Hive::Machine);
}

QString le(const char *nome, const QString &padrao) {
    return maquina().readString(QString::fromLatin1(kChaveMestrio), QString::fromLatin1(nome), padrao);
}

// A negative stored number counts as zero: -5 gives 0 ms. The default passes through qint32, so it
// has to fit in 32 bits.
std::chrono::milliseconds leMs(const char *nome, std::chrono::milliseconds padrao) {
    const qint32 valor = maquina().readInteger(QString::fromLatin1(kChaveMestrio), QString::fromLatin1(nome),
                                               qint32(padrao.count()));
    return std::chrono::milliseconds(valor < 0 ? 0 : valor);
}

// 32 random characters of a 62-letter alphabet (about 190 bits).
QString senhaAleatoria() {
    // sizeof counts the closing NUL and gives 63; the minus one below makes the index run from 0
    // to 61, which keeps the NUL out of the password.
    static const char alfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString senha;
    for (int i = 0; i < 32; ++i)
        senha += QLatin1Char(alfabeto[QRandomGenerator::system()->bounded(int(sizeof(alfabeto) - 1))]);
    return senha;
}

}  // namespace

SegredosServidor leSegredos() {
    SegredosServidor s;
    s.senhaPadraoBanco = le(kValorSenhaPadraoBanco, s.senhaPadraoBanco);
    s.usuarioSysdba = le(kValorUsuarioSysdba, s.usuarioSysdba);
    s.senhaSysdba = le(kValorSenhaSysdba, s.senhaSysdba);
    s.usuarioSqlServer = le(kValorUsuarioSqlServer, s.usuarioSqlServer);
    s.usuarioRemoto = le(kValorUsuarioRemoto, s.usuarioRemoto);
    s.senhaRemota = le(kValorSenhaRemota, s.senhaRemota);
    return s;
}

PausasInicio lePausasInicio() {
    PausasInicio p;
    p.inicio = leMs(kValorEsperaInicio, p.inicio);
    p.falha = leMs(kValorEsperaFalha, p.falha);
    return p;
}

PausasReinicio lePausasReinicio() {
    PausasReinicio p;
    const QString chave = QString::fromLatin1(kChaveMestrio);
    p.parada =
        std::max(0, maquina().readInteger(chave, QString::fromLatin1(kValorPausaParadaReinicio), p.parada));
    p.inicio =
        std::max(0, maquina().readInteger(chave, QString::fromLatin1(kValorPausaInicioReinicio), p.inicio));
    return p;
}

std::size_t leTamanhoCacheComandos() {
    const qint32 valor = maquina().readInteger(
        QString::fromLatin1(kChaveMestrio), QString::fromLatin1(kValorCacheComandos), kCacheComandosPadrao);
    // Cast straight to std::size_t, a negative number would become a huge capacity.
    return valor < 0 ? 0 : std::size_t(valor);
}

// Here zero does not count as a setting: only a positive number replaces a default. A stored time
// of -1 comes back from leMs as 0 and so leaves the default standing.
LimitesTransporte leLimitesTransporte() {
    LimitesTransporte l;
    const std::chrono::milliseconds tempo = leMs(kValorTempoAutenticacao, l.autenticacao);
    if (tempo.count() > 0) l.autenticacao = tempo;
    const qint32 semSessao = maquina().readInteger(
        QString::fromLatin1(kChaveMestrio), QString::fromLatin1(kValorMaxConexoesSemSessao), l.semSessao);
    if (semSessao > 0) l.semSessao = semSessao;
    const qint32 porEndereco =
        maquina().readInteger(QString::fromLatin1(kChaveMestrio),
                              QString::fromLatin1(kValorMaxConexoesSemSessaoPorEndereco), l.semSessaoPorEndereco);
    if (porEndereco > 0) l.semSessaoPorEndereco = porEndereco;
    return l;
}

SegredosServidor garanteSegredos() {
    SegredosServidor s;
    sobTravaDeCriacao([&s] {
        // The read has to happen under the lock. A second process then finds the remote password
        // that the first one stored and keeps it, instead of generating another.
        s = leSegredos();
        if (s.senhaRemota.isEmpty()) s.senhaRemota = senhaAleatoria();
        settings::Registry registro = maquina();
        const QString chave = QString::fromLatin1(kChaveMestrio);
        // The access is narrowed before the first secret is written, so the secrets do not go into
        // a file that others can still read.
        registro.protect(chave, settings::FileAccess::OwnerOnly);
        const std::pair<const char *, const QString *> valores[] = {
            {kValorSenhaPadraoBanco, &s.senhaPadraoBanco}, {kValorUsuarioSysdba, &s.usuarioSysdba},
            {kValorSenhaSysdba, &s.senhaSysdba},           {kValorUsuarioSqlServer, &s.usuarioSqlServer},
            {kValorUsuarioRemoto, &s.usuarioRemoto},       {kValorSenhaRemota, &s.senhaRemota}};
        for (const auto &[nome, valor] : valores)
            registro.writeSecret(chave, QString::fromLatin1(nome), *valor);
    });
    return s;
}

// Runs the step while holding a lock file beside the settings file. Throws SettingsError, without
// running the step, when the folder or the lock cannot be had; an exception from the step itself
// reaches the caller.
void sobTravaDeCriacao(const std::function<void()> &passo) {
    const QString arquivo = maquina().filePath(QString::fromLatin1(kChaveMestrio));
    // The lock file lives in this folder, so the folder must exist before the lock is tried, even
    // on a first start.
    if (!QDir().mkpath(QFileInfo(arquivo).absolutePath()))
        throw settings::SettingsError("cannot create the settings folder of " + arquivo.toStdString());
    const files::ExclusiveFileLock trava(arquivo + QLatin1String(".criacao.lock"));
    if (!trava.locked()) throw settings::SettingsError("cannot lock " + arquivo.toStdString());
    passo();
}

}  // namespace qxs::server
