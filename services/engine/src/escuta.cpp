// The listener pass: a record's listener query turned into commands for the sender, the number generator
// GER_NUMERADOR and the internal messages of GER_MENSAGEM.

#include <QScopeGuard>
#include <stdexcept>

#include "engine/server_sql.h"
#include "rpc/errors.h"
#include "rtl/text.h"
#include "service/pause.h"
#include "services/rotinas_escuta.h"
#include "services/sv_col_exp.h"

namespace qxs::services {

namespace {

const QString kSqlLeNumero = QStringLiteral(
    "select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = :EMPRESA and REVENDA = :REVENDA and NUMERADOR "
    "= :NUMERADOR and TABELA = :TABELA");
const QString kSqlIncrementaNumero = QStringLiteral(
    "update GER_NUMERADOR set PROXIMO_NUMERO = PROXIMO_NUMERO + :INCREMENTO where EMPRESA = :EMPRESA and "
    "REVENDA = :REVENDA and NUMERADOR = :NUMERADOR and TABELA = :TABELA");
const QString kSqlCriaNumero = QStringLiteral(
    "insert into GER_NUMERADOR (EMPRESA, REVENDA, NUMERADOR, TABELA, PROXIMO_NUMERO) values (:EMPRESA, "
    ":REVENDA, :NUMERADOR, :TABELA, :PROXIMO_NUMERO)");
// The date goes in as SQL text through %1 because its form is chosen by the remote database kind;
// the other values are bound as parameters.
const QString kSqlInsereComando = QStringLiteral(
    "insert into QXS_COMANDO (ID, PROCESSO, COMPLEMENTO_SQL, DATAHORA_ENV, NUMERO_DN) values (:ID, :PROCESSO, "
    ":COMPLEMENTO_SQL, %1, :NUMERO_DN)");
const QString kSqlStatusComando =
    QStringLiteral("select STATUS from QXS_COMANDO where ID = :ID and NUMERO_DN = :NUMERO_DN");
// The sender's row of the command; the collector's rows ("W") may carry the same ID_COMANDO.
const QString kSqlLogComando = QStringLiteral(
    "select XML_RECEBIDO from QXS_LOG where ID_COMANDO = :ID_COMANDO and TIPO_SERVICO = 'C'");
const QString kSqlUsuariosMensagem =
    QStringLiteral("select USUARIOS_MENSAGEM from QXS_PARAMETROS_SERVICO order by ID");
const QString kSqlInsereMensagem = QStringLiteral(
    "insert into GER_MENSAGEM (DTA_MENSAGEM, USUARIO_ORIGEM, USUARIO_DESTINO, ASSUNTO, MENSAGEM, SITUACAO) "
    "values (%1, 0, :USUARIO_DESTINO, :ASSUNTO, :MENSAGEM, 'N')");

const QString kMarcadorDN = QStringLiteral("<!DN>");
// A listener query of up to this many characters is treated as not configured, and the pass ends
// without an error.
constexpr int kMinimoConsulta = 10;
const QString kAssuntoMensagem = QStringLiteral("ERRO INTEGRACAO ZK");
// Stands in for a column that a mark command names but the listener query does not return.
const QString kValorAusente = QStringLiteral("-1");
const QString kSemNumeroDN = QStringLiteral("Número do DN da revenda não informado.");

client::ParametroSql ValorGrande(const QString &nome, qint64 valor) {
    return {nome, dataset::FieldType::LargeInt, db::Value(valor)};
}

rpc::ProviderParam ParametroGrande(const QString &nome, qint64 valor) {
    return {nome, rpc::ParamType::Int64, QCborValue(valor)};
}

}  // namespace

ErroConfiguracaoEscuta::ErroConfiguracaoEscuta(const QString &processo, const QString &texto)
    : std::runtime_error((QStringLiteral("Processo [") + processo + QStringLiteral("] ") + texto).toStdString()) {}

// The hook in Escuta, when set, replaces the service's own pause; ParadaSolicitada follows the
// same pattern for the stop request.
void TdmSvColExp::pausaEscuta(std::chrono::milliseconds duracao) {
    if (Escuta.pausa)
        Escuta.pausa(duracao);
    else
        service::pause(duracao);
}

bool TdmSvColExp::ParadaSolicitada() const {
    return Escuta.paraSolicitada ? Escuta.paraSolicitada() : service::stopRequested();
}

// Handles the rows one at a time: draw a number, queue the command, wait for its answer, judge it,
// and only then go to the next. Returns true as soon as at least one command was queued, whatever
// its answer was.
bool TdmSvColExp::Procura_Envia_OS(const QString &sqlListener, const QString &sqlListenerUpdate,
                                   const QString &processo) {
    // The number obtained is kept in sPbNumeroDN, so later passes do not ask again.
    if (rtl::trim(sPbNumeroDN).isEmpty() && Escuta.pedeNumeroDN) sPbNumeroDN = Escuta.pedeNumeroDN();
    if (rtl::trim(sPbNumeroDN).isEmpty()) throw std::runtime_error(kSemNumeroDN.toStdString());
    const QString consulta = QString(sqlListener).replace(kMarcadorDN, sPbNumeroDN);
    if (consulta.size() <= kMinimoConsulta) return false;
    std::unique_ptr<dataset::ClientDataSet> linhas;
    if (!conexao_.RetornaDataset(linhas, consulta, QString()))
        throw ErroConfiguracaoEscuta(processo, conexao_.GetMensagemErro());
    if (linhas->isEmpty()) return false;
    // A borrowed pointer to the local dataset, through which the mark commands read the current
    // row. The guard clears it on every exit, exceptions included, before the dataset is
    // destroyed.
    cdsListener_ = linhas.get();
    const auto solta = qScopeGuard([this] { cdsListener_ = nullptr; });
    // Has to follow the assignment of cdsListener_, whose columns it examines.
    CarregaUsuariosMensagem();
    bool resultado = false;
    int linha = 1;
    for (linhas->first(); !linhas->eof() && linha <= Escuta.linhasPorPassagem; linhas->next(), ++linha) {
        if (ParadaSolicitada()) break;
        // With a value of 10 the signal goes out on rows 10, 20 and so on; the first test also
        // keeps a 0 from reaching the remainder.
        if (Escuta.linhasPorSinal > 0 && linha % Escuta.linhasPorSinal == 0) SinalizaEscuta();
        // The number is committed in its own transaction before the command is inserted, so a
        // command that fails to be queued leaves a gap in the sequence.
        const qint64 id = BuscaProximoNumero(1, 1, 1, QStringLiteral("ID"), QStringLiteral("QXS_COMANDO"));
        QString complemento;
        try {
            complemento = linhas->field(QStringLiteral("COMPLEMENTO")).asString();
        } catch (const std::exception &erro) {
            // A query without COMPLEMENTO would fail on all its rows, so this ends the pass as a
            // configuration error instead of skipping the row.
            throw ErroConfiguracaoEscuta(processo, rpc::errorText(erro));
        }
        if (!EnfileiraComando(id, processo, complemento, sqlListenerUpdate)) continue;
        resultado = true;
        QString status;
        const FimEspera fim = AguardaComando(id, status);
        // The command is already committed and stays queued; it is just not judged in this pass.
        if (fim == FimEspera::Parada) break;
        JulgaComando(id, fim, status);
    }
    return resultado;
}

void TdmSvColExp::SinalizaEscuta() {
    Sinaliza_Atividade_Collector(QString());
    Sinaliza_Atividade_Monitor(kServicoEscutor, kDescricaoEscutor, QString(), QStringLiteral("A"));
    if (GUtilizaRecover == QLatin1String("S") && !Escuta.arquivoRecuperacao.isEmpty())
        GravaArquivoOK(Escuta.arquivoRecuperacao);
}

// A refused insert returns false and costs only this row, whereas a failed mark or commit throws
// and ends the pass. In these cases the transaction is rolled back first.
bool TdmSvColExp::EnfileiraComando(qint64 id, const QString &processo, const QString &complemento,
                                   const QString &sqlListenerUpdate) {
    // The command and the marks of its queue row are one transaction: the sender never sees a command
    // whose row stays unmarked, and a row is never queued twice.
    if (!conexao_.IniciaTransacao()) throw std::runtime_error(conexao_.GetMensagemErro().toStdString());
    const client::ComandoSql insere{
        kSqlInsereComando.arg(engine::dataHoraPSql(DataHoraBD(), conexao_.sPbBancoRemoto)),
        {ValorGrande(QStringLiteral("ID"), id), ValorTexto(QStringLiteral("PROCESSO"), processo),
         ValorTexto(QStringLiteral("COMPLEMENTO_SQL"), complemento),
         ValorTexto(QStringLiteral("NUMERO_DN"), sPbNumeroDN)}};
    if (!conexao_.ExecutaDMLParam(insere)) {
        GravaLog(QStringLiteral("Erro ao gravar QXS_COMANDO - Processo [") + processo + QStringLiteral("] ") +
                 conexao_.GetMensagemErro());
        conexao_.RollbackTransacao();
        return false;
    }
    for (const QString &marca : DivideComandosMarca(sqlListenerUpdate)) {
        if (ExecutaUpdateListener(marca)) continue;
        // The message is taken before the rollback, which is itself a call on the same connection
        // and could replace it.
        const QString texto = conexao_.GetMensagemErro();
        conexao_.RollbackTransacao();
        throw ErroConfiguracaoEscuta(processo, texto);
    }
    if (!conexao_.ComitaTransacao()) {
        const QString texto = conexao_.GetMensagemErro();
        conexao_.RollbackTransacao();
        throw std::runtime_error(texto.toStdString());
    }
    return true;
}

// Reads first and pauses afterwards: with esperasComando at 3 there are up to 4 reads and 3
// pauses. A command that is no longer in the table ends the wait at once as expired.
TdmSvColExp::FimEspera TdmSvColExp::AguardaComando(qint64 id, QString &status) {
    for (int espera = 0;; ++espera) {
        AbreComParametros(cdsGenerico, kSqlStatusComando,
                          {ParametroGrande(QStringLiteral("ID"), id),
                           ParametroTexto(QStringLiteral("NUMERO_DN"), sPbNumeroDN)});
        const bool existe = !cdsGenerico.isEmpty();
        // A null STATUS means the sender has not finished. A blank one that is not null counts as
        // answered.
        const bool respondido = existe && !cdsGenerico.field(QStringLiteral("STATUS")).isNull();
        if (respondido) status = rtl::trim(cdsGenerico.field(QStringLiteral("STATUS")).asString());
        cdsGenerico.close();
        if (respondido) return FimEspera::Respondido;
        if (!existe || espera >= Escuta.esperasComando) return FimEspera::Expirou;
        pausaEscuta(Escuta.esperaComando);
        if (ParadaSolicitada()) return FimEspera::Parada;
    }
}

// Writes an internal message only when something went wrong. A command that is not marked "E" is
// judged by the answer in its log row: a missing row, an empty answer and an error indication are
// each reported.
void TdmSvColExp::JulgaComando(qint64 id, FimEspera fim, const QString &status) {
    const QString erroIntegracao = kMensagemErroIntegracao + QString::number(id) + u']';
    if (fim == FimEspera::Expirou) {
        GravaMensagemInterna(kMensagemSemServico);
        return;
    }
    // "E" is always a failure of the command, whatever its log row says or whether it has one.
    if (status == QLatin1String("E")) {
        GravaMensagemInterna(erroIntegracao);
        return;
    }
    AbreComParametros(cdsGenerico, kSqlLogComando, {ParametroGrande(QStringLiteral("ID_COMANDO"), id)});
    const bool temLinha = !cdsGenerico.isEmpty();
    const QString resposta = temLinha ? cdsGenerico.field(QStringLiteral("XML_RECEBIDO")).asString() : QString();
    cdsGenerico.close();
    if (!temLinha)
        GravaMensagemInterna(kMensagemSemResposta);
    else if (resposta.isEmpty() || EncontrouIndicativoErro(resposta))
        GravaMensagemInterna(erroIntegracao);
}

// Returns the first number of the block it reserves. A new counter with increment 1 stores 2 and
// returns 1; the next call raises it to 3 and returns 2.
qint64 TdmSvColExp::BuscaProximoNumero(qint32 empresa, qint32 revenda, qint32 incremento,
                                       const QString &numerador, const QString &tabela) {
    const QList<client::ParametroSql> chave = {
        ValorInteiro(QStringLiteral("EMPRESA"), empresa), ValorInteiro(QStringLiteral("REVENDA"), revenda),
        ValorTexto(QStringLiteral("NUMERADOR"), numerador), ValorTexto(QStringLiteral("TABELA"), tabela)};
    if (leNumero(chave)) return incrementaNumero(chave, incremento);
    QList<client::ParametroSql> valores = chave;
    valores.append(ValorGrande(QStringLiteral("PROXIMO_NUMERO"), qint64(incremento) + 1));
    // The three calls run in order and stop at the first that fails, so 1 is returned only after
    // the commit.
    if (conexao_.IniciaTransacao() && conexao_.ExecutaDMLParam({kSqlCriaNumero, valores}) &&
        conexao_.ComitaTransacao())
        return 1;
    conexao_.RollbackTransacao();
    // Another listener may have created the row in the meantime: its numbers are drawn as usual.
    if (!leNumero(chave)) throw std::runtime_error(kErroGerarNumero.toStdString());
    return incrementaNumero(chave, incremento);
}

// No value means that the counter row does not exist. A failed read is thrown instead, so it is
// not mistaken for a missing row.
std::optional<qint64> TdmSvColExp::leNumero(const QList<client::ParametroSql> &chave) {
    QList<rpc::ProviderParam> parametros;
    for (const client::ParametroSql &p : chave) parametros.append(client::parametroDoProvedor(p));
    AbreComParametros(cdsGenerico, kSqlLeNumero, parametros);
    std::optional<qint64> numero;
    if (!cdsGenerico.isEmpty()) numero = cdsGenerico.field(QStringLiteral("PROXIMO_NUMERO")).asInteger();
    cdsGenerico.close();
    return numero;
}

// The update comes before the read, inside one transaction: the changed row is held against other
// listeners, and the value read is the one just written. Subtracting the increment gives the
// number before it.
qint64 TdmSvColExp::incrementaNumero(const QList<client::ParametroSql> &chave, qint32 incremento) {
    QList<client::ParametroSql> valores{ValorInteiro(QStringLiteral("INCREMENTO"), incremento)};
    valores.append(chave);
    for (int tentativa = 1; tentativa <= Escuta.tentativasNumero; ++tentativa) {
        if (conexao_.IniciaTransacao() && conexao_.ExecutaDMLParam({kSqlIncrementaNumero, valores})) {
            std::optional<qint64> numero;
            try {
                numero = leNumero(chave);
            } catch (const rpc::TransportError &) {
                // A lost connection is passed on at once, since trying again over it would not
                // help; other read errors count as a failed try.
                throw;
            } catch (const std::exception &) {
                cdsGenerico.close();
            }
            if (numero && conexao_.ComitaTransacao()) return *numero - incremento;
        }
        // A failed try gives its locks back before the next.
        conexao_.RollbackTransacao();
        // No pause after the last try, as the only thing left is to report the failure.
        if (tentativa < Escuta.tentativasNumero) pausaEscuta(Escuta.esperaNumero);
    }
    throw std::runtime_error(kErroGerarNumero.toStdString());
}

QString TdmSvColExp::ValorCampoListener(const QString &nome) {
    if (!cdsListener_) return kValorAusente;
    const std::optional<dataset::Field> campo = cdsListener_->findField(nome);
    return campo ? campo->asString() : kValorAusente;
}

// The column values come from the listener's current row, so this only makes sense while
// Procura_Envia_OS is on that row.
bool TdmSvColExp::ExecutaUpdateListener(const QString &comando) {
    return conexao_.ExecutaDMLParam(
        MontaComandoMarca(comando, [this](const QString &nome) { return ValorCampoListener(nome); }));
}

// If the listener query lacks EMPRESA or REVENDA, the list stays empty and GravaMensagemInterna
// writes nothing. Only the first parameter row, by ID, is used.
void TdmSvColExp::CarregaUsuariosMensagem() {
    slPvUsuariosMensagem.clear();
    if (!cdsListener_ || !cdsListener_->findField(QStringLiteral("EMPRESA")) ||
        !cdsListener_->findField(QStringLiteral("REVENDA")))
        return;
    AbreComParametros(cdsGenerico, kSqlUsuariosMensagem, {});
    const QString usuarios =
        cdsGenerico.isEmpty() ? QString() : cdsGenerico.field(QStringLiteral("USUARIOS_MENSAGEM")).asString();
    cdsGenerico.close();
    slPvUsuariosMensagem = DivideUsuariosMensagem(usuarios);
}

// Inserts one message per user. The result is not checked, so a refused insert neither stops the
// remaining users nor ends the pass.
void TdmSvColExp::GravaMensagemInterna(const QString &mensagem) {
    for (const QString &entrada : slPvUsuariosMensagem)
        conexao_.ExecutaDMLParam(
            {kSqlInsereMensagem.arg(engine::dataHoraPSql(DataHoraBD(), conexao_.sPbBancoRemoto)),
             {ValorInteiro(QStringLiteral("USUARIO_DESTINO"), UsuarioDestino(entrada)),
              ValorTexto(QStringLiteral("ASSUNTO"), kAssuntoMensagem),
              ValorTexto(QStringLiteral("MENSAGEM"), mensagem)}});
}

}  // namespace qxs::services
