#pragma once

// The integration services class `TdmQxSS`: one instance per session (made on the session's first call to
// the class), registered in ListofdmQxSS. Its providers read and edit the integration tables on the
// session's connection; it opens a second connection to a configured source database, computes the next
// staging code, answers the database's date, forwards the session monitor's operations (users list, kick,
// trace switch and trace file, server values) and builds the day schedule. The session's
// TdmConexaoMestrio is looked up again at every method that needs it: a session without one (never
// connected, or kicked) gets an error.

#include <QByteArray>
#include <QCborValue>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "dataset/provider.h"
#include "db/connection.h"
#include "rpc/session.h"
#include "rtl/datetime.h"
#include "server/conexao_mestrio.h"

namespace qxs::server {

// What the class takes from outside the database, replaceable by tests: how a source connection opens, and
// the database's time that the day schedule works with.
struct GanchosQxSS {
    std::function<db::Connection(const db::ConnectionParams &)> abreOrigem;  // empty: db::Connection::open
    std::function<rtl::DateTime()> horaDoBanco;                              // empty: the database's time
};
// Replaces the hooks for the life of the object (one at a time, in tests).
class GanchosQxSSDeTeste {
public:
    explicit GanchosQxSSDeTeste(GanchosQxSS ganchos);
    ~GanchosQxSSDeTeste();
    GanchosQxSSDeTeste(const GanchosQxSSDeTeste &) = delete;
    GanchosQxSSDeTeste &operator=(const GanchosQxSSDeTeste &) = delete;
};

// The statements of the database's date and time for a kind (the Oracle form only for exactly "ORACLE").
QString sqlDataBD(const QString &bancoDados);
QString sqlDataHoraBD(const QString &bancoDados);
// The Oracle date text "dd/MM/yyyy"; throws std::invalid_argument for another text.
rtl::DateTime leDataOracle(const QString &texto);

// The process's resident memory in kilobytes and its thread count, from the text of /proc/<pid>/status
// (0 for a value it lacks).
struct ValoresProcesso {
    qint32 memoriaKB = 0;
    qint32 threads = 0;
};
ValoresProcesso leValoresProcesso(const QByteArray &status);

class TdmQxSS {
public:
    TdmQxSS(const AmbienteServidor &ambiente, rpc::SessionId sessao);
    TdmQxSS(const TdmQxSS &) = delete;
    TdmQxSS &operator=(const TdmQxSS &) = delete;
    ~TdmQxSS();

    // Opens the source connection (conOrigem) for the kind ("ORACLE", "SQLSERVER", and every name of
    // InterBase/Firebird): database pDataBase (SQL Server: host, ":" and database), Oracle user
    // [USUARIO_ORACLE], SQL Server and Firebird users of the server's settings, password pSenha (clear or
    // "ENC:") for Oracle and SQL Server, the system password for Firebird; checked with
    // "select max(VERSAO) from GER_DBVERSAO". False on any failure, with no error text.
    bool ConectaOrigem(const QString &pBanco, const QString &pHost, const QString &pDataBase,
                       const QString &pUsuario, const QString &pSenha);
    // The code after pID among the distinct staging codes of the service and dealer, in text order (the
    // first one for an empty pID); empty when there is none.
    QString ObtemProximoID(const QString &pID, const QString &pCodigoWS, const QString &pNumeroDN);
    rtl::DateTime DataBD();
    rtl::DateTime DataHoraBD();

    // The connected-users table as a data packet.
    QCborValue RetornaListaUsuariosServer();
    void RetornaValoresServer(qint32 &pMemoria, qint32 &pThreads, rtl::DateTime &pHoraInicServer);
    void KickUser(qint32 pUsuario);
    // pID must be a whole number (an error otherwise).
    void HabilitaMonitor(bool pAtivar, const QString &pID);
    bool MostraMonitor(const QString &pID, QByteArray &pFileStr);

    qint32 AgendouProcessos();
    // Inserts the day-schedule row at the date of pDtHrAtual and the time of pHoraIni; 1, or 0 on failure.
    qint32 AgendaUmProcesso(const QString &pProcesso, rtl::DateTime pDtHrAtual, rtl::DateTime pHoraIni);
    qint32 SetaNaoExecutados();

    // The providers by name; nullptr for another name.
    dataset::Provider *provedor(const QString &nome);
    // Ends the source connection's read-only transaction, which would make another program's drop of a table
    // read through it wait while the session lives (on the session's thread, when the session pauses).
    void liberaOrigem() noexcept;

private:
    TdmConexaoMestrio &dmConexaoMestrio();
    rtl::DateTime horaDoBanco();
    void fechaOrigem() noexcept;
    db::Connection &conOrigem();

    const AmbienteServidor &ambiente_;
    rpc::SessionId sessao_;
    std::optional<db::Connection> conOrigem_;
    std::map<QString, std::unique_ptr<dataset::Provider>> provedores_;
};

}  // namespace qxs::server
