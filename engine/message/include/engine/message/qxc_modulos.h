#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>

#include "common/layout_routines.h"
#include "dataset/client_data_set.h"
#include "engine/layout/layout_filling.h"
#include "engine/message/qxcs_service.h"
#include "engine/script_functions.h"
#include "http/http.h"

// The XML message engine TdmQxCModulos: it answers XMLMSG requests from service layout documents and sends
// every statement, as text, to the outside query service QxCSService. It has no database connection and
// writes no log. A host creates one at its start (only the settings are read then) and drives one request
// in this order:
//   BuscaServicoConfig(DTD, NAME) → "N": MetodoNaoImplementado; "C": LeConfigLayout,
//   MontaComandoPascal(script lines), TrocaValoresComandos(request), SoapBuscaXmlData(main command) into a
//   data set, MontaResultadoLayout, ExecutaComandoPascal, then common::MontaXmlLayout.
// A request named "AliveTest" is answered by AliveTest before any look-up.
//
// Its ini file (NomeArquivoIni of the running module):
//   [CONEXAO]  TIPO, HOST, BANCO, USUARIO, SENHA   the database the query service should use; an empty TIPO
//                                                 sends no Conexao element
//   [SOAP]     URL                                 the query service; empty: the built-in endpoint
//   [IDENTIFICACAO]  USER, PASSWD                  who the engine is to the query service
// SENHA and PASSWD are secrets: they travel in every request and never reach an error text.
namespace qxs::engine {

// An error of the engine itself (a failed reply where rows were needed).
class MessageEngineError : public std::runtime_error {
public:
    explicit MessageEngineError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

class TdmQxCModulos {
public:
    // Reads the running module's ini file; never fails (a missing file gives empty settings).
    TdmQxCModulos();
    // Reads the given ini file.
    explicit TdmQxCModulos(const QString &iniPath);
    TdmQxCModulos(const TdmQxCModulos &) = delete;
    TdmQxCModulos &operator=(const TdmQxCModulos &) = delete;

    // ---- Settings
    const QString &TipoBanco() const { return tipoBanco_; }
    const QString &Servidor() const { return servidor_; }
    const QString &Banco() const { return banco_; }
    const QString &Usuario() const { return usuario_; }
    const QString &Senha() const { return senha_; }
    const QString &UrlWebService() const { return urlWebService_; }
    const QString &IdentificacaoUsuario() const { return identificacaoUsuario_; }
    const QString &IdentificacaoSenha() const { return identificacaoSenha_; }

    // Limits of one call to the query service (tests shorten them).
    SoapTimeouts timeouts;
    // A transport kept by the caller for every call (a benchmark's); none: a fresh connection per call.
    http::Transport *transporte = nullptr;

    // ---- Answers (inserted values are escaped for XML)
    // The alive answer, with the service's methods from the query service. Throws MessageEngineError
    // (naming the reply's code and Descricao) when the method list's reply failed.
    QString AliveTest(const QString &AName, const QString &ADtd, const QString &AId);
    QString MetodoNaoImplementado(const QString &AId, const QString &AName, const QString &ADtd) const;
    QString RetornaAviso(const QString &AId, const QString &AService, const QString &ADtd,
                         const QString &ANivel, const QString &ACodigo, const QString &AErro,
                         const QString &ATopicName, const QString &ATopicValue) const;

    // ---- Look-ups through the query service (service and method in any case)
    // The service document and its TIPO_CONFIG; both empty without a row or on a failed reply.
    QString BuscaServicoConfig(const QString &Servico, const QString &Metodo, QString &TipoConfig);
    // The dealer's EMPRESA and REVENDA; left unchanged without a row or on a failed reply.
    void BuscaEmpresaRevenda(const QString &NroDN, int &Empresa, int &Revenda);

    // Hands the eight texts to the query service's GravaLog; its answer is not read.
    void GravaLog(const QString &Servico, const QString &Metodo, const QString &TipoServico,
                  const QString &DN, const QString &Status, const QString &Complemento,
                  const QString &XmlEnviado, const QString &XmlRecebido);

    // ---- The query service
    // The request text of one statement (one line; the settings escaped, the statement in CDATA with every
    // "]]>" split across two sections).
    QString MontaComandoSOAP(const QString &AComando) const;
    // The rows of the statement as an XML data packet; empty on a failed reply.
    QString SoapBuscaXmlData(const QString &AComando);
    // The whole status reply to one statement.
    QString ConsultaSoap(const QString &AComando);

    // ---- Reading a document and filling in values
    // The document's input lines (without "\"), commands (line breaks removed, "\" kept), loop blocks
    // (element 0 "MAIN", then one per group, the innermost and last first; a group without its "#LOOPFIM"
    // gets an empty Layout) and script lines (each followed by "\"). A text that is not XML gives none.
    void LeConfigLayout(const QString &AXml, QStringList &AXmlInput, common::TComandosSql &AComandosSql,
                        common::TLayoutsXml &ALayoutsXml, QStringList &AComandoPascal);
    // Puts the request's values into the commands (as statement literals; a value inside a call's
    // arguments unchanged) and into every block (held with its stand-ins), the constants into every block,
    // and resolves the commands' calls: each command becomes a plain statement. Input lines beginning
    // "#COMANDO" are passed over. An invalid XPath throws xml::XPathError; a value holding U+0000 throws
    // layout::StatementValueError.
    void TrocaValoresComandos(const QString &ARequest, const QStringList &AXmlInput,
                              common::TComandosSql &AComandosSql, common::TLayoutsXml &ALayoutsXml);
    static QString TrocaConstantes(const QString &AValue);
    // The older variant on plain line lists (input lines "variable;path;attribute"): values into both lists,
    // the statement lines' calls resolved; nothing passed over, no constants, "##ERRO_BRANCO##" kept.
    void MontaComandoSQL(const QString &ARequest, const QStringList &AXmlInput, QStringList &AComandoSQL,
                         QStringList &AXmlOutput);

    // ---- Loop expansion
    // The expanded layout (lines of seven fields, each ended by "\", joined by CR LF): element 0 filled from
    // the main rows' first row (every slot "##ERRO_BRANCO##" without rows), the block "PRINCIPAL|S"
    // repeated for at most limites.linhasPrincipais rows, every nested "#LOOP:" line expanded with its
    // command's rows, sent with the enclosing row's values. Any error (a failed reply, a missing block or
    // command, a guard passed) gives an empty text and its message in AErro.
    QString MontaResultadoLayout(const common::TComandosSql &AComandosSql,
                                 const common::TLayoutsXml &ALayoutsXml,
                                 dataset::ClientDataSet &AResultPrincipal, QString &AErro);
    // The guards of the expansion.
    layout::LimitesLayout limites;

    // ---- Script functions (jvComando)
    ScriptFunctions &jvComando() { return jvComando_; }
    void MontaComandoPascal(const QString &AComandos) { jvComando_.MontaComandoPascal(AComandos); }
    QString ExecutaComandoValor(const QString &ALinha) { return jvComando_.ExecutaComandoValor(ALinha); }
    // The function test's form: a failing call throws its error (ScriptFunctions::ExecutaComandoValorComErro).
    QString ExecutaComandoValorComErro(const QString &ALinha) {
        return jvComando_.ExecutaComandoValorComErro(ALinha);
    }
    QString ExecutaComandoPascal(const QString &ALayout) { return jvComando_.ExecutaComandoPascal(ALayout); }

private:
    // "AliveTest=1.1.1.0" and ";name=version" per configured method of the service.
    QString ListaMetodos(const QString &servico);
    // Sends the statement and loads a successful reply into the data set (closed first).
    QString consulta(const QString &statement, dataset::ClientDataSet &dataSet);

    QString tipoBanco_;
    QString servidor_;
    QString banco_;
    QString usuario_;
    QString senha_;
    QString urlWebService_;
    QString identificacaoUsuario_;
    QString identificacaoSenha_;

    ScriptFunctions jvComando_{ScriptCaller::MessageEngine};
    dataset::ClientDataSet cdsConsultaAliveTest;
    dataset::ClientDataSet cdsConfig;
    dataset::ClientDataSet cdsParametro;
};

}  // namespace qxs::engine
