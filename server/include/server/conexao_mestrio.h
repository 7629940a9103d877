#pragma once

// The SQL execution class `TdmConexaoMestrio`: one instance per session (made on the session's first call
// to the class), running SQL on the session's database connection. Methods "with error text" record the
// failure's text as the last error text and return false, empty text or -1 instead of raising.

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
#include "server/server_config.h"
#include "server/server_secrets.h"
#include "server/session_registry.h"
#include "server/sql_trace.h"
#include "server/statement_preparation.h"

namespace qxs::server {

class TdmMestrioInterface;

// What every instance takes from the server.
struct AmbienteServidor {
    QString pastaPrograma;  // where sextan.ini is looked for, and the sessions' trace files
    SegredosServidor segredos;
    std::size_t cacheComandos = kCacheComandosPadrao;  // prepared statements kept per session connection
    TListaUnitDatasnap *registro = nullptr;
    TdmMestrioInterface *usuarios = nullptr;  // the connected users and the users lock
    std::function<bool(qint64)> kickUser;     // the host's kick of a session
};

class TdmConexaoMestrio {
public:
    // `sessao` 0: an instance outside any session (not registered; its connection is the one of id 0).
    TdmConexaoMestrio(const AmbienteServidor &ambiente, rpc::SessionId sessao);
    TdmConexaoMestrio(const TdmConexaoMestrio &) = delete;
    TdmConexaoMestrio &operator=(const TdmConexaoMestrio &) = delete;

    rpc::SessionId sessao() const { return sessao_; }
    ConfiguracaoServidor &configuracao() { return config_; }
    const QString &DriverBanco() const { return driverBanco_; }
    int iPvErro() const { return iPvErro_; }

    // The configuration readers (the start-up uses them too).
    bool AbreArqIni() { return config_.AbreArqIni(); }
    bool AbreArqDat() { return config_.AbreArqDat(); }
    void AtribuiVariavel(const QString &PVar) { config_.AtribuiVariavel(PVar); }

    // The session's connection (created unconfigured when missing).
    std::shared_ptr<ConexaoSessao> SQLConnection();
    // Applies the kind's settings to the session's connection; returns empty text.
    QString AtribuiConexao();
    // Re-reads the configuration, chooses the driver, configures and (with bPfConecta) opens the
    // connection. False when it does not open (the driver's text becomes the last error text). Other
    // failures raise rpc::Error with the text, " - " and the step marker.
    bool ConectaBanco(bool bPfConecta);

    bool EmTransacao();
    bool IniciaTransacao();
    bool ComitaTransacao();
    bool RollbackTransacao();

    bool ExecutaDML(const QString &sPfComando, bool pClonaConexao);
    bool ExecutaDireto(const QString &sPfComando);
    QString ExecutaSQLString(const QString &sPfComando);
    qint32 ExecutaSQLInteger(const QString &sPfComando);
    // A date, time or date-time value answers its date-time number (days since 1899-12-30, time as fraction).
    double ExecutaSQLFloat(const QString &sPfComando);
    // The data set as {sql, params: [{n, t, v}]}; binds and executes it.
    bool ExecutaDMLParam(const QCborValue &sdsPfDataset);
    // Raises rpc::Error on failure.
    rtl::DateTime DataHoraBD();

    QString GetMensagemErro() const { return sPvMensagemErro_; }
    void SetMensagemErro(const QString &sPfMensagemErro) { sPvMensagemErro_ = sPfMensagemErro; }
    QString RetornaBanco() const { return config_.BancoDados; }
    QString RetornaDatabase() const { return config_.DataBase; }
    QString RetornaUsuarioBanco() const { return config_.sPbUsuarioOracle; }

    // The session's SQL trace: switched on or off (the collected lines emptied either way), and a
    // session's trace file read back (false when pID is not a whole number or there is no file).
    void HabilitaMonitor(bool pAtivar) { rastreio_->habilita(pAtivar); }
    bool MostraMonitor(const QString &pID, QByteArray &pFileStr) const;

    // Applies a client data set's changes to the table: rows found by every column they had when read
    // (long texts and BLOBs left out, NULL matched with IS NULL), one transaction (or the session's open
    // one, left open), at most pMaxErro errors. False with error text.
    bool ApplyUpdatesMem(const QCborValue &pDelta, const QString &pTabela, qint32 pMaxErro);

    // The instance's providers by name (dspConsulta…); nullptr for another name.
    dataset::Provider *provedor(const QString &nome);

    // Closes the instance's data set of that name; raises rpc::Error for a name that is none of them.
    void FechaSds(const QString &pNomeSds);

    // The statement preparation with the kind of the configuration.
    ComandoPreparado prepara(const QString &texto, const db::Params &parametros = {}) const;
    // The open connection of the session (opened on demand); throws db::DbError.
    db::Connection &conexao();

private:
    template <class T>
    T comErro(T falha, const std::function<T()> &acao);
    std::optional<db::Value> primeiroValor(const QString &sPfComando);
    void verificaSequenciaOracle();

    std::unique_ptr<dataset::Provider> criaProvedor(bool preparado);

    const AmbienteServidor &ambiente_;
    rpc::SessionId sessao_;
    ConfiguracaoServidor config_;
    QString driverBanco_;
    int iPvErro_ = 0;
    QString sPvMensagemErro_;
    std::map<QString, std::unique_ptr<dataset::Provider>> provedores_;
    std::shared_ptr<RastreioSQL> rastreio_;
};

// A failure's text as the instance records it (a database error's own text).
QString textoDoErro(const std::exception &erro);

// The data sets an instance owns, by name.
bool ehDataSetDaInstancia(const QString &nome);

}  // namespace qxs::server
