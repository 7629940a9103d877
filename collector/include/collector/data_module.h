#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "collector/answers.h"
#include "collector/call_row_spool.h"
#include "collector/collector_settings.h"
#include "collector/kept_connection.h"
#include "collector/module_profile.h"
#include "collector/request_values.h"
#include "db/connection.h"
#include "db/error.h"
#include "db/kind.h"

// The collector's data module: answers one request on the host process's kept connection (see
// kept_connection.h), or on a connection of its own, with the connection values of the module's ini file,
// and writes the request's call row in QXS_LOG. One instance per request; it keeps no state between
// requests, and its end ends the request on the kept connection.
namespace qxs::collector {

// Opening the connection failed. The text names the kind, database and user and carries the driver's
// message, never the password: "Tipo Banco:{TIPO} - Banco:{BANCO} - Usuario:{USUARIO} - {message}" (the
// stand-alone profile: the message alone). It is for the call log: the caller is told only that the database
// cannot be reached (web_module.h).
class ErroConexao : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The connection values of the ini for the data-access layer: SQL Server's BANCO is "host:database" (without
// ":" the host is empty and the whole value names the database); the other kinds take BANCO as the database.
db::ConnectionParams parametrosConexao(const ConfiguracaoColetor &config, const QString &senha);

// Whether a request value fits the text column of the system's tables that it is looked up in: one that does
// not can match no row, so the look-up is not sent to the database (whose engine may refuse an over-long key).
bool cabeNaColuna(const QString &valor, const char *tabela, const char *coluna);
// Whether a dealer fits ZKB_PARAMETRO.NUMERO_DN, where every dealer look-up starts.
bool cabeComoDealer(const QString &dealer);

// The database refused a value that the request sent: a text longer than where it goes, a text that is no
// number or date where one is expected, a number out of range. The answer then names no database text.
bool valorRecusadoPeloBanco(const db::DbError &erro, db::DatabaseKind kind);
// The reason that the DMS1001E answer gives for such a refusal (the database's text goes to the call log).
inline const QString kMotivoValorRecusado = QStringLiteral("Valor do pedido recusado pelo banco de dados");

// The driver and its parameter lines for the ini's kind, in the order the data module's connection is
// configured with them (our drivers take parametrosConexao's values): Oracle "DevartOracle", SQL Server
// "DevartSQLServer"; no driver for any other kind. The password is one of the lines: never logged.
struct ParametrosDriver {
    QString driver;
    QStringList linhas;
};
ParametrosDriver parametrosDriver(const ConfiguracaoColetor &config, const QString &senha,
                                  const ModuleProfile &profile);

// The template of the call row that the stand-alone build opens before writing it: the rows of the request's
// command id, -1 when it has none (0).
db::Params parametrosModeloLog(qint64 idComando);
inline const QString kSqlModeloLog = QStringLiteral("select * from QXS_LOG where ID_COMANDO = :ID_COMANDO");

// One row of QXS_LOG for a call (TIPO_SERVICO 'W', STATUS 'N', DATA_HORA the database's time).
struct RegistroChamada {
    QString processo;        // ID_SERVICO: the request's DTD, or the warranty command's service
    QString codWs;           // ID_REGISTRO: the method
    QString xmlEnviado;      // the answer
    QString xmlRecebido;     // the request text
    QString id;              // ID_COMANDO when it is a number above 0
    QString numeroDn;        // NUMERO_DN
    QString idDms;           // ID_DMS; empty: the request's own DMS id
    QString conversationId;  // CONVERSATION_ID when given
};

// A method's row of QXS_CONFIG_OUVEX: its service layout document and its type ('C', 'F', 'N').
struct ServicoConfig {
    QString configuracao;
    QString tipo;
};

class DataModule {
public:
    // On a connection of its own, closed with the module.
    DataModule(ModuleProfile profile, ConfiguracaoColetor config);
    // On the host process's kept connection; the password from `senha` when given (the host's kept
    // settings), else read from the module's files (leSenhaBanco).
    DataModule(ModuleProfile profile, ConfiguracaoColetor config, ConexaoMantida &mantida,
               std::function<QString()> senha = {});
    ~DataModule();
    DataModule(const DataModule &) = delete;
    DataModule &operator=(const DataModule &) = delete;

    // Reads the password and opens the connection, or takes the kept one when its values are the same
    // (MONITOR=S: every statement goes to the SQL trace; SQL Server: "SET LANGUAGE 'Brazilian'" first on a
    // new connection, unless the profile says otherwise). Throws ErroConexao. The kinds are "ORACLE",
    // "SQLSERVER", "INTERBASE" and "FIREBIRD", spelt exactly so. A kept connection whose first statement
    // in this request finds it lost is opened once more and the statement run again; when that opening
    // fails, ErroConexao passes out of every operation below, IntegraServico included.
    void AbrirConexao();
    bool conectado() { return aberta_ && conexao().isOpen(); }

    // The answer to a request posted to the path of `servico`; never throws (every failure becomes the
    // DMS1001E answer; a value of the request that the database refused answers kMotivoValorRecusado, its
    // text going to the call log). Sets iPbRevenda and sPvIdDMS.
    QString IntegraServico(const QString &conteudo, const QString &servico);
    // The same for a request already read (LePedido), whose parsed text serves every look-up.
    QString IntegraServico(const PedidoColetor &pedido, const QString &servico);

    // Writes one call row; the documents are stored with their authentication token masked and a value
    // longer than its column is cut to the column's width. Rows kept earlier in the module's spool
    // (call_row_spool.h) are written first. When the connection is found lost the row is kept in the spool
    // instead, with the machine's time of the insert, put on the database's clock when it is written. The
    // database's message when the row was not written, nothing when it was.
    std::optional<QString> Grava_QxS_LOG(const RegistroChamada &registro);

    // A query prepared for the database kind and the request's branch (see query_preparation.h). Throws
    // db::DbError.
    db::ResultSet Consulta(const QString &sql, const db::Params &params = {});
    // The same, its rows read one at a time. Throws db::DbError.
    db::Rows AbreConsulta(const QString &sql, const db::Params &params = {});
    // The same; nothing when the query fails.
    std::optional<db::ResultSet> RetornaDataset(const QString &sql, const db::Params &params = {});
    // One statement with bound values, as written; errors pass to the caller.
    qint64 ExecutaDML(const QString &sql, const db::Params &params = {});

    const ModuleProfile &profile() const { return profile_; }
    const ConfiguracaoColetor &configuracao() const { return config_; }
    db::Connection &conexao() { return mantida_.conexao(); }

    int iPbRevenda = 1;  // branch of the request's dealer (ZKB_PARAMETRO.REVENDA), 1 without a row
    QString sPvIdDMS;    // DMS id of the request

private:
    int BuscaRevendaDN(const QString &dealer);
    QList<MetodoVersao> ListaMetodosAliveTest(const QString &servico);
    ServicoConfig BuscaServicoConfig(const QString &dtd, const QString &name);
    QString ExecutaServicoFixo(const PedidoColetor &pedido);
    // The database's current date and time as an expression of the statement that stores it, so that no
    // query of its own is needed: SYSDATE when TIPO contains "ORACLE", else CURRENT_TIMESTAMP.
    QString DataHoraBanco() const;
    LinhaLogChamada linhaLogChamada(const RegistroChamada &registro);
    // The insert of a call row: DATA_HORA the database's time, or the row's own when `dataHoraDaLinha`.
    void insereLinhaLog(const LinhaLogChamada &linha, bool dataHoraDaLinha);
    // A row whose connection dropped at its commit is in QXS_LOG already when a row of the same short values
    // (not the documents) is stamped within kJanelaLinhaGravadaMs of its time.
    bool linhaLogJaGravada(const LinhaLogChamada &linha);
    // The spooled rows in one transaction, the spool emptied after its commit. Throws db::DbError.
    void gravaLinhasPendentes();
    [[noreturn]] void falhaAbertura(const QString &mensagem) const;
    void ligaTrace();
    // Runs one statement; see AbrirConexao for a kept connection found lost.
    template <class Executa>
    auto naConexao(const QString &sql, Executa executa);

    ModuleProfile profile_;
    ConfiguracaoColetor config_;
    FilaLogChamada fila_;
    std::unique_ptr<ConexaoMantida> propria_;
    ConexaoMantida &mantida_;
    std::function<QString()> senha_;
    bool aberta_ = false;
    bool usada_ = false;  // a statement ran in this request

    static constexpr qint64 kJanelaLinhaGravadaMs = 2000;
};

}  // namespace qxs::collector
