/*
 * Serves the database calls of one client session: connecting, transactions, single-value queries,
 * statements and record updates. ConectaBanco reads the settings, picks the driver, and configures
 * and opens the connection that the registry keeps under the session id; the other methods and the
 * providers then reach that connection through conexao(). Most methods run inside comErro, which
 * turns an exception into a failure value and stores its text in sPvMensagemErro_. ConectaBanco,
 * DataHoraBD, FechaSds and the opening of a clone raise rpc::Error instead. A transaction lost
 * with its connection stays marked on the session until a commit, a rollback, a new begin or a
 * ConectaBanco clears the mark.
 */
#include "server/conexao_mestrio.h"

#include <QCborMap>
#include <QStringList>
#include <stdexcept>

#include "common/module_info.h"
#include "dataset/packet.h"
#include "db/error.h"
#include "rpc/errors.h"
#include "rpc/provider.h"
#include "rtl/datetime_format.h"
#include "rtl/float_format.h"
#include "server/catalogue.h"
#include "server/connection_settings.h"
#include "server/source_password.h"
#include "server/status_monitor.h"

namespace qxs::server {

namespace {

const QStringList &nomesDataSets() {
    static const QStringList nomes{QStringLiteral("sdsExecutaSQL"),
                                   QStringLiteral("sdsExecutaDML"),
                                   QStringLiteral("sdsDtHr"),
                                   QStringLiteral("sdsConsulta"),
                                   QStringLiteral("sdsSelRegistro"),
                                   QStringLiteral("sdsEditSelRegistro"),
                                   QStringLiteral("sdsExecutaDMLParamDS"),
                                   QStringLiteral("sdsGravaRegistro"),
                                   QStringLiteral("sdsMonitor")};
    return nomes;
}

// A value as the data set's field gives it as text: dates and numbers in the format settings.
QString comoTexto(const db::Value &valor) {
    // Decimals pass through double, so digits beyond its precision (about 15) are rounded. A date
    // gets an empty time part because formatDateTime takes a full date-time number.
    switch (valor.type()) {
        case db::Value::Type::Double:
        case db::Value::Type::Decimal:
            return rtl::floatToStr(static_cast<long double>(valor.toDouble()));
        case db::Value::Type::Date:
            return rtl::formatDateTime(QStringLiteral("ddddd"),
                                       db::Timestamp{valor.toDate(), {}}.toDateTime());
        case db::Value::Type::Timestamp:
            return rtl::formatDateTime(QStringLiteral("c"), valor.toTimestamp().toDateTime());
        default:
            return valor.toString();
    }
}

// A value as the data set's field gives it as a float: dates, times and date-times as their date-time number
// (days since 1899-12-30, the time as fraction).
double comoReal(const db::Value &valor) {
    // Examples: the date 1900-01-01 gives 2.0 and the time 18:00 gives 0.75. The ticks are cast to
    // double before the division, as an integer division would give 0 for any time within the day.
    switch (valor.type()) {
        case db::Value::Type::Date:
            return db::Timestamp{valor.toDate(), {}}.toDateTime();
        case db::Value::Type::Time:
            return double(valor.toTime().ticks) / double(db::TimeOfDay::ticksPerDay);
        case db::Value::Type::Timestamp:
            return valor.toTimestamp().toDateTime();
        default:
            return valor.toDouble();
    }
}

}  // namespace

QString textoDoErro(const std::exception &erro) {
    // The pointer form of dynamic_cast gives null for other exceptions, which then take their text
    // from rpc::errorText.
    if (const auto *banco = dynamic_cast<const db::DbError *>(&erro)) return banco->text();
    return rpc::errorText(erro);
}

bool ehDataSetDaInstancia(const QString &nome) {
    return nomesDataSets().contains(nome, Qt::CaseInsensitive);
}

// The providers hold lambdas that capture this, so the object must stay at its address while they
// exist. Building them opens no connection, since conexao() runs only when a provider asks for it.
// The trace is shared because the connection's observer keeps a copy of the pointer.
TdmConexaoMestrio::TdmConexaoMestrio(const AmbienteServidor &ambiente, rpc::SessionId sessao)
    : ambiente_(ambiente),
      sessao_(sessao),
      config_(ambiente.pastaPrograma, ambiente.segredos.senhaPadraoBanco),
      rastreio_(std::make_shared<RastreioSQL>(ambiente.pastaPrograma, sessao)) {
    for (const QString &nome :
         {kDspConsulta, kDspSelRegistro, kDspEditSelRegistro, kDspExecutaDMLParamDS, kDspGravaRegistro})
        provedores_[nome] = criaProvedor(true);
    // The status-monitor query keeps its own statement and is not prepared.
    provedores_[kDspMonitor] =
        criaProvedorStatusMonitor([this]() -> db::Connection & { return conexao(); },
                                  [this] { return config_.BancoDados; }, common::VersaoArquivo());
    // Done last, when the providers already exist. Session 0 is not registered, though its
    // connection is still requested from the registry under that id.
    if (sessao_ != 0) ambiente_.registro->registraConexaoServer(sessao_, this);
}

// The callbacks look up the connection and the database kind when they are called, so providers
// built in the constructor follow a later ConectaBanco. With preparado the provider accepts the
// client's command text, and prepare replaces both the SQL and the parameters before use.
std::unique_ptr<dataset::Provider> TdmConexaoMestrio::criaProvedor(bool preparado) {
    dataset::ProviderOptions opcoes;
    opcoes.allowsCommandText = preparado;
    opcoes.connection = [this]() -> db::Connection & { return conexao(); };
    if (preparado) {
        opcoes.prepare = [this](dataset::StatementText &comando) {
            ComandoPreparado p = prepara(comando.sql, comando.params);
            comando.sql = std::move(p.texto);
            comando.params = std::move(p.parametros);
        };
    }
    return std::make_unique<dataset::Provider>(std::move(opcoes));
}

// The pointer remains owned by provedores_; an unknown name gives nullptr.
dataset::Provider *TdmConexaoMestrio::provedor(const QString &nome) {
    const auto it = provedores_.find(nome);
    return it == provedores_.end() ? nullptr : it->second.get();
}

bool TdmConexaoMestrio::ApplyUpdatesMem(const QCborValue &pDelta, const QString &pTabela, qint32 pMaxErro) {
    // Failure comes in two ways, a result with ok false or an exception, and both leave their text
    // in sPvMensagemErro_.
    return comErro<bool>(false, [&] {
        // Changes of the records reach the table as through the records provider: source passwords encrypted.
        QCborValue delta = pDelta;
        // The delta is decoded and encoded again only for the tables that tabelaDeRegistros
        // accepts; for others it goes on unchanged.
        if (tabelaDeRegistros(pTabela)) {
            dataset::Delta mudancas = dataset::decodeDelta(pDelta);
            cifraSenhasDoDelta(mudancas);
            delta = dataset::encodeDelta(mudancas);
        }
        const dataset::TableApply resultado = dataset::applyToTable(conexao(), delta, pTabela, pMaxErro);
        if (!resultado.ok) sPvMensagemErro_ = resultado.errorText;
        return resultado.ok;
    });
}

std::shared_ptr<ConexaoSessao> TdmConexaoMestrio::SQLConnection() {
    // The observer is attached only when there is none, so repeated calls do not stack observers.
    // It captures the shared trace and not this, and so stays valid if the connection outlives
    // this object.
    std::shared_ptr<ConexaoSessao> conexao = ambiente_.registro->SQLConnection(sessao_);
    // The trace sees every statement of the session's connection; it keeps them only while it is on.
    if (!conexao->temObservador())
        conexao->observa(
            [rastreio = rastreio_](const db::StatementTrace &comando) { rastreio->registra(comando.sql); });
    return conexao;
}

// An invalid id or a file that cannot be read gives false and leaves pFileStr untouched.
bool TdmConexaoMestrio::MostraMonitor(const QString &pID, QByteArray &pFileStr) const {
    const std::optional<rpc::SessionId> id = idSessaoMonitor(pID);
    if (!id) return false;
    std::optional<QByteArray> bytes = leArquivoMonitor(ambiente_.pastaPrograma, *id);
    if (!bytes) return false;
    pFileStr = std::move(*bytes);
    return true;
}

db::Connection &TdmConexaoMestrio::conexao() {
    // The temporary shared_ptr ends with this statement, so the reference is good only while
    // another owner holds the session's connection.
    return SQLConnection()->conexao();
}

QString TdmConexaoMestrio::AtribuiConexao() {
    // ConectaBanco appends this number to its error text, so a failure in configura with the text
    // "abc" reaches the client as "abc - 44".
    iPvErro_ = 44;
    SQLConnection()->configura(parametrosBanco(config_.BancoDados, config_, ambiente_.segredos),
                               driverDoTipo(config_.BancoDados, driverBanco_), ambiente_.cacheComandos);
    return {};
}

// There are three outcomes: true, false when the database refuses to open, with the text kept in
// sPvMensagemErro_, and rpc::Error for other failures, such as unreadable settings.
bool TdmConexaoMestrio::ConectaBanco(bool bPfConecta) {
    try {
        config_.AbreArqIni();
        if (!config_.AbreArqDat()) throw std::runtime_error("Erro ao abrir arquivo INI/DAT.");
        // The previous choice is passed in, and the result has to be stored before AtribuiConexao,
        // which reads driverBanco_.
        driverBanco_ = escolheDriver(config_.BancoDados, driverBanco_);
        AtribuiConexao();
        const std::shared_ptr<ConexaoSessao> sessao = SQLConnection();
        // Whatever the client's transaction was, it begins anew from here.
        if (!bPfConecta) {
            sessao->fecha();
            sessao->esqueceTransacaoPerdida();
            return true;
        }
        // An open connection that no longer answers (the database server restarted) is opened anew.
        const bool viva = sessao->verifica();
        // Cleared after verifica, so that a loss noticed during that check is forgotten too.
        sessao->esqueceTransacaoPerdida();
        if (!viva) {
            try {
                sessao->abre();
            } catch (const std::exception &erro) {
                // Our build has one driver per kind: the stock driver is the same one, so there is no
                // second attempt. The driver's text stays for GetMensagemErro.
                sPvMensagemErro_ = textoDoErro(erro);
                // The failed choice is dropped and the session configured again, so the next
                // ConectaBanco chooses from an empty driver. The message is stored before this
                // because AtribuiConexao can throw as well.
                driverBanco_.clear();
                AtribuiConexao();
                return false;
            }
        }
        // Reached both for a connection that was still alive and for one just opened.
        if (config_.BancoDados == QLatin1String("ORACLE")) verificaSequenciaOracle();
        return true;
    } catch (const std::exception &erro) {
        throw rpc::Error(QStringLiteral("Exception"),
                         textoDoErro(erro) + QStringLiteral(" - ") + QString::number(iPvErro_));
    }
}

// Supplies the two operations the sequence check needs. The query callback lets exceptions
// through, while ExecutaDML reports failure as false and stores the text.
void TdmConexaoMestrio::verificaSequenciaOracle() {
    garanteSequenciaOracle(
        [this](const QString &consulta) { return !conexao().query(consulta).rows.empty(); },
        [this](const QString &comando) { return ExecutaDML(comando, false); });
}

// Callers name T explicitly because it cannot be deduced from a lambda passed as std::function. A
// success does not clear sPvMensagemErro_, so the text is meaningful only after a call that
// failed.
template <class T>
T TdmConexaoMestrio::comErro(T falha, const std::function<T()> &acao) {
    try {
        return acao();
    } catch (const std::exception &erro) {
        sPvMensagemErro_ = textoDoErro(erro);
        return falha;
    }
}

bool TdmConexaoMestrio::EmTransacao() {
    const auto sessao = SQLConnection();
    // A lost transaction still counts as open, so the client goes on to commit or roll back and
    // the loss is settled there. aberta() is tested first, so conexao() is not used on a closed
    // session.
    return sessao->transacaoPerdida() || (sessao->aberta() && sessao->conexao().inTransaction());
}

bool TdmConexaoMestrio::IniciaTransacao() {
    // Without this, the commit of the new transaction would report the loss of the old one.
    SQLConnection()->esqueceTransacaoPerdida();
    return comErro<bool>(false, [&] {
        conexao().begin();
        return true;
    });
}

bool TdmConexaoMestrio::ComitaTransacao() {
    if (const auto sessao = SQLConnection(); sessao->transacaoPerdida()) {
        // The loss is reported once: clearing the mark lets the next commit reach the database
        // again.
        sessao->esqueceTransacaoPerdida();
        sPvMensagemErro_ = QString::fromUtf8(kTextoTransacaoPerdida);
        return false;
    }
    return comErro<bool>(false, [&] {
        conexao().commit();
        return true;
    });
}

bool TdmConexaoMestrio::RollbackTransacao() {
    // The database undid a transaction lost with its connection.
    if (const auto sessao = SQLConnection(); sessao->transacaoPerdida()) {
        // From here EmTransacao no longer reports the lost transaction.
        sessao->esqueceTransacaoPerdida();
        return true;
    }
    return comErro<bool>(false, [&] {
        conexao().rollback();
        return true;
    });
}

// With pClonaConexao the statement runs on a connection of its own, outside the session's
// transaction, and the clone is destroyed on return. A statement that fails gives false in both
// branches.
bool TdmConexaoMestrio::ExecutaDML(const QString &sPfComando, bool pClonaConexao) {
    if (pClonaConexao) {
        // A clone that does not open ends the call with an error.
        db::Connection clone = [&] {
            try {
                return SQLConnection()->clona();
            } catch (const std::exception &erro) {
                throw rpc::Error(QStringLiteral("Exception"), textoDoErro(erro));
            }
        }();
        return comErro<bool>(false, [&] {
            clone.execute(sPfComando);
            return true;
        });
    }
    return comErro<bool>(false, [&] {
        conexao().execute(sPfComando);
        return true;
    });
}

bool TdmConexaoMestrio::ExecutaDireto(const QString &sPfComando) {
    return comErro<bool>(false, [&] {
        conexao().execute(sPfComando);
        return true;
    });
}

ComandoPreparado TdmConexaoMestrio::prepara(const QString &texto, const db::Params &parametros) const {
    // The database kind comes from config_, so the text is prepared for the database last
    // configured.
    return preparaComando(texto, parametros, config_.BancoDados);
}

// Returns nullopt when there is no row and a default Value when the row has no columns. Nothing is
// caught here; each caller decides how an error appears. The text goes through prepara, unlike
// that of ExecutaDML, which is sent as received.
std::optional<db::Value> TdmConexaoMestrio::primeiroValor(const QString &sPfComando) {
    const ComandoPreparado comando = prepara(sPfComando);
    db::Rows linhas = conexao().open(comando.texto, comando.parametros);
    if (!linhas.next()) return std::nullopt;
    db::Value valor = linhas.columns().empty() ? db::Value() : linhas.value(0);
    linhas.close();
    return valor;
}

QString TdmConexaoMestrio::ExecutaSQLString(const QString &sPfComando) {
    // No row and an error both give an empty text, but only the error writes sPvMensagemErro_.
    return comErro<QString>(QString(), [&] {
        const auto valor = primeiroValor(sPfComando);
        return valor ? comoTexto(*valor) : QString();
    });
}

qint32 TdmConexaoMestrio::ExecutaSQLInteger(const QString &sPfComando) {
    // -1 stands for an error and for no row, so a query whose value can be -1 is ambiguous to the
    // caller.
    return comErro<qint32>(-1, [&] {
        const auto valor = primeiroValor(sPfComando);
        return valor ? qint32(valor->toInt()) : -1;
    });
}

double TdmConexaoMestrio::ExecutaSQLFloat(const QString &sPfComando) {
    return comErro<double>(-1, [&] {
        const auto valor = primeiroValor(sPfComando);
        return valor ? comoReal(*valor) : -1.0;
    });
}

bool TdmConexaoMestrio::ExecutaDMLParam(const QCborValue &sdsPfDataset) {
    return comErro<bool>(false, [&] {
        const QCborMap dataSet = sdsPfDataset.toMap();
        const QString sql = dataSet.value(QStringLiteral("sql")).toString();
        // toMap gives an empty map for a value that is not one, so the lookup above is harmless
        // before this check. The exceptions thrown here are caught by comErro and become false
        // with their text.
        if (!sdsPfDataset.isMap() || sql.isEmpty()) throw std::invalid_argument("data set sem comando SQL");
        const QCborValue lista = dataSet.value(QStringLiteral("params"));
        // Starts as an empty list, so a missing or null params means a statement without
        // parameters; only a failed decoding leaves nullopt.
        std::optional<QList<rpc::ProviderParam>> parametros = QList<rpc::ProviderParam>();
        if (!lista.isUndefined() && !lista.isNull()) parametros = rpc::decodeProviderParams(lista);
        if (!parametros) throw std::invalid_argument("lista de parâmetros inválida");
        conexao().execute(sql, dataset::paramsFrom(*parametros));
        return true;
    });
}

rtl::DateTime TdmConexaoMestrio::DataHoraBD() {
    // Outside Oracle the time is read through a table, so GER_DBVERSAO needs a row whose VERSAO is
    // not null. With none, the call ends in the error below.
    const QString sql =
        config_.BancoDados.contains(QLatin1String("ORACLE"))
            ? QStringLiteral("select SYSDATE from DUAL")
            : QStringLiteral("select CURRENT_TIMESTAMP from GER_DBVERSAO where VERSAO is not null");
    try {
        const auto valor = primeiroValor(sql);
        if (!valor)
            throw db::DbError(QStringLiteral("A consulta da data e hora do banco não retornou linha."));
        return valor->toTimestamp().toDateTime();
    } catch (const rpc::Error &) {
        // Passed on as it is, so that the handler below does not wrap it again.
        throw;
    } catch (const std::exception &erro) {
        throw rpc::Error(QStringLiteral("Exception"), textoDoErro(erro));
    }
}

// Only checks the name, ignoring case: "sdsconsulta" is accepted as sdsConsulta, and an unknown
// name raises an error.
void TdmConexaoMestrio::FechaSds(const QString &pNomeSds) {
    // The data sets read their rows whole, so a known one has nothing open to close.
    if (!ehDataSetDaInstancia(pNomeSds))
        throw rpc::Error(QStringLiteral("Exception"),
                         QStringLiteral("Data set [%1] não encontrado.").arg(pNomeSds));
}

}  // namespace qxs::server
