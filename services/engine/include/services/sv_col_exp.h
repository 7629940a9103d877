#pragma once

// `TdmSvColExp`: the engine module of the outbound flow. Created once per program after the connection
// module, it takes one pending command of its dealer from QXS_COMANDO at a time (ExecutaComando), runs every
// record of the command's process (staging with TPreparaWS, then one document per staged code) and writes
// the command's outcome back. Everything reaches the database through the application server: the module's
// client data sets run on the providers of TdmQxSS, free statements go through the connection module, and
// the source connection, the next staged code and the database time through the proxy xPbQxSSSC.
// Each staged document is built, posted to the automaker's endpoint and logged in QXS_LOG (CriaEnviaXML);
// the module also runs the endpoint tests and the collector probe, and writes the monitor rows and the
// heartbeat files.
//
// One thread at a time; every call blocks until the server answers.

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "client/conexao_qxszk.h"
#include "client/qxss_client.h"
#include "dataset/client_data_set.h"
#include "rpc/client.h"
#include "rtl/datetime.h"
#include "services/documento_xml.h"
#include "services/funcoes_usuario.h"
#include "services/postagem.h"

namespace qxs::services {

class TdmSvColExp;

// The arguments of one document's build, post and log (`CriaEnviaXML`).
struct DocumentoComando {
    bool soGera = false;         // build only: no post
    QString codigo;              // the staged document code
    QString complemento;         // the command's SQL complement
    QString valorIdentificador;  // the identifier value the staging returned
    QString processo;
    QString idComando;
    QString codigoWS;
};

// The services' keys and descriptions in QXS_MONITOR.
inline const QString kServicoEnvidor = QStringLiteral("Integracao qxs_comando");
inline const QString kDescricaoEnvidor = QStringLiteral("Integração por Tabela de Comandos (Envidor)");
inline const QString kServicoEscutor = QStringLiteral("Monitor qxs_comando");
inline const QString kDescricaoEscutor = QStringLiteral("Monitoramento da Integração (Escutor)");
inline const QString kServicoCollector = QStringLiteral("Collectors Ouvex");
inline const QString kDescricaoCollector = QStringLiteral("Listener para Integração ZK (Serviço Web)");

// The listener pass's limits and waits; tests shorten them.
struct OpcoesEscuta {
    int linhasPorPassagem = 9;       // commands per record and pass
    int linhasPorSinal = 3;          // the monitor rows are refreshed on every third row
    int esperasComando = 60;         // waits for the sender's answer to one command
    std::chrono::milliseconds esperaComando{1000};
    int tentativasNumero = 10;       // tries of the number generator
    std::chrono::milliseconds esperaNumero{1000};
    // The listener's heartbeat file, rewritten with the monitor rows when GUtilizaRecover is "S".
    QString arquivoRecuperacao;
    // The pause of the waits (service::pause when empty) and the stop request (service::stopRequested when
    // empty): a stop ends a pass at once.
    std::function<void(std::chrono::milliseconds)> pausa;
    std::function<bool()> paraSolicitada;
    // Asks the operator for the dealer number when the module has none (the configuration program); empty:
    // a pass without a dealer number raises.
    std::function<QString()> pedeNumeroDN;
};

// An error of one listened record that lies in its configuration (a listener query the server refuses, a
// query without COMPLEMENTO, a mark statement that fails): the text names the process and the cause.
class ErroConfiguracaoEscuta : public std::runtime_error {
public:
    ErroConfiguracaoEscuta(const QString &processo, const QString &texto);
};

inline const QString kErroGerarNumero = QStringLiteral("Erro ao Gerar próximo número para QXS_COMANDO -> ID");
inline const QString kMensagemSemResposta =
    QStringLiteral("Serviço de integração ZK não respondeu à requisição em tempo esperado.");
inline const QString kMensagemErroIntegracao = QStringLiteral("Erro ao processar integração ZK. ID = [");
inline const QString kMensagemSemServico = QStringLiteral("Serviço integrador ZK não está em execução.");

// The line of hyphens around a command's lines in the log.
inline const QString kLinhaHifens = QString(83, u'-');

class TdmSvColExp {
public:
    // Creation: binds the data sets to the connection module's provider connection, makes the proxy, loads
    // the error indicators and compiles the user functions; an error of the server raises.
    explicit TdmSvColExp(client::TdmConexaoQxSZK &conexao, OpcoesPostagem opcoes = {});
    ~TdmSvColExp();
    TdmSvColExp(const TdmSvColExp &) = delete;
    TdmSvColExp &operator=(const TdmSvColExp &) = delete;

    // ---- Command processing
    // Takes and processes at most one pending command of sPbNumeroDN. True when there was none or it was
    // processed (its row then holds "S" or "E"); false when something raised: the text is in Desc_Exception
    // and the row stays pending, to be taken again.
    bool ExecutaComando(bool soGera);
    // Every record of the process; 0 when all succeeded, else the result of the last record that failed.
    int ProcessaUmProcesso(const QString &processo, const QString &idComando, bool soGera,
                           const QString &complemento);
    // Stages one record and builds, posts and logs its documents: 0 success, 1 the preparation failed, 2 it
    // found no data, otherwise the result of a document that failed (one that raised counts as 1).
    int ProcessaUmRegistro(const QString &processo, const QString &idComando, bool soGera,
                           const QString &complemento, const QString &codigoWS, const QString &nomeRegistro);
    // Each process with due rows in the day's schedule (QXS_AGENDA_DIA: before the database's time, no
    // status) runs once, without command id or complement, and its due rows get "S" or "E"; the number of
    // processes that succeeded.
    int ProcessaProcessos(bool soGera);

    // ---- Listener pass
    // Runs the record's listener query and queues a command for each of its first rows, each together with
    // the mark statements of its queue row, waiting for the sender's outcome and writing the internal
    // messages. True when at least one command was queued. A record whose configuration is at fault raises
    // ErroConfiguracaoEscuta; errors of the connection and of the number generator raise as they are.
    bool Procura_Envia_OS(const QString &sqlListener, const QString &sqlListenerUpdate, const QString &processo);
    // Takes the next number of a GER_NUMERADOR row, creating the row when there is none; raises
    // kErroGerarNumero when no number could be taken.
    qint64 BuscaProximoNumero(qint32 empresa, qint32 revenda, qint32 incremento, const QString &numerador,
                              const QString &tabela);
    // The current listener row's value of a column as text; "-1" when the row set has no such column.
    QString ValorCampoListener(const QString &nome);
    // Fills one mark statement with the listener row's values and runs it; false with the server's text
    // in GetMensagemErro.
    bool ExecutaUpdateListener(const QString &comando);
    // The recipients of USUARIOS_MENSAGEM, when the listener row set has EMPRESA and REVENDA.
    void CarregaUsuariosMensagem();
    // One GER_MENSAGEM row per recipient.
    void GravaMensagemInterna(const QString &mensagem);
    // Whether the running service was asked to stop (Escuta.paraSolicitada when set).
    bool ParadaSolicitada() const;

    // ---- Posting and send log
    // Builds, posts (unless building only) and logs one staged document; fills the paths of the sent and
    // the received file. 0 success, 1 failure (a text of the failure in Desc_Exception when it has one).
    // A working folder that cannot be made raises before the post; an error of the build raises after
    // the files and the log row were written.
    int CriaEnviaXML(const DocumentoComando &documento, QString &arquivoEnviado, QString &arquivoRecebido);
    // Writes (or overwrites) the command's send-log row and resets the order's manual-send marker.
    void GravaLogEnvio(const QString &processo, const QString &codigoWS, const QString &valorIdentificador,
                       const QString &idComando, const QString &resposta, const QString &documento,
                       const QString &complemento);
    // ENDERECOWEB of the web service for the module's dealer; empty without a row.
    QString RetornaEnderecoWeb(const QString &codigoWS);

    // ---- Endpoint tests and collector probe
    // Every QXS_WS_DN row of the dealer with TESTE "PENDENTE" is tested and set to "OK" or "ERRO".
    void VerificaTestePendente();
    bool Servico_AtivoZel(const QString &endereco);
    // The collector's alive probe; the version is "0.0.0.0" unless one is read.
    bool Servico_Ativo(const QString &enderecoBase, QString &versao);

    // ---- Monitor rows and heartbeat
    // Writes one QXS_MONITOR row; the own rows carry VersaoPrograma, the collector's the given version. A
    // failure raises (with its log line) when the module has a log file and is silent otherwise.
    void Sinaliza_Atividade_Monitor(const QString &servico, const QString &descricao, const QString &versao,
                                    const QString &status);
    void Sinaliza_Atividade_Collector(const QString &endereco);
    // Rewrites the one-line heartbeat file; errors are ignored.
    static void GravaArquivoOK(const QString &caminho);

    // ---- Helpers
    bool EncontrouIndicativoErro(const QString &texto) const;
    // Reads QXS_FUNCAO and compiles the unit again; a compile error is logged when a log file is set and
    // kept, so that every user-function call raises it.
    void Cria_Programa_Funcoes();
    // A proxy on the connection module's connection when it is open; nothing otherwise.
    void CriaProxyQxSS();
    // BANCO "O" ORACLE, "I" INFORMIX, "F" FIREBIRD, any other SQLSERVER; opens the server's source
    // connection.
    bool ConectaOrigem(const QString &banco, const QString &host, const QString &dataBase,
                       const QString &usuario, const QString &senha);
    bool ConectaOrigemQualquer() const { return false; }
    QString PreparaCommandText(const QString &comando, const QString &complemento) const;
    // The dealer's DIRETORIO_TRABALHO (ZKB_PARAMETRO) as a path of this machine (CaminhoDaPasta): a drive
    // path
    // ("C:\ZK\Trab\"), and an empty, null or missing folder (the drive's root), lie under QXS_DRIVE_ROOT.
    QString RetornaDirTrabalho();
    rtl::DateTime DataBD();
    rtl::DateTime DataHoraBD();
    qint32 AgendaUmProcesso(const QString &processo, rtl::DateTime horaIni, rtl::DateTime dtHrAtual);
    qint32 AgendouProcessos();
    qint32 SetaNaoExecutados();
    static QString DataHoraCompacta(rtl::DateTime valor);
    static QString RetiraOrderBy(const QString &comando);
    static QString GetEnvVarValue(const QString &nome);
    // 0, or the system's error number.
    static int SetEnvVarValue(const QString &nome, const QString &valor);

    // The staged rows of a document of the module's dealer, in SEQUENCIA order (cdsGenerico).
    QList<LinhaDocumento> LinhasDocumento(const QString &codigo, const QString &codigoWS);
    // Calls a user function of the compiled unit (see FuncoesUsuario::chama).
    QString ChamaFuncaoUsuario(const QString &nome, const QStringList &argumentos);

    // ---- Log
    // The module's log file; empty: no lines. Setting it writes a kept compile error of the user functions.
    void setArquivoLog(const QString &caminho);
    const QString &ArquivoLog() const { return ArquivoLog_; }
    // One line in the log file when there is one.
    void GravaLog(const QString &texto) const;

    client::TdmConexaoQxSZK &conexao() { return conexao_; }
    // The proxy; throws rpc::Error with client::kConexaoNula when there is none.
    client::TdmQxSSClient &qxss();

    // ---- Fields
    QString sPbNumeroDN;
    QString DirTrabalho;
    QString Desc_Exception;
    QString sPbConversationID;
    QString GUtilizaRecover = QStringLiteral("N");
    QString sPvURLServico;
    rtl::DateTime tPbUltMon = 0;
    QStringList slPvListaErros;
    std::unique_ptr<client::TdmQxSSClient> xPbQxSSSC;
    // The posts' time-outs and CA file.
    OpcoesPostagem OpcoesHttp;
    OpcoesEscuta Escuta;
    // The recipients of the pass's internal messages.
    QStringList slPvUsuariosMensagem;
    // The folder of the endpoint tests' failure files: that of the program's ini file.
    QString PastaPrograma;
    // The version of the module's own monitor rows: the running program's file version.
    QString VersaoPrograma;

    dataset::ClientDataSet cdsComando;
    dataset::ClientDataSet cdsAuxRegistros;
    dataset::ClientDataSet cdsAuxProcessos;
    dataset::ClientDataSet cdsGenerico;
    dataset::ClientDataSet cdsGenericoI;
    dataset::ClientDataSet cdsOrigem;
    dataset::ClientDataSet cdsPrep1;
    dataset::ClientDataSet cdsPrep2;
    dataset::ClientDataSet cdsPrep3;
    // ---- Editor data sets of the configuration program
    // Bound to the providers of the same name ("dspProcesso"…); every one but cdsGrCampos and cdsProcComb
    // sends each post and delete to the server at once. A change the server refuses goes to the connection
    // module's reconcile handler: a refused post leaves the set in edit mode with the change pending, a
    // refused delete brings the row back.
    dataset::ClientDataSet cdsProcesso;
    dataset::ClientDataSet cdsRegistro;
    dataset::ClientDataSet cdsCampo;
    dataset::ClientDataSet cdsGrupos;
    dataset::ClientDataSet cdsWSCampos;
    dataset::ClientDataSet cdsWS;
    dataset::ClientDataSet cdsAgDia;
    dataset::ClientDataSet cdsWSC;
    dataset::ClientDataSet cdsAgenda;
    dataset::ClientDataSet cdsExcAgenda;
    dataset::ClientDataSet cdsParSvc;
    dataset::ClientDataSet cdsParam;
    dataset::ClientDataSet cdsSAPEnvio;
    dataset::ClientDataSet cdsSAPRetorno;
    dataset::ClientDataSet cdsGrCampos;
    dataset::ClientDataSet cdsProcComb;
    // New-row defaults for the editors' own sets: PROCESSO of cdsProcesso and NOME_REGISTRO of cdsRegistro;
    // PROCESSO and NOME_REGISTRO of cdsCampo (both of the next two).
    void cdsCampoAdicionalAfterInsert(dataset::ClientDataSet &cds);
    void cdsComandosAfterInsert(dataset::ClientDataSet &cds);
    void cdsFuncaoAfterInsert(dataset::ClientDataSet &cds);

    FuncoesUsuario jvPrograma;
    // A connection that the hosts close at start and stop; nothing else uses it.
    rpc::Client ConexaoOrigem;

private:
    void CriaConjuntosEdicao();
    void CarregaIndicativos();
    void AtualizaComando(const QString &id, const QString &status, rtl::DateTime inicio);

    void GravaArquivoDocumento(const QString &caminho, const QString &texto) const;

    // Listener pass steps.
    void pausaEscuta(std::chrono::milliseconds duracao);
    void SinalizaEscuta();
    std::optional<qint64> leNumero(const QList<client::ParametroSql> &chave);
    qint64 incrementaNumero(const QList<client::ParametroSql> &chave, qint32 incremento);
    bool EnfileiraComando(qint64 id, const QString &processo, const QString &complemento,
                          const QString &sqlListenerUpdate);
    // How the wait for the sender ended; `status` holds the answer's status.
    enum class FimEspera { Respondido, Expirou, Parada };
    FimEspera AguardaComando(qint64 id, QString &status);
    void JulgaComando(qint64 id, FimEspera fim, const QString &status);

    dataset::ClientDataSet *cdsListener_ = nullptr;

    client::TdmConexaoQxSZK &conexao_;
    QString ArquivoLog_;
    // The text of the command's last failure that has one; DESCRSTAT of a command closed "E".
    QString ultimaFalha_;
};

// A text or an integer value of a statement run through the connection module (ExecutaDMLParam).
client::ParametroSql ValorTexto(const QString &nome, const QString &valor);
client::ParametroSql ValorInteiro(const QString &nome, qint64 valor);
// A text or an integer parameter of a provider.
rpc::ProviderParam ParametroTexto(const QString &nome, const QString &valor);
rpc::ProviderParam ParametroInteiro(const QString &nome, qint64 valor);
// Opens the set on its provider with the statement and its parameters.
void AbreComParametros(dataset::ClientDataSet &cds, const QString &comando,
                       const QList<rpc::ProviderParam> &parametros);

}  // namespace qxs::services
