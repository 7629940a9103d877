#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "collector/answers.h"
#include "collector/collector_settings.h"
#include "collector/kept_connection.h"
#include "collector/module_profile.h"
#include "collector/request_values.h"
#include "db/connection.h"

// The collector's data module: answers one request on the host process's kept connection (see
// kept_connection.h), or on a connection of its own, with the connection values of the module's ini file,
// and writes the request's call row in QXS_LOG. One instance per request; it keeps no state between
// requests, and its end ends the request on the kept connection.
namespace qxs::collector {

// Opening the connection failed. The text names the kind, database and user and carries the driver's
// message, never the password: "Tipo Banco:{TIPO} - Banco:{BANCO} - Usuario:{USUARIO} - {message}" (the
// stand-alone profile: the message alone).
class ErroConexao : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The connection values of the ini for the data-access layer: SQL Server's BANCO is "host:database" (without
// ":" the host is empty and the whole value names the database); the other kinds take BANCO as the database.
db::ConnectionParams parametrosConexao(const ConfiguracaoColetor &config, const QString &senha);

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
    // DMS1001E answer). Sets iPbRevenda and sPvIdDMS.
    QString IntegraServico(const QString &conteudo, const QString &servico);
    // The same for a request already read (LePedido), whose parsed text serves every look-up.
    QString IntegraServico(const PedidoColetor &pedido, const QString &servico);

    // Writes one call row; the documents are stored with their authentication token masked and a value
    // longer than its column is cut to the column's width. The database's message when the row could not
    // be written, nothing when it was.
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
    [[noreturn]] void falhaAbertura(const QString &mensagem) const;
    void ligaTrace();
    // Runs one statement; see AbrirConexao for a kept connection found lost.
    template <class Executa>
    auto naConexao(const QString &sql, Executa executa);

    ModuleProfile profile_;
    ConfiguracaoColetor config_;
    std::unique_ptr<ConexaoMantida> propria_;
    ConexaoMantida &mantida_;
    std::function<QString()> senha_;
    bool aberta_ = false;
    bool usada_ = false;  // a statement ran in this request
};

}  // namespace qxs::collector
