#pragma once

#include <QString>
#include <stdexcept>

namespace qxs::db {

// A database error: the driver's own text and code (Firebird's error code, the native error of
// SQL Server and Oracle), or code 0 for errors that this layer raises itself. connectionLost: the driver
// says that the connection itself is gone (network error, server shut down, connection killed), so only
// a new connection can go on.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &text, qint64 code = 0, bool connectionLost = false);
    const QString &text() const { return text_; }
    qint64 code() const { return code_; }
    bool connectionLost() const { return connectionLost_; }

private:
    QString text_;
    qint64 code_;
    bool connectionLost_;
};

}  // namespace qxs::db
