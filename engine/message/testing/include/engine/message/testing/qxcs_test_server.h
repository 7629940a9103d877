#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>

#include "db/connection.h"

// The outside query service QxCSService as the tests and the benchmark see it: a SOAP server on a free
// port of 127.0.0.1 that runs GetBuscar's statement on a database through the data-access layer and answers
// the rows as an XML data packet, records every call, and can be told to fail.
namespace qxs::engine::testing {

// One call as the server received it.
struct QxCSCall {
    QString soapAction;   // the header, quotes included
    QString contentType;  // the header
    QString operation;    // local name of the Body's first element
    QString namespaceUri;
    QStringList argumentNames;  // the operation element's children, in order
    QStringList arguments;      // their texts, decoded
    // The inner request of GetBuscar, GetInserir, GetAlterar and GetRemover.
    QString request;
    QString user;
    QString token;
    bool hasConexao = false;
    QString tipo, host, banco, usuario, senha;
    QString comando;  // the statement, CDATA sections joined
};

// How a call is answered.
enum class QxCSAnswer {
    Rows,       // the statement's rows (code "0000"), or an SQL error's code "0002" with the driver's text
    ErrorCode,  // a status reply with code "9999"
    Fault,      // a SOAP Fault
    Http500,    // status 500 with a text body, no Fault
    NotXml,     // status 200 with a body that is not XML
    Late,       // the rows, after the delay
};

// How the replies' bytes are written and named.
enum class QxCSEncoding {
    Utf8,            // UTF-8, named by the content type's charset
    Latin1Charset,   // ISO-8859-1, named by the content type's charset and the XML declaration
    Latin1Declared,  // ISO-8859-1, named by the XML declaration alone
    Latin1AsUtf8,    // ISO-8859-1 bytes under a content type and declaration that say UTF-8
};

class QxCSTestServer {
public:
    // Serves at once. Answers GetBuscar only for this user and token (others get code "0001").
    QxCSTestServer(const db::ConnectionParams &database, const QString &user, const QString &token);
    ~QxCSTestServer();
    QxCSTestServer(const QxCSTestServer &) = delete;
    QxCSTestServer &operator=(const QxCSTestServer &) = delete;

    QString url() const;      // http://127.0.0.1:<port>/soap/QxCSService
    QString wsdlUrl() const;  // http://127.0.0.1:<port>/wsdl/QxCSService (a WSDL naming url())

    // Statements that hold the text (every statement when it is empty) are answered so from now on; the
    // last rule given that matches wins.
    void answer(const QString &statementHolding, QxCSAnswer answer,
                std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    void clearAnswers();
    // Replies from now on are written so (UTF-8 at first).
    void encodeAs(QxCSEncoding encoding);

    QList<QxCSCall> calls() const;
    void clearCalls();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace qxs::engine::testing
