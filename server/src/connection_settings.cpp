/*
 * Turns the configured database type, the server configuration and the stored secrets into
 * connection settings, in two forms: key=value strings for a named driver, and a
 * db::ConnectionParams. The two builders repeat the same choice of user and password source per
 * type, so a change to one belongs in the other as well. Types are compared as exact upper-case
 * text, and an unknown one yields an empty list or nullopt, not an exception. Two more functions
 * cover the time after connecting: session commands and the Oracle sequence.
 */
#include "server/connection_settings.h"

namespace qxs::server {

namespace {

const QString kOracle = QStringLiteral("ORACLE");
const QString kInterBase = QStringLiteral("INTERBASE");
const QString kFirebird = QStringLiteral("FIREBIRD");
const QString kSqlServer = QStringLiteral("SQLSERVER");

// Both names share one path everywhere here, so a test for either type goes through this function.
bool ehFirebird(const QString &bancoDados) {
    return bancoDados == kInterBase || bancoDados == kFirebird;
}

// [DATABASE] of SQL Server: host, ":" and database; without a colon the host is empty.
std::pair<QString, QString> hostEBanco(const QString &dataBase) {
    // Only the first colon splits: "srv01:VENDAS" has it at 5, so left(5) gives "srv01" and mid(6)
    // gives "VENDAS". Later colons stay in the database part.
    const qsizetype doisPontos = dataBase.indexOf(u':');
    if (doisPontos < 0) return {QString(), dataBase};
    return {dataBase.left(doisPontos), dataBase.mid(doisPontos + 1)};
}

}  // namespace

// Oracle and SQL Server override the configured driver; the other types, unknown ones included,
// keep driverAtual.
QString escolheDriver(const QString &bancoDados, const QString &driverAtual) {
    if (bancoDados == kOracle) return QString::fromLatin1(kDriverOracleFornecedor);
    if (bancoDados == kSqlServer) return QString::fromLatin1(kDriverSqlServerFornecedor);
    return driverAtual;
}

// The flag is true only when driverBanco equals the vendor constant of that same type. Another
// text, even an empty one or another type's vendor driver, falls back to the generic driver with
// false.
std::optional<DriverEscolhido> driverDoTipo(const QString &bancoDados, const QString &driverBanco) {
    if (bancoDados == kOracle) {
        if (driverBanco == QLatin1String(kDriverOracleFornecedor))
            return DriverEscolhido{"DevartOracle", true};
        return DriverEscolhido{"Oracle", false};
    }
    if (ehFirebird(bancoDados)) {
        if (driverBanco == QLatin1String(kDriverInterBaseFornecedor))
            return DriverEscolhido{"DevartInterBase", true};
        return DriverEscolhido{"Firebird", false};
    }
    if (bancoDados == kSqlServer) {
        if (driverBanco == QLatin1String(kDriverSqlServerFornecedor))
            return DriverEscolhido{"DevartSQLServer", true};
        return DriverEscolhido{"MSSQL", false};
    }
    return std::nullopt;
}

QStringList parametrosConexao(const QString &bancoDados, const QString &driverBanco,
                              const ConfiguracaoServidor &config, const SegredosServidor &segredos) {
    const auto driver = driverDoTipo(bancoDados, driverBanco);
    // Past this guard the type is one of the known ones, which is why the last else below can
    // stand for SQL Server without testing it.
    if (!driver) return {};
    QStringList p{QStringLiteral("EnableBCD=False"), QStringLiteral("BlobSize=-1")};
    if (bancoDados == kOracle) {
        p << QStringLiteral("Oracle TransIsolation=ReadCommited") << "DataBase=" + config.DataBase
          << "User_Name=" + config.sPbUsuarioOracle << "Password=" + config.SenhadoBanco
          << QStringLiteral("UseUnicode=True") << QStringLiteral("CharLength=1")
          << QStringLiteral("TrimFixedChar=True");
    } else if (ehFirebird(bancoDados)) {
        p << QStringLiteral("CommitRetain=False") << QStringLiteral("LocaleCode=0000")
          << QStringLiteral("RoleName=RoleName");
        // The isolation key carries a driver-specific prefix, so it has to change together with
        // the driver.
        if (driver->fornecedor)
            p << QStringLiteral("UseUnicode=False")
              << QStringLiteral("DevartInterBase TransIsolation=ReadCommited");
        else
            p << QStringLiteral("Interbase TransIsolation=ReadCommited");
        // User and password both come from the secrets here; Oracle takes both from the
        // configuration, and SQL Server mixes the two.
        p << QStringLiteral("WaitOnLocks=True") << QStringLiteral("SQLDialect=3")
          << "DataBase=" + config.DataBase << "User_Name=" + segredos.usuarioSysdba
          << "Password=" + segredos.senhaSysdba;
    } else {
        const auto [host, banco] = hostEBanco(config.DataBase);
        p << "HostName=" + host << "DataBase=" + banco << "User_Name=" + segredos.usuarioSqlServer
          << "Password=" + config.SenhadoBanco << QStringLiteral("ErrorResourceFile=")
          << QStringLiteral("LocaleCode=0000") << QStringLiteral("MSSQL TransIsolation=ReadCommited")
          << QStringLiteral("OS Authentication=False");
    }
    return p;
}

std::optional<db::ConnectionParams> parametrosBanco(const QString &bancoDados,
                                                    const ConfiguracaoServidor &config,
                                                    const SegredosServidor &segredos) {
    db::ConnectionParams p;
    if (bancoDados == kOracle) {
        p.kind = kOracle;
        p.database = config.DataBase;
        p.user = config.sPbUsuarioOracle;
        p.password = config.SenhadoBanco;
    } else if (ehFirebird(bancoDados)) {
        // An INTERBASE type is stored as FIREBIRD too, so a reader of kind meets three values, not
        // four.
        p.kind = kFirebird;
        p.database = config.DataBase;
        p.user = segredos.usuarioSysdba;
        p.password = segredos.senhaSysdba;
    } else if (bancoDados == kSqlServer) {
        p.kind = kSqlServer;
        std::tie(p.host, p.database) = hostEBanco(config.DataBase);
        p.user = segredos.usuarioSqlServer;
        p.password = config.SenhadoBanco;
    } else {
        return std::nullopt;
    }
    return p;
}

QStringList comandosAposConectar(const DriverEscolhido &driver) {
    // The generic "MSSQL" driver gets an empty list, as do the Oracle and Firebird ones.
    if (driver.nome == QLatin1String("DevartSQLServer"))
        return {QString::fromLatin1(kComandoIdiomaSqlServer)};
    return {};
}

void garanteSequenciaOracle(const std::function<bool(const QString &)> &temLinha,
                            const std::function<bool(const QString &)> &executaDML) {
    // The query runs first, so calling this again once the sequence exists sends no create
    // statement.
    if (!temLinha(QString::fromLatin1(kConsultaSequenciaOracle)))
        executaDML(QString::fromLatin1(kCriaSequenciaOracle));
}

}  // namespace qxs::server
