/*
 * Runs queued commands and due schedule rows: each names a process, a process has records, and
 * each record is prepared into documents that are built and posted one by one. ExecutaComando and
 * ProcessaProcessos are the two entries, and both go through ProcessaUmProcesso and
 * ProcessaUmRegistro. Failures travel back as non-zero results, with their text in Desc_Exception
 * and ultimaFalha_, while exceptions outside a single document stop the whole run. The queries
 * reuse a few data sets, so rows are copied out and the set is closed before further work starts.
 * The dealer number in sPbNumeroDN must be set before the calls that filter by it.
 */
#include "services/sv_col_exp.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "common/log_file.h"
#include "common/module_info.h"
#include "engine/server_sql.h"
#include "rpc/errors.h"
#include "rtl/clock.h"
#include "rtl/convert.h"
#include "rtl/text.h"
#include "services/pasta_banco.h"
#include "services/prepara_ws.h"
#include "services/rotinas_envio.h"

namespace qxs::services {

namespace {

// A null STATUS means pending. Only the first row is used, so the order by ID is what makes the
// lowest ID go first.
const QString kSqlComandosPendentes = QStringLiteral(
    "select ID, PROCESSO, COMPLEMENTO_SQL from QXS_COMANDO where STATUS is null and NUMERO_DN = :NUMERO_DN "
    "order by ID");
// The numbered places take SQL text, namely the checked ID and two date expressions; the free
// texts are bound as parameters.
const QString kSqlAtualizaComando = QStringLiteral(
    "update QXS_COMANDO set STATUS = :STATUS, DATAHORA_ENV = %2, DESCRSTAT = :DESCRSTAT, DATAHORA_RET = %3 "
    "where ID = %1 and NUMERO_DN = :NUMERO_DN");
const QString kSqlRegistrosProcesso = QStringLiteral(
    "select CODIGO_WS, NOME_REGISTRO from QXS_REGISTROS where PROCESSO = :PROCESSO order by NOME_REGISTRO");
const QString kSqlFuncoes = QStringLiteral("select COMANDO from QXS_FUNCAO order by CODIGO");
const QString kSqlIndicativos =
    QStringLiteral("select INDICATIVO_ERRO from QXS_PARAMETROS_SERVICO order by ID");
const QString kSqlDiretorioTrabalho =
    QStringLiteral("select DIRETORIO_TRABALHO from ZKB_PARAMETRO where NUMERO_DN = :NUMERO_DN");
const QString kSqlLinhasDocumento = QStringLiteral(
    "select NOMECAMPO, NOMESUBCAMPO, VALOR, NIVEL, TIPO_VALOR from QXS_ENVIO where CODIGO = :CODIGO and "
    "CODIGOSERVICO = :CODIGOSERVICO and NUMERO_DN = :NUMERO_DN order by SEQUENCIA");
const QString kSqlAgendaDevida = QStringLiteral(
    "select distinct PROCESSO from QXS_AGENDA_DIA where DATAHORA < %1 and STATUS is null order by PROCESSO");
// Repeats the condition of kSqlAgendaDevida, so with the same moment it marks the rows that query
// found; the two must change together.
const QString kSqlMarcaAgenda = QStringLiteral(
    "update QXS_AGENDA_DIA set STATUS = :STATUS where PROCESSO = :PROCESSO and STATUS is null and DATAHORA < "
    "%1");

const QString kStatusSucesso = QStringLiteral("S");
const QString kStatusErro = QStringLiteral("E");
// Looked for inside the preparation message to tell "no data" from other errors.
const QString kSemDados = QStringLiteral("e0001");

// A command id goes into the statement's text: only a whole number that the system made.
QString idValido(const QString &id) {
    // Eighteen digits fit a signed 64-bit number. An empty ID raises too.
    static const QRegularExpression numero(QStringLiteral("^-?[0-9]{1,18}$"));
    if (!numero.match(id).hasMatch())
        throw std::runtime_error(QStringLiteral("ID de comando inválido: [%1]").arg(id).toStdString());
    return id;
}

}  // namespace

// ValorTexto and ValorInteiro make values for statements that are executed; ParametroTexto and
// ParametroInteiro make those for data sets, where the value is carried as CBOR.
client::ParametroSql ValorTexto(const QString &nome, const QString &valor) {
    return {nome, dataset::FieldType::String, db::Value(valor)};
}

client::ParametroSql ValorInteiro(const QString &nome, qint64 valor) {
    return {nome, dataset::FieldType::Integer, db::Value(valor)};
}

rpc::ProviderParam ParametroTexto(const QString &nome, const QString &valor) {
    return {nome, rpc::ParamType::Text, QCborValue(valor)};
}

rpc::ProviderParam ParametroInteiro(const QString &nome, qint64 valor) {
    return {nome, rpc::ParamType::Int32, QCborValue(valor)};
}

// The parameter list is replaced as a whole, so a set that served another query keeps none of its
// old parameters; pass an empty list for a query without any.
void AbreComParametros(dataset::ClientDataSet &cds, const QString &comando,
                       const QList<rpc::ProviderParam> &parametros) {
    cds.close();
    cds.setCommandText(comando);
    cds.params() = parametros;
    cds.open();
}

// The order of the steps matters: the data sets get their providers first, because
// CarregaIndicativos and Cria_Programa_Funcoes already query through cdsGenerico.
TdmSvColExp::TdmSvColExp(client::TdmConexaoQxSZK &conexao, OpcoesPostagem opcoes)
    : OpcoesHttp(std::move(opcoes)),
      PastaPrograma(QFileInfo(common::NomeArquivoIni()).absolutePath()),
      VersaoPrograma(common::VersaoArquivo()),
      conexao_(conexao) {
    tPbUltMon = rtl::now();
    const std::pair<dataset::ClientDataSet *, const char *> conjuntos[] = {
        {&cdsComando, "dspComando"},
        {&cdsAuxRegistros, "dspAuxRegistros"},
        {&cdsAuxProcessos, "dspAuxProcessos"},
        {&cdsGenerico, "dspGenerico"},
        {&cdsGenericoI, "dspGenericoI"},
        {&cdsOrigem, "dspOrigem"},
        {&cdsPrep1, "dspPrep1"},
        {&cdsPrep2, "dspPrep2"},
        {&cdsPrep3, "dspPrep3"}};
    for (const auto &[cds, provedor] : conjuntos) {
        cds->setRemote(conexao_.dspcDMQxSS(QLatin1String(provedor)));
        // The handler holds this module's address, so it may only run while the module lives.
        cds->onReconcileError = [this](dataset::ClientDataSet &c, const dataset::ReconcileError &erro) {
            return conexao_.TrataErroReconcilia(c, erro);
        };
    }
    CriaConjuntosEdicao();
    CriaProxyQxSS();
    CarregaIndicativos();
    Cria_Programa_Funcoes();
}

TdmSvColExp::~TdmSvColExp() = default;

// The proxy is missing when the connection was closed as CriaProxyQxSS ran. Raising here gives the
// methods that go through it a clear error instead of a null access.
client::TdmQxSSClient &TdmSvColExp::qxss() {
    if (!xPbQxSSSC) throw rpc::Error(client::kClasseErroConexaoNula, client::kConexaoNula);
    return *xPbQxSSSC;
}

void TdmSvColExp::CriaProxyQxSS() {
    if (conexao_.ConexaoBD().isOpen())
        xPbQxSSSC = std::make_unique<client::TdmQxSSClient>(&conexao_.ConexaoBD());
}

// One row is enough: the list comes from the first row by ID, and an empty table leaves the list
// empty.
void TdmSvColExp::CarregaIndicativos() {
    AbreComParametros(cdsGenerico, kSqlIndicativos, {});
    slPvListaErros = cdsGenerico.isEmpty()
                         ? QStringList()
                         : LeIndicativosErro(cdsGenerico.field(QStringLiteral("INDICATIVO_ERRO")).asString());
    cdsGenerico.close();
}

// All functions are compiled together as one unit, in order of CODIGO. A compile error does not
// raise here; it stays in jvPrograma and shows up when a function is called.
void TdmSvColExp::Cria_Programa_Funcoes() {
    AbreComParametros(cdsGenerico, kSqlFuncoes, {});
    QStringList comandos;
    for (cdsGenerico.first(); !cdsGenerico.eof(); cdsGenerico.next())
        comandos.append(cdsGenerico.field(QStringLiteral("COMANDO")).asString());
    cdsGenerico.close();
    jvPrograma.compila(comandos);
    if (!jvPrograma.erroCompilacao().isEmpty()) GravaLog(jvPrograma.erroCompilacao());
}

void TdmSvColExp::setArquivoLog(const QString &caminho) {
    ArquivoLog_ = caminho;
    // The unit was compiled in the constructor, before the log path was set through here, so the
    // error is written now that there is a file for it.
    if (!jvPrograma.erroCompilacao().isEmpty()) GravaLog(jvPrograma.erroCompilacao());
}

void TdmSvColExp::GravaLog(const QString &texto) const {
    if (!ArquivoLog_.isEmpty()) common::GravaLogArquivo(ArquivoLog_, texto);
}

bool TdmSvColExp::EncontrouIndicativoErro(const QString &texto) const {
    return ContemIndicativo(slPvListaErros, texto);
}

// Handles at most one command per call. True means the call ran to its end, which includes an
// empty queue and a command closed with status E; false means an exception stopped it, with the
// text in Desc_Exception. An exception before the status update leaves STATUS null, so the next
// call takes the same command again.
bool TdmSvColExp::ExecutaComando(bool soGera) {
    bool resultado = false;
    try {
        // Comes first and inside the try block: if the monitor row can't be written, no command is
        // read and nothing is posted.
        Sinaliza_Atividade_Monitor(kServicoEnvidor, kDescricaoEnvidor, QString(), QStringLiteral("A"));
        AbreComParametros(cdsComando, kSqlComandosPendentes,
                          {ParametroTexto(QStringLiteral("NUMERO_DN"), sPbNumeroDN)});
        if (cdsComando.isEmpty()) {
            cdsComando.close();
            return true;
        }
        const QString id = idValido(cdsComando.field(QStringLiteral("ID")).asString());
        const QString processo = rtl::trim(cdsComando.field(QStringLiteral("PROCESSO")).asString());
        const QString complemento = cdsComando.field(QStringLiteral("COMPLEMENTO_SQL")).asString();
        cdsComando.close();
        GravaLog(kLinhaHifens);
        GravaLog(QStringLiteral("Comando ID [") + id + QStringLiteral("]  Processo [") + processo +
                 QStringLiteral("]  ") + rtl::dateTimeToStr(DataHoraBD()));
        const rtl::DateTime inicio = DataHoraBD();
        // Lives longer than one command, so without this a failure could be reported with the text
        // of an earlier command.
        ultimaFalha_.clear();
        const int r = ProcessaUmProcesso(processo, id, soGera, complemento);
        QString status = kStatusErro;
        if (r != 0) {
            // Desc_Exception is overwritten by each record, ultimaFalha_ only by failures. If the
            // first record fails and the second succeeds, the first one's text is brought back
            // here.
            if (!ultimaFalha_.isEmpty()) Desc_Exception = ultimaFalha_;
        } else {
            status = kStatusSucesso;
            Desc_Exception.clear();
        }
        // The row is closed before the result is logged, so a missing "Retorno" line in the log
        // means the update did not go through.
        AtualizaComando(id, status, inicio);
        GravaLog(QStringLiteral("Retorno [") + QString::number(r) + u']');
        GravaLog(kLinhaHifens);
        resultado = true;
    } catch (const std::exception &erro) {
        Desc_Exception = rpc::errorText(erro);
        resultado = false;
    }
    cdsComando.close();
    return resultado;
}

// Writes the outcome, the start time and the current server time in one statement. A refused
// update raises, which makes ExecutaComando return false and leaves the command pending.
void TdmSvColExp::AtualizaComando(const QString &id, const QString &status, rtl::DateTime inicio) {
    const QString banco = conexao_.sPbBancoRemoto;
    client::ComandoSql comando;
    // The three texts are filled in a single pass, so a percent sign with a digit inside one of
    // them is not replaced again.
    comando.comando = kSqlAtualizaComando.arg(id, engine::dataHoraPSql(inicio, banco),
                                              engine::dataHoraPSql(DataHoraBD(), banco));
    comando.parametros = {ValorTexto(QStringLiteral("STATUS"), status),
                          ValorTexto(QStringLiteral("DESCRSTAT"), Desc_Exception),
                          ValorTexto(QStringLiteral("NUMERO_DN"), sPbNumeroDN)};
    if (!conexao_.ExecutaDMLParam(comando))
        throw std::runtime_error(conexao_.GetMensagemErro().toStdString());
}

// Runs each record, even after a failure, and returns the last positive result: 1 then 0 gives 1,
// and 2 then 1 gives 1. A process without records returns 0 and so counts as a success.
int TdmSvColExp::ProcessaUmProcesso(const QString &processo, const QString &idComando, bool soGera,
                                    const QString &complemento) {
    AbreComParametros(cdsAuxRegistros, kSqlRegistrosProcesso,
                      {ParametroTexto(QStringLiteral("PROCESSO"), processo)});
    QList<std::pair<QString, QString>> registros;
    for (cdsAuxRegistros.first(); !cdsAuxRegistros.eof(); cdsAuxRegistros.next())
        registros.append({cdsAuxRegistros.field(QStringLiteral("CODIGO_WS")).asString(),
                          cdsAuxRegistros.field(QStringLiteral("NOME_REGISTRO")).asString()});
    cdsAuxRegistros.close();
    int lembrado = 0;
    for (const auto &[codigoWS, nome] : registros) {
        const int r = ProcessaUmRegistro(processo, idComando, soGera, complemento, codigoWS, nome);
        GravaLog(QStringLiteral("Registro: [") + nome + QStringLiteral("]  WS: [") + codigoWS + u']');
        if (r > 0) {
            GravaLog(QStringLiteral("Erro ao processar Registro: [") + nome + QStringLiteral("]  WS: [") +
                     codigoWS + u']');
            lembrado = r;
        }
    }
    return lembrado;
}

// Prepares one record and sends its documents. Returns 0 when all went well, 2 when there was no
// data, 1 for another preparation error or a document that raised, and otherwise the result of the
// last document that failed. Exceptions from the preparation itself are not caught here and end
// the whole command.
int TdmSvColExp::ProcessaUmRegistro(const QString &processo, const QString &idComando, bool soGera,
                                    const QString &complemento, const QString &codigoWS,
                                    const QString &nomeRegistro) {
    TPreparaWS preparador(*this);
    preparador.mExcluirRegistros = true;
    bool numero = false;
    const int ws = codigoWS.trimmed().toInt(&numero);
    QString mensagem;
    QString valorIdentificador;
    // A service code that is not a number goes on as 0.
    preparador.Prepara(processo, complemento, numero ? ws : 0, nomeRegistro, mensagem, valorIdentificador);
    // Also clears the text of the previous record, as the message is empty after a good
    // preparation.
    Desc_Exception = mensagem;
    QString linha = QStringLiteral("Preparou Processo: [") + processo + QStringLiteral("]  Registro: [") +
                    nomeRegistro + QStringLiteral("]  WS: [") + codigoWS +
                    QStringLiteral("]  ID Comando: [") + idComando + u']';
    if (!rtl::trim(complemento).isEmpty())
        linha += QStringLiteral("  Complemento SQL: [") + complemento + u']';
    GravaLog(linha);
    // A preparation that gives no first ID is a failure even when it left no message.
    if (!mensagem.isEmpty() || preparador.mPrimeiroID.isEmpty()) {
        GravaLog(QStringLiteral("Erro ao preparar - Processo: [") + processo +
                 QStringLiteral("]  Registro: [") + nomeRegistro + u']');
        if (!mensagem.isEmpty()) ultimaFalha_ = mensagem;
        // "Não existem dados a preparar (e0001)" holds the marker and gives 2.
        return mensagem.contains(kSemDados) ? 2 : 1;
    }
    // Every document is tried; a document that failed or raised makes the record fail.
    int resultado = 0;
    // An empty ID ends the loop. Fetching the next ID lies outside the try block below, so an
    // error there is not counted against a document.
    for (QString codigo = preparador.ObtemProximoID(numero ? ws : 0, sPbNumeroDN); !codigo.isEmpty();
         codigo = preparador.ObtemProximoID(numero ? ws : 0, sPbNumeroDN)) {
        const DocumentoComando documento{soGera,   codigo,    complemento, valorIdentificador,
                                         processo, idComando, codigoWS};
        QString arquivoEnviado;
        QString arquivoRecebido;
        try {
            const int r = CriaEnviaXML(documento, arquivoEnviado, arquivoRecebido);
            GravaLog(QStringLiteral("Criou XML: [") + processo + QStringLiteral("]  Registro: [") +
                     nomeRegistro + QStringLiteral("]  PID: [") + codigo +
                     QStringLiteral("]  PIDComando: [") + idComando + u']');
            if (r != 0) {
                // Later successes don't reset it: results 0, 1, 0 for three documents give 1.
                resultado = r;
                // A document can fail without a text; an earlier failure's text is then kept.
                if (!Desc_Exception.isEmpty()) ultimaFalha_ = Desc_Exception;
            }
        } catch (const std::exception &erro) {
            resultado = 1;
            // Caught for each document, so one that raises does not keep the following ones from
            // being sent.
            Desc_Exception = rpc::errorText(erro);
            ultimaFalha_ = Desc_Exception;
        }
    }
    return resultado;
}

// Runs each process that has due schedule rows and returns how many succeeded. Rows are grouped by
// process: two due rows of one process cause a single run, and both get its status.
int TdmSvColExp::ProcessaProcessos(bool soGera) {
    // Read once for both the query and the updates. With a fresh time in the update, rows that
    // fell due during the run would be marked without having been run.
    const QString agora = engine::dataHoraPSql(DataHoraBD(), conexao_.sPbBancoRemoto);
    AbreComParametros(cdsAuxProcessos, kSqlAgendaDevida.arg(agora), {});
    QStringList processos;
    for (cdsAuxProcessos.first(); !cdsAuxProcessos.eof(); cdsAuxProcessos.next())
        processos.append(cdsAuxProcessos.field(QStringLiteral("PROCESSO")).asString());
    cdsAuxProcessos.close();
    int sucessos = 0;
    for (const QString &processo : processos) {
        GravaLog(QStringLiteral("Processo: [") + processo + u']');
        // There is no command row here, so the text "null" takes the place of its ID.
        const bool ok = ProcessaUmProcesso(processo, QStringLiteral("null"), soGera, QString()) == 0;
        client::ComandoSql marca{kSqlMarcaAgenda.arg(agora),
                                 {ValorTexto(QStringLiteral("STATUS"), ok ? kStatusSucesso : kStatusErro),
                                  ValorTexto(QStringLiteral("PROCESSO"), processo)}};
        if (!conexao_.ExecutaDMLParam(marca))
            throw std::runtime_error(conexao_.GetMensagemErro().toStdString());
        if (ok) ++sucessos;
    }
    return sucessos;
}

bool TdmSvColExp::ConectaOrigem(const QString &banco, const QString &host, const QString &dataBase,
                                const QString &usuario, const QString &senha) {
    // "O", "I" and "F" are matched exactly; any other text, an empty one included, means SQL
    // Server.
    const QString tipo = banco == QLatin1String("O")   ? QStringLiteral("ORACLE")
                         : banco == QLatin1String("I") ? QStringLiteral("INFORMIX")
                         : banco == QLatin1String("F") ? QStringLiteral("FIREBIRD")
                                                       : QStringLiteral("SQLSERVER");
    return qxss().ConectaOrigem(tipo, host, dataBase, usuario, senha);
}

QString TdmSvColExp::PreparaCommandText(const QString &comando, const QString &complemento) const {
    return services::PreparaCommandText(comando, complemento);
}

// A dealer without a row gives an empty folder name, which CaminhoDaPasta still turns into a path.
QString TdmSvColExp::RetornaDirTrabalho() {
    AbreComParametros(cdsGenerico, kSqlDiretorioTrabalho,
                      {ParametroTexto(QStringLiteral("NUMERO_DN"), sPbNumeroDN)});
    const QString pasta = cdsGenerico.isEmpty()
                              ? QString()
                              : cdsGenerico.field(QStringLiteral("DIRETORIO_TRABALHO")).asString();
    cdsGenerico.close();
    return CaminhoDaPasta(pasta);
}

rtl::DateTime TdmSvColExp::DataBD() {
    return qxss().DataBD();
}

// The time comes from the server, not from this machine, so stored times and the schedule's
// comparison use one clock.
rtl::DateTime TdmSvColExp::DataHoraBD() {
    return qxss().DataHoraBD();
}

qint32 TdmSvColExp::AgendaUmProcesso(const QString &processo, rtl::DateTime horaIni,
                                     rtl::DateTime dtHrAtual) {
    return qxss().AgendaUmProcesso(processo, horaIni, dtHrAtual);
}

qint32 TdmSvColExp::AgendouProcessos() {
    return qxss().AgendouProcessos();
}

qint32 TdmSvColExp::SetaNaoExecutados() {
    return qxss().SetaNaoExecutados();
}

QString TdmSvColExp::DataHoraCompacta(rtl::DateTime valor) {
    return services::DataHoraCompacta(valor);
}

QString TdmSvColExp::RetiraOrderBy(const QString &comando) {
    return services::RetiraOrderBy(comando);
}

QString TdmSvColExp::GetEnvVarValue(const QString &nome) {
    return qEnvironmentVariable(nome.toLocal8Bit().constData());
}

// Overwrites an existing variable. Returns 0 or the errno of the failed call, for example when the
// name holds an equals sign.
int TdmSvColExp::SetEnvVarValue(const QString &nome, const QString &valor) {
    return ::setenv(nome.toLocal8Bit().constData(), valor.toLocal8Bit().constData(), 1) == 0 ? 0 : errno;
}

// SEQUENCIA gives the lines their order in the document. The rows are copied into a list, which
// frees the shared cdsGenerico for other queries while the caller works.
QList<LinhaDocumento> TdmSvColExp::LinhasDocumento(const QString &codigo, const QString &codigoWS) {
    AbreComParametros(cdsGenerico, kSqlLinhasDocumento,
                      {ParametroTexto(QStringLiteral("CODIGO"), codigo),
                       ParametroInteiro(QStringLiteral("CODIGOSERVICO"), codigoWS.trimmed().toLongLong()),
                       ParametroTexto(QStringLiteral("NUMERO_DN"), sPbNumeroDN)});
    QList<LinhaDocumento> linhas;
    for (cdsGenerico.first(); !cdsGenerico.eof(); cdsGenerico.next()) {
        linhas.append({cdsGenerico.field(QStringLiteral("NOMECAMPO")).asString(),
                       cdsGenerico.field(QStringLiteral("NOMESUBCAMPO")).asString(),
                       cdsGenerico.field(QStringLiteral("VALOR")).asString(),
                       int(cdsGenerico.field(QStringLiteral("NIVEL")).asInteger()),
                       cdsGenerico.field(QStringLiteral("TIPO_VALOR")).asString()});
    }
    cdsGenerico.close();
    return linhas;
}

// Uses the unit compiled by Cria_Programa_Funcoes, so a change in QXS_FUNCAO has no effect until
// the unit is compiled again.
QString TdmSvColExp::ChamaFuncaoUsuario(const QString &nome, const QStringList &argumentos) {
    return jvPrograma.chama(nome, argumentos);
}

}  // namespace qxs::services
