/*
 * Reads table, column, primary-key and trigger information from the system catalogues of Firebird,
 * Oracle and SQL Server. The free functions hold what differs per database: they build a query
 * with its bound values, or turn trigger rows into creation texts, without touching a connection.
 * CatalogoBanco fixes the kind and user at construction, runs those queries through the executor
 * and turns a failed one into ErroScript. Name look-ups take the first column of each row, while
 * triggers need whole rows, which MontaGatilhos assembles.
 */
#include "config_script/catalogo_banco.h"

#include "client/conexao_qxszk.h"
#include "config_script/script_valores.h"
#include "config/instalador_gatilhos.h"

namespace qxs::config {

namespace {

using db::DatabaseKind;

const QString kQuebra = QStringLiteral("\r\n");

// The LIKE pattern of names beginning with the prefix, "_" escaped by "\".
QString padraoLike(const QString &prefixo) {
    // In LIKE an unescaped "_" matches any character, so "QXS_" would also accept a name such as
    // "QXSA1". The escaping comes before the final "%", giving "QXS\_%", and works only with the
    // escape clause in the queries.
    QString padrao = prefixo;
    padrao.replace(u'_', QStringLiteral("\\_"));
    return padrao + u'%';
}

// The name is given without the colon that marks it in the SQL text.
client::ParametroSql parametro(const char *nome, const QString &valor) {
    return {QLatin1String(nome), dataset::FieldType::String, db::Value(valor)};
}

// Firebird's events of one slot of a trigger type: 1 insert, 2 update, 3 delete.
QString eventoFirebird(qint64 acao) {
    // The value 0 means an unused slot; it falls to the default and yields an empty text, which
    // the caller skips.
    switch (acao) {
        case 1:
            return QStringLiteral("INSERT");
        case 2:
            return QStringLiteral("UPDATE");
        case 3:
            return QStringLiteral("DELETE");
        default:
            return {};
    }
}

// Runs while the constructor initialises its members, so an unknown kind throws before any
// catalogue object exists.
DatabaseKind tipoDoModulo(const client::TdmConexaoQxSZK &conexao) {
    const std::optional<DatabaseKind> tipo = db::databaseKindFromName(conexao.sPbBancoRemoto);
    if (!tipo)
        throw ErroScript(
            QStringLiteral("Tipo de banco de dados sem catálogo: \"%1\"").arg(conexao.sPbBancoRemoto));
    return *tipo;
}

}  // namespace

// Firebird's "starting with" compares literally and takes the bare prefix, while the LIKE queries
// need the escaped pattern. Firebird also keeps views in RDB$RELATIONS, hence the RDB$VIEW_BLR
// test, and its system flag may be null, hence the coalesce. SQL Server leaves the switch for the
// final return, so every path returns a query.
ConsultaCatalogo ConsultaTabelas(DatabaseKind tipo, const QString &usuario) {
    switch (tipo) {
        case DatabaseKind::Firebird:
            return {QStringLiteral("select trim(RDB$RELATION_NAME) as NOME from RDB$RELATIONS "
                                   "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null "
                                   "and RDB$RELATION_NAME starting with :PREFIXO order by RDB$RELATION_NAME"),
                    {parametro("PREFIXO", kPrefixoTabelas)}};
        case DatabaseKind::Oracle:
            // ALL_TABLES covers every schema the user can read, so without the owner test a table
            // of the same name in another schema would be listed too.
            return {QStringLiteral("select TABLE_NAME from ALL_TABLES where TABLE_NAME like :PADRAO escape '\\' "
                                   "and upper(OWNER) = upper(:USUARIO) order by TABLE_NAME"),
                    {parametro("PADRAO", padraoLike(kPrefixoTabelas)), parametro("USUARIO", usuario)}};
        case DatabaseKind::SqlServer:
            break;
    }
    return {QStringLiteral("select TABLE_NAME from INFORMATION_SCHEMA.TABLES where TABLE_SCHEMA = 'dbo' "
                           "and TABLE_TYPE = 'BASE TABLE' and TABLE_NAME like :PADRAO escape '\\' "
                           "order by TABLE_NAME"),
            {parametro("PADRAO", padraoLike(kPrefixoTabelas))}};
}

// The table name is bound exactly as given, with no change of case. A name the catalogue does not
// hold gives no rows, hence an empty column list rather than an error.
ConsultaCatalogo ConsultaColunas(DatabaseKind tipo, const QString &tabela, const QString &usuario) {
    switch (tipo) {
        case DatabaseKind::Firebird:
            return {QStringLiteral("select trim(RDB$FIELD_NAME) as NOME from RDB$RELATION_FIELDS "
                                   "where RDB$RELATION_NAME = :TABELA order by RDB$FIELD_POSITION"),
                    {parametro("TABELA", tabela)}};
        case DatabaseKind::Oracle:
            return {QStringLiteral("select COLUMN_NAME from ALL_TAB_COLUMNS where TABLE_NAME = :TABELA "
                                   "and upper(OWNER) = upper(:USUARIO) order by COLUMN_ID"),
                    {parametro("TABELA", tabela), parametro("USUARIO", usuario)}};
        case DatabaseKind::SqlServer:
            break;
    }
    return {QStringLiteral("select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = 'dbo' "
                           "and TABLE_NAME = :TABELA order by ORDINAL_POSITION"),
            {parametro("TABELA", tabela)}};
}

// A composite key gives one row per column, and a table without a primary key gives none, so
// callers must expect an empty list.
ConsultaCatalogo ConsultaChavePrimaria(DatabaseKind tipo, const QString &tabela, const QString &usuario) {
    switch (tipo) {
        case DatabaseKind::Firebird:
            // Firebird stores no columns with the constraint itself; they come from the segments
            // of the index that backs it.
            return {QStringLiteral("select trim(S.RDB$FIELD_NAME) as NOME from RDB$RELATION_CONSTRAINTS C "
                                   "join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
                                   "where C.RDB$RELATION_NAME = :TABELA and C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                                   "order by S.RDB$FIELD_POSITION"),
                    {parametro("TABELA", tabela)}};
        case DatabaseKind::Oracle:
            // Oracle constraint names are unique only within an owner, so the join compares the
            // owner as well as the name.
            return {QStringLiteral("select CC.COLUMN_NAME from ALL_CONS_COLUMNS CC join ALL_CONSTRAINTS C "
                                   "on C.OWNER = CC.OWNER and C.CONSTRAINT_NAME = CC.CONSTRAINT_NAME "
                                   "and C.TABLE_NAME = CC.TABLE_NAME where C.CONSTRAINT_TYPE = 'P' "
                                   "and C.TABLE_NAME = :TABELA and upper(C.OWNER) = upper(:USUARIO) "
                                   "order by CC.POSITION"),
                    {parametro("TABELA", tabela), parametro("USUARIO", usuario)}};
        case DatabaseKind::SqlServer:
            break;
    }
    return {QStringLiteral("select CCU.COLUMN_NAME from INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE CCU "
                           "join INFORMATION_SCHEMA.TABLE_CONSTRAINTS TC on TC.CONSTRAINT_NAME = CCU.CONSTRAINT_NAME "
                           "and TC.TABLE_NAME = CCU.TABLE_NAME where TC.CONSTRAINT_TYPE = 'PRIMARY KEY' "
                           "and TC.TABLE_NAME = :TABELA"),
            {parametro("TABELA", tabela)}};
}

// The user is not needed: USER_TRIGGERS already holds only the connected user's triggers, and the
// other kinds do not filter by owner here. The prefix has no "_", so the LIKE pattern "QXS%" needs
// no escape clause.
ConsultaCatalogo ConsultaGatilhos(DatabaseKind tipo, const QString &) {
    const QList<client::ParametroSql> padrao{parametro("PADRAO", kPrefixoGatilhos + u'%')};
    switch (tipo) {
        case DatabaseKind::Firebird:
            // Database-level triggers have no relation and could not be written with a "FOR table"
            // clause, so they are filtered out.
            return {QStringLiteral("select trim(RDB$TRIGGER_NAME) as NOME, trim(RDB$RELATION_NAME) as TABELA, "
                                   "RDB$TRIGGER_TYPE as TIPO, RDB$TRIGGER_SEQUENCE as POSICAO, "
                                   "RDB$TRIGGER_INACTIVE as INATIVO, RDB$TRIGGER_SOURCE as FONTE "
                                   "from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
                                   "and RDB$RELATION_NAME is not null and RDB$TRIGGER_NAME starting with :PREFIXO "
                                   "order by RDB$TRIGGER_NAME"),
                    {parametro("PREFIXO", kPrefixoGatilhos)}};
        case DatabaseKind::Oracle:
            return {QStringLiteral("select TRIGGER_NAME, DESCRIPTION, TRIGGER_BODY from USER_TRIGGERS "
                                   "where TRIGGER_NAME like :PADRAO order by TRIGGER_NAME"),
                    padrao};
        case DatabaseKind::SqlServer:
            break;
    }
    // SYSCOMMENTS splits a long text over several rows. Ordering by name and then COLID keeps one
    // trigger's pieces together and in sequence, which MontaGatilhos relies on.
    return {QStringLiteral("select O.NAME, C.TEXT from SYSOBJECTS O join SYSCOMMENTS C on C.ID = O.ID "
                           "where O.XTYPE = 'TR' and O.NAME like :PADRAO order by O.NAME, C.COLID"),
            padrao};
}

QString NomeEntreAspas(const QString &nome) {
    // replace() changes the string in place, so it works on a copy. A name A"B becomes "A""B".
    return u'"' + QString(nome).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Example: type 114 gives code 115, binary 1110011. The lowest bit is 1, so AFTER; the three slots
// read 1, 2 and 3, and the result is " AFTER INSERT OR UPDATE OR DELETE".
QString FaseEventosFirebird(qint64 tipo) {
    // Type + 1 holds the phase in its lowest bit (0 before, 1 after) and up to three events of two bits each
    // from bit 1.
    const qint64 codigo = tipo + 1;
    QString texto = (codigo & 1) ? QStringLiteral(" AFTER ") : QStringLiteral(" BEFORE ");
    QStringList eventos;
    for (int slot = 1; slot <= 3; ++slot) {
        // Slots 1, 2 and 3 start at bits 1, 3 and 5; the mask 3 keeps the two bits of one slot.
        const QString evento = eventoFirebird((codigo >> (slot * 2 - 1)) & 3);
        if (!evento.isEmpty()) eventos.append(evento);
    }
    return texto + eventos.join(QStringLiteral(" OR "));
}

// Column positions follow the select lists of ConsultaGatilhos, so a change there must be made
// here too. value() returns an empty text for a missing column instead of failing.
QList<GatilhoBanco> MontaGatilhos(DatabaseKind tipo, const std::vector<QStringList> &linhas) {
    QList<GatilhoBanco> gatilhos;
    for (const QStringList &linha : linhas) {
        const QString nome = linha.value(0).trimmed();
        switch (tipo) {
            case DatabaseKind::Firebird:
                // Firebird stores only the body, so the header is rebuilt from the other columns,
                // for example "CREATE OR ALTER TRIGGER QXS_A FOR QXS_B ACTIVE BEFORE INSERT
                // POSITION 0", then a line break and the source. An empty inactive flag converts
                // to 0 and counts as active.
                gatilhos.append({nome, QStringLiteral("CREATE OR ALTER TRIGGER ") + nome + QStringLiteral(" FOR ") +
                                           linha.value(1) +
                                           (linha.value(4).trimmed().toInt() != 0 ? QStringLiteral(" INACTIVE")
                                                                        : QStringLiteral(" ACTIVE")) +
                                           FaseEventosFirebird(linha.value(2).toLongLong()) +
                                           QStringLiteral(" POSITION ") + linha.value(3).trimmed() +
                                           kQuebra + linha.value(5)});
                break;
            case DatabaseKind::Oracle:
                // Oracle's DESCRIPTION already carries the trigger name, its timing and its table,
                // so only the CREATE words go in front.
                gatilhos.append({nome, QStringLiteral("CREATE OR REPLACE TRIGGER ") + linha.value(1) +
                                           u' ' + linha.value(2)});
                break;
            // Only the last trigger collected is compared, so rows of one trigger that were not
            // adjacent would become separate entries. Fragments are joined untrimmed, because a
            // cut can fall on a blank or in the middle of a word.
            case DatabaseKind::SqlServer:
                // The text fragments of one trigger follow each other.
                if (!gatilhos.isEmpty() && gatilhos.last().nome == nome)
                    gatilhos.last().texto += linha.value(1);
                else
                    gatilhos.append({nome, linha.value(1)});
                break;
        }
    }
    return gatilhos;
}

// usuario_ is chosen by reading tipo_, which works because tipo_ is declared first in the class
// and so is initialised first. The executor is kept by reference and must outlive this object.
CatalogoBanco::CatalogoBanco(client::TdmConexaoQxSZK &conexao, ExecutorGatilhos &executor)
    : tipo_(tipoDoModulo(conexao)),
      usuario_(tipo_ == DatabaseKind::Oracle ? conexao.RetornaUsuarioBanco() : QString()),
      executor_(executor) {}

// Takes kind and user as given, so on Oracle the caller must supply the schema owner or the
// look-ups filtered by owner find nothing.
CatalogoBanco::CatalogoBanco(DatabaseKind tipo, QString usuario, ExecutorGatilhos &executor)
    : tipo_(tipo), usuario_(std::move(usuario)), executor_(executor) {}

// No value means the query failed, and it throws; an empty vector is a valid answer and is
// returned as it is.
std::vector<QStringList> CatalogoBanco::linhas(const ConsultaCatalogo &consulta) const {
    std::optional<std::vector<QStringList>> linhas = executor_.consulta(consulta.sql, consulta.parametros);
    if (!linhas)
        throw ErroScript(QStringLiteral("Erro ao ler o catálogo do banco de dados: %1").arg(executor_.mensagemErro()));
    // The move hands over the rows held by the optional; returning *linhas plainly would copy them
    // all.
    return std::move(*linhas);
}

// Keeps the order of the rows, so any ordering comes from the query. Trimming removes the blanks
// that pad fixed-length catalogue names.
QStringList CatalogoBanco::nomes(const ConsultaCatalogo &consulta) const {
    QStringList lista;
    for (const QStringList &linha : linhas(consulta)) lista.append(linha.value(0).trimmed());
    return lista;
}

QStringList CatalogoBanco::Tabelas() const {
    return nomes(ConsultaTabelas(tipo_, usuario_));
}

QStringList CatalogoBanco::Colunas(const QString &tabela) const {
    return nomes(ConsultaColunas(tipo_, tabela, usuario_));
}

QStringList CatalogoBanco::BuscaChavePrimaria(const QString &tabela) const {
    return nomes(ConsultaChavePrimaria(tipo_, tabela, usuario_));
}

// Uses the full rows instead of nomes(), since a creation text needs several columns and, on SQL
// Server, several rows.
QList<GatilhoBanco> CatalogoBanco::Gatilhos() const {
    return MontaGatilhos(tipo_, linhas(ConsultaGatilhos(tipo_, usuario_)));
}

}  // namespace qxs::config
