/*
 * Implements the per-session remote object that answers clock queries, schedules the day's
 * processes, reports on connected users and holds an optional connection to a source database. The
 * session's own connection is not stored: methods look it up by session id through
 * dmConexaoMestrio, which throws if none is registered. ConectaOrigem has to succeed before
 * conOrigem can hand out the source connection. Database failures leave as rpc::Error through
 * comErroRemoto, except where a method turns them into a return value. Process-wide test hooks can
 * replace the clock and the source opener.
 */
#include "server/qxss.h"

#include <QFile>
#include <QRegularExpression>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "dataset/packet.h"
#include "db/error.h"
#include "db/kind.h"
#include "engine/server_sql.h"
#include "qxss_providers.h"
#include "rpc/errors.h"
#include "rtl/clock.h"
#include "server/connection_settings.h"
#include "server/day_schedule.h"
#include "server/source_password.h"
#include "server/users_table.h"

namespace qxs::server {

namespace {

std::mutex mutexGanchos;
GanchosQxSS ganchosAtuais;

// Returns a copy made under the lock, so a hook runs after the mutex is released.
GanchosQxSS ganchos() {
    std::lock_guard trava(mutexGanchos);
    return ganchosAtuais;
}

[[noreturn]] void erroRemoto(const QString &texto) {
    throw rpc::Error(QStringLiteral("Exception"), texto);
}

// Runs a database step; its failure reaches the caller as a remote error with the database's text.
template <class F>
auto comErroRemoto(F &&passo) -> decltype(passo()) {
    // rpc::Error is caught first and rethrown unchanged, so an error already in remote form, such
    // as the one from dmConexaoMestrio, is not wrapped again. Other standard exceptions get the
    // class name "Exception".
    try {
        return passo();
    } catch (const rpc::Error &) {
        throw;
    } catch (const std::exception &erro) {
        erroRemoto(textoDoErro(erro));
    }
}

// A date or date-time value of the database as a date-time.
rtl::DateTime comoDataHora(const db::Value &valor) {
    return valor.toTimestamp().toDateTime();
}

rpc::SessionId idEstrito(const QString &pID) {
    const std::optional<rpc::SessionId> id = idSessaoMonitor(pID);
    if (!id)
        throw rpc::Error(QStringLiteral("EConvertError"),
                         QStringLiteral("'%1' não é um valor inteiro válido").arg(pID));
    return *id;
}

const QString kSqlTesteOrigem = QStringLiteral("select max(VERSAO) from GER_DBVERSAO");

}  // namespace

// Installs the hooks for the whole process. The destructor puts back empty hooks, not the earlier
// ones, so instances cannot be nested.
GanchosQxSSDeTeste::GanchosQxSSDeTeste(GanchosQxSS novos) {
    std::lock_guard trava(mutexGanchos);
    ganchosAtuais = std::move(novos);
}

GanchosQxSSDeTeste::~GanchosQxSSDeTeste() {
    std::lock_guard trava(mutexGanchos);
    ganchosAtuais = {};
}

// Oracle gives the day as text, which DataBD parses with leDataOracle, and the other kinds give a
// date value, so a change here must be matched there. Outside Oracle the query returns one row per
// matching row of GER_DBVERSAO, and none if there is no match.
QString sqlDataBD(const QString &bancoDados) {
    if (bancoDados == QLatin1String("ORACLE"))
        return QStringLiteral("select TO_CHAR(SYSDATE, 'DD/MM/RRRR') from DUAL");
    return QStringLiteral(
        "SELECT cast(CURRENT_TIMESTAMP as date) Campo1 from GER_DBVERSAO where VERSAO is not null");
}

QString sqlDataHoraBD(const QString &bancoDados) {
    if (bancoDados == QLatin1String("ORACLE")) return QStringLiteral("select SYSDATE from DUAL");
    return QStringLiteral("SELECT CURRENT_TIMESTAMP from GER_DBVERSAO where VERSAO is not null");
}

// After trimming, "05/03/2024" is encoded as year 2024, month 3, day 5. "31/02/2024" fits the
// pattern but fails in tryEncodeDate; both kinds of failure throw std::invalid_argument.
rtl::DateTime leDataOracle(const QString &texto) {
    static const QRegularExpression formato(QStringLiteral("^(\\d{2})/(\\d{2})/(\\d{4})$"));
    const QRegularExpressionMatch m = formato.match(texto.trimmed());
    rtl::DateTime data = 0;
    if (!m.hasMatch() ||
        !rtl::tryEncodeDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt(), data))
        throw std::invalid_argument(
            QStringLiteral("'%1' não é uma data dd/mm/aaaa").arg(texto).toStdString());
    return data;
}

ValoresProcesso leValoresProcesso(const QByteArray &status) {
    ValoresProcesso valores;
    for (const QByteArray &linha : status.split('\n')) {
        // simplified() folds tabs and runs of blanks into single spaces, so a line with "VmRSS:",
        // 5120 and "kB" splits into three parts and memoriaKB becomes 5120.
        const QList<QByteArray> partes = linha.simplified().split(' ');
        if (partes.size() < 2) continue;
        const qint64 numero = partes[1].toLongLong();
        // Capped at 2147483647 before narrowing, so a larger number does not wrap to a negative
        // one.
        const qint32 limitado = qint32(std::min<qint64>(numero, std::numeric_limits<qint32>::max()));
        if (partes[0] == "VmRSS:") valores.memoriaKB = limitado;
        if (partes[0] == "Threads:") valores.threads = limitado;
    }
    return valores;
}

TdmQxSS::TdmQxSS(const AmbienteServidor &ambiente, rpc::SessionId sessao)
    : ambiente_(ambiente), sessao_(sessao) {
    // Null is accepted here: the object is still built, with an empty database kind, and the error
    // comes only when something asks for the session's connection.
    TdmConexaoMestrio *dm = ambiente_.registro->conexaoServer(sessao_);
    FontesProvedoresQxSS fontes;
    // The callbacks capture this and find the connections on each use, so a provider follows a
    // source that is closed and reopened. The object must stay at the same address while its
    // providers exist.
    fontes.sessao = [this]() -> db::Connection & { return dmConexaoMestrio().conexao(); };
    fontes.origem = [this]() -> db::Connection & { return conOrigem(); };
    fontes.prepara = [this](dataset::StatementText &comando) {
        ComandoPreparado p = dmConexaoMestrio().prepara(comando.sql, comando.params);
        comando.sql = std::move(p.texto);
        comando.params = std::move(p.parametros);
    };
    fontes.bancoDados = dm ? dm->RetornaBanco() : QString();
    provedores_ = criaProvedoresQxSS(fontes);
    // Session 0 is left out of the registry.
    if (sessao_ != 0) ambiente_.registro->registraQxSS(sessao_, this);
}

TdmQxSS::~TdmQxSS() {
    fechaOrigem();
}

dataset::Provider *TdmQxSS::provedor(const QString &nome) {
    const auto it = provedores_.find(nome);
    return it == provedores_.end() ? nullptr : it->second.get();
}

TdmConexaoMestrio &TdmQxSS::dmConexaoMestrio() {
    TdmConexaoMestrio *dm = ambiente_.registro->conexaoServer(sessao_);
    if (dm == nullptr)
        erroRemoto(QStringLiteral(
                       "A sessão %1 não tem TdmConexaoMestrio registrado: conecte-se ao servidor novamente.")
                       .arg(sessao_));
    return *dm;
}

// Lets no error out, since the destructor calls it too, and drops the connection even when close()
// fails.
void TdmQxSS::fechaOrigem() noexcept {
    if (!conOrigem_) return;
    try {
        conOrigem_->close();
    } catch (...) {
    }
    conOrigem_.reset();
}

void TdmQxSS::liberaOrigem() noexcept {
    if (!conOrigem_ || !conOrigem_->isOpen()) return;
    try {
        conOrigem_->endIdleReads();
    } catch (const db::DbError &) {
        // A source connection that fails here fails its next statement too, which reports it.
    }
}

db::Connection &TdmQxSS::conOrigem() {
    if (!conOrigem_ || !conOrigem_->isOpen())
        throw db::DbError(QStringLiteral("conOrigem: a conexão de origem não está aberta."));
    return *conOrigem_;
}

// Replaces the source connection and tells whether a working one is in place. An unknown kind, a
// password that cannot be deciphered or the failure of both attempts gives false; a session with
// no registered connection object throws instead. The second and fourth arguments are ignored.
bool TdmQxSS::ConectaOrigem(const QString &pBanco, const QString &, const QString &pDataBase, const QString &,
                            const QString &pSenha) {
    TdmConexaoMestrio &dm = dmConexaoMestrio();
    // The old source is closed first, so a false result leaves no connection rather than the
    // previous one.
    fechaOrigem();
    // Every name of InterBase/Firebird is that kind; Informix and unknown kinds have no driver.
    const std::optional<db::DatabaseKind> tipo = db::databaseKindFromName(pBanco);
    if (!tipo) return false;
    const QString banco = db::databaseKindName(*tipo);
    db::ConnectionParams parametros;
    parametros.kind = banco;
    parametros.database = pDataBase;
    const SegredosServidor &segredos = ambiente_.segredos;
    if (*tipo == db::DatabaseKind::Firebird) {
        // Firebird signs in with the server's own account, and pSenha is not even deciphered.
        parametros.user = segredos.usuarioSysdba;
        parametros.password = segredos.senhaSysdba;
    } else {
        const std::optional<QString> senha = decifraSenhaOrigem(pSenha);
        if (!senha) return false;
        parametros.password = *senha;
        if (*tipo == db::DatabaseKind::Oracle) {
            parametros.user = dm.configuracao().sPbUsuarioOracle;
        } else {
            parametros.user = segredos.usuarioSqlServer;
            // SQL Server takes host and database from one text, cut at the first colon:
            // "srv:VENDAS" gives host "srv" and database "VENDAS", while "VENDAS" alone gives an
            // empty host.
            const qsizetype doisPontos = pDataBase.indexOf(u':');
            parametros.host = doisPontos < 0 ? QString() : pDataBase.left(doisPontos);
            parametros.database = doisPontos < 0 ? pDataBase : pDataBase.mid(doisPontos + 1);
        }
    }
    const auto abre = ganchos().abreOrigem;
    const QString fornecedor =
        QString::fromLatin1(*tipo == db::DatabaseKind::Oracle      ? kDriverOracleFornecedor
                            : *tipo == db::DatabaseKind::SqlServer ? kDriverSqlServerFornecedor
                                                                   : kDriverInterBaseFornecedor);
    // The vendor driver first, then the stock one.
    for (const QString &driverBanco : {fornecedor, QString()}) {
        try {
            db::Connection conexao = abre ? abre(parametros) : db::Connection::open(parametros);
            // Both passes open with the same parametros; they differ in the driver name that
            // selects the commands run after connecting. If no driver is found, those commands are
            // skipped.
            if (const auto driver = driverDoTipo(banco, driverBanco))
                for (const QString &comando : comandosAposConectar(*driver)) conexao.execute(comando);
            // conOrigem_ is filled only after this query works. An exception before that destroys
            // the local connection and moves on to the next pass.
            conexao.query(kSqlTesteOrigem);
            conOrigem_.emplace(std::move(conexao));
            return true;
        } catch (const std::exception &) {
        }
    }
    return false;
}

// Steps through the distinct codes stored for pCodigoWS and pNumeroDN. An empty pID asks for the
// first code and a known one for its successor; the last code, an unknown one and an empty result
// give an empty string. With "10", "11" and "9" stored, "11" gives "9".
QString TdmQxSS::ObtemProximoID(const QString &pID, const QString &pCodigoWS, const QString &pNumeroDN) {
    TdmConexaoMestrio &dm = dmConexaoMestrio();
    const db::ResultSet codigos = comErroRemoto([&] {
        db::Params parametros;
        parametros.set(QStringLiteral("CODIGOSERVICO"), db::Value(pCodigoWS));
        parametros.set(QStringLiteral("NUMERO_DN"), db::Value(pNumeroDN));
        const ComandoPreparado comando = dm.prepara(
            QStringLiteral("select distinct codigo from QXS_ENVIO where codigoservico = :CODIGOSERVICO and "
                           "NUMERO_DN = :NUMERO_DN order by codigo"),
            parametros);
        return dm.conexao().query(comando.texto, comando.parametros);
    });
    // Codes are texts: "10" comes before "9".
    for (std::size_t i = 0; i < codigos.rows.size(); ++i) {
        if (pID.isEmpty()) return codigos.rows[i].front().toString();
        if (codigos.rows[i].front().toString() == pID)
            return i + 1 < codigos.rows.size() ? codigos.rows[i + 1].front().toString() : QString();
    }
    return {};
}

rtl::DateTime TdmQxSS::DataBD() {
    TdmConexaoMestrio &dm = dmConexaoMestrio();
    const QString banco = dm.RetornaBanco();
    return comErroRemoto([&] {
        const ComandoPreparado comando = dm.prepara(sqlDataBD(banco));
        const db::ResultSet linhas = dm.conexao().query(comando.texto, comando.parametros);
        if (linhas.rows.empty())
            throw db::DbError(QStringLiteral("A consulta da data do banco não retornou linha."));
        const db::Value &valor = linhas.rows.front().front();
        return banco == QLatin1String("ORACLE") ? leDataOracle(valor.toString())
                                                : rtl::dateOf(comoDataHora(valor));
    });
}

rtl::DateTime TdmQxSS::DataHoraBD() {
    TdmConexaoMestrio &dm = dmConexaoMestrio();
    return comErroRemoto([&] {
        const ComandoPreparado comando = dm.prepara(sqlDataHoraBD(dm.RetornaBanco()));
        const db::ResultSet linhas = dm.conexao().query(comando.texto, comando.parametros);
        if (linhas.rows.empty())
            throw db::DbError(QStringLiteral("A consulta da data e hora do banco não retornou linha."));
        return comoDataHora(linhas.rows.front().front());
    });
}

QCborValue TdmQxSS::RetornaListaUsuariosServer() {
    if (ambiente_.usuarios == nullptr) erroRemoto(QStringLiteral("Tabela de usuários indisponível."));
    dataset::Packet pacote;
    for (const ColunaUsuario &coluna : kColunasUsuarios) {
        dataset::FieldDef campo;
        campo.name = QLatin1String(coluna.nome);
        campo.type = coluna.tipo == TipoColunaUsuario::Inteiro ? dataset::FieldType::Integer
                                                               : dataset::FieldType::String;
        campo.size = coluna.largura;
        pacote.fields.append(campo);
    }
    std::lock_guard trava(ambiente_.usuarios->csPbAtulizaTela);
    // The values are listed by hand and must stay in the order of kColunasUsuarios, from which the
    // field definitions above are built.
    for (const UsuarioConectado &u : ambiente_.usuarios->linhas())
        pacote.rows.push_back({db::Value(u.id), db::Value(u.userName), db::Value(u.computerName),
                               db::Value(u.computerIp), db::Value(u.horaConexao),
                               db::Value(u.ultimaRequisicao), db::Value(u.dataCompila)});
    return dataset::encodePacket(pacote);
}

void TdmQxSS::RetornaValoresServer(qint32 &pMemoria, qint32 &pThreads, rtl::DateTime &pHoraInicServer) {
    if (ambiente_.usuarios == nullptr) erroRemoto(QStringLiteral("Tabela de usuários indisponível."));
    QFile status(QStringLiteral("/proc/self/status"));
    // If the status file cannot be opened, the default ValoresProcesso is reported instead of an
    // error.
    const ValoresProcesso valores =
        status.open(QIODevice::ReadOnly) ? leValoresProcesso(status.readAll()) : ValoresProcesso{};
    pMemoria = valores.memoriaKB;
    pThreads = valores.threads;
    pHoraInicServer = ambiente_.usuarios->tPbHoraInicServer;
}

void TdmQxSS::KickUser(qint32 pUsuario) {
    if (!ambiente_.kickUser) erroRemoto(QStringLiteral("Kick indisponível neste servidor."));
    ambiente_.kickUser(pUsuario);
}

void TdmQxSS::HabilitaMonitor(bool pAtivar, const QString &pID) {
    // The id is parsed before the lock is taken; a valid number with no registered session is
    // ignored without an error.
    const rpc::SessionId id = idEstrito(pID);
    // The users lock keeps the other session's instance from going while its trace is switched.
    std::unique_lock<std::recursive_mutex> trava;
    if (ambiente_.usuarios) trava = std::unique_lock(ambiente_.usuarios->csPbAtulizaTela);
    if (TdmConexaoMestrio *dm = ambiente_.registro->conexaoServer(id)) dm->HabilitaMonitor(pAtivar);
}

bool TdmQxSS::MostraMonitor(const QString &pID, QByteArray &pFileStr) {
    const rpc::SessionId id = idEstrito(pID);
    std::optional<QByteArray> bytes = leArquivoMonitor(ambiente_.pastaPrograma, id);
    if (!bytes) return false;
    pFileStr = std::move(*bytes);
    return true;
}

// Without a hook the time comes from TdmConexaoMestrio::DataHoraBD, not from the method of the
// same name in this class.
rtl::DateTime TdmQxSS::horaDoBanco() {
    if (const auto relogio = ganchos().horaDoBanco) return relogio();
    return dmConexaoMestrio().DataHoraBD();
}

qint32 TdmQxSS::AgendaUmProcesso(const QString &pProcesso, rtl::DateTime pDtHrAtual, rtl::DateTime pHoraIni) {
    TdmConexaoMestrio &dm = dmConexaoMestrio();
    try {
        // Joins the day of one value with the time of the other: 10/05/2024 14:30 and a start of
        // 08:00 give 10/05/2024 08:00.
        const rtl::DateTime quando = rtl::dateOf(pDtHrAtual) + rtl::timeOf(pHoraIni);
        db::Params parametros;
        parametros.set(QStringLiteral("PROCESSO"), db::Value(pProcesso));
        dm.conexao().execute(
            QStringLiteral("insert into QXS_AGENDA_DIA (DATAHORA, PROCESSO, STATUS) values (%1, "
                           ":PROCESSO, null)")
                .arg(engine::dataHoraPSql(quando, dm.RetornaBanco())),
            parametros);
        // One inserted row counts as 1 and a failed insert as 0, so AgendouProcessos can add up
        // the results and go on after a failure.
        return 1;
    } catch (const std::exception &) {
        return 0;
    }
}

// Schedules today's runs from QXS_AGENDA and returns how many were inserted. -1 means that the
// time could not be read, and 0 also covers a day blocked for all processes. Later query failures
// leave as remote errors.
qint32 TdmQxSS::AgendouProcessos() {
    rtl::DateTime agora = 0;
    try {
        agora = horaDoBanco();
    } catch (const std::exception &) {
        return -1;
    }
    TdmConexaoMestrio &dm = dmConexaoMestrio();
    const QString banco = dm.RetornaBanco();
    const QString hoje = engine::dataPSql(rtl::dateOf(agora), banco);
    return comErroRemoto([&] {
        db::Connection &conexao = dm.conexao();
        QStringList excecoes;
        for (const auto &linha :
             conexao
                 .query(
                     QStringLiteral("select PROCESSO from QXS_DATAS_NAO_AGENDAR where DATA = %1").arg(hoje))
                 .rows)
            excecoes << linha.front().toString();
        if (excecoes.contains(QStringLiteral("<TODOS>"))) return 0;

        // Null is tested separately because in SQL a comparison with null is not true, so agendas
        // without a date would be missed.
        const db::ResultSet agendas = conexao.query(
            QStringLiteral(
                "select * from QXS_AGENDA where DATA_PROGRAMACAO is null or DATA_PROGRAMACAO <> %1")
                .arg(hoje));
        qint32 inseridas = 0;
        for (std::size_t i = 0; i < agendas.rows.size(); ++i) {
            const auto coluna = [&](const QString &nome) -> const db::Value & {
                return agendas.value(i, nome);
            };
            AgendaProcesso agenda;
            agenda.tipo = coluna(QStringLiteral("TIPO")).toString();
            agenda.quantidadeExecucoes = int(coluna(QStringLiteral("QUANTIDADE_EXECUCOES")).toInt());
            agenda.intervaloMinutos = int(coluna(QStringLiteral("INTERVALO_MINUTOS")).toInt());
            const db::Value &hora = coluna(QStringLiteral("HORA_INICIAL"));
            agenda.horaInicial = hora.isNull() ? 0 : comoDataHora(hora);
            for (std::size_t d = 0; d < kColunasDiaSemana.size(); ++d)
                agenda.diasSemana[d] = coluna(QLatin1String(kColunasDiaSemana[d])).toString();
            const QString processo = coluna(QStringLiteral("PROCESSO")).toString();
            // Rows skipped here are not stamped, so a later call on the same day looks at them
            // again.
            if (!rodaNoDia(agenda, agora) || excecoes.contains(processo)) continue;
            for (const rtl::DateTime execucao : execucoesDoDia(agenda, agora))
                inseridas += AgendaUmProcesso(processo, agora, execucao);
            db::Params chave;
            chave.set(QStringLiteral("CODIGO"), coluna(QStringLiteral("CODIGO")));
            chave.set(QStringLiteral("PROCESSO"), db::Value(processo));
            // Stamping the row with today's date takes it out of the query above for the rest of
            // the day, so another call does not insert the same runs twice.
            conexao.execute(
                QStringLiteral("update QXS_AGENDA set DATA_PROGRAMACAO = %1 where CODIGO = :CODIGO and "
                               "PROCESSO = :PROCESSO")
                    .arg(hoje),
                chave);
        }
        return inseridas;
    });
}

// Marks as 'N' the runs whose time has passed while STATUS is still null; a run due exactly now is
// left alone. The time comes from horaDoBanco, as in AgendouProcessos.
qint32 TdmQxSS::SetaNaoExecutados() {
    const rtl::DateTime agora = comErroRemoto([&] { return horaDoBanco(); });
    TdmConexaoMestrio &dm = dmConexaoMestrio();
    return comErroRemoto([&] {
        db::Params parametros;
        parametros.set(QStringLiteral("AGORA"), db::Value(db::Timestamp::fromDateTime(agora)));
        return qint32(dm.conexao().execute(
            QStringLiteral(
                "update QXS_AGENDA_DIA set STATUS = 'N' where DATAHORA < :AGORA and STATUS is null"),
            parametros));
    });
}

}  // namespace qxs::server
