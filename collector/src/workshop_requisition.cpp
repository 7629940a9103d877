// The requisition of the items that an order update writes, shared by the writers of requested parts and
// labour, and the look-ups both make on the attendance.
#include "collector/data_module.h"
#include "collector/workshop_order_update.h"

namespace qxs::collector {

// The three names match the placeholders in the where clauses of this file, and every query on the
// attendance or its requisitions starts from this set and adds its own parameters to it.
db::Params chaveAtendimento(const ContextoAtualizacao &c) {
    return db::Params()
        .set(QStringLiteral("EMPRESA"), c.empresa)
        .set(QStringLiteral("REVENDA"), c.revenda)
        .set(QStringLiteral("CONTATO"), c.contato);
}

// Asks the database once per context and keeps the answer in c.ordem. An unset c.ordem means not
// asked yet, while a set one holding an empty db::Value means asked and no row found, so an
// attendance without an order is not queried again.
db::Value ordemDoAtendimento(ContextoAtualizacao &c) {
    if (!c.ordem) {
        const db::ResultSet r = c.servicos.modulo().Consulta(
            QStringLiteral("select NRO_OS from OFI_ORDEM_SERVICO "
                           "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO"),
            chaveAtendimento(c));
        c.ordem = r.rows.empty() ? db::Value() : r.rows[0][0];
    }
    return *c.ordem;
}

// Needs c.requisicao to hold the requisition number already, because the insert, the increment and
// the line look-up all take their key from here.
db::Params chaveRequisicao(const ContextoAtualizacao &c) {
    db::Params params = chaveAtendimento(c);
    params.set(QStringLiteral("NRO_SOLICITACAO"), c.requisicao.toLongLong());
    return params;
}

// Gives the highest-numbered requisition that is in SITUACAO 1 and carries the description
// insereRequisicaoSistema writes, or 0 if there is none. A max() without group by returns one row
// holding null when nothing matches, so an empty result is not the only form of "none".
qint64 requisicaoSistema(ContextoAtualizacao &c) {
    db::Params params = chaveAtendimento(c);
    params.set(QStringLiteral("DES_SOLICITACAO"), kRequisicaoSistema);
    QString sql = QStringLiteral(
        "select max(NRO_SOLICITACAO) from OFI_SOLICITACAO "
        "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO "
        "and SITUACAO = 1 and DES_SOLICITACAO = :DES_SOLICITACAO");
    // The condition and its parameter are added together, so that no value is bound without a
    // placeholder. With an empty type, a requisition of whatever type matches.
    if (!c.tipoServicoOs.isEmpty()) {
        sql += QStringLiteral(" and TIPO_SERVICO_OS = :TIPO_SERVICO_OS");
        params.set(QStringLiteral("TIPO_SERVICO_OS"), c.tipoServicoOs);
    }
    const db::ResultSet r = c.servicos.modulo().Consulta(sql, params);
    return r.rows.empty() ? 0 : r.rows[0][0].toInt();
}

// Unlike requisicaoSistema, this counts requisitions of every situation and description, so it
// gives the highest number in use on the attendance.
qint64 maiorRequisicao(ContextoAtualizacao &c) {
    const db::ResultSet r = c.servicos.modulo().Consulta(
        QStringLiteral("select max(NRO_SOLICITACAO) from OFI_SOLICITACAO "
                       "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO"),
        chaveAtendimento(c));
    return r.rows.empty() ? 0 : r.rows[0][0].toInt();
}

// The text in politica is joined into the statement as it stands, so it must be a complete SQL
// expression, and a placeholder inside it needs its value in extras. The row gets SITUACAO 1,
// which is what lets requisicaoSistema find it later.
void insereRequisicaoSistema(ContextoAtualizacao &c, int proximaPeca, int proximoServico,
                             const QString &politica, const db::Params &extras) {
    db::Params params = chaveRequisicao(c);
    params.set(QStringLiteral("DES_SOLICITACAO"), kRequisicaoSistema)
        .set(QStringLiteral("TIPO_SERVICO_OS"), c.tipoServicoOs)
        .set(QStringLiteral("TIPO_SERVICO"), c.tipoServico)
        .set(QStringLiteral("PROXIMA_PECA"), proximaPeca)
        .set(QStringLiteral("PROXIMO_SERVICO"), proximoServico)
        .set(QStringLiteral("SECAO_OFICINA"), c.secaoOficina);  // an empty text binds as null
    for (const db::Param &p : extras.items()) params.set(p.name, p.value);
    qint64 linhas = 0;
    QString codigo;
    c.servicos.ExecutaComandoInsert(
        QStringLiteral(
            "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, "
            "DES_SOLICITACAO, SITUACAO, TIPO_SERVICO_OS, TIPO_SERVICO, PROXIMA_PECA, PROXIMO_SERVICO, "
            "SECAO_OFICINA, POLITICA_PRECO_PECA) values (:EMPRESA, :REVENDA, :CONTATO, "
            ":NRO_SOLICITACAO, :DES_SOLICITACAO, 1, :TIPO_SERVICO_OS, :TIPO_SERVICO, :PROXIMA_PECA, "
            ":PROXIMO_SERVICO, :SECAO_OFICINA, ") +
            politica + QLatin1Char(')'),
        params, linhas, codigo);
    exigeLinhas(codigo, linhas, "a requisição do sistema");
}

// The addition is done by the database on the row's present value, with no earlier read here that
// could be out of date. A column name cannot be a bound parameter, so it is put in the text twice:
// PROXIMA_PECA gives "set PROXIMA_PECA = PROXIMA_PECA + 1".
void incrementaRequisicao(ContextoAtualizacao &c, const char *coluna) {
    const db::Params params = chaveRequisicao(c);
    const std::optional<QString> erro = c.servicos.ExecutaComandoWO(
        QStringLiteral("update OFI_SOLICITACAO set %1 = %1 + 1 "
                       "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO "
                       "and NRO_SOLICITACAO = :NRO_SOLICITACAO")
            .arg(QLatin1String(coluna)),
        params);
    if (erro) throw db::DbError(*erro);
}

// Gives the highest NRO_LANCAMENTO of the requisition in the given table as text: 7 becomes "7",
// while 0 or no row becomes an empty string.
QString linhaEscrita(ContextoAtualizacao &c, const char *tabela) {
    const db::ResultSet r = c.servicos.modulo().Consulta(
        QStringLiteral("select max(NRO_LANCAMENTO) from %1 "
                       "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and CONTATO = :CONTATO "
                       "and NRO_SOLICITACAO = :NRO_SOLICITACAO")
            .arg(QLatin1String(tabela)),
        chaveRequisicao(c));
    const qint64 linha = r.rows.empty() ? 0 : r.rows[0][0].toInt();
    return linha == 0 ? QString() : QString::number(linha);
}

// Both signs of success are required: the code "0000" with 0 rows still throws, as does another
// code with rows counted.
void exigeLinhas(const QString &codigo, qint64 linhas, const char *oQue) {
    if (codigo != QLatin1String("0000") || linhas == 0)
        throw db::DbError(QStringLiteral("Não foi gravado: %1").arg(QString::fromUtf8(oQue)));
}

}  // namespace qxs::collector
