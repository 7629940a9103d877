// GravaServicosSolicitados: one labour operation of an order update, as requested labour of the attendance
// and, where the dealer is set up for it, as a labour line of the service order. The labour code and the
// service are created when the vehicle's service model has none.
#include <optional>

#include "collector/data_module.h"
#include "collector/workshop_numbers.h"
#include "collector/workshop_order_update.h"
#include "rtl/clock.h"

namespace qxs::collector {

namespace {

// Resolves a labour code to a service of the vehicle's service model, creating it when absent,
// then writes the operation as a requested line and possibly also as a service order line.
// GravaServicosSolicitados drives the steps, and the context object carries the chosen requisition
// and the cached direct-insert mark from one operation to the next. Line numbers come from
// counters in the parent rows: a counter is advanced first and the insert then reads it back, so
// these pairs must keep their order. An empty result means that no line number was obtained.
struct Servico {
    db::Value servico;
    db::Decimal valor;
};

// Looks the service up by company, labour code and service model; nullopt tells the caller to
// create it. The select has no ordering, so if several services share the key, the first row
// returned is the one used.
std::optional<Servico> buscaServico(ContextoAtualizacao &c, const QString &maoDeObra) {
    const db::ResultSet r = c.servicos.modulo().Consulta(
        QStringLiteral("select SERVICO, VAL_SERVICO_UNITARIO from OFI_SERVICO where EMPRESA = :EMPRESA "
                       "and MAODEOBRA = :MAODEOBRA and MODELO_SERVICO = :MODELO_SERVICO"),
        db::Params()
            .set(QStringLiteral("EMPRESA"), c.empresa)
            .set(QStringLiteral("MAODEOBRA"), maoDeObra)
            .set(QStringLiteral("MODELO_SERVICO"), c.modeloServico));
    if (r.rows.empty()) return std::nullopt;
    return Servico{r.rows[0][0], r.rows[0][1].toDecimal()};
}

// Step 3: the labour code (when missing) and the service of the model, numbered by the company's service
// counter. Throws DbError when the dealer's parameters lack a value or a statement fails.
void criaServico(ContextoAtualizacao &c, const QString &maoDeObra, const db::Decimal &unidades,
                 const db::Value &descricao) {
    DataModule &m = c.servicos.modulo();
    // Not const, because the same parameters gain DESCRICAO below when the labour code has to be
    // inserted. That description may be null, since DescricaoServico gives null for blank text.
    db::Params codigo =
        db::Params().set(QStringLiteral("EMPRESA"), c.empresa).set(QStringLiteral("MAODEOBRA"), maoDeObra);
    if (m.Consulta(QStringLiteral("select MAODEOBRA from OFI_MAODEOBRA "
                                  "where EMPRESA = :EMPRESA and MAODEOBRA = :MAODEOBRA"),
                   codigo)
            .rows.empty())
        m.ExecutaDML(
            QStringLiteral("insert into OFI_MAODEOBRA (EMPRESA, MAODEOBRA, DES_RESUMIDA, DES_MAODEOBRA) "
                           "values (:EMPRESA, :MAODEOBRA, :DESCRICAO, :DESCRICAO)"),
            codigo.set(QStringLiteral("DESCRICAO"), descricao));
    const db::ResultSet p = m.Consulta(
        QStringLiteral("select CODIGO_TRIBUTACAO, CATEGORIA_SERVICO, ACRESCIMO_DESCONTO from ZKB_PARAMETRO "
                       "where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
        db::Params().set(QStringLiteral("EMPRESA"), c.empresa).set(QStringLiteral("REVENDA"), c.revenda));
    // All three values go into the service row, so a null in one of them stops the creation before
    // the service counter moves. The labour code above has already been inserted by then.
    if (p.rows.empty() || p.rows[0][0].isNull() || p.rows[0][1].isNull() || p.rows[0][2].isNull())
        throw db::DbError(QStringLiteral("Parâmetros de serviço do dealer incompletos"));
    // Shared by the update and by the subselect of the insert, so that both address the same
    // counter row. REVENDA is fixed at 1, whatever branch the order belongs to.
    const QString numerador = QStringLiteral(
        "EMPRESA = :EMPRESA and REVENDA = 1 and NUMERADOR = 'SERVICO' and TABELA = 'OFI_SERVICO'");
    // The counter must move before the insert, which takes the new value as it stands: 41 becomes
    // 42 and the service gets 42. The line counters further down work differently, as their
    // inserts take the counter minus 1.
    m.ExecutaDML(
        QStringLiteral("update GER_NUMERADOR set PROXIMO_NUMERO = PROXIMO_NUMERO + 1 where ") + numerador,
        db::Params().set(QStringLiteral("EMPRESA"), c.empresa));
    // UNIDADE_TEMPO takes the quantity of the operation that caused the creation.
    // VAL_SERVICO_UNITARIO is not among the columns, so this insert supplies no price of its own.
    m.ExecutaDML(QStringLiteral("insert into OFI_SERVICO (EMPRESA, SERVICO, MAODEOBRA, MODELO_SERVICO, "
                                "CATEGORIA_SERVICO, CODIGO_TRIBUTACAO, UNIDADE_TEMPO, ACRESCIMO_DESCONTO, "
                                "TIPO_REQUISICAO, ATIVO, MONTADORA) values (:EMPRESA, "
                                "(select PROXIMO_NUMERO from GER_NUMERADOR where ") +
                     numerador +
                     QStringLiteral("), :MAODEOBRA, :MODELO_SERVICO, :CATEGORIA_SERVICO, :CODIGO_TRIBUTACAO, "
                                    ":UNIDADE_TEMPO, :ACRESCIMO_DESCONTO, '1', 'S', 'S')"),
                 db::Params()
                     .set(QStringLiteral("EMPRESA"), c.empresa)
                     .set(QStringLiteral("MAODEOBRA"), maoDeObra)
                     .set(QStringLiteral("MODELO_SERVICO"), c.modeloServico)
                     .set(QStringLiteral("CATEGORIA_SERVICO"), p.rows[0][1])
                     .set(QStringLiteral("CODIGO_TRIBUTACAO"), p.rows[0][0])
                     .set(QStringLiteral("UNIDADE_TEMPO"), unidades)
                     .set(QStringLiteral("ACRESCIMO_DESCONTO"), p.rows[0][2].toString()));
}

// Whether the dealer's parameters carry INSERE_SERVICO_DIRETO_OS, by the catalogue of the database kind.
bool temColunaDireta(ContextoAtualizacao &c) {
    DataModule &m = c.servicos.modulo();
    const db::ResultSet r =
        m.Consulta(ConsultaColunaExiste(m.conexao().kind()),
                   db::Params()
                       .set(QStringLiteral("TABELA"), QStringLiteral("ZKB_PARAMETRO"))
                       .set(QStringLiteral("COLUNA"), QStringLiteral("INSERE_SERVICO_DIRETO_OS")));
    // count(*) gives a row even when nothing matches, so the number itself has to be tested as
    // well as the presence of a row.
    return !r.rows.empty() && r.rows[0][0].toInt() > 0;
}

// Step 5: "S" when the table has no such column; read once per request.
QString marcaDireta(ContextoAtualizacao &c) {
    if (c.marcaDireta) return *c.marcaDireta;
    // The column has to be checked first, because selecting it from a table without it would make
    // the statement fail.
    if (!temColunaDireta(c)) return *(c.marcaDireta = QStringLiteral("S"));
    const db::ResultSet r = c.servicos.modulo().Consulta(
        QStringLiteral("select INSERE_SERVICO_DIRETO_OS from ZKB_PARAMETRO "
                       "where EMPRESA = :EMPRESA and REVENDA = :REVENDA"),
        db::Params().set(QStringLiteral("EMPRESA"), c.empresa).set(QStringLiteral("REVENDA"), c.revenda));
    // A missing parameter row is cached as an empty string. That still counts as read, so the
    // query is not repeated, and as it differs from "S" no service order line is written.
    return *(c.marcaDireta = r.rows.empty() ? QString() : r.rows[0][0].toString());
}

// Step 6: the requisition that the operation joins, its PROXIMO_SERVICO taken.
void escolheRequisicao(ContextoAtualizacao &c, const QString &direta) {
    // A requisition already chosen for the request is kept, so later operations join it. With the
    // mark "S" and none chosen, requisicaoInt is used without looking for a system requisition.
    if (!c.requisicao.isEmpty() || direta == QLatin1String("S")) {
        if (c.requisicao.isEmpty()) c.requisicao = QString::number(c.requisicaoInt);
        incrementaRequisicao(c, "PROXIMO_SERVICO");
        return;
    }
    // Without a service order there is likewise no search for a system requisition, and
    // requisicaoInt is taken as it is.
    if (ordemDoAtendimento(c).isNull()) {
        c.requisicao = QString::number(c.requisicaoInt);
        incrementaRequisicao(c, "PROXIMO_SERVICO");
        return;
    }
    const qint64 sistema = requisicaoSistema(c);
    if (sistema > 0) {
        c.requisicao = QString::number(sistema);
        incrementaRequisicao(c, "PROXIMO_SERVICO");
        return;
    }
    const qint64 maior = maiorRequisicao(c);
    // The new number follows the largest one in use: with maior 3, requisicaoInt becomes 3 and the
    // requisition is "4". When maior is 0, the requisicaoInt already in the context is the base.
    if (maior > 0) c.requisicaoInt = maior;
    c.requisicao = QString::number(c.requisicaoInt + 1);
    insereRequisicaoSistema(c, 1, 2, QStringLiteral("0"));
}

// Steps 8 and 9: the requested labour line; the line written.
QString insereLinha(ContextoAtualizacao &c, const Servico &servico, const db::Decimal &unidades,
                    const db::Decimal &preco, const db::Value &descricao, const QString &oiid) {
    // The key includes NRO_SOLICITACAO, so escolheRequisicao must have set the requisition before
    // this runs.
    db::Params params = chaveRequisicao(c);
    params.set(QStringLiteral("OIID_QXS"), oiid)
        .set(QStringLiteral("SERVICO"), servico.servico)
        .set(QStringLiteral("QUANTIDADE"), unidades)
        .set(QStringLiteral("VAL_UNITARIO"), preco)
        .set(QStringLiteral("DESCRICAO"), descricao);
    qint64 linhas = 0;
    QString codigo;
    c.servicos.ExecutaComandoInsert(
        QStringLiteral(
            "insert into OFI_SERVICO_SOLICITADO (EMPRESA, REVENDA, CONTATO, OIID_QXS, "
            "NRO_SOLICITACAO, NRO_LANCAMENTO, SITUACAO, SERVICO, QUANTIDADE, VAL_UNITARIO, AGENDADO, "
            "DESCRICAO) values (:EMPRESA, :REVENDA, :CONTATO, :OIID_QXS, :NRO_SOLICITACAO, "
            "(select PROXIMO_SERVICO - 1 from OFI_SOLICITACAO where EMPRESA = :EMPRESA "
            "and REVENDA = :REVENDA and CONTATO = :CONTATO and NRO_SOLICITACAO = :NRO_SOLICITACAO), "
            "1, :SERVICO, :QUANTIDADE, :VAL_UNITARIO, 'N', :DESCRICAO)"),
        params, linhas, codigo);
    exigeLinhas(codigo, linhas, "o serviço solicitado");
    // The line number is computed inside the insert, so it has to be fetched afterwards. If it
    // comes back empty, the caller stops before the service order line.
    return linhaEscrita(c, "OFI_SERVICO_SOLICITADO");
}

// Steps 10 and 11: the labour line of the service order.
void insereLinhaOrdem(ContextoAtualizacao &c, const db::Value &nroOs, const QString &linhaSolicitada,
                      const QString &maoDeObra, const Servico &servico, const db::Decimal &unidades,
                      const db::Decimal &preco, const db::Value &descricao) {
    DataModule &m = c.servicos.modulo();
    const db::ResultSet tipo = m.Consulta(
        QStringLiteral(
            "select TIPO_SERVICO from OFI_SOLICITACAO where EMPRESA = :EMPRESA "
            "and REVENDA = :REVENDA and CONTATO = :CONTATO and NRO_SOLICITACAO = :NRO_SOLICITACAO"),
        chaveRequisicao(c));
    const db::Params ordem = db::Params()
                                 .set(QStringLiteral("EMPRESA"), c.empresa)
                                 .set(QStringLiteral("REVENDA"), c.revenda)
                                 .set(QStringLiteral("NRO_OS"), nroOs);
    // Takes the line number in the order: PROXIMO_SERVICO goes from 7 to 8 and the insert below
    // uses 8 - 1 = 7. This call returns its error as text, so it is turned into a DbError here;
    // otherwise the insert would run on a counter that had not moved.
    const std::optional<QString> erro = c.servicos.ExecutaComandoWO(
        QStringLiteral("update OFI_ORDEM_SERVICO set PROXIMO_SERVICO = PROXIMO_SERVICO + 1 "
                       "where EMPRESA = :EMPRESA and REVENDA = :REVENDA and NRO_OS = :NRO_OS"),
        ordem);
    if (erro) throw db::DbError(*erro);
    db::Params params = chaveRequisicao(c);
    // NRO_LANCAMENTO_SOL ties the order line to the requested line just written, within the same
    // requisition.
    params.set(QStringLiteral("NRO_OS"), nroOs)
        .set(QStringLiteral("NRO_LANCAMENTO_SOL"), linhaSolicitada.toLongLong())
        .set(QStringLiteral("SERVICO"), servico.servico)
        .set(QStringLiteral("TIPO_SERVICO"), tipo.rows.empty() ? QString() : tipo.rows[0][0].toString())
        .set(QStringLiteral("DTA_REQUISICAO"), rtl::toQDateTime(rtl::date()).date())
        .set(QStringLiteral("QUANTIDADE"), unidades)
        .set(QStringLiteral("VAL_SERVICO"), preco)
        .set(QStringLiteral("DESCRICAO"), descricao)
        .set(QStringLiteral("MAODEOBRA_PAF"), MaoDeObraPaf(maoDeObra));
    m.ExecutaDML(
        QStringLiteral(
            "insert into OFI_SERVICO_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, "
            "NRO_SOLICITACAO, NRO_LANCAMENTO_SOL, SERVICO, TIPO_SERVICO, DTA_REQUISICAO, QUANTIDADE, "
            "VAL_DESCONTO, PER_DESCONTO, VAL_SERVICO, TIPO_DESCONTO, TIPO_REQUISICAO, SITUACAO, "
            "DESCRICAO, MAODEOBRA_PAF) values (:EMPRESA, :REVENDA, :NRO_OS, "
            "(select PROXIMO_SERVICO - 1 from OFI_ORDEM_SERVICO where EMPRESA = :EMPRESA "
            "and REVENDA = :REVENDA and NRO_OS = :NRO_OS), :CONTATO, :NRO_SOLICITACAO, "
            ":NRO_LANCAMENTO_SOL, :SERVICO, :TIPO_SERVICO, :DTA_REQUISICAO, :QUANTIDADE, 0, 0, "
            ":VAL_SERVICO, 'N', '1', 'O', :DESCRICAO, :MAODEOBRA_PAF)"),
        params);
}

}  // namespace

// Each variant binds TABELA and COLUNA and returns a single count, so the caller needs no
// knowledge of the database kind. Oracle and Firebird store unquoted names in upper case, so the
// names should be passed that way.
QString ConsultaColunaExiste(db::DatabaseKind kind) {
    switch (kind) {
        case db::DatabaseKind::Oracle:
            return QStringLiteral(
                "select count(*) from USER_TAB_COLUMNS where TABLE_NAME = :TABELA and COLUMN_NAME = :COLUNA");
        case db::DatabaseKind::SqlServer:
            return QStringLiteral(
                "select count(*) from INFORMATION_SCHEMA.COLUMNS "
                "where TABLE_NAME = :TABELA and COLUMN_NAME = :COLUNA");
        case db::DatabaseKind::Firebird:
            // Leaves the switch for the final return, which also gives the function a result for a
            // value outside the listed kinds.
            break;
    }
    return QStringLiteral(
        "select count(*) from RDB$RELATION_FIELDS "
        "where RDB$RELATION_NAME = :TABELA and RDB$FIELD_NAME = :COLUNA");
}

// Blank text becomes null rather than an empty string. Trimming serves only that test; outer
// spaces stay in the stored text.
db::Value DescricaoServico(const QString &descricao) {
    if (descricao.trimmed().isEmpty()) return {};
    QString texto = descricao;
    // Each apostrophe counts twice towards the limit of 35. A text of 34 characters with two of
    // them counts 36, so it loses both and is stored with 32; one of 33 with a single apostrophe
    // counts 34 and keeps it.
    if (texto.size() + texto.count(QLatin1Char('\'')) > 35) texto = texto.remove(QLatin1Char('\'')).left(35);
    return texto.toUpper();
}

// Pads with leading zeros up to 14 characters: "12345" gets nine zeros in front. Apostrophes are
// left out of the count but stay in the result, and codes of 14 or more are returned uncut.
QString MaoDeObraPaf(const QString &maoDeObra) {
    const qsizetype tamanho = maoDeObra.size() - maoDeObra.count(QLatin1Char('\''));
    return tamanho < 14 ? QString(14 - tamanho, QLatin1Char('0')) + maoDeObra : maoDeObra;
}

QString GravaServicosSolicitados(ContextoAtualizacao &c, const QString &maoDeObra,
                                 const db::Decimal &unidades, const QString &descricaoPedido,
                                 const QString &oiid) {
    try {
        const db::Value descricao = DescricaoServico(descricaoPedido);
        std::optional<Servico> servico = buscaServico(c, maoDeObra);
        if (!servico) {
            criaServico(c, maoDeObra, unidades, descricao);
            // Read again because the service number was assigned inside the insert, and so that
            // new and existing services follow the same path from here on.
            servico = buscaServico(c, maoDeObra);
            if (!servico) return {};
        }
        QString textoPreco = FormataValor(servico->valor);
        // A service price that formats as zero gives way to the policy price held in the context.
        if (textoPreco == QLatin1String("0.00")) textoPreco = c.precoMaoDeObra;
        // Without a service price or a policy price (the letter B has none) the operation is not written.
        const std::optional<db::Decimal> preco = db::Decimal::fromString(textoPreco);
        if (!preco) return {};
        // The requisition is touched only after the price is known, so an operation dropped for
        // lack of one takes no line number.
        const QString direta = marcaDireta(c);
        escolheRequisicao(c, direta);
        const db::Value nroOs = ordemDoAtendimento(c);
        const QString linha = insereLinha(c, *servico, unidades, *preco, descricao, oiid);
        if (linha.isEmpty()) return {};
        // The order line needs both an existing service order and the mark "S"; otherwise the
        // requested line stands alone and its number is still returned.
        if (!nroOs.isNull() && direta == QLatin1String("S"))
            insereLinhaOrdem(c, nroOs, linha, maoDeObra, *servico, unidades, *preco, descricao);
        return linha;
    } catch (const db::DbError &erro) {
        // Errors that repeteConflito accepts go on to the caller. Any other DbError, including the
        // one for incomplete dealer parameters, ends as the same empty result as a missing price.
        if (c.servicos.repeteConflito(erro)) throw;
        return {};
    }
}

}  // namespace qxs::collector
