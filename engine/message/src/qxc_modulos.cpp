/*
 * Carries the engine's SQL statements to the query service and turns the replies into look-up
 * results. The constructor reads the connection, endpoint and identification from an ini file, and
 * MontaComandoSOAP wraps them around each statement. A look-up passes its statement to consulta,
 * which sends it through ConsultaSoap and loads the rows into the data set it was given. Those
 * data sets are members shared between calls, so consulta closes them before use and a guard
 * closes them afterwards. An open data set after consulta means that the service answered with
 * success. GravaLog goes to its own operation and bypasses this path.
 */
#include "engine/message/qxc_modulos.h"

#include "common/ini_file.h"
#include "common/layout_values.h"
#include "common/module_info.h"
#include "engine/layout/statement_values.h"
#include "engine/message/soap_reply.h"
#include "rtl/text.h"
#include "xml/xml.h"

namespace qxs::engine {

namespace {

const QString kSecaoConexao = QStringLiteral("CONEXAO");
const QString kSecaoSoap = QStringLiteral("SOAP");
const QString kSecaoIdentificacao = QStringLiteral("IDENTIFICACAO");

// The markers in these statements stand without quotes, since LiteralSql supplies the finished
// literal. This one compares the service name as given, while kSqlServico compares in upper case.
const QString kSqlMetodos = QStringLiteral(
    "select NOME_METODO,        VERSAO   from QXS_CONFIG_OUVEX  where NOME_SERVICO = %1   and TIPO_CONFIG <> "
    "'N'");
const QString kSqlServico = QStringLiteral(
    "select CONFIGURACAO, TIPO_CONFIG   from QXS_CONFIG_OUVEX  where UPPER(NOME_SERVICO) = %1   and "
    "UPPER(NOME_METODO) = %2");
const QString kSqlRevenda =
    QStringLiteral("select EMPRESA, REVENDA   from ZKB_PARAMETRO  where NUMERO_DN = %1");
const QString kMetodoAliveTest = QStringLiteral("AliveTest=1.1.1.0");

// Closes a data set when the look-up that uses it ends, however it ends.
struct FechaAoSair {
    // Only a reference is held, so the data set has to outlive the guard. A field read in a return
    // statement is still available, because the result is built before the destructor runs.
    dataset::ClientDataSet &dataSet;
    ~FechaAoSair() { dataSet.close(); }
};

// "]]>" cannot stay inside one CDATA section: the first section ends after "]]", the next begins before ">".
// The statement's filled values come held with their stand-ins: they are put back here.
QString cdata(const QString &text) {
    // Restoring comes before the split, because a restored value may itself contain the closing
    // sequence.
    QString inner = common::RestauraValorLayout(text);
    inner.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + inner + QStringLiteral("]]>");
}

QString elemento(const QString &name, const QString &value) {
    return QStringLiteral("<%1>%2</%1>").arg(name, xml::escape(value));
}

}  // namespace

TdmQxCModulos::TdmQxCModulos() : TdmQxCModulos(common::NomeArquivoIni()) {}

TdmQxCModulos::TdmQxCModulos(const QString &iniPath) {
    // The settings are read once, so a later change of the file does not reach an existing object.
    const common::IniFile ini(iniPath);
    tipoBanco_ = ini.ReadString(kSecaoConexao, QStringLiteral("TIPO"));
    servidor_ = ini.ReadString(kSecaoConexao, QStringLiteral("HOST"));
    banco_ = ini.ReadString(kSecaoConexao, QStringLiteral("BANCO"));
    usuario_ = ini.ReadString(kSecaoConexao, QStringLiteral("USUARIO"));
    senha_ = ini.ReadString(kSecaoConexao, QStringLiteral("SENHA"));
    urlWebService_ = ini.ReadString(kSecaoSoap, QStringLiteral("URL"));
    identificacaoUsuario_ = ini.ReadString(kSecaoIdentificacao, QStringLiteral("USER"));
    identificacaoSenha_ = ini.ReadString(kSecaoIdentificacao, QStringLiteral("PASSWD"));
}

QString TdmQxCModulos::MontaComandoSOAP(const QString &AComando) const {
    QString request =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Request>  <Identificacao>    ") +
        elemento(QStringLiteral("User"), identificacaoUsuario_) + QStringLiteral("    ") +
        elemento(QStringLiteral("Token"), identificacaoSenha_) + QStringLiteral("  </Identificacao>");
    // The type alone decides: when it is empty the whole Conexao block is left out, even if host,
    // database or user are set.
    if (!tipoBanco_.isEmpty()) {
        request += QStringLiteral("  <Conexao>    ") + elemento(QStringLiteral("Tipo"), tipoBanco_) +
                   QStringLiteral("    ") + elemento(QStringLiteral("Host"), servidor_) +
                   QStringLiteral("    ") + elemento(QStringLiteral("Banco"), banco_) +
                   QStringLiteral("    ") + elemento(QStringLiteral("Usuario"), usuario_) +
                   QStringLiteral("    ") + elemento(QStringLiteral("Senha"), senha_) +
                   QStringLiteral("  </Conexao>");
    }
    // The statement travels as CDATA, unlike the other values, which elemento escapes.
    return request + QStringLiteral("  <Requisicao>    <Comando>") + cdata(AComando) +
           QStringLiteral("</Comando>  </Requisicao></Request>");
}

QString TdmQxCModulos::ConsultaSoap(const QString &AComando) {
    // Each statement gets a service object of its own, which lives until GetBuscar has returned.
    // The address is used directly as the endpoint, with no WSDL read.
    return GetQxCSService(false, urlWebService_, transporte, timeouts)->GetBuscar(MontaComandoSOAP(AComando));
}

QString TdmQxCModulos::SoapBuscaXmlData(const QString &AComando) {
    // A failed code gives an empty text here, without its description. A caller that needs the
    // cause has to read the reply of ConsultaSoap.
    return RetornaDadosResposta(ConsultaSoap(AComando));
}

QString TdmQxCModulos::consulta(const QString &statement, dataset::ClientDataSet &dataSet) {
    // Closing first is essential: a failed reply leaves the data set as it is, so rows of an
    // earlier statement would otherwise pass for the answer to this one.
    dataSet.close();
    const QString reply = ConsultaSoap(statement);
    CarregaDadosResposta(reply, dataSet);
    return reply;
}

QString TdmQxCModulos::ListaMetodos(const QString &servico) {
    FechaAoSair fecha{cdsConsultaAliveTest};
    const QString reply = consulta(kSqlMetodos.arg(layout::LiteralSql(servico)), cdsConsultaAliveTest);
    // Here a failed code is an error, while an open data set without rows is valid and leaves only
    // the AliveTest entry.
    if (!cdsConsultaAliveTest.isActive()) {
        const StatusResposta status = LeStatusResposta(reply);
        throw MessageEngineError(
            QStringLiteral("A consulta dos métodos do serviço falhou: código \"%1\" - %2")
                .arg(status.codigo, status.descricao));
    }
    QString lista = kMetodoAliveTest;
    for (cdsConsultaAliveTest.first(); !cdsConsultaAliveTest.eof(); cdsConsultaAliveTest.next())
        lista += u';' + cdsConsultaAliveTest.field(QStringLiteral("NOME_METODO")).asString() + u'=' +
                 cdsConsultaAliveTest.field(QStringLiteral("VERSAO")).asString();
    return lista;
}

QString TdmQxCModulos::BuscaServicoConfig(const QString &Servico, const QString &Metodo,
                                          QString &TipoConfig) {
    FechaAoSair fecha{cdsConfig};
    // Both names are raised to upper case to match the UPPER in the statement, and are passed to
    // arg together so that a %2 in the service name is not filled.
    consulta(kSqlServico.arg(layout::LiteralSql(Servico.toUpper()), layout::LiteralSql(Metodo.toUpper())),
             cdsConfig);
    // Cleared only after the query, so TipoConfig keeps its old value if the call throws. No row
    // and a failed code look the same to the caller: both texts are empty.
    TipoConfig.clear();
    if (!cdsConfig.isActive() || cdsConfig.isEmpty()) return {};
    cdsConfig.first();
    TipoConfig = cdsConfig.field(QStringLiteral("TIPO_CONFIG")).asString();
    return cdsConfig.field(QStringLiteral("CONFIGURACAO")).asString();
}

void TdmQxCModulos::BuscaEmpresaRevenda(const QString &NroDN, int &Empresa, int &Revenda) {
    FechaAoSair fecha{cdsParametro};
    consulta(kSqlRevenda.arg(layout::LiteralSql(NroDN)), cdsParametro);
    // Empresa and Revenda keep the caller's values when the query fails or finds nothing, so they
    // need a meaningful value beforehand.
    if (!cdsParametro.isActive() || cdsParametro.isEmpty()) return;
    cdsParametro.first();
    Empresa = int(cdsParametro.field(QStringLiteral("EMPRESA")).asInteger());
    Revenda = int(cdsParametro.field(QStringLiteral("REVENDA")).asInteger());
}

void TdmQxCModulos::GravaLog(const QString &Servico, const QString &Metodo, const QString &TipoServico,
                             const QString &DN, const QString &Status, const QString &Complemento,
                             const QString &XmlEnviado, const QString &XmlRecebido) {
    // The operation's answer is not examined; a failure shows only as the QxCSServiceError that
    // passes through to the caller.
    GetQxCSService(false, urlWebService_, transporte, timeouts)
        ->GravaLog(Servico, Metodo, TipoServico, DN, Status, Complemento, XmlEnviado, XmlRecebido);
}

}  // namespace qxs::engine
