#pragma once

// A server provider: the statement it runs (fixed, or the client's text when allowed), the preparation
// hook that may rewrite it before it runs, the connection it runs on, and the update rules its applies
// follow. Open answers a data packet; apply resolves a delta on the table of its statement (the first
// name after FROM) or on the table the caller gives; execute runs a statement and answers the rows
// affected.

#include <QCborValue>
#include <QString>
#include <functional>
#include <optional>

#include "dataset/packet.h"
#include "dataset/resolver.h"
#include "db/connection.h"
#include "db/params.h"
#include "rpc/provider.h"

namespace qxs::dataset {

// A statement about to run, which the preparation hook may rewrite (text and parameters).
struct StatementText {
    QString sql;
    db::Params params;
};

struct ProviderOptions {
    QString statement;               // the fixed statement; empty: the client must send one
    bool allowsCommandText = false;  // the client's text replaces the fixed one
    UpdateRules rules;
    std::function<void(StatementText &)> prepare;  // optional
    std::function<db::Connection &()> connection;  // required: the session's or the source connection
    std::function<QString()> tableName;            // optional: the caller's table; empty answer: from FROM
};

class Provider : public rpc::ProviderEndpoint {
public:
    explicit Provider(ProviderOptions options);

    QCborValue open(const rpc::OpenRequest &request, const rpc::CallContext &context) override;
    rpc::ApplyResult apply(const rpc::ApplyRequest &request, const rpc::CallContext &context) override;
    qint64 execute(const rpc::ExecuteRequest &request, const rpc::CallContext &context) override;

    // The same operations for callers in the server itself.
    QCborValue openPacket(const std::optional<QString> &commandText, const db::Params &params);
    rpc::ApplyResult applyDelta(const Delta &delta, int maxErrors);
    qint64 executeStatement(const std::optional<QString> &commandText, const db::Params &params);

    const ProviderOptions &options() const { return options_; }
    // The statement of the last open (after preparation); empty before.
    const QString &lastStatement() const { return lastStatement_; }
    // The table its applies write.
    QString updateTable() const;

private:
    StatementText statementFor(const std::optional<QString> &commandText, const db::Params &params) const;
    db::Connection &connection() const;

    ProviderOptions options_;
    QString lastStatement_;
};

}  // namespace qxs::dataset
