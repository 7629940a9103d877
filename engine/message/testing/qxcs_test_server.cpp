/*
 * Runs an HTTP server inside the test process that parses each SOAP POST, records it, and picks an
 * answer by matching rules against the statement; without a matching rule the statement runs on
 * the database and its rows are returned. Requests are handled on the server's threads while the
 * test changes rules and encoding, so State::lock guards these and the recorded calls, and
 * databaseLock guards the single connection. The state must be filled before the listening thread
 * starts, and that thread must end before the state is destroyed.
 */
#include "engine/message/testing/qxcs_test_server.h"

#include <httplib.h>
#include <pugixml.hpp>

#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "common/status_reply.h"
#include "dataset/xml_packet.h"
#include "db/error.h"
#include "xml/xml.h"

namespace qxs::engine::testing {

namespace {

// The defaults are also the answer when no rule matches: the statement's rows, with no delay.
struct Rule {
    QString holding;
    QxCSAnswer answer = QxCSAnswer::Rows;
    std::chrono::milliseconds delay{0};
};

const char kNamespace[] = "urn:uQxCServicesIntf-QxCSService";

// A null node has an empty name in pugixml, so a request without an operation element is recorded
// with an empty operation.
QString localName(const pugi::xml_node &node) {
    const char *colon = std::strrchr(node.name(), ':');
    return QString::fromUtf8(colon ? colon + 1 : node.name());
}

// The namespace that the node's prefix is bound to on the node itself.
QString namespaceOf(const pugi::xml_node &node) {
    const std::string name = node.name();
    const std::size_t colon = name.find(':');
    // For NS1:GetBuscar this looks for xmlns:NS1, for a name without prefix just xmlns. A binding
    // made on an ancestor is not seen and gives an empty string.
    const std::string attribute = colon == std::string::npos ? "xmlns" : "xmlns:" + name.substr(0, colon);
    return QString::fromUtf8(node.attribute(attribute.c_str()).value());
}

pugi::xml_node firstElement(const pugi::xml_node &parent) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) return child;
    return {};
}

// The envelope without its XML declaration.
QString soapAnswer(const QString &operation, const QString &result) {
    // The result is escaped because it is itself XML that must arrive as the text of one string
    // element. The single arg() call leaves percent signs in it alone.
    return QStringLiteral(
               "<SOAP-ENV:Envelope "
               "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
               "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
               "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
               "<SOAP-ENV:Body><NS1:%1Response xmlns:NS1=\"%2\"><return xsi:type=\"xsd:string\">%3</return>"
               "</NS1:%1Response></SOAP-ENV:Body></SOAP-ENV:Envelope>")
        .arg(operation, QLatin1String(kNamespace), xml::escape(result));
}

// Carries its own XML declaration because handle() sends it without going through encoded();
// encodeAs() therefore has no effect on Faults.
QString soapFault(const QString &text) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?><SOAP-ENV:Envelope "
               "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\">"
               "<SOAP-ENV:Body><SOAP-ENV:Fault><faultcode>SOAP-ENV:Server</faultcode><faultstring>%1</"
               "faultstring>"
               "</SOAP-ENV:Fault></SOAP-ENV:Body></SOAP-ENV:Envelope>")
        .arg(xml::escape(text));
}

QString statusReply(const QString &code, const QString &description, const QString &packet) {
    QString dados = packet;
    // The sequence that ends a CDATA section is split over two sections: the first closes after
    // its two brackets, the second opens with the greater-than sign. A reader that joins the
    // sections gets the original text back.
    dados.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Response><Status><Codigo>%1</Codigo>"
               "<Descricao>%2</Descricao><Detalhe></Detalhe></Status>%3</Response>")
        .arg(code, xml::escape(description),
             packet.isEmpty()
                 ? QString()
                 : QStringLiteral("<Resultado><Dados><![CDATA[%1]]></Dados></Resultado>").arg(dados));
}

// A port with a wrong address is listed ahead of the real one, so a client that takes the first
// address instead of matching the port name fails.
QString wsdl(const QString &url) {
    return QStringLiteral(
               "<?xml version=\"1.0\"?><definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
               "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" name=\"IQxCSServiceservice\">"
               "<service name=\"QxCSServiceservice\"><port name=\"OutraPort\" binding=\"x\"><soap:address "
               "location=\"http://127.0.0.1:1/errado\"/></port><port name=\"QxCSServicePort\" "
               "binding=\"QxCSServicebinding\"><soap:address "
               "location=\"%1\"/></port></service></definitions>")
        .arg(xml::escape(url));
}

// The reply's bytes and content type, an XML declaration before the envelope.
std::pair<std::string, std::string> encoded(const QString &envelope, QxCSEncoding encoding) {
    // Only writes the name into the declaration; the real bytes come from toLatin1() or
    // toStdString() below, which is how the two can be made to disagree.
    const auto declared = [&](const char *name) {
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(QLatin1String(name)) + envelope;
    };
    switch (encoding) {
        case QxCSEncoding::Latin1Charset:
            return {declared("ISO-8859-1").toLatin1().toStdString(), "text/xml; charset=ISO-8859-1"};
        case QxCSEncoding::Latin1Declared:
            return {declared("ISO-8859-1").toLatin1().toStdString(), "text/xml"};
        // An é becomes the single byte E9, which is not valid UTF-8 before an ASCII character. An
        // answer with ASCII text only reads the same both ways, so the reply needs an accented
        // character to show the mismatch.
        case QxCSEncoding::Latin1AsUtf8:
            return {declared("utf-8").toLatin1().toStdString(), "text/xml; charset=utf-8"};
        case QxCSEncoding::Utf8:
            break;
    }
    return {declared("utf-8").toStdString(), "text/xml; charset=utf-8"};
}

}  // namespace

struct QxCSTestServer::State {
    db::Connection connection;
    // Separate from lock, so a slow statement holds up other statements but not calls(), answer()
    // or the recording of new requests.
    std::mutex databaseLock;
    QString user;
    QString token;
    httplib::Server server;
    std::thread thread;
    int port = 0;

    // Guards calls, rules and encoding. The user, token and port need no lock, since they are set
    // before the thread starts and only read afterwards. Mutable because ruleFor() is const.
    mutable std::mutex lock;
    QList<QxCSCall> calls;
    QList<Rule> rules;
    QxCSEncoding encoding = QxCSEncoding::Utf8;

    // Returns a copy, which stays valid if clearAnswers() empties the list while the request is
    // still being answered.
    Rule ruleFor(const QString &statement) const {
        std::lock_guard guard(lock);
        // Runs from the newest rule to the oldest. With an ErrorCode rule for the empty text
        // followed by a Rows rule for PEDIDO, statements holding PEDIDO get rows and the rest get
        // the error; given the other way round, the empty text would catch them all.
        for (qsizetype i = rules.size() - 1; i >= 0; --i)
            if (rules[i].holding.isEmpty() || statement.contains(rules[i].holding)) return rules[i];
        return {};
    }

    QString rows(const QString &statement) {
        std::lock_guard guard(databaseLock);
        try {
            const db::ResultSet result = connection.query(statement);
            dataset::Packet packet;
            // Fields are appended in column order because the rows are taken over unchanged, and
            // their cells have to line up with the fields.
            for (const db::Column &column : result.columns)
                packet.fields.append(dataset::fieldFromColumn(column));
            packet.rows = result.rows;
            return statusReply(common::kStatusSucesso, QStringLiteral("OK"), dataset::writeXmlPacket(packet));
        } catch (const std::exception &e) {
            // A failed statement is an ordinary reply with status 200 at the HTTP level; only the
            // code inside tells the client.
            return statusReply(QStringLiteral("0002"), QString::fromUtf8(e.what()), {});
        }
    }

    void handle(const httplib::Request &req, httplib::Response &res) {
        QxCSCall call;
        call.soapAction = QString::fromStdString(req.get_header_value("SOAPAction"));
        call.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
        pugi::xml_document doc;
        xml::load(doc, QString::fromUtf8(req.body.data(), qsizetype(req.body.size())));
        // Found by position, not by name: Body must be the envelope's first element, so a Header
        // before it would be taken for the body.
        const pugi::xml_node body = firstElement(firstElement(doc));
        const pugi::xml_node operation = firstElement(body);
        call.operation = localName(operation);
        call.namespaceUri = namespaceOf(operation);
        for (pugi::xml_node arg = firstElement(operation); arg; arg = arg.next_sibling()) {
            // Skips text and comments between arguments. Name and text are appended together, so
            // equal indexes in the two lists belong to the same argument.
            if (arg.type() != pugi::node_element) continue;
            call.argumentNames << localName(arg);
            call.arguments << xml::textOf(pugi::xpath_node(arg));
        }
        // GravaLog does not start with Get, so its inner request fields, comando included, stay
        // empty.
        if (call.operation.startsWith(QLatin1String("Get")) && !call.arguments.isEmpty()) {
            call.request = call.arguments.first();
            pugi::xml_document inner;
            xml::load(inner, call.request);
            const auto read = [&](const char *path) {
                return xml::textOf(
                    xml::selectFirst(inner, QStringLiteral("/Request/") + QLatin1String(path)));
            };
            call.user = read("Identificacao/User");
            call.token = read("Identificacao/Token");
            // Kept apart from the texts below, so a Conexao element with empty children still
            // counts as present.
            call.hasConexao = bool(xml::selectFirst(inner, QStringLiteral("/Request/Conexao")));
            call.tipo = read("Conexao/Tipo");
            call.host = read("Conexao/Host");
            call.banco = read("Conexao/Banco");
            call.usuario = read("Conexao/Usuario");
            call.senha = read("Conexao/Senha");
            call.comando = read("Requisicao/Comando");
        }
        {
            // Recorded before an answer is chosen, so calls that end in a Fault, a 500 or a delay
            // are listed too. The block ends before ruleFor(), which takes the same non-recursive
            // mutex and would deadlock if it were still held.
            std::lock_guard guard(lock);
            calls.append(call);
        }

        // With its empty comando, GravaLog is matched only by rules for the empty text: a Fault
        // rule given that way makes logging fail as well.
        const Rule rule = ruleFor(call.comando);
        QString result;
        switch (rule.answer) {
            case QxCSAnswer::Fault:
                res.status = 500;
                res.set_content(soapFault(QStringLiteral("Falha do serviço de consulta")).toStdString(),
                                "text/xml");
                return;
            case QxCSAnswer::Http500:
                res.status = 500;
                res.set_content("Internal Server Error", "text/plain");
                return;
            case QxCSAnswer::NotXml:
                // The status is not set, so httplib sends 200 and the client fails on the XML, not
                // on the status.
                res.set_content("isto não é XML", "text/plain");
                return;
            case QxCSAnswer::ErrorCode:
                result = statusReply(QStringLiteral("9999"), QStringLiteral("Erro simulado"), {});
                break;
            case QxCSAnswer::Late:
                // Sleeps without holding a lock, so other requests and the test's own calls go on
                // meanwhile.
                std::this_thread::sleep_for(rule.delay);
                [[fallthrough]];
            case QxCSAnswer::Rows:
                // Comes before the user check because a GravaLog call has no inner request and so
                // no user or token to compare.
                if (call.operation == QLatin1String("GravaLog"))
                    result = QStringLiteral("OK");
                else if (call.user != user || call.token != token)
                    result =
                        statusReply(QStringLiteral("0001"), QStringLiteral("Usuário ou token inválido"), {});
                else
                    result = rows(call.comando);
                break;
        }
        QxCSEncoding comoEscrever;
        {
            std::lock_guard guard(lock);
            // Read only now, so a change made by encodeAs() during a delay still applies to this
            // reply.
            comoEscrever = encoding;
        }
        const auto [bytes, type] = encoded(soapAnswer(call.operation, result), comoEscrever);
        res.set_content(bytes, type);
    }
};

QxCSTestServer::QxCSTestServer(const db::ConnectionParams &database, const QString &user,
                               const QString &token)
    : state_(std::make_unique<State>()) {
    // Opened before any thread exists, so an exception here leaves nothing to stop or join.
    state_->connection = db::Connection::open(database);
    state_->user = user;
    state_->token = token;
    State *s = state_.get();
    s->server.Post("/soap/QxCSService",
                   [s](const httplib::Request &req, httplib::Response &res) { s->handle(req, res); });
    // The port is read when a request arrives, not when the route is registered, since it is known
    // only after the bind below.
    s->server.Get("/wsdl/QxCSService", [s](const httplib::Request &, httplib::Response &res) {
        res.set_content(
            wsdl(QStringLiteral("http://127.0.0.1:%1/soap/QxCSService").arg(s->port)).toStdString(),
            "text/xml");
    });
    // Bound and listening before the constructor returns: early requests wait in the backlog.
    s->port = s->server.bind_to_any_port("127.0.0.1");
    s->thread = std::thread([s] { s->server.listen_after_bind(); });
}

QxCSTestServer::~QxCSTestServer() {
    // stop() makes listen_after_bind() return, so join() can finish. Destroying a std::thread that
    // is still joinable would end the program, and the handlers use the state through a plain
    // pointer.
    state_->server.stop();
    state_->thread.join();
}

QString QxCSTestServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1/soap/QxCSService").arg(state_->port);
}

QString QxCSTestServer::wsdlUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/wsdl/QxCSService").arg(state_->port);
}

void QxCSTestServer::answer(const QString &statementHolding, QxCSAnswer answer,
                            std::chrono::milliseconds delay) {
    std::lock_guard guard(state_->lock);
    // Rules are added, never replaced, and the delay matters only for Late.
    state_->rules.append({statementHolding, answer, delay});
}

void QxCSTestServer::clearAnswers() {
    std::lock_guard guard(state_->lock);
    state_->rules.clear();
}

void QxCSTestServer::encodeAs(QxCSEncoding encoding) {
    std::lock_guard guard(state_->lock);
    state_->encoding = encoding;
}

QList<QxCSCall> QxCSTestServer::calls() const {
    std::lock_guard guard(state_->lock);
    // The copy is made under the lock, so a test can walk the list while further requests arrive.
    return state_->calls;
}

void QxCSTestServer::clearCalls() {
    std::lock_guard guard(state_->lock);
    // Rules and encoding stay in force; only the record is emptied.
    state_->calls.clear();
}

}  // namespace qxs::engine::testing
