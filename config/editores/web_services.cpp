/*
 * Keeps three linked lists: the services, and the elements and endpoints of the current service.
 * FormShow opens the first and listens to it; when the current code changes, dtsWSDataChange reads
 * the other two with that code bound and rebuilds the tree from the elements. Every replacement of
 * a list goes through troca, so that a window can drop its pointers first. Edits are made on the
 * lists themselves, which save to their tables.
 */
#include "web_services.h"

#include "client/conexao_qxszk.h"
#include "utility/dialogs.h"

namespace qxs::config {

namespace {

const QString kSqlWS = QStringLiteral(
    "select CODIGO_WS, NOME_WS from QXS_WEBSERVICES where NOME_WS is not null order by NOME_WS");
// No order is asked for here; dtsWSDataChange sorts the rows by element code on the client.
const QString kSqlElementos = QStringLiteral(
    "select CODIGO_WS, CODIGO_WS_CAMPO, NOME_CLASSE, NOME_CAMPO, TIPO, DESCRICAO, NIVEL, TIPO_VALOR "
    "from QXS_WS_CAMPOS where CODIGO_WS = :CODIGO_WS");
const QString kSqlEnderecos = QStringLiteral(
    "select CODIGO_WS, NUMERO_DN, ENDERECOWEB, TESTE from QXS_WS_DN where CODIGO_WS = :CODIGO_WS order by 1");

const std::pair<const char *, const char *> kLegendas[] = {
    {"CODIGO_WS", "Código"},    {"NOME_WS", "Nome"},
    {"NOME_CLASSE", "Classe"},  {"NOME_CAMPO", "Campo"},
    {"TIPO", "Tipo"},           {"NIVEL", "NV"},
    {"TIPO_VALOR", "TD"},       {"DESCRICAO", "Descrição"},
    {"NUMERO_DN", "Número DN"}, {"ENDERECOWEB", "Endereço WEB"},
    {"TESTE", "Teste"}};

// One table of labels serves all three lists, since names that a set lacks are skipped.
void legendas(dataset::ClientDataSet &cds) {
    for (const auto &[campo, legenda] : kLegendas)
        if (cds.findField(QLatin1String(campo)))
            cds.setDisplayLabel(QLatin1String(campo), QString::fromUtf8(legenda));
}

}  // namespace

LogicaWebServices::LogicaWebServices(client::TdmConexaoQxSZK &conexao) : conexao_(conexao) {}

LogicaWebServices::~LogicaWebServices() = default;

// With a code, it is bound as :CODIGO_WS; without one the query runs with no parameters. A failed
// read is shown to the user and gives null, so callers must test the result before using it.
std::unique_ptr<dataset::ClientDataSet> LogicaWebServices::abre(const QString &sql,
                                                                std::optional<qint64> codigo,
                                                                const QString &tabela) {
    std::unique_ptr<dataset::ClientDataSet> cds;
    QList<client::ParametroSql> parametros;
    if (codigo)
        parametros.append({QStringLiteral("CODIGO_WS"), dataset::FieldType::Integer, db::Value(*codigo)});
    if (!conexao_.RetornaDataset(cds, client::ComandoSql{sql, parametros}, tabela)) {
        utility::mostraErro(conexao_.GetMensagemErro());
        return nullptr;
    }
    legendas(*cds);
    return cds;
}

bool LogicaWebServices::FormShow() {
    troca([this] { cdsPvWS_ = abre(kSqlWS, std::nullopt, QStringLiteral("QXS_WEBSERVICES")); });
    if (!cdsPvWS_) return false;
    cdsPvWS_->setIndexFieldNames(QStringLiteral("CODIGO_WS"));
    cdsPvWS_->first();
    lido_.reset();
    // Added after the sort and first(), so those moves trigger no reads; the explicit call below
    // does the first one. An unset lido_ means nothing was read yet, while a set one holding no
    // code means the last read found no current service. Going from code 2 to 3 reads again;
    // another event on row 3 does not.
    cdsPvWS_->addDataListener([this](dataset::DataEvent evento, int campo) {
        if (evento == dataset::DataEvent::RecordChanged && campo < 0 && (!lido_ || *lido_ != codigoAtual()))
            dtsWSDataChange();
    });
    dtsWSDataChange();
    return true;
}

void LogicaWebServices::FormClose() {
    troca([this] {
        cdsPvWSC_.reset();
        cdsPvWSDN_.reset();
        cdsPvWS_.reset();
        arvore_.clear();
    });
}

// The first hook must run before the action because the accessors hand out raw pointers, which
// dangle once a list is replaced. Either hook may be unset.
void LogicaWebServices::troca(const std::function<void()> &acao) {
    if (antesDeTrocarListas) antesDeTrocarListas();
    acao();
    if (listasTrocadas) listasTrocadas();
}

std::optional<qint64> LogicaWebServices::codigoAtual() {
    if (!cdsPvWS_ || !cdsPvWS_->isActive() || cdsPvWS_->isEmpty()) return std::nullopt;
    const dataset::Field codigo = cdsPvWS_->field(QStringLiteral("CODIGO_WS"));
    if (codigo.isNull()) return std::nullopt;
    return codigo.asInteger();
}

void LogicaWebServices::dtsWSDataChange() {
    const std::optional<qint64> codigo = codigoAtual();
    // Stored before the lists are replaced, so a record event with the same code in the meantime
    // does not start a second read.
    lido_ = codigo;
    troca([this, codigo] {
        if (!codigo) {
            cdsPvWSC_.reset();
            arvore_.clear();
            // Leaves only the lambda; troca still calls listasTrocadas.
            return;
        }
        cdsPvWSC_ = abre(kSqlElementos, codigo, QStringLiteral("QXS_WS_CAMPOS"));
        if (cdsPvWSC_) {
            cdsPvWSC_->setIndexFieldNames(QStringLiteral("CODIGO_WS;CODIGO_WS_CAMPO"));
            cdsPvWSC_->first();
            // The code is captured by value: new rows belong to the service this list was read
            // for.
            cdsPvWSC_->onNewRecord = [valor = *codigo](dataset::ClientDataSet &cds) {
                cds.field(QStringLiteral("CODIGO_WS")).setValue(db::Value(valor));
            };
        }
        // Called directly rather than through CarregaEnderecos, which would run the hooks a second
        // time inside this troca. The tree comes last and needs only the element list; if that
        // failed to open, the tree is empty.
        leEnderecos();
        MontaArvoreCampos();
    });
}

void LogicaWebServices::CarregaEnderecos() {
    troca([this] { leEnderecos(); });
}

void LogicaWebServices::leEnderecos() {
    const std::optional<qint64> codigo = codigoAtual();
    if (!codigo) return;
    cdsPvWSDN_.reset();
    cdsPvWSDN_ = abre(kSqlEnderecos, codigo, QStringLiteral("QXS_WS_DN"));
    if (!cdsPvWSDN_) return;
    cdsPvWSDN_->onNewRecord = [valor = *codigo](dataset::ClientDataSet &cds) {
        cds.field(QStringLiteral("CODIGO_WS")).setValue(db::Value(valor));
    };
}

void LogicaWebServices::MontaArvoreCampos() {
    arvore_ = cdsPvWSC_ ? config::MontaArvoreCampos(LinhasDoConjunto(*cdsPvWSC_)) : QList<NoArvore>();
    // The first node counts as already chosen, so selecting it after a rebuild does not move the
    // element list. With ids 1 to 4, choosing 1 does nothing and choosing 3 moves to row 3.
    iPvUltID_ = arvore_.isEmpty() ? 0 : arvore_.first().ID;
}

void LogicaWebServices::dtsSaidaDataChange(qint64 id) {
    if (id <= 0 || id == iPvUltID_ || !cdsPvWSC_) return;
    iPvUltID_ = id;
    cdsPvWSC_->locate(QStringLiteral("CODIGO_WS_CAMPO"), db::Value(id));
}

void LogicaWebServices::btnTesteClick() {
    if (!cdsPvWSDN_ || !cdsPvWSDN_->isActive()) return;
    dataset::ClientDataSet &cds = *cdsPvWSDN_;
    // A row already being edited or inserted keeps its unsaved values, and they go out in the same
    // post as the mark. The empty check applies only when browsing, so a new row in an empty list
    // can still be tested.
    if (cds.state() != dataset::DataSetState::Edit && cds.state() != dataset::DataSetState::Insert) {
        if (cds.isEmpty()) return;
        cds.edit();
    }
    cds.field(QStringLiteral("TESTE")).setAsString(kTestePendente);
    cds.post();
}

// Reads once and does not wait: a row the sender has not reached yet still shows the pending mark.
void LogicaWebServices::btnRetornoClick() {
    CarregaEnderecos();
}

}  // namespace qxs::config
