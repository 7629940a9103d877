/*
 * Carries one request over a database connection: AbrirConexao obtains it, IntegraServico picks
 * the service and builds the reply, and Grava_QxS_LOG records the call. Statements run through
 * naConexao, which can replace a kept connection found dead at its first use. Queries are first
 * adapted by preparaConsulta with the branch that IntegraServico stored in iPbRevenda; inserts and
 * other DML run as written. The DMS id found for the request stays in sPvIdDMS for the log row. A
 * log row that meets a lost connection is kept in a file queue and written ahead of a later
 * request's row.
 */
#include "collector/data_module.h"

#include "collector/answers.h"
#include "collector/error_log.h"
#include "collector/operations.h"
#include "collector/query_preparation.h"
#include "collector/request_text.h"
#include "collector/sql_trace.h"
#include "collector/workshop_order_module.h"
#include "common/status_reply.h"
#include "db/kind.h"
#include "db/statement_kind.h"
#include "schema/tables.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace qxs::collector {

namespace {

const QString kOracle = QStringLiteral("ORACLE");
const QString kSqlServer = QStringLiteral("SQLSERVER");

// The names must match exactly, case included.
bool tipoSuportado(const QString &tipo) {
    return tipo == kOracle || tipo == kSqlServer || tipo == QLatin1String("INTERBASE") ||
           tipo == QLatin1String("FIREBIRD");
}

// The width of a text column of the system's tables (integration and DMS); 0 when unknown or not text.
int larguraColuna(const char *tabela, const char *coluna) {
    // The integration tables are looked up first; the DMS tables are searched only when those give
    // no width. A column found there that is not text gives 0, like an unknown one.
    if (const int largura = schema::integrationTextWidth(tabela, coluna); largura > 0) return largura;
    for (const schema::TableDef &t : schema::dmsTables()) {
        if (std::strcmp(t.name, tabela) != 0) continue;
        for (const schema::ColumnDef &c : t.columns)
            if (std::strcmp(c.name, coluna) == 0) return c.type == schema::ColumnType::Text ? c.width : 0;
    }
    return 0;
}

// Firebird's codes of a value refused: isc_arith_except (numeric overflow, string truncation),
// isc_convert_error, isc_keytoobig, isc_transliteration_failed, isc_malformed_string,
// isc_datetime_range_exceeded, isc_string_truncation, isc_numeric_out_of_range. A refusal raised while the
// statement is compiled or its values described comes as "Dynamic SQL Error" with the SQL code -303 of
// conversions and truncations.
constexpr qint64 kCodigosFirebird[] = {335544321, 335544334, 335544434, 335544565,
                                       335544849, 335544913, 335544914, 335544916};
constexpr qint64 kErroDsqlFirebird = 335544569;
// SQL Server: truncation (8152, 2628), conversion (245, 8114, 241, 242), arithmetic overflow (8115, 220).
constexpr qint64 kCodigosSqlServer[] = {8152, 2628, 245, 8114, 241, 242, 8115, 220};
// Oracle: invalid number (1722), value too large (12899, 1401, 1438), dates (1840, 1841, 1858, 1861),
// result of concatenation too long (1489).
constexpr qint64 kCodigosOracle[] = {1722, 12899, 1401, 1438, 1840, 1841, 1858, 1861, 1489};

// N is taken from the array, so the code lists of different lengths share this one search.
template <std::size_t N>
bool umDe(qint64 codigo, const qint64 (&codigos)[N]) {
    return std::find(std::begin(codigos), std::end(codigos), codigo) != std::end(codigos);
}

// The call row is the audit of a request and is always written: a value longer than its column of
// QXS_LOG is cut to the column's width for that row.
QString cabeNoLog(const QString &valor, const char *coluna) {
    const int largura = schema::integrationTextWidth("QXS_LOG", coluna);
    if (largura <= 0 || valor.size() <= largura) return valor;
    QString cortado = valor.left(largura);
    // Widths count UTF-16 units, so the cut can fall inside a surrogate pair. With width 10 and a
    // pair in units 10 and 11, the lone first half is dropped and 9 units remain.
    if (cortado.back().isHighSurrogate()) cortado.chop(1);
    return cortado;
}

}  // namespace

// An unknown or non-text column has width 0 and accepts the value, which leaves the decision to
// the database.
bool cabeNaColuna(const QString &valor, const char *tabela, const char *coluna) {
    const int largura = larguraColuna(tabela, coluna);
    return largura <= 0 || valor.size() <= largura;
}

bool cabeComoDealer(const QString &dealer) {
    return cabeNaColuna(dealer, "ZKB_PARAMETRO", "NUMERO_DN");
}

// Tells a value the database refused from other failures. IntegraServico uses it to answer with a
// fixed reason and send the database's text to the error log.
bool valorRecusadoPeloBanco(const db::DbError &erro, db::DatabaseKind kind) {
    switch (kind) {
        case db::DatabaseKind::Firebird:
            // The general DSQL code also covers errors such as bad syntax, so it counts only
            // together with -303 in the message.
            return umDe(erro.code(), kCodigosFirebird) ||
                   (erro.code() == kErroDsqlFirebird && erro.text().contains(QLatin1String("SQL error code = -303")));
        case db::DatabaseKind::SqlServer:
            return umDe(erro.code(), kCodigosSqlServer);
        case db::DatabaseKind::Oracle:
            return umDe(erro.code(), kCodigosOracle);
    }
    return false;
}

// For SQL Server the configured database may carry the host before the first colon: "SRV:BASE"
// gives host SRV and database BASE, and "BASE" alone gives an empty host. For the other types the
// text is passed on whole as the database.
db::ConnectionParams parametrosConexao(const ConfiguracaoColetor &c, const QString &senha) {
    db::ConnectionParams p{c.tipo, QString(), c.banco, c.usuario, senha};
    if (c.tipo == kSqlServer) {
        const qsizetype doisPontos = c.banco.indexOf(QLatin1Char(':'));
        p.host = doisPontos < 0 ? QString() : c.banco.left(doisPontos);
        p.database = doisPontos < 0 ? c.banco : c.banco.mid(doisPontos + 1);
    }
    return p;
}

// The same connection settings as "Name=Value" lines for a driver, with the driver's name. Types
// other than ORACLE and SQLSERVER get an empty result.
ParametrosDriver parametrosDriver(const ConfiguracaoColetor &c, const QString &senha, const ModuleProfile &profile) {
    const QStringList comuns = {QStringLiteral("EnableBCD=False"), QStringLiteral("BlobSize=-1")};
    if (c.tipo == kOracle) {
        QStringList linhas = comuns;
        linhas << QStringLiteral("Oracle TransIsolation=ReadCommited") << QStringLiteral("DataBase=") + c.banco
               << QStringLiteral("User_Name=") + c.usuario << QStringLiteral("Password=") + senha;
        if (profile.oracleUnicode)
            linhas << QStringLiteral("UseUnicode=True") << QStringLiteral("CharLength=1")
                   << QStringLiteral("TrimFixedChar=True");
        return {QStringLiteral("DevartOracle"), linhas};
    }
    if (c.tipo == kSqlServer) {
        // Host and database are split by parametrosConexao, so both forms of the settings agree.
        const db::ConnectionParams p = parametrosConexao(c, senha);
        QStringList linhas = comuns;
        linhas << QStringLiteral("HostName=") + p.host << QStringLiteral("DataBase=") + p.database
               << QStringLiteral("User_Name=") + c.usuario << QStringLiteral("Password=") + senha
               << QStringLiteral("ErrorResourceFile=") << QStringLiteral("LocaleCode=0000")
               << QStringLiteral("MSSQL TransIsolation=ReadCommited") << QStringLiteral("OS Authentication=False");
        return {QStringLiteral("DevartSQLServer"), linhas};
    }
    return {};
}

// A missing command id, zero or negative, is sent as -1 so that the parameter still has a value.
db::Params parametrosModeloLog(qint64 idComando) {
    return db::Params().set(QStringLiteral("ID_COMANDO"), idComando > 0 ? idComando : qint64(-1));
}

// The module owns its connection here. mantida_ refers to the object held by propria_, so propria_
// must be initialised first, and members are initialised in their order of declaration in the
// class. senha_ stays empty, which makes AbrirConexao read the password from the profile.
DataModule::DataModule(ModuleProfile profile, ConfiguracaoColetor config)
    : profile_(std::move(profile)),
      config_(std::move(config)),
      fila_(profile_.file(kArquivoFilaLogChamada)),
      propria_(std::make_unique<ConexaoMantida>()),
      mantida_(*propria_) {}

// The connection belongs to the caller and must outlive this object, whose destructor still uses
// it.
DataModule::DataModule(ModuleProfile profile, ConfiguracaoColetor config, ConexaoMantida &mantida,
                       std::function<QString()> senha)
    : profile_(std::move(profile)),
      config_(std::move(config)),
      fila_(profile_.file(kArquivoFilaLogChamada)),
      mantida_(mantida),
      senha_(std::move(senha)) {}

// Ends the request on the connection, owned or borrowed. An owned one still exists here, because
// members are destroyed after this body.
DataModule::~DataModule() {
    mantida_.encerraPedido();
}

// Does not return: it throws ErroConexao, which IntegraServico lets through instead of turning it
// into a reply. When the profile asks for the connection values, type, database and user come
// before the message, but not the password.
void DataModule::falhaAbertura(const QString &mensagem) const {
    const QString prefixo = !profile_.connectionValues
                                ? QString()
                                : QStringLiteral("Tipo Banco:") + config_.tipo + QStringLiteral(" - Banco:") +
                                      config_.banco + QStringLiteral(" - Usuario:") + config_.usuario +
                                      QStringLiteral(" - ");
    throw ErroConexao((prefixo + mensagem).toStdString());
}

void DataModule::AbrirConexao() {
    // Cleared first, so that a failure on any path below leaves the module marked as not open.
    aberta_ = false;
    if (!tipoSuportado(config_.tipo)) {
        // A connection kept from before is closed too, since the configured type can no longer use
        // it.
        mantida_.fecha();
        falhaAbertura(QStringLiteral("Tipo de banco de dados não suportado: \"%1\"").arg(config_.tipo));
    }
    const bool idioma = config_.tipo == kSqlServer && profile_.brazilianLanguage;
    try {
        // Read inside the try, so a DbError raised while getting the password is reported like a
        // failed connection.
        const QString senha = senha_ ? senha_() : leSenhaBanco(profile_);
        // In SQL Server the language belongs to the session and decides how date texts are read,
        // so it is set by a callback on the connection itself.
        mantida_.obtem(parametrosConexao(config_, senha), [idioma](db::Connection &nova) {
            if (idioma) nova.execute(QStringLiteral("SET LANGUAGE 'Brazilian'"));
        });
    } catch (const db::DbError &error) {
        falhaAbertura(error.text());
    }
    aberta_ = true;
    // Gives the next statement the one chance to reopen the connection that naConexao allows.
    usada_ = false;
    ligaTrace();
}

// The observer is set even when monitoring is off: an empty one replaces what an earlier request
// may have left on a kept connection. The lambda holds a copy of the file path and does not depend
// on this object.
void DataModule::ligaTrace() {
    db::StatementObserver observador;
    if (config_.monitorLigado())
        observador = [trace = profile_.file(kArquivoTraceSql)](const db::StatementTrace &statement) {
            GravaTraceSql(trace, statement.sql);
        };
    conexao().setObserver(std::move(observador));
}

// Runs `executa` on the connection, and a second time only if three things hold: it is the first
// statement since AbrirConexao, the connection was opened by an earlier request, and the error is
// a lost connection. Such a connection may have died while idle. Later statements are not
// repeated, because earlier work of the request may have gone with the connection.
template <class Executa>
auto DataModule::naConexao(const QString &sql, Executa executa) {
    // A statement that is not plain data may change the session, so the connection is not handed
    // to another request.
    if (db::statementKind(sql) != db::StatementKind::Data) mantida_.naoReaproveitar();
    const bool primeiro = !usada_;
    // Marked before the statement runs, so that one that fails also uses up the chance to reopen.
    usada_ = true;
    if (!primeiro || !aberta_ || mantida_.abertaNestePedido()) return executa(conexao());
    try {
        return executa(conexao());
    } catch (const db::DbError &error) {
        if (!error.connectionLost()) throw;
    }
    // The statement is traced again on the new connection, as it is run again.
    try {
        mantida_.reabre();
    } catch (const db::DbError &error) {
        // With aberta_ false, later statements go straight to the connection without another
        // attempt to reopen.
        aberta_ = false;
        falhaAbertura(error.text());
    }
    ligaTrace();
    return executa(conexao());
}

QString DataModule::IntegraServico(const QString &conteudo, const QString &servico) {
    // Blank content is answered with the standard page without reading a request; the id is
    // cleared so that a previous one does not reach the log row.
    if (conteudo.trimmed().isEmpty()) {
        sPvIdDMS.clear();
        return kPaginaPadrao;
    }
    // The request is read outside the try of the other overload, so an error in reading it goes to
    // the caller.
    return IntegraServico(LePedido(conteudo), servico);
}

QString DataModule::IntegraServico(const PedidoColetor &pedido, const QString &servico) {
    sPvIdDMS.clear();
    if (pedido.texto.trimmed().isEmpty()) return kPaginaPadrao;
    try {
        // Comes before the other queries, because Consulta and AbreConsulta hand iPbRevenda to
        // preparaConsulta.
        iPbRevenda = BuscaRevendaDN(pedido.dealer);
        // Set before the service runs, so the log row has the id even when the service fails.
        sPvIdDMS = IdDmsDoPedido(pedido);
        // Answered without looking up a configuration, so AliveTest needs no row of its own in
        // QXS_CONFIG_OUVEX.
        if (pedido.name == QLatin1String("AliveTest"))
            return RespostaAliveTest(
                servico, pedido.id,
                {common::RetornaNomeHost(), common::RetornaNomeComputador(), profile_.version},
                ListaMetodosAliveTest(servico));
        // An unknown service gives an empty type, which matches none of the branches and ends as
        // not accessible, as does any letter other than N, F and C.
        const ServicoConfig config = BuscaServicoConfig(pedido.dtd, pedido.name);
        if (config.tipo == QLatin1String("N"))
            return MetodoNaoImplementado(pedido.id, pedido.name, pedido.dtd);
        if (config.tipo == QLatin1String("F")) return ExecutaServicoFixo(pedido);
        if (config.tipo == QLatin1String("C"))
            return ExecutaServicoConfigurado(*this, pedido, config.configuracao);
        return RespostaServicoNaoAcessivel(pedido);
    } catch (const ErroConexao &) {
        // Kept ahead of the other handlers so that a failed connection reaches the caller as such
        // and not as a service reply.
        throw;
    } catch (const db::DbError &error) {
        // The connection's kind is asked only while it is open. If it is closed, or the error is
        // not about a value, the reply carries the database's text.
        if (!conexao().isOpen() || !valorRecusadoPeloBanco(error, conexao().kind()))
            return RespostaServicoNaoAcessivel(pedido, error.text());
        GravaErroColetor(profile_, kMotivoValorRecusado + QStringLiteral(" (") + pedido.dtd + QLatin1Char(' ') +
                                       pedido.name + QStringLiteral("): ") + error.text());
        return RespostaServicoNaoAcessivel(pedido, kMotivoValorRecusado);
    } catch (const std::exception &error) {
        // Read as UTF-8, which is what toStdString produces where this code throws with a
        // QString's text.
        return RespostaServicoNaoAcessivel(pedido, QString::fromUtf8(error.what()));
    }
}

// Branch 1 is the default: for a dealer too long for the column, one without a row, and one whose
// REVENDA is null.
int DataModule::BuscaRevendaDN(const QString &dealer) {
    if (!cabeComoDealer(dealer)) return 1;
    const db::ResultSet r =
        Consulta(QStringLiteral("select REVENDA from ZKB_PARAMETRO where NUMERO_DN = :NUMERO_DN"),
                 db::Params().set(QStringLiteral("NUMERO_DN"), dealer));
    return r.rows.empty() || r.rows[0][0].isNull() ? 1 : int(r.rows[0][0].toInt());
}

// Methods of type N, which IntegraServico answers as not implemented, are left out. Rows with a
// null type are left out too, since a comparison with null is not true in SQL.
QList<MetodoVersao> DataModule::ListaMetodosAliveTest(const QString &servico) {
    const db::ResultSet r =
        Consulta(QStringLiteral("select NOME_METODO, VERSAO from QXS_CONFIG_OUVEX "
                                "where NOME_SERVICO = :NOME_SERVICO and TIPO_CONFIG <> 'N'"),
                 db::Params().set(QStringLiteral("NOME_SERVICO"), servico));
    QList<MetodoVersao> metodos;
    for (const auto &row : r.rows) metodos.append({row[0].toString(), row[1].toString()});
    return metodos;
}

// Both sides are put in upper case, so the request's spelling of service and method does not
// matter. Names wider than their columns return the same empty configuration as names not found.
ServicoConfig DataModule::BuscaServicoConfig(const QString &dtd, const QString &name) {
    if (!cabeNaColuna(dtd, "QXS_CONFIG_OUVEX", "NOME_SERVICO") || !cabeNaColuna(name, "QXS_CONFIG_OUVEX", "NOME_METODO"))
        return {};
    const db::ResultSet r = Consulta(QStringLiteral("select CONFIGURACAO, TIPO_CONFIG from QXS_CONFIG_OUVEX "
                                                    "where upper(NOME_SERVICO) = :NOME_SERVICO "
                                                    "and upper(NOME_METODO) = :NOME_METODO"),
                                     db::Params()
                                         .set(QStringLiteral("NOME_SERVICO"), dtd.toUpper())
                                         .set(QStringLiteral("NOME_METODO"), name.toUpper()));
    if (r.rows.empty()) return {};
    return {r.rows[0][0].toString(), r.rows[0][1].toString()};
}

// Names are compared exactly, case included. A service or method without a branch here gives an
// empty text, which IntegraServico returns as the reply.
QString DataModule::ExecutaServicoFixo(const PedidoColetor &pedido) {
    if (pedido.dtd == kServicoWorkshopOrder) {
        TdmQxCWOServicos servicos(*this);
        if (pedido.name == QLatin1String("Calculate")) return servicos.Calculate(pedido.id, pedido);
        if (pedido.name == QLatin1String("Subscription")) return servicos.Subscription(pedido.id, pedido);
        if (pedido.name == QLatin1String("UpdateOrder")) return servicos.UpdateOrder(pedido.id, pedido);
        return {};
    }
    if (pedido.dtd == QLatin1String("ClaimProcessing") && pedido.name == QLatin1String("NewClaim"))
        return ProcessaNewClaim(*this, pedido);
    return {};
}

// An SQL expression to be placed in the statement's text, not a value to bind, so that the
// database's own clock is used.
QString DataModule::DataHoraBanco() const {
    return config_.tipo.contains(kOracle) ? QStringLiteral("SYSDATE") : QStringLiteral("CURRENT_TIMESTAMP");
}

LinhaLogChamada DataModule::linhaLogChamada(const RegistroChamada &registro) {
    // An id supplied with the call replaces the one found in the request, and must do so before
    // ID_DMS is filled below. An empty one leaves the request's id in place.
    if (!registro.idDms.isEmpty()) sPvIdDMS = registro.idDms;
    LinhaLogChamada linha;
    linha.idServico = cabeNoLog(registro.processo, "ID_SERVICO");
    linha.idRegistro = cabeNoLog(registro.codWs, "ID_REGISTRO");
    // The XML texts are stored uncut, but with the token masked; masking here also covers the rows
    // that go to the queue file.
    linha.xmlEnviado = mascaraToken(registro.xmlEnviado);
    linha.xmlRecebido = mascaraToken(registro.xmlRecebido);
    linha.numeroDn = cabeNoLog(registro.numeroDn, "NUMERO_DN");
    linha.idComando = IdComandoDoPedido(registro.id);
    linha.idDms = cabeNoLog(sPvIdDMS, "ID_DMS");
    linha.conversationId = cabeNoLog(registro.conversationId, "CONVERSATION_ID");
    return linha;
}

// With dataHoraDaLinha the row's own time is written, as needed for rows from the queue; without
// it the database stamps the row. DATA_HORA is bound only when its marker is in the statement.
void DataModule::insereLinhaLog(const LinhaLogChamada &linha, bool dataHoraDaLinha) {
    db::Params params;
    if (dataHoraDaLinha) params.set(QStringLiteral("DATA_HORA"), linha.dataHora);
    params.set(QStringLiteral("ID_SERVICO"), linha.idServico)
        .set(QStringLiteral("ID_REGISTRO"), linha.idRegistro)
        .set(QStringLiteral("XML_ENVIADO"), linha.xmlEnviado)
        .set(QStringLiteral("XML_RECEBIDO"), linha.xmlRecebido)
        .set(QStringLiteral("NUMERO_DN"), linha.numeroDn)
        .set(QStringLiteral("ID_COMANDO"), linha.idComando > 0 ? db::Value(linha.idComando) : db::Value())
        .set(QStringLiteral("ID_DMS"), linha.idDms)
        .set(QStringLiteral("CONVERSATION_ID"), linha.conversationId);
    const QString sql =
        QStringLiteral(
            "insert into QXS_LOG (DATA_HORA, ID_SERVICO, ID_REGISTRO, NOME_REGISTRO, TIPO_SERVICO, "
            "STATUS, XML_ENVIADO, XML_RECEBIDO, NUMERO_DN, ID_COMANDO, ID_DMS, CONVERSATION_ID) "
            "values (") +
        (dataHoraDaLinha ? QStringLiteral(":DATA_HORA") : DataHoraBanco()) +
        QStringLiteral(
            ", :ID_SERVICO, :ID_REGISTRO, '', 'W', 'N', :XML_ENVIADO, :XML_RECEBIDO, "
            ":NUMERO_DN, :ID_COMANDO, :ID_DMS, :CONVERSATION_ID)");
    // One row is inserted: its count is not asked of the database (a round trip through a server).
    naConexao(sql, [&](db::Connection &c) { c.run(sql, params); });
}

// Looks for a row with the same identifying columns within kJanelaLinhaGravadaMs before or after
// the row's time. The time must already be on the database's clock, as gravaLinhasPendentes makes
// it. The XML texts are not compared.
bool DataModule::linhaLogJaGravada(const LinhaLogChamada &linha) {
    const QDateTime hora = linha.dataHora.toQDateTime();
    QString sql = QStringLiteral(
        "select count(*) from QXS_LOG where DATA_HORA between :DESDE and :ATE and TIPO_SERVICO = 'W'");
    db::Params params;
    params.set(QStringLiteral("DESDE"), db::Timestamp::fromQDateTime(hora.addMSecs(-kJanelaLinhaGravadaMs)))
        .set(QStringLiteral("ATE"), db::Timestamp::fromQDateTime(hora.addMSecs(kJanelaLinhaGravadaMs)));
    const auto coluna = [&](const QString &nome, const db::Value &valor) {
        // Empty values are tested with "is null": Oracle stores an empty string as null, and an
        // equality with null finds nothing.
        if (valor.isNull() || valor.toString().isEmpty()) {
            sql += QStringLiteral(" and ") + nome + QStringLiteral(" is null");
        } else {
            sql += QStringLiteral(" and ") + nome + QStringLiteral(" = :") + nome;
            params.set(nome, valor);
        }
    };
    coluna(QStringLiteral("ID_SERVICO"), linha.idServico);
    coluna(QStringLiteral("ID_REGISTRO"), linha.idRegistro);
    coluna(QStringLiteral("NUMERO_DN"), linha.numeroDn);
    // A command id of zero or less is looked for as null, the way insereLinhaLog writes it.
    coluna(QStringLiteral("ID_COMANDO"), linha.idComando > 0 ? db::Value(linha.idComando) : db::Value());
    coluna(QStringLiteral("ID_DMS"), linha.idDms);
    coluna(QStringLiteral("CONVERSATION_ID"), linha.conversationId);
    const db::ResultSet r = Consulta(sql, params);
    return !r.rows.empty() && r.rows[0][0].toInt() > 0;
}

// Writes the queued rows in one transaction, so a failure halfway leaves none of them in the table
// and the exception passes through esvazia to the caller.
void DataModule::gravaLinhasPendentes() {
    if (fila_.vazia()) return;
    fila_.esvazia([this](const std::vector<LinhaLogChamada> &linhas) {
        // The rows carry the machine's time of their insert; they are stamped on the database's clock.
        const db::ResultSet agora = Consulta(
            config_.tipo.contains(kOracle)
                ? QStringLiteral("select SYSDATE from DUAL")
                : QStringLiteral("select CURRENT_TIMESTAMP from GER_DBVERSAO where VERSAO is not null"));
        // The difference is database time minus machine time. If the machine says 10:00:00 and the
        // database 10:00:05, it is 5000 ms, and a row queued at 09:30:00 is written as 09:30:05.
        // Without an answer the times stay as they are.
        const qint64 diferencaMs =
            agora.rows.empty() ? 0
                               : QDateTime::currentDateTime().msecsTo(agora.rows[0][0].toTimestamp().toQDateTime());
        conexao().begin();
        try {
            for (LinhaLogChamada linha : linhas) {
                linha.dataHora = db::Timestamp::fromQDateTime(linha.dataHora.toQDateTime().addMSecs(diferencaMs));
                // Only a row whose commit was interrupted can already be in the table, so only
                // that one costs a search before its insert.
                if (!linha.incerta || !linhaLogJaGravada(linha)) insereLinhaLog(linha, true);
            }
            conexao().commit();
        } catch (...) {
            try {
                conexao().rollback();
            } catch (const db::DbError &) {
                // The connection is gone: nothing was committed.
            }
            // Rethrows the error that stopped the rows; one raised by the rollback was swallowed
            // above and does not hide it.
            throw;
        }
    });
}

// Returns nothing when the row and any pending ones were written, otherwise a text for the caller
// to report. A text does not mean the row is lost: it may be written with only the pending rows
// failing, or be waiting in the queue.
std::optional<QString> DataModule::Grava_QxS_LOG(const RegistroChamada &registro) {
    LinhaLogChamada linha = linhaLogChamada(registro);
    QString erroPendentes;
    try {
        // Rows kept by earlier requests go first, in their order; when they cannot, this row is still written.
        try {
            gravaLinhasPendentes();
        } catch (const db::DbError &error) {
            // With the connection gone this row cannot be written either, so the outer handler
            // takes over and queues it.
            if (error.connectionLost()) throw;
            erroPendentes = error.text() + QStringLiteral(" (linhas de ") + kArquivoFilaLogChamada +
                            QStringLiteral(" não gravadas); ");
        } catch (const std::runtime_error &error) {
            erroPendentes = QString::fromUtf8(error.what()) + QStringLiteral("; ");
        }
        // The model query is opened and closed without reading a row; if it fails, the row is not
        // inserted.
        if (profile_.modeloLogPorComando) AbreConsulta(kSqlModeloLog, parametrosModeloLog(linha.idComando)).close();
        // The machine's time, used only if the row goes to the queue; the insert below takes the
        // database's.
        linha.dataHora = db::Timestamp::fromQDateTime(QDateTime::currentDateTime());
        // In a transaction of its own, so that only a connection lost at the commit leaves the row's fate
        // unknown (a transaction not committed is undone by the database when its connection goes).
        conexao().begin();
        try {
            insereLinhaLog(linha, false);
            // Set between insert and commit. A failure before this point means the row was not
            // committed; one after it leaves that open, and the flag makes gravaLinhasPendentes
            // search before inserting again.
            linha.incerta = true;
            conexao().commit();
        } catch (const db::DbError &) {
            // A rollback is tried only when the insert itself failed, not after a failed commit.
            if (!linha.incerta) {
                try {
                    conexao().rollback();
                } catch (const db::DbError &) {
                    // Gone with the connection.
                }
            }
            throw;
        }
        if (!erroPendentes.isEmpty()) return erroPendentes;
        return std::nullopt;
    } catch (const db::DbError &error) {
        // Only a lost connection keeps the row for later: any other failure would fail again.
        if (!error.connectionLost()) return erroPendentes + error.text();
        // The time is still empty when the connection was lost on the pending rows or the model
        // query; the queue needs it for the later correction.
        if (linha.dataHora.date.isNull()) linha.dataHora = db::Timestamp::fromQDateTime(QDateTime::currentDateTime());
        QString erroFila;
        // When the file cannot take the row either, both errors are returned together.
        if (!fila_.guarda(linha, &erroFila))
            return erroPendentes + error.text() + QStringLiteral(" (") + erroFila + QLatin1Char(')');
        return erroPendentes + error.text() + QStringLiteral(" (linha guardada em ") + kArquivoFilaLogChamada +
               QLatin1Char(')');
    }
}

// Reads the whole result at once. naConexao gets the converted text, so the statement is
// classified as it will be run.
db::ResultSet DataModule::Consulta(const QString &sql, const db::Params &params) {
    const ComandoPreparado comando =
        preparaConsulta(sql, params, config_.tipo, iPbRevenda, profile_.converterBuild, profile_.biblioteca);
    return naConexao(comando.sql, [&](db::Connection &c) { return c.query(comando.sql, comando.params); });
}

// Same preparation as Consulta, but returns an open cursor that the caller reads row by row and
// closes.
db::Rows DataModule::AbreConsulta(const QString &sql, const db::Params &params) {
    const ComandoPreparado comando =
        preparaConsulta(sql, params, config_.tipo, iPbRevenda, profile_.converterBuild, profile_.biblioteca);
    return naConexao(comando.sql, [&](db::Connection &c) { return c.open(comando.sql, comando.params); });
}

// A failed query gives no value and its reason is dropped; a query without rows still gives a
// result set, an empty one.
std::optional<db::ResultSet> DataModule::RetornaDataset(const QString &sql, const db::Params &params) {
    try {
        return Consulta(sql, params);
    } catch (const db::DbError &) {
        return std::nullopt;
    }
}

// The text skips preparaConsulta, so it must already be written for the configured database. The
// result is the count given by execute.
qint64 DataModule::ExecutaDML(const QString &sql, const db::Params &params) {
    return naConexao(sql, [&](db::Connection &c) { return c.execute(sql, params); });
}

}  // namespace qxs::collector
