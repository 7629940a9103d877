/*
 * Turns calls on the server class named by server::kClasseConexao into plain C++ methods with Qt
 * types. Each method hands its name and arguments, in order, to one of two base-class routes:
 * chama, which fills a typed command taken from the catalogue and keeps it for reuse, or
 * chamaRecusado, which sends a bare call. The reply is converted to the declared return type, and
 * parameters that come back are copied into the caller's references. No state is added to the base
 * class, so the order of calls, such as beginning a transaction before committing it, is up to the
 * caller.
 */
#include "client/conexao_mestrio_client.h"

#include "server/catalogue.h"

namespace qxs::client {

// The base constructor throws rpc::Error for a null pointer or a closed connection, so an object
// that exists was built on an open one.
TdmConexaoMestrioClient::TdmConexaoMestrioClient(rpc::Client *ADBXConnection)
    : ProxyServidor(ADBXConnection, server::catalogoMestrio(), server::kClasseConexao) {}

void TdmConexaoMestrioClient::DSServerModuleCreate(const QCborValue &Sender) {
    // The text must match a catalogue entry: chamaRecusado looks up the class name, a dot and this
    // name, and throws CatalogueError before sending when it finds nothing.
    chamaRecusado(QStringLiteral("DSServerModuleCreate"), {Sender});
}

void TdmConexaoMestrioClient::sdsPadraoBeforeOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsPadraoBeforeOpen"), {DataSet});
}

void TdmConexaoMestrioClient::dspGravaRegistroGetTableName(const QCborValue &Sender,
                                                           const QCborValue &DataSet, QString &TableName) {
    // TableName is the third parameter, so its new value is read at index 2 of the reply. When the
    // call throws, the assignment does not happen and the caller's string stays as it was.
    TableName = chamaRecusado(QStringLiteral("dspGravaRegistroGetTableName"), {Sender, DataSet, TableName})
                    .params.at(2)
                    .toString();
}

void TdmConexaoMestrioClient::sdsMonitorAfterOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsMonitorAfterOpen"), {DataSet});
}

void TdmConexaoMestrioClient::sdsMonitorBeforeOpen(const QCborValue &DataSet) {
    chamaRecusado(QStringLiteral("sdsMonitorBeforeOpen"), {DataSet});
}

QCborValue TdmConexaoMestrioClient::SQLConnection() {
    // A reply may carry no result; the caller then gets an undefined CBOR value, which differs
    // from null.
    return chamaRecusado(QStringLiteral("SQLConnection")).result.value_or(QCborValue());
}

QString TdmConexaoMestrioClient::AtribuiConexao() {
    return chamaRecusado(QStringLiteral("AtribuiConexao")).result.value_or(QCborValue()).toString();
}

bool TdmConexaoMestrioClient::ConectaBanco(bool bPfConecta) {
    // toBool gives false for a value that is not a CBOR boolean, so a null result reads as
    // failure.
    return chama(QStringLiteral("ConectaBanco"), {bPfConecta}).result().toBool();
}

bool TdmConexaoMestrioClient::EmTransacao() {
    return chama(QStringLiteral("EmTransacao")).result().toBool();
}

bool TdmConexaoMestrioClient::ExecutaDML(const QString &sPfComando, bool pClonaConexao) {
    return chama(QStringLiteral("ExecutaDML"), {sPfComando, pClonaConexao}).result().toBool();
}

bool TdmConexaoMestrioClient::ExecutaDireto(const QString &sPfComando) {
    return chama(QStringLiteral("ExecutaDireto"), {sPfComando}).result().toBool();
}

bool TdmConexaoMestrioClient::ExecutaDMLParam(QCborValue &sdsPfDataset) {
    // The reference is to the command kept for this method name. The next ExecutaDMLParam on this
    // proxy overwrites its values, so they are read at once.
    const rpc::MethodCall &comando = chama(QStringLiteral("ExecutaDMLParam"), {sdsPfDataset});
    // Copied back whatever the result says, so the caller's value is replaced even when the method
    // returns false.
    sdsPfDataset = comando.value(0);
    return comando.result().toBool();
}

QString TdmConexaoMestrioClient::ExecutaSQLString(const QString &sPfComando) {
    return chama(QStringLiteral("ExecutaSQLString"), {sPfComando}).result().toString();
}

qint32 TdmConexaoMestrioClient::ExecutaSQLInteger(const QString &sPfComando) {
    // QCborValue hands out 64-bit integers, hence the cast. A result that is not a number reads as
    // 0 and cannot be told from a real zero.
    return qint32(chama(QStringLiteral("ExecutaSQLInteger"), {sPfComando}).result().toInteger());
}

double TdmConexaoMestrioClient::ExecutaSQLFloat(const QString &sPfComando) {
    return chama(QStringLiteral("ExecutaSQLFloat"), {sPfComando}).result().toDouble();
}

bool TdmConexaoMestrioClient::IniciaTransacao() {
    return chama(QStringLiteral("IniciaTransacao")).result().toBool();
}

bool TdmConexaoMestrioClient::ComitaTransacao() {
    return chama(QStringLiteral("ComitaTransacao")).result().toBool();
}

bool TdmConexaoMestrioClient::RollbackTransacao() {
    return chama(QStringLiteral("RollbackTransacao")).result().toBool();
}

QString TdmConexaoMestrioClient::GetMensagemErro() {
    return chama(QStringLiteral("GetMensagemErro")).result().toString();
}

QString TdmConexaoMestrioClient::RetornaBanco() {
    return chama(QStringLiteral("RetornaBanco")).result().toString();
}

QString TdmConexaoMestrioClient::RetornaDatabase() {
    return chama(QStringLiteral("RetornaDatabase")).result().toString();
}

QString TdmConexaoMestrioClient::RetornaUsuarioBanco() {
    return chama(QStringLiteral("RetornaUsuarioBanco")).result().toString();
}

rtl::DateTime TdmConexaoMestrioClient::DataHoraBD() {
    // Dates travel as text; dataHora parses it and throws rpc::TransportError when it cannot.
    return dataHora(chama(QStringLiteral("DataHoraBD")).result());
}

bool TdmConexaoMestrioClient::AbreArqDat() {
    return chamaRecusado(QStringLiteral("AbreArqDat")).result.value_or(QCborValue()).toBool();
}

bool TdmConexaoMestrioClient::AbreArqIni() {
    return chamaRecusado(QStringLiteral("AbreArqIni")).result.value_or(QCborValue()).toBool();
}

bool TdmConexaoMestrioClient::MostraMonitor(const QString &pID, QByteArray &pFileStr) {
    const rpc::MethodCall &comando = chama(QStringLiteral("MostraMonitor"), {pID});
    // Ordinals count output parameters too: pID is 0 and the file is 1, although only one value
    // was passed in.
    pFileStr = comando.value(1).toByteArray();
    return comando.result().toBool();
}

bool TdmConexaoMestrioClient::ApplyUpdatesMem(const QCborValue &pDelta, const QString &pTabela,
                                              qint32 pMaxErro) {
    // Only a yes or no comes back; TdmConexaoQxSZK::GravaAlteracoes asks for the reason with a
    // separate GetMensagemErro call.
    return chama(QStringLiteral("ApplyUpdatesMem"), {pDelta, pTabela, pMaxErro}).result().toBool();
}

void TdmConexaoMestrioClient::AtribuiVariavel(const QString &PVar) {
    chamaRecusado(QStringLiteral("AtribuiVariavel"), {PVar});
}

void TdmConexaoMestrioClient::VerificaAtividadeCliente() {
    chama(QStringLiteral("VerificaAtividadeCliente"));
}

void TdmConexaoMestrioClient::CriadmServer() {
    chama(QStringLiteral("CriadmServer"));
}

void TdmConexaoMestrioClient::FechaSds(const QString &pNomeSds) {
    chama(QStringLiteral("FechaSds"), {pNomeSds});
}

void TdmConexaoMestrioClient::RemoveListaConexao(qint32 iPfConexao) {
    chamaRecusado(QStringLiteral("RemoveListaConexao"), {iPfConexao});
}

void TdmConexaoMestrioClient::HabilitaMonitor(bool pAtivar) {
    chama(QStringLiteral("HabilitaMonitor"), {pAtivar});
}

void TdmConexaoMestrioClient::SetMensagemErro(const QString &sPfMensagemErro) {
    chama(QStringLiteral("SetMensagemErro"), {sPfMensagemErro});
}

}  // namespace qxs::client
