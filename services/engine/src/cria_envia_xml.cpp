// One staged document's build, post, files and send-log row (CriaEnviaXML, GravaLogEnvio).

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <stdexcept>

#include "common/log_file.h"
#include "files/drive_path.h"
#include "rpc/errors.h"
#include "rtl/clock.h"
#include "rtl/codepage.h"
#include "services/documento_envio.h"
#include "services/rotinas_envio.h"
#include "services/rotinas_postagem.h"
#include "services/sv_col_exp.h"

namespace qxs::services {

namespace {

// Applied to Enviado/ and Recebido/ separately, so the sent and the received files are thinned out
// independently.
constexpr int kArquivosMantidos = 50;

const QString kSqlEnderecoWeb = QStringLiteral(
    "select ENDERECOWEB from QXS_WS_DN where CODIGO_WS = :CODIGO_WS and NUMERO_DN = :NUMERO_DN");
const QString kSqlNomeServico =
    QStringLiteral("select NOME_WS from QXS_WEBSERVICES where CODIGO_WS = :CODIGO_WS");
// GravaLogEnvio reads only the first row, so the ordering decides which name is logged when a
// process and service have several records.
const QString kSqlRegistro = QStringLiteral(
    "select NOME_REGISTRO, DES_REGISTRO from QXS_REGISTROS where PROCESSO = :PROCESSO and CODIGO_WS = "
    ":CODIGO_WS order by NOME_REGISTRO");
// The document carries a dealer number, while the order is keyed by EMPRESA and REVENDA; the join
// with ZKB_PARAMETRO turns one into the other.
const QString kSqlOrdemServico = QStringLiteral(
    "select O.ULTIMO_ENVIO_QXS, O.EMPRESA, O.REVENDA, O.NRO_OS, O.CONTATO, O.ATUALIZADO_PELQ_QXS from "
    "OFI_ORDEM_SERVICO O join ZKB_PARAMETRO Z on Z.EMPRESA = O.EMPRESA and Z.REVENDA = O.REVENDA where "
    "Z.NUMERO_DN = :NUMERO_DN and O.NRO_OS = :NRO_OS");
const QString kSqlDelSetPendente = QStringLiteral(
    "select count(*) from QXS_WARRANTY_DELSET where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = "
    ":CONTATO and ENVIADO = 'N'");
const QString kSqlZeraMarcador = QStringLiteral(
    "update OFI_ORDEM_SERVICO set ULTIMO_ENVIO_QXS = 0 where EMPRESA = :EMPRESA and REVENDA = :REVENDA and "
    "NRO_OS = :NRO_OS");
// Selects whole rows because the same dataset is then edited or appended to and applied back to
// QXS_LOG.
const QString kSqlLogDoComando =
    QStringLiteral("select * from QXS_LOG where ID_COMANDO = :ID_COMANDO and TIPO_SERVICO = :TIPO_SERVICO");

rpc::ProviderParam ParametroGrande(const QString &nome, qint64 valor) {
    return {nome, rpc::ParamType::Int64, QCborValue(valor)};
}

// The working folder as this machine names it, ending in "/".
QString PastaTrabalho(const QString &dirTrabalho) {
    // An empty setting means the current directory. The slash is added last, after any drive
    // mapping, because callers append folder and file names directly to the result.
    QString pasta = dirTrabalho.isEmpty() ? QStringLiteral("./") : dirTrabalho;
    if (files::isDrivePath(pasta)) pasta = files::drivePath(pasta);
    if (!pasta.endsWith(u'/')) pasta += u'/';
    return pasta;
}

// mkdir also returns false for a folder that already exists, so only a path that is still not a
// folder counts as a failure. It creates a single level, which means the parent has to be created
// first.
void CriaPasta(const QString &pasta) {
    if (!QDir().mkdir(pasta) && !QFileInfo(pasta).isDir())
        throw std::runtime_error(
            (QStringLiteral("Não foi possível criar a pasta [") + pasta + u']').toStdString());
}

// The order a document's identifier names, when the dealer and the number read as numbers and the
// look-up answers.
struct OrdemServico {
    // These defaults stand when no order is found: marker 0 is then what EnvioManual is asked
    // about.
    int marcador = 0;
    qint64 empresa = 0;
    qint64 revenda = 0;
    qint64 numero = 0;
    qint64 contato = 0;
    QString atualizado;
};

}  // namespace

// Returns an empty string when the dealer has no address for the service. The value is taken out
// before cdsGenerico is closed, since that dataset is shared by the other look-ups of this class.
QString TdmSvColExp::RetornaEnderecoWeb(const QString &codigoWS) {
    AbreComParametros(cdsGenerico, kSqlEnderecoWeb,
                      {ParametroInteiro(QStringLiteral("CODIGO_WS"), codigoWS.trimmed().toLongLong()),
                       ParametroTexto(QStringLiteral("NUMERO_DN"), sPbNumeroDN)});
    const QString endereco =
        cdsGenerico.isEmpty() ? QString() : cdsGenerico.field(QStringLiteral("ENDERECOWEB")).asString();
    cdsGenerico.close();
    return endereco;
}

// NewOnly makes the open fail on an existing file, so an earlier document is never overwritten. A
// failed open or a short write is only logged: by this point the document may already have been
// posted, and its log row still has to be written.
void TdmSvColExp::GravaArquivoDocumento(const QString &caminho, const QString &texto) const {
    QFile arquivo(caminho);
    const QByteArray bytes = rtl::toCodePage(texto + QStringLiteral("\r\n"), rtl::kCodePageWindowsLatin1);
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly) || arquivo.write(bytes) != bytes.size())
        GravaLog(QStringLiteral("Erro ao gravar arquivo [") + caminho + QStringLiteral("]: ") +
                 arquivo.errorString());
}

// Returns 0 when the document went through, and also when the service code has no document family,
// in which case nothing is built, filed or logged. Returns 1 when the result text starts with
// "Erro" or the answer carries an error indication. An exception from the build or the post is
// thrown again once the files and the log row are written.
int TdmSvColExp::CriaEnviaXML(const DocumentoComando &documento, QString &arquivoEnviado,
                              QString &arquivoRecebido) {
    const QString pasta = PastaTrabalho(DirTrabalho);
    const QString enviado = pasta + QStringLiteral("Enviado/");
    const QString recebido = pasta + QStringLiteral("Recebido/");
    // The order matters: the two subfolders can only be created once the working folder exists.
    for (const QString &p : {pasta, enviado, recebido}) CriaPasta(p);
    for (const QString &p : {enviado, recebido})
        common::ApagaArquivosAntigos(p + QStringLiteral("*.xml"), kArquivosMantidos);
    // A name already taken (two documents of one code in one millisecond) is never replaced.
    QString nome;
    // The sent and received files share one name, so it must be free in both folders. The clock is
    // read again on each pass, and the loop ends when the time stamp has moved on to an unused
    // name.
    do {
        nome = NomeArquivoDocumento(documento.processo, documento.codigo, DataHoraCompacta(rtl::now()));
    } while (QFileInfo::exists(enviado + nome) || QFileInfo::exists(recebido + nome));
    arquivoEnviado = enviado + nome;
    arquivoRecebido = recebido + nome;

    bool numero = false;
    const int ws = documento.codigoWS.trimmed().toInt(&numero);
    std::unique_ptr<TDocumentoEnvio> familia = CriaDocumentoEnvio(*this, numero ? ws : 0);
    if (!familia) return 0;
    Desc_Exception.clear();

    // Set before the call so that an exception leaving it before a result is assigned still ends
    // in the "Erro" branch below, with the operation and class named in the log.
    QString resultado = QStringLiteral("Erro ao processar ") +
                        (documento.soGera ? QStringLiteral("Retorna_XML") : familia->nomeOperacao()) +
                        QStringLiteral(" em ") + familia->nomeClasse();
    // Holds the failure until the end of the method. Only its text is kept, so the caller receives
    // a std::runtime_error whatever was thrown.
    std::optional<std::runtime_error> falhou;
    try {
        if (documento.soGera)
            familia->Retorna_XML(documento.codigo, ws, resultado);
        else
            familia->Incluir(documento.codigo, ws, resultado);
    } catch (const std::exception &erro) {
        falhou.emplace(rpc::errorText(erro).toStdString());
    }

    int retorno = 0;
    // The prefix "Erro" is the agreement between this method and the document classes; a failure
    // text that began differently would be taken as success.
    if (resultado.startsWith(QLatin1String("Erro"))) {
        GravaLog(resultado);
        Desc_Exception = resultado;
        retorno = 1;
    } else if (EncontrouIndicativoErro(familia->XMLSaida)) {
        // Here the post itself worked and the service answered with an error. Desc_Exception stays
        // empty, which tells this case from a failure on this side.
        retorno = 1;
    }
    GravaArquivoDocumento(arquivoEnviado, familia->XMLGerado);
    GravaArquivoDocumento(arquivoRecebido, familia->XMLSaida);
    // Comes after the post because the document class may have left a conversation id in
    // sPbConversationID, which goes into the same row.
    GravaLogEnvio(documento.processo, documento.codigoWS, documento.valorIdentificador, documento.idComando,
                  familia->XMLSaida, familia->XMLGerado, documento.complemento);
    familia.reset();
    GravaLog(QStringLiteral("Arquivos XML enviado [") + arquivoEnviado + QStringLiteral("]  recebido [") +
             arquivoRecebido + u']');
    if (falhou) throw *falhou;
    return retorno;
}

// Works in three steps: look up the names and the order, save one QXS_LOG row, then reset the
// order's send marker if this was a manual send. The queries share cdsGenerico, so values are
// copied out before it is opened again.
void TdmSvColExp::GravaLogEnvio(const QString &processo, const QString &codigoWS,
                                const QString &valorIdentificador, const QString &idComando,
                                const QString &resposta, const QString &documento,
                                const QString &complemento) {
    // Accepts a positive integer of at most 18 significant digits, which always fits in a qint64.
    // " +0042 " is read as 42, while "0", "-5" and an empty text are refused; the look-up then
    // runs with -1 and ID_COMANDO is left unset.
    static const QRegularExpression inteiroPositivo(QStringLiteral("^\\s*\\+?0*[1-9][0-9]{0,17}\\s*$"));
    const bool temComando = inteiroPositivo.match(idComando).hasMatch();
    const qint64 comando = temComando ? idComando.trimmed().toLongLong() : -1;
    const qint64 ws = codigoWS.trimmed().toLongLong();

    AbreComParametros(cdsGenerico, kSqlNomeServico, {ParametroInteiro(QStringLiteral("CODIGO_WS"), ws)});
    const QString nomeServico =
        cdsGenerico.isEmpty() ? QString() : cdsGenerico.field(QStringLiteral("NOME_WS")).asString();
    AbreComParametros(cdsGenerico, kSqlRegistro,
                      {ParametroTexto(QStringLiteral("PROCESSO"), processo),
                       ParametroInteiro(QStringLiteral("CODIGO_WS"), ws)});
    // A service without a registered record is logged under its own code, with an empty
    // description.
    const QString idRegistro =
        cdsGenerico.isEmpty() ? codigoWS : cdsGenerico.field(QStringLiteral("NOME_REGISTRO")).asString();
    const QString desRegistro =
        cdsGenerico.isEmpty() ? QString() : cdsGenerico.field(QStringLiteral("DES_REGISTRO")).asString();
    cdsGenerico.close();

    const QString dealer = DealerDoDocumento(documento, sPbNumeroDN);
    // Only WAPSC documents have their STATUS read; for other processes it stays empty and the
    // "Closed" test below cannot apply.
    const QString status = processo == QLatin1String("WAPSC")
                               ? LeValorDocumento(documento, QStringLiteral("STATUS")).value_or(QString())
                               : QString();
    // A dealer or order number that is not a number, or a look-up that fails, is no manual send.
    OrdemServico ordem;
    bool dealerNumero = false;
    bool ordemNumero = false;
    const qint64 numeroDealer = dealer.trimmed().toLongLong(&dealerNumero);
    const qint64 numeroOrdem =
        NumeroOrdemServico(valorIdentificador, processo).trimmed().toLongLong(&ordemNumero);
    if (dealerNumero && ordemNumero) {
        try {
            // The dealer number is compared as text padded to five digits, so 42 is searched as
            // "00042".
            AbreComParametros(
                cdsGenerico, kSqlOrdemServico,
                {ParametroTexto(QStringLiteral("NUMERO_DN"),
                                QStringLiteral("%1").arg(numeroDealer, 5, 10, QLatin1Char('0'))),
                 ParametroGrande(QStringLiteral("NRO_OS"), numeroOrdem)});
            // The order is assigned in one go after all the fields have been read, so a field that
            // fails to read leaves the defaults and not a half-filled order.
            if (!cdsGenerico.isEmpty())
                ordem = {int(cdsGenerico.field(QStringLiteral("ULTIMO_ENVIO_QXS")).asInteger()),
                         cdsGenerico.field(QStringLiteral("EMPRESA")).asInteger(),
                         cdsGenerico.field(QStringLiteral("REVENDA")).asInteger(),
                         cdsGenerico.field(QStringLiteral("NRO_OS")).asInteger(),
                         cdsGenerico.field(QStringLiteral("CONTATO")).asInteger(),
                         cdsGenerico.field(QStringLiteral("ATUALIZADO_PELQ_QXS")).asString()};
        } catch (const std::exception &erro) {
            // Logged and not thrown, because the send has already taken place and its log row must
            // still be saved.
            GravaLog(QStringLiteral("Erro ao ler a ordem de serviço [") + QString::number(numeroOrdem) +
                     QStringLiteral("]: ") + rpc::errorText(erro));
        }
        cdsGenerico.close();
    }
    const bool manual = EnvioManual(ordem.marcador, processo, status);

    // One row per command: the sender's row of the command (TIPO_SERVICO "C"), else a new one.
    AbreComParametros(cdsGenerico, kSqlLogDoComando,
                      {ParametroGrande(QStringLiteral("ID_COMANDO"), comando),
                       ParametroTexto(QStringLiteral("TIPO_SERVICO"), QStringLiteral("C"))});
    // Sending the same command again updates its row, so the new answer replaces the former one.
    if (cdsGenerico.isEmpty())
        cdsGenerico.append();
    else
        cdsGenerico.edit();
    auto campo = [this](const char *nome) { return cdsGenerico.field(QLatin1String(nome)); };
    campo("DATA_HORA").setAsDateTime(DataHoraBD());
    campo("ID_SERVICO").setAsString(nomeServico);
    campo("ID_REGISTRO").setAsString(idRegistro);
    campo("NOME_REGISTRO").setAsString(desRegistro.left(20));
    campo("TIPO_SERVICO").setAsString(QStringLiteral("C"));
    // Set on an edited row too, so a command that is sent again returns to "N".
    campo("STATUS").setAsString(QStringLiteral("N"));
    campo("COMPLEMENTO").setAsString(complemento);
    campo("XML_ENVIADO").setAsString(documento);
    campo("XML_RECEBIDO").setAsString(resposta);
    campo("NUMERO_DN").setAsString(dealer);
    campo("ID_DMS").setAsString(valorIdentificador);
    campo("ENVIO_MANUAL").setAsString(manual ? QStringLiteral("S") : QStringLiteral("N"));
    if (temComando) campo("ID_COMANDO").setValue(db::Value(comando));
    // An empty id does not touch the field, so an edited row keeps the conversation id it had.
    if (!sPbConversationID.isEmpty()) campo("CONVERSATION_ID").setAsString(sPbConversationID);
    cdsGenerico.post();
    const bool gravou = conexao_.ApplyUpdatesMem(cdsGenerico, QStringLiteral("QXS_LOG"), 0);
    cdsGenerico.close();
    if (!gravou) throw std::runtime_error(conexao_.GetMensagemErro().toStdString());
    // Cleared only after the row is saved, so that the next document does not inherit this
    // conversation id.
    sPbConversationID.clear();

    if (!manual) return;
    // For WAPDO the marker is reset only when the order's ATUALIZADO_PELQ_QXS is "E".
    if (processo == QLatin1String("WAPDO") && ordem.atualizado != QLatin1String("E")) return;
    // A closed WAPSC keeps the marker while the contact has unsent delsets: with 2 pending the
    // method returns here, with 0 it goes on to the reset.
    if (processo == QLatin1String("WAPSC") && status == QLatin1String("Closed")) {
        AbreComParametros(cdsGenerico, kSqlDelSetPendente,
                          {ParametroGrande(QStringLiteral("EMPRESA"), ordem.empresa),
                           ParametroGrande(QStringLiteral("REVENDA"), ordem.revenda),
                           ParametroGrande(QStringLiteral("CONTATO"), ordem.contato)});
        const qint64 pendentes = cdsGenerico.isEmpty() ? 0 : cdsGenerico.field(0).asInteger();
        cdsGenerico.close();
        if (pendentes > 0) return;
    }
    client::ComandoSql zera{kSqlZeraMarcador,
                            {ValorInteiro(QStringLiteral("EMPRESA"), ordem.empresa),
                             ValorInteiro(QStringLiteral("REVENDA"), ordem.revenda),
                             ValorInteiro(QStringLiteral("NRO_OS"), ordem.numero)}};
    // This failure comes after the log row was applied, so an exception from here does not mean
    // the row is missing.
    if (!conexao_.ExecutaDMLParam(zera)) throw std::runtime_error(conexao_.GetMensagemErro().toStdString());
}

}  // namespace qxs::services
