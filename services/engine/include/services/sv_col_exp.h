#pragma once

// `TdmSvColExp`: the engine module of the outbound flow. Created once per program after the connection
// module, it takes one pending command of its dealer from QXS_COMANDO at a time (ExecutaComando), runs every
// record of the command's process (staging with TPreparaWS, then one document per staged code) and writes
// the command's outcome back. Everything reaches the database through the application server: the module's
// client data sets run on the providers of TdmQxSS, free statements go through the connection module, and
// the source connection, the next staged code and the database time through the proxy xPbQxSSSC.
//
// Two operations of the posting and the monitor rows are supplied by whoever creates the module
// (PassosEnvio): the sender's monitor row, and one document's build, post and log.
//
// One thread at a time; every call blocks until the server answers.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "client/conexao_qxszk.h"
#include "client/qxss_client.h"
#include "dataset/client_data_set.h"
#include "rpc/client.h"
#include "rtl/datetime.h"
#include "services/documento_xml.h"
#include "services/funcoes_usuario.h"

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

// What the module's creator supplies; both are required.
struct PassosEnvio {
    // Writes the sender's monitor row with status "A"; raises when it cannot.
    std::function<void(TdmSvColExp &)> Sinaliza_Atividade_Monitor;
    // Builds, posts and logs one document and fills the paths of the sent and the received file; 0 success,
    // 1 failure (with its text left in Desc_Exception when it has one); may raise.
    std::function<int(TdmSvColExp &, const DocumentoComando &, QString &arquivoEnviado,
                      QString &arquivoRecebido)>
        CriaEnviaXML;
};

// The line of hyphens around a command's lines in the log.
inline const QString kLinhaHifens = QString(83, u'-');

class TdmSvColExp {
public:
    // Creation: binds the data sets to the connection module's provider connection, makes the proxy, loads
    // the error indicators and compiles the user functions. Throws std::invalid_argument when a step of
    // `passos` is missing; an error of the server raises.
    TdmSvColExp(client::TdmConexaoQxSZK &conexao, PassosEnvio passos);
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
    // The dealer's DIRETORIO_TRABALHO (ZKB_PARAMETRO), trimmed, ended by "/"; a drive path ("C:\ZK\Trab\")
    // lies under QXS_DRIVE_ROOT.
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

    dataset::ClientDataSet cdsComando;
    dataset::ClientDataSet cdsAuxRegistros;
    dataset::ClientDataSet cdsAuxProcessos;
    dataset::ClientDataSet cdsGenerico;
    dataset::ClientDataSet cdsGenericoI;
    dataset::ClientDataSet cdsOrigem;
    dataset::ClientDataSet cdsPrep1;
    dataset::ClientDataSet cdsPrep2;
    dataset::ClientDataSet cdsPrep3;
    FuncoesUsuario jvPrograma;
    // A connection that the hosts close at start and stop; nothing else uses it.
    rpc::Client ConexaoOrigem;

private:
    void CarregaIndicativos();
    void AtualizaComando(const QString &id, const QString &status, rtl::DateTime inicio);

    client::TdmConexaoQxSZK &conexao_;
    PassosEnvio passos_;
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
