#include "collector/data_module.h"

#include "collector/answers.h"
#include "collector/operations.h"
#include "collector/query_preparation.h"
#include "collector/request_text.h"
#include "collector/sql_trace.h"
#include "collector/workshop_order_module.h"
#include "common/status_reply.h"
#include "db/kind.h"
#include "db/statement_kind.h"
#include "schema/tables.h"

namespace qxs::collector {

namespace {

const QString kOracle = QStringLiteral("ORACLE");
const QString kSqlServer = QStringLiteral("SQLSERVER");

bool tipoSuportado(const QString &tipo) {
    return tipo == kOracle || tipo == kSqlServer || tipo == QLatin1String("INTERBASE") ||
           tipo == QLatin1String("FIREBIRD");
}

// The call row is the audit of a request and is always written: a value longer than its column of
// QXS_LOG is cut to the column's width for that row.
QString cabeNoLog(const QString &valor, const char *coluna) {
    const int largura = schema::integrationTextWidth("QXS_LOG", coluna);
    if (largura <= 0 || valor.size() <= largura) return valor;
    QString cortado = valor.left(largura);
    if (cortado.back().isHighSurrogate()) cortado.chop(1);
    return cortado;
}

}  // namespace

db::ConnectionParams parametrosConexao(const ConfiguracaoColetor &c, const QString &senha) {
    db::ConnectionParams p{c.tipo, QString(), c.banco, c.usuario, senha};
    if (c.tipo == kSqlServer) {
        const qsizetype doisPontos = c.banco.indexOf(QLatin1Char(':'));
        p.host = doisPontos < 0 ? QString() : c.banco.left(doisPontos);
        p.database = doisPontos < 0 ? c.banco : c.banco.mid(doisPontos + 1);
    }
    return p;
}

DataModule::DataModule(ModuleProfile profile, ConfiguracaoColetor config)
    : profile_(std::move(profile)),
      config_(std::move(config)),
      propria_(std::make_unique<ConexaoMantida>()),
      mantida_(*propria_) {}

DataModule::DataModule(ModuleProfile profile, ConfiguracaoColetor config, ConexaoMantida &mantida,
                       std::function<QString()> senha)
    : profile_(std::move(profile)), config_(std::move(config)), mantida_(mantida), senha_(std::move(senha)) {}

DataModule::~DataModule() {
    mantida_.encerraPedido();
}

void DataModule::falhaAbertura(const QString &mensagem) const {
    const QString prefixo = !profile_.connectionValues
                                ? QString()
                                : QStringLiteral("Tipo Banco:") + config_.tipo + QStringLiteral(" - Banco:") +
                                      config_.banco + QStringLiteral(" - Usuario:") + config_.usuario +
                                      QStringLiteral(" - ");
    throw ErroConexao((prefixo + mensagem).toStdString());
}

void DataModule::AbrirConexao() {
    aberta_ = false;
    if (!tipoSuportado(config_.tipo)) {
        mantida_.fecha();
        falhaAbertura(QStringLiteral("Tipo de banco de dados não suportado: \"%1\"").arg(config_.tipo));
    }
    const bool idioma = config_.tipo == kSqlServer && profile_.brazilianLanguage;
    try {
        const QString senha = senha_ ? senha_() : leSenhaBanco(profile_);
        mantida_.obtem(parametrosConexao(config_, senha), [idioma](db::Connection &nova) {
            if (idioma) nova.execute(QStringLiteral("SET LANGUAGE 'Brazilian'"));
        });
    } catch (const db::DbError &error) {
        falhaAbertura(error.text());
    }
    aberta_ = true;
    usada_ = false;
    ligaTrace();
}

void DataModule::ligaTrace() {
    db::StatementObserver observador;
    if (config_.monitorLigado())
        observador = [trace = profile_.file(kArquivoTraceSql)](const db::StatementTrace &statement) {
            GravaTraceSql(trace, statement.sql);
        };
    conexao().setObserver(std::move(observador));
}

template <class Executa>
auto DataModule::naConexao(const QString &sql, Executa executa) {
    if (db::statementKind(sql) != db::StatementKind::Data) mantida_.naoReaproveitar();
    const bool primeiro = !usada_;
    usada_ = true;
    if (!primeiro || !aberta_ || mantida_.abertaNestePedido()) return executa(conexao());
    try {
        return executa(conexao());
    } catch (const db::DbError &error) {
        if (!error.connectionLost()) throw;
    }
    // The statement is traced again on the new connection, as it is run again.
    try {
        mantida_.reabre();
    } catch (const db::DbError &error) {
        aberta_ = false;
        falhaAbertura(error.text());
    }
    ligaTrace();
    return executa(conexao());
}

QString DataModule::IntegraServico(const QString &conteudo, const QString &servico) {
    if (conteudo.trimmed().isEmpty()) {
        sPvIdDMS.clear();
        return kPaginaPadrao;
    }
    return IntegraServico(LePedido(conteudo), servico);
}

QString DataModule::IntegraServico(const PedidoColetor &pedido, const QString &servico) {
    sPvIdDMS.clear();
    if (pedido.texto.trimmed().isEmpty()) return kPaginaPadrao;
    try {
        iPbRevenda = BuscaRevendaDN(pedido.dealer);
        sPvIdDMS = IdDmsDoPedido(pedido);
        if (pedido.name == QLatin1String("AliveTest"))
            return RespostaAliveTest(
                servico, pedido.id,
                {common::RetornaNomeHost(), common::RetornaNomeComputador(), profile_.version},
                ListaMetodosAliveTest(servico));
        const ServicoConfig config = BuscaServicoConfig(pedido.dtd, pedido.name);
        if (config.tipo == QLatin1String("N"))
            return MetodoNaoImplementado(pedido.id, pedido.name, pedido.dtd);
        if (config.tipo == QLatin1String("F")) return ExecutaServicoFixo(pedido);
        if (config.tipo == QLatin1String("C"))
            return ExecutaServicoConfigurado(*this, pedido, config.configuracao);
        return RespostaServicoNaoAcessivel(pedido);
    } catch (const ErroConexao &) {
        throw;
    } catch (const std::exception &error) {
        return RespostaServicoNaoAcessivel(pedido, QString::fromUtf8(error.what()));
    }
}

int DataModule::BuscaRevendaDN(const QString &dealer) {
    const db::ResultSet r =
        Consulta(QStringLiteral("select REVENDA from ZKB_PARAMETRO where NUMERO_DN = :NUMERO_DN"),
                 db::Params().set(QStringLiteral("NUMERO_DN"), dealer));
    return r.rows.empty() || r.rows[0][0].isNull() ? 1 : int(r.rows[0][0].toInt());
}

QList<MetodoVersao> DataModule::ListaMetodosAliveTest(const QString &servico) {
    const db::ResultSet r =
        Consulta(QStringLiteral("select NOME_METODO, VERSAO from QXS_CONFIG_OUVEX "
                                "where NOME_SERVICO = :NOME_SERVICO and TIPO_CONFIG <> 'N'"),
                 db::Params().set(QStringLiteral("NOME_SERVICO"), servico));
    QList<MetodoVersao> metodos;
    for (const auto &row : r.rows) metodos.append({row[0].toString(), row[1].toString()});
    return metodos;
}

ServicoConfig DataModule::BuscaServicoConfig(const QString &dtd, const QString &name) {
    const db::ResultSet r = Consulta(QStringLiteral("select CONFIGURACAO, TIPO_CONFIG from QXS_CONFIG_OUVEX "
                                                    "where upper(NOME_SERVICO) = :NOME_SERVICO "
                                                    "and upper(NOME_METODO) = :NOME_METODO"),
                                     db::Params()
                                         .set(QStringLiteral("NOME_SERVICO"), dtd.toUpper())
                                         .set(QStringLiteral("NOME_METODO"), name.toUpper()));
    if (r.rows.empty()) return {};
    return {r.rows[0][0].toString(), r.rows[0][1].toString()};
}

QString DataModule::ExecutaServicoFixo(const PedidoColetor &pedido) {
    if (pedido.dtd == kServicoWorkshopOrder) {
        TdmQxCWOServicos servicos(*this);
        if (pedido.name == QLatin1String("Calculate")) return servicos.Calculate(pedido.id, pedido);
        if (pedido.name == QLatin1String("Subscription")) return servicos.Subscription(pedido.id, pedido);
        if (pedido.name == QLatin1String("UpdateOrder")) return servicos.UpdateOrder(pedido.id, pedido);
        return {};
    }
    if (pedido.dtd == QLatin1String("ClaimProcessing") && pedido.name == QLatin1String("NewClaim"))
        return ProcessaNewClaim(*this, pedido);
    return {};
}

QString DataModule::DataHoraBanco() const {
    return config_.tipo.contains(kOracle) ? QStringLiteral("SYSDATE") : QStringLiteral("CURRENT_TIMESTAMP");
}

std::optional<QString> DataModule::Grava_QxS_LOG(const RegistroChamada &registro) {
    if (!registro.idDms.isEmpty()) sPvIdDMS = registro.idDms;
    const qint64 idComando = IdComandoDoPedido(registro.id);
    try {
        db::Params params;
        params.set(QStringLiteral("ID_SERVICO"), cabeNoLog(registro.processo, "ID_SERVICO"))
            .set(QStringLiteral("ID_REGISTRO"), cabeNoLog(registro.codWs, "ID_REGISTRO"))
            .set(QStringLiteral("XML_ENVIADO"), mascaraToken(registro.xmlEnviado))
            .set(QStringLiteral("XML_RECEBIDO"), mascaraToken(registro.xmlRecebido))
            .set(QStringLiteral("NUMERO_DN"), cabeNoLog(registro.numeroDn, "NUMERO_DN"))
            .set(QStringLiteral("ID_COMANDO"), idComando > 0 ? db::Value(idComando) : db::Value())
            .set(QStringLiteral("ID_DMS"), cabeNoLog(sPvIdDMS, "ID_DMS"))
            .set(QStringLiteral("CONVERSATION_ID"), cabeNoLog(registro.conversationId, "CONVERSATION_ID"));
        ExecutaDML(
            QStringLiteral(
                "insert into QXS_LOG (DATA_HORA, ID_SERVICO, ID_REGISTRO, NOME_REGISTRO, TIPO_SERVICO, "
                "STATUS, XML_ENVIADO, XML_RECEBIDO, NUMERO_DN, ID_COMANDO, ID_DMS, CONVERSATION_ID) "
                "values (") +
                DataHoraBanco() +
                QStringLiteral(", :ID_SERVICO, :ID_REGISTRO, '', 'W', 'N', :XML_ENVIADO, :XML_RECEBIDO, "
                               ":NUMERO_DN, :ID_COMANDO, :ID_DMS, :CONVERSATION_ID)"),
            params);
        return std::nullopt;
    } catch (const db::DbError &error) {
        return error.text();
    }
}

db::ResultSet DataModule::Consulta(const QString &sql, const db::Params &params) {
    const ComandoPreparado comando =
        preparaConsulta(sql, params, config_.tipo, iPbRevenda, profile_.converterBuild);
    return naConexao(comando.sql, [&](db::Connection &c) { return c.query(comando.sql, comando.params); });
}

db::Rows DataModule::AbreConsulta(const QString &sql, const db::Params &params) {
    const ComandoPreparado comando =
        preparaConsulta(sql, params, config_.tipo, iPbRevenda, profile_.converterBuild);
    return naConexao(comando.sql, [&](db::Connection &c) { return c.open(comando.sql, comando.params); });
}

std::optional<db::ResultSet> DataModule::RetornaDataset(const QString &sql, const db::Params &params) {
    try {
        return Consulta(sql, params);
    } catch (const db::DbError &) {
        return std::nullopt;
    }
}

qint64 DataModule::ExecutaDML(const QString &sql, const db::Params &params) {
    return naConexao(sql, [&](db::Connection &c) { return c.execute(sql, params); });
}

}  // namespace qxs::collector
