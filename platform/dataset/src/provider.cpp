/*
 * Serves a data set's open, apply and execute requests against a database connection supplied by
 * the options. Opening picks the SQL text, runs it and packs the columns and rows into one CBOR
 * packet; applying decodes a delta and hands it to resolveDelta. The two are linked by
 * lastStatement_: the table to update may be read out of the statement opened last.
 */
#include "dataset/provider.h"

namespace qxs::dataset {

Provider::Provider(ProviderOptions options) : options_(std::move(options)) {}

db::Connection &Provider::connection() const {
    if (!options_.connection) throw DataSetError(QStringLiteral("Provedor sem conexão"));
    return options_.connection();
}

StatementText Provider::statementFor(const std::optional<QString> &commandText,
                                     const db::Params &params) const {
    // The configured statement is the default. The request's text replaces it only when the
    // options allow that and the text is not empty.
    StatementText text{options_.statement, params};
    if (options_.allowsCommandText && commandText && !commandText->isEmpty()) text.sql = *commandText;
    // The hook runs after the text is chosen and can still rewrite it, so the check for blank SQL
    // has to come after it.
    if (options_.prepare) options_.prepare(text);
    if (text.sql.trimmed().isEmpty()) throw DataSetError(QStringLiteral("Provedor sem instrução SQL"));
    return text;
}

QCborValue Provider::openPacket(const std::optional<QString> &commandText, const db::Params &params) {
    const StatementText text = statementFor(commandText, params);
    db::Rows rows = connection().open(text.sql, text.params);
    FieldDefs fields;
    for (const db::Column &c : rows.columns()) fields.append(fieldFromColumn(c));
    // The rules must set the field flags before the writer receives the fields.
    PacketWriter writer(applyRules(std::move(fields), options_.rules));
    while (rows.next()) writer.addRow(rows.row());
    // Reached only once every row has been read, so a failed open leaves the previous statement in
    // place.
    lastStatement_ = text.sql;
    return writer.finish();
}

QString Provider::updateTable() const {
    if (options_.tableName) {
        const QString given = options_.tableName();
        if (!given.isEmpty()) return given;
    }
    // Without a name from the callback, the statement opened last wins over the configured one,
    // because command text may have read another table.
    const QString statement = lastStatement_.isEmpty() ? options_.statement : lastStatement_;
    return tableAfterFrom(statement);
}

rpc::ApplyResult Provider::applyDelta(const Delta &delta, int maxErrors) {
    const QString table = updateTable();
    if (table.isEmpty())
        throw DataSetError(QStringLiteral("Não foi possível determinar a tabela para atualização"));
    return resolveDelta(connection(), delta, table, options_.rules, maxErrors);
}

qint64 Provider::executeStatement(const std::optional<QString> &commandText, const db::Params &params) {
    const StatementText text = statementFor(commandText, params);
    return connection().execute(text.sql, text.params);
}

QCborValue Provider::open(const rpc::OpenRequest &request, const rpc::CallContext &) {
    return openPacket(request.commandText, paramsFrom(request.params));
}

rpc::ApplyResult Provider::apply(const rpc::ApplyRequest &request, const rpc::CallContext &) {
    return applyDelta(decodeDelta(request.delta), request.maxErrors);
}

qint64 Provider::execute(const rpc::ExecuteRequest &request, const rpc::CallContext &) {
    return executeStatement(request.commandText, paramsFrom(request.params));
}

}  // namespace qxs::dataset
