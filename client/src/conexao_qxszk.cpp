/*
 * Gives client code one object for reaching the database server: it opens the connection, forwards
 * statements and transactions to a remote proxy, and hands out editable data sets. TestaConexaoBD
 * comes first, since it stores the arguments, opens ConexaoBD_ and creates the proxy that the
 * forwarding methods need. RetornaDataset runs a query through the shared cdsConsulta, loads the
 * rows into a new set and ties that set's events back to this object, so a post or delete there
 * travels through ApplyUpdatesMem to the server.
 */
#include "client/conexao_qxszk.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSysInfo>

#include "client/qxss_client.h"
#include "rpc/errors.h"
#include "rtl/clock.h"
#include "rtl/datetime_format.h"
#include "rtl/format_settings.h"
#include "server/catalogue.h"
#include "utility/dialogs.h"

namespace qxs::client {

namespace {

const QString kCampoStatusMonitor = QStringLiteral("DTR_STATUS");

void mostraErro(const QString &texto) {
    utility::Dialogo dialogo;
    dialogo.tipo = utility::TipoDialogo::Erro;
    dialogo.texto = texto;
    utility::mostraDialogo(dialogo);
}

QString nomeDoExecutavel() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

}  // namespace

// vivo_ is a shared pointer holding this object's address. Data sets given to callers keep weak
// copies of it, so their handlers can tell whether the module still exists.
TdmConexaoQxSZK::TdmConexaoQxSZK(OpcoesConexaoQxSZK opcoes)
    : opcoes_(std::move(opcoes)),
      IdIPWatch1_(std::make_unique<TIdIPWatch>(opcoes_.ip)),
      vivo_(std::make_shared<TdmConexaoQxSZK *>(this)) {
    cdsConsulta.setRemote(dspcDMConexao(server::kDspConsulta));
    cdsMonitor.setRemote(dspcDMConexao(server::kDspMonitor));
    cdsMonitor.afterOpen = [](dataset::ClientDataSet &cds) {
        // The status column may be absent from the opened set; fieldIndex is then negative and no
        // alignment is set.
        if (dataset::fieldIndex(cds.fieldDefs(), kCampoStatusMonitor) >= 0)
            cds.setAlignment(kCampoStatusMonitor, Qt::AlignCenter);
    };
}

TdmConexaoQxSZK::~TdmConexaoQxSZK() = default;

dataset::RemoteProvider TdmConexaoQxSZK::dspcDMConexao(const QString &provedor) {
    // The address of ConexaoBD_ goes along, so a set bound to this provider must not use it after
    // the module is gone.
    return {&ConexaoBD_, server::kClasseConexao, provedor};
}

dataset::RemoteProvider TdmConexaoQxSZK::dspcDMQxSS(const QString &provedor) {
    return {&ConexaoBD_, kClasseQxSS, provedor};
}

// The arguments are used differently from what their names suggest: pDataBase selects the kind of
// connection, compared with kTipoDataSnap, while pBanco becomes the host. A std::exception from
// the steps below ends in false with its text in sPbMensagem.
bool TdmConexaoQxSZK::TestaConexaoBD(const ArgumentosConexao &argumentos) {
    sPvBancoDados = argumentos.pDataBase;
    sPvDatabase = argumentos.pBanco;
    sPvPorta = argumentos.pPorta;
    try {
        AtribuiConexao();
        // AtribuiConexao does not pass on a failed open. The failure shows here instead, because
        // the proxy's constructor throws on a closed connection, and that is the text sPbMensagem
        // receives.
        CriaProxy();
        // The session exists once the call returns; a database the server could not open shows at the
        // first statement.
        xPbConexaoSC->ConectaBanco(true);
        sPbBancoRemoto = xPbConexaoSC->RetornaBanco();
        sPbDatabaseRemoto = xPbConexaoSC->RetornaDatabase();
        return true;
    } catch (const std::exception &erro) {
        sPbMensagem = rpc::errorText(erro);
        return false;
    }
}

rpc::ClientOptions TdmConexaoQxSZK::parametrosConexao() {
    rpc::ClientOptions parametros;
    parametros.user = opcoes_.par.usuario;
    parametros.password = opcoes_.par.senha;
    // Other kinds of connection take the stored host and port, ignore sPvDatabase and sPvPorta,
    // and send no client properties.
    if (sPvBancoDados != kTipoDataSnap) {
        parametros.host = kHostArmazenado;
        parametros.port = kPortaArmazenada;
        return parametros;
    }
    sPvComputerName = opcoes_.nomeComputador.value_or(QSysInfo::machineHostName());
    sPvUserName = opcoes_.nomeExecutavel.value_or(nomeDoExecutavel());
    if (sPvUserName.isEmpty()) sPvUserName = kUsuarioDesconhecido;
    parametros.host = sPvDatabase;
    bool numero = false;
    // The trimmed text must be a whole number from 1 to 65535: " 211 " gives 211, while "", "0",
    // "21x" and "70000" throw. The range check also keeps the cast to quint16 from losing digits.
    const uint porta = sPvPorta.trimmed().toUInt(&numero);
    if (!numero || porta == 0 || porta > 65535)
        throw rpc::TransportError(QStringLiteral("Porta inválida: ") + sPvPorta);
    parametros.port = quint16(porta);
    const rtl::FormatSettings &formatos = rtl::formatSettings();
    parametros.properties = {
        {rpc::kClientComputer, sPvComputerName},
        {rpc::kClientCurrentUser, sPvUserName},
        {rpc::kClientIp, IdIPWatch1_->CurrentIP()},
        {rpc::kClientConnectTime,
         rtl::formatDateTime(formatos.shortDateFormat + u' ' + formatos.longTimeFormat, rtl::now())},
        {rpc::kClientBuildDate, rtl::formatDateTime(formatos.shortDateFormat, rtl::now())},
    };
    return parametros;
}

void TdmConexaoQxSZK::AtribuiConexao() {
    // An open connection is left alone, so a second test with other arguments goes on using the
    // existing session.
    if (ConexaoBD_.isOpen()) return;
    try {
        // parametrosConexao runs inside the try, so an invalid port is reported in the same dialog
        // as a failed open.
        ConexaoBD_.open(parametrosConexao());
    } catch (const std::exception &erro) {
        if (opcoes_.mostraErroConexao)
            mostraErro(kErroDataSnap + u'\n' + QStringLiteral("Exception ") + rpc::errorClassName(erro) +
                       QStringLiteral(" - ") + rpc::errorText(erro));
    }
}

void TdmConexaoQxSZK::CriaProxy() {
    // The new proxy is built before the old one is released, so when the constructor throws,
    // xPbConexaoSC keeps its former value.
    xPbConexaoSC = std::make_unique<TdmConexaoMestrioClient>(&ConexaoBD_);
}

// The forwarding methods pass through here, so before CriaProxy has succeeded they throw
// rpc::Error instead of following a null pointer.
TdmConexaoMestrioClient &TdmConexaoQxSZK::proxy() {
    if (!xPbConexaoSC) throw rpc::Error(kClasseErroConexaoNula, kConexaoNula);
    return *xPbConexaoSC;
}

bool TdmConexaoQxSZK::ConectaBanco(bool bPfConecta) {
    return proxy().ConectaBanco(bPfConecta);
}

bool TdmConexaoQxSZK::ExecutaDML(const QString &sPfComando, bool pClonaConexao) {
    return proxy().ExecutaDML(sPfComando, pClonaConexao);
}

bool TdmConexaoQxSZK::ExecutaDireto(const QString &sPfComando) {
    return proxy().ExecutaDireto(sPfComando);
}

QString TdmConexaoQxSZK::ExecutaSQLString(const QString &sPfComando) {
    return proxy().ExecutaSQLString(sPfComando);
}

qint32 TdmConexaoQxSZK::ExecutaSQLInteger(const QString &sPfComando) {
    return proxy().ExecutaSQLInteger(sPfComando);
}

double TdmConexaoQxSZK::ExecutaSQLFloat(const QString &sPfComando) {
    return proxy().ExecutaSQLFloat(sPfComando);
}

bool TdmConexaoQxSZK::IniciaTransacao() {
    return proxy().IniciaTransacao();
}

bool TdmConexaoQxSZK::ComitaTransacao() {
    return proxy().ComitaTransacao();
}

bool TdmConexaoQxSZK::RollbackTransacao() {
    return proxy().RollbackTransacao();
}

bool TdmConexaoQxSZK::EmTransacao() {
    return proxy().EmTransacao();
}

QString TdmConexaoQxSZK::GetMensagemErro() {
    return proxy().GetMensagemErro();
}

void TdmConexaoQxSZK::SetMensagemErro(const QString &sPfMensagemErro) {
    proxy().SetMensagemErro(sPfMensagemErro);
}

void TdmConexaoQxSZK::HabilitaMonitor(bool pAtivar) {
    proxy().HabilitaMonitor(pAtivar);
}

QString TdmConexaoQxSZK::RetornaUsuarioBanco() {
    return proxy().RetornaUsuarioBanco();
}

// Runs the command through a provider and a temporary data set, not through the proxy method of
// the same name, so each parameter carries its own name, type and value. A failure returns false
// after its text goes to SetMensagemErro.
bool TdmConexaoQxSZK::ExecutaDMLParam(const ComandoSql &sdsPfDataset) {
    try {
        dataset::ClientDataSet temporario;
        temporario.setRemote(dspcDMConexao(server::kDspExecutaDMLParamDS));
        temporario.setCommandText(sdsPfDataset.comando);
        for (const ParametroSql &parametro : sdsPfDataset.parametros)
            temporario.params().append(parametroDoProvedor(parametro));
        temporario.execute();
        return true;
    } catch (const std::exception &erro) {
        SetMensagemErro(rpc::errorText(erro));
        return false;
    }
}

bool TdmConexaoQxSZK::RetornaDataset(std::unique_ptr<dataset::ClientDataSet> &PfcdsTemp,
                                     const QString &sPfComando, const QString &pTabela) {
    return RetornaDataset(PfcdsTemp, ComandoSql{sPfComando, {}}, pTabela);
}

// PfcdsTemp is replaced only after every step has worked; on failure the caller keeps the set it
// had.
bool TdmConexaoQxSZK::RetornaDataset(std::unique_ptr<dataset::ClientDataSet> &PfcdsTemp,
                                     const ComandoSql &sdsPfConsulta, const QString &pTabela) {
    try {
        // cdsConsulta serves every query of this object, so it is closed and its parameters
        // emptied first; leftovers would join the new query's parameters.
        cdsConsulta.close();
        cdsConsulta.setCommandText(sdsPfConsulta.comando);
        cdsConsulta.params().clear();
        for (const ParametroSql &parametro : sdsPfConsulta.parametros)
            cdsConsulta.params().append(parametroDoProvedor(parametro));
        cdsConsulta.open();
        cdsConsulta.params().clear();
        auto novo = std::make_unique<dataset::ClientDataSet>();
        // The new set belongs to the caller and may outlive the module, so the handlers capture
        // this weak pointer instead of the object. A strong copy would keep the marker alive and
        // defeat the test.
        const std::weak_ptr<TdmConexaoQxSZK *> modulo = vivo_;
        novo->onReconcileError = [modulo](dataset::ClientDataSet &cds, const dataset::ReconcileError &erro) {
            const auto vivo = modulo.lock();
            return vivo ? (*vivo)->TrataErroReconcilia(cds, erro) : dataset::ReconcileAction::Skip;
        };
        novo->afterCancel = &TdmConexaoQxSZK::CancelaAlteracoes;
        // The set carries its table, where the handlers find it.
        novo->setTableName(pTabela);
        // Without a table name no save handlers are attached, so edits stay in the set's own
        // change log.
        if (!pTabela.isEmpty()) {
            novo->afterPost = [modulo](dataset::ClientDataSet &cds) {
                if (const auto vivo = modulo.lock()) (*vivo)->GravaAlteracoesEdita(cds);
            };
            novo->afterDelete = [modulo](dataset::ClientDataSet &cds) {
                if (const auto vivo = modulo.lock()) (*vivo)->GravaAlteracoes(cds);
            };
        }
        // The packet is taken while cdsConsulta is still open; it is closed only afterwards.
        novo->loadPacket(cdsConsulta.data());
        cdsConsulta.close();
        PfcdsTemp = std::move(novo);
        return true;
    } catch (const std::exception &erro) {
        cdsConsulta.close();
        cdsConsulta.params().clear();
        SetMensagemErro(rpc::errorText(erro));
        return false;
    }
}

bool TdmConexaoQxSZK::ApplyUpdatesMem(dataset::ClientDataSet &pCds, const QString &pTabela, qint32 pMaxErro) {
    // With nothing changed this succeeds without a remote call, so it needs no proxy either.
    if (pCds.changeCount() == 0) return true;
    const bool aplicou = proxy().ApplyUpdatesMem(pCds.delta(), pTabela, pMaxErro);
    // Merged only once the server accepts the changes, so saved rows are not sent again by the
    // next post. After a refusal the log stays, and the caller decides what to do with it.
    if (aplicou) pCds.mergeChangeLog();
    return aplicou;
}

void TdmConexaoQxSZK::GravaAlteracoesEdita(dataset::ClientDataSet &cds) {
    // A refused post puts the row back into edit mode and undoes nothing, unlike a refused delete.
    if (!ApplyUpdatesMem(cds, cds.tableName(), 0)) cds.edit();
}

void TdmConexaoQxSZK::GravaAlteracoes(dataset::ClientDataSet &cds) {
    if (ApplyUpdatesMem(cds, cds.tableName(), 0)) return;
    // The refused deletion is undone before the message appears; left in the log, it would be sent
    // again with the next save.
    cds.cancelUpdates();
    mostraErro(kErroGravarRegistro + GetMensagemErro());
}

// Uses no module state, so it is attached as a plain function and needs no check that the module
// still exists.
void TdmConexaoQxSZK::CancelaAlteracoes(dataset::ClientDataSet &cds) {
    if (cds.changeCount() > 0) cds.cancelUpdates();
}

dataset::ReconcileAction TdmConexaoQxSZK::TrataErroReconcilia(dataset::ClientDataSet &cds,
                                                              const dataset::ReconcileError &erro) {
    // Skip is also the answer of the set's own handler once the module is gone.
    return opcoes_.reconcilia ? opcoes_.reconcilia(cds, erro) : dataset::ReconcileAction::Skip;
}

}  // namespace qxs::client
