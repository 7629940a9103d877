/*
 * Keeps the dealers' send options moving between stored letters, the texts shown and list
 * positions. The database decodes letters into texts when the lists are read, OpcoesAtuais turns
 * the texts into positions, and btnGravarClick turns positions back into letters for the UPDATE.
 * Both lists are read and replaced together by CarregaParametrosDN, which runs at opening and
 * again after a save, so the pointers handed out earlier end there. Database failures are shown in
 * a dialog, while the collector probe returns its failure as text.
 */
#include "parametros_svc.h"

#include <QScopeGuard>

#include "client/conexao_qxszk.h"
#include "http/http.h"
#include "rpc/errors.h"
#include "services/postagem.h"
#include "services/sv_col_exp.h"
#include "utility/dialogs.h"

namespace qxs::config {

namespace {

const QString kTabelaDealer = QStringLiteral("ZKB_PARAMETRO");

// The decoded columns keep their own names as aliases, so the set's ENVIAR_ fields hold texts such
// as "Update" and not the letter "U".
QString sqlDealers() {
    return QStringLiteral("select NUMERO_DN, ") + DecodificaOpcaoSql(QStringLiteral("ENVIAR_ORDERSERVICE")) +
           QStringLiteral(", ") + DecodificaOpcaoSql(QStringLiteral("ENVIAR_PRAMELBOX")) +
           QStringLiteral(", ") + DecodificaOpcaoSql(QStringLiteral("ENVIAR_ORDERSERVICEPARTS")) +
           QStringLiteral(", DIRETORIO_LOG, DIRETORIO_TRABALHO from ZKB_PARAMETRO order by NUMERO_DN");
}

const QString kSqlMonitor =
    QStringLiteral("select EMPRESA, REVENDA, NUMERO_DN, URL_OUVEX from ZKB_PARAMETRO order by NUMERO_DN");

// The key is NUMERO_DN alone, so the options go to every row that carries that number.
const QString kSqlGravar = QStringLiteral(
    "update ZKB_PARAMETRO set ENVIAR_ORDERSERVICE = :ENVIAR_ORDERSERVICE, ENVIAR_PRAMELBOX = "
    ":ENVIAR_PRAMELBOX, "
    "ENVIAR_ORDERSERVICEPARTS = :ENVIAR_ORDERSERVICEPARTS, DIRETORIO_LOG = :DIRETORIO_LOG, "
    "DIRETORIO_TRABALHO = :DIRETORIO_TRABALHO where NUMERO_DN = :NUMERO_DN");

// An empty text is bound as null. The option parameters never take that branch, because
// LetraOpcaoEnvio gives one character for any position.
client::ParametroSql texto(const QString &nome, const QString &valor) {
    return {nome, dataset::FieldType::String, valor.isEmpty() ? db::Value() : db::Value(valor)};
}

}  // namespace

// Position 2 gives "U"; -1 and 7 both give "0", as the letters run from 0 to 6.
QString LetraOpcaoEnvio(int posicao) {
    if (posicao < 0 || posicao >= kLetrasEnvio.size()) return QStringLiteral("0");
    return kLetrasEnvio.mid(posicao, 1);
}

// The match is exact and case-sensitive: "Close" gives 4, "close" gives -1.
int PosicaoOpcaoEnvio(const QString &texto) {
    return int(kOpcoesEnvio.indexOf(texto));
}

// Letters and texts are paired by index, so both constants need the same length and order. For a
// column X the result starts "case X when '0' then cast('Não envia' as varchar(20)) when 'N' then
// ..." and ends "end as X". A null column matches no branch and takes the else. The name goes into
// the SQL as given.
QString DecodificaOpcaoSql(const QString &coluna) {
    // Each text as a varchar, so that no kind pads the shorter ones to the longest.
    const auto texto = [](const QString &t) { return QStringLiteral("cast('%1' as varchar(20))").arg(t); };
    QString sql = QStringLiteral("case ") + coluna;
    for (qsizetype i = 0; i < kLetrasEnvio.size(); ++i)
        sql += QStringLiteral(" when '%1' then %2").arg(kLetrasEnvio.at(i), texto(kOpcoesEnvio.at(i)));
    return sql + QStringLiteral(" else ") + texto(kOpcoesEnvio.first()) + QStringLiteral(" end as ") + coluna;
}

LogicaParametrosSvc::LogicaParametrosSvc(services::TdmSvColExp &modulo) : modulo_(modulo) {}

dataset::ClientDataSet &LogicaParametrosSvc::cdsParSvc() {
    return modulo_.cdsParSvc;
}

bool LogicaParametrosSvc::FormShow() {
    // Closed first, so that showing the form again reads the row afresh.
    modulo_.cdsParSvc.close();
    try {
        modulo_.cdsParSvc.open();
    } catch (const std::exception &erro) {
        utility::mostraErro(rpc::errorText(erro));
        return false;
    }
    return CarregaParametrosDN();
}

bool LogicaParametrosSvc::CarregaParametrosDN() {
    client::TdmConexaoQxSZK &conexao = modulo_.conexao();
    if (antesDeTrocarListas) antesDeTrocarListas();
    // Runs on each way out, so a window that let go of its lists is told even when a read fails;
    // both pointers are null then.
    const auto avisa = qScopeGuard([this] {
        if (listasTrocadas) listasTrocadas();
    });
    cdsPvDN_.reset();
    cdsPvDN2_.reset();
    std::unique_ptr<dataset::ClientDataSet> dealers;
    std::unique_ptr<dataset::ClientDataSet> monitor;
    // The results stay in locals until both reads succeed, so the two lists are either both
    // present or both null.
    if (!conexao.RetornaDataset(dealers, sqlDealers(), QString()) ||
        !conexao.RetornaDataset(monitor, kSqlMonitor, QString())) {
        utility::mostraErro(conexao.GetMensagemErro());
        return false;
    }
    // These rows hold decoded texts, which must not go back to the table; saving goes through
    // btnGravarClick.
    dealers->setReadOnly(true);
    const std::pair<const char *, const char *> legendas[] = {
        {"NUMERO_DN", "DN"},
        {"ENVIAR_ORDERSERVICE", "OrderService"},
        {"ENVIAR_PRAMELBOX", "Pramelbox"},
        {"ENVIAR_ORDERSERVICEPARTS", "OrderServiceParts"}};
    for (const auto &[campo, legenda] : legendas)
        dealers->setDisplayLabel(QLatin1String(campo), QLatin1String(legenda));
    monitor->afterPost = [this](dataset::ClientDataSet &cds) { ClientDataSet1AfterPost(cds); };
    cdsPvDN_ = std::move(dealers);
    cdsPvDN2_ = std::move(monitor);
    return true;
}

OpcoesDealer LogicaParametrosSvc::OpcoesAtuais() {
    OpcoesDealer opcoes;
    // With no dealer to show, the options stay at -1 and the folders empty.
    if (!cdsPvDN_ || cdsPvDN_->isEmpty()) return opcoes;
    dataset::ClientDataSet &cds = *cdsPvDN_;
    opcoes.orderService = PosicaoOpcaoEnvio(cds.field(QStringLiteral("ENVIAR_ORDERSERVICE")).asString());
    opcoes.pramelbox = PosicaoOpcaoEnvio(cds.field(QStringLiteral("ENVIAR_PRAMELBOX")).asString());
    opcoes.orderServiceParts =
        PosicaoOpcaoEnvio(cds.field(QStringLiteral("ENVIAR_ORDERSERVICEPARTS")).asString());
    opcoes.diretorioLog = cds.field(QStringLiteral("DIRETORIO_LOG")).asString();
    opcoes.diretorioTrabalho = cds.field(QStringLiteral("DIRETORIO_TRABALHO")).asString();
    return opcoes;
}

// The dealer comes from the grid's current row, the values from the caller. False can also mean
// that the UPDATE succeeded and the reload after it failed.
bool LogicaParametrosSvc::btnGravarClick(const OpcoesDealer &opcoes) {
    if (!cdsPvDN_ || cdsPvDN_->isEmpty()) return false;
    client::TdmConexaoQxSZK &conexao = modulo_.conexao();
    const client::ComandoSql comando{
        kSqlGravar,
        {texto(QStringLiteral("ENVIAR_ORDERSERVICE"), LetraOpcaoEnvio(opcoes.orderService)),
         texto(QStringLiteral("ENVIAR_PRAMELBOX"), LetraOpcaoEnvio(opcoes.pramelbox)),
         texto(QStringLiteral("ENVIAR_ORDERSERVICEPARTS"), LetraOpcaoEnvio(opcoes.orderServiceParts)),
         texto(QStringLiteral("DIRETORIO_LOG"), opcoes.diretorioLog),
         texto(QStringLiteral("DIRETORIO_TRABALHO"), opcoes.diretorioTrabalho),
         texto(QStringLiteral("NUMERO_DN"), cdsPvDN_->field(QStringLiteral("NUMERO_DN")).asString())}};
    if (!conexao.ExecutaDMLParam(comando)) {
        utility::mostraErro(conexao.GetMensagemErro());
        return false;
    }
    return CarregaParametrosDN();
}

// The refusal is shown and not thrown, so the post that led here still completes.
void LogicaParametrosSvc::ClientDataSet1AfterPost(dataset::ClientDataSet &cds) {
    client::TdmConexaoQxSZK &conexao = modulo_.conexao();
    if (!conexao.ApplyUpdatesMem(cds, kTabelaDealer, 0))
        utility::mostraErro(client::kErroGravarRegistro + conexao.GetMensagemErro());
}

QString LogicaParametrosSvc::btnTestarClick(const QString &url) {
    return TestaCollector(url, modulo_.OpcoesHttp);
}

// A failed call comes back as text like an answer does, so the caller has one string to show
// either way.
QString TestaCollector(const QString &url, const services::OpcoesPostagem &opcoes) {
    try {
        return services::RespostaAliveTest(url, opcoes);
    } catch (const std::exception &erro) {
        return kErroComunicacao + rpc::errorText(erro);
    }
}

}  // namespace qxs::config
