/*
 * Runs a private Apache httpd as a child process and talks to it over plain sockets. The options
 * become configuration text, which start writes into the caller's folder before it launches httpd
 * and tries the port until a connection succeeds. From then on httpRequest can be used, each call
 * on its own connection, until stop or the destructor ends the child. The options kept by start
 * also tell errorLog where to read. A process that has to give up root does so through
 * prepareProcessForApache before any of this.
 */
#include "collector_testing/apache_host.h"

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace qxs::collector::testing {

namespace {

const QString kModules = QStringLiteral("/usr/lib/apache2/modules");
const QString kHttpd = QStringLiteral("/usr/sbin/apache2");

// Owns one TCP descriptor, so the early returns in httpRequest and each failed attempt in start
// release theirs. SOCK_CLOEXEC keeps it out of programs started meanwhile. If the socket cannot be
// made, the descriptor is -1 and the following bind or connect fails.
class Socket {
public:
    Socket() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }

private:
    int fd_;
};

sockaddr_in endereco(const char *ip, quint16 port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// Waits for an event until a deadline that the caller shares between calls. The remaining time is
// computed anew after a signal, so interruptions do not lengthen the wait. The lower bound of 0
// matters because poll takes a negative timeout as no limit.
bool espera(int fd, short events, QDeadlineTimer &deadline) {
    pollfd p{fd, events, 0};
    for (;;) {
        const int r = ::poll(&p, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (r > 0) return true;
        if (r == 0 || errno != EINTR) return false;
    }
}

}  // namespace

void prepareProcessForApache() {
    if (::geteuid() == 0) {
        if (const passwd *nobody = ::getpwnam("nobody")) {
            // The order is fixed: dropping the extra groups and changing the group need root,
            // which setuid gives up for good. If a step fails, _exit ends the process without
            // running exit handlers, rather than letting it go on half changed.
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody->pw_gid) != 0 ||
                ::setuid(nobody->pw_uid) != 0)
                ::_exit(3);
        }
    }
    // Static because mkdtemp writes the final name into it and the exit handler, which cannot
    // capture anything, reads it later. It is made after the change of account, so "nobody" owns
    // the folder.
    static char lockFolder[64] = "/tmp/qxs-fblock-XXXXXX";
    if (!::mkdtemp(lockFolder)) return;
    ::setenv("FIREBIRD_LOCK", lockFolder, 1);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(lockFolder, ignored);
    });
}

QString apacheConfiguration(const ApacheOptions &o) {
    const QString docs = o.documentRoot.isEmpty() ? o.folder + QStringLiteral("/htdocs") : o.documentRoot;
    QString c;
    c += QStringLiteral("ServerRoot \"%1\"\nDefaultRuntimeDir \"%1\"\nPidFile \"%1/httpd.pid\"\n")
             .arg(o.folder);
    c += QStringLiteral("Listen 127.0.0.1:%1\nServerName 127.0.0.1\n").arg(o.port);
    c += QStringLiteral("ErrorLog \"%1/error.log\"\nLogLevel warn\n").arg(o.folder);
    if (!o.user.isEmpty()) c += QStringLiteral("User %1\nGroup %2\n").arg(o.user, o.group);
    // For "alias" this gives "LoadModule alias_module /usr/lib/apache2/modules/mod_alias.so". The
    // modules come before the lines that depend on them: Require needs authz_core, the Fcgid
    // directives need fcgid.
    for (const char *m : {"mpm_event", "authz_core", "alias", "fcgid"})
        c += QStringLiteral("LoadModule %1_module %2/mod_%1.so\n").arg(QLatin1String(m), kModules);
    c += QStringLiteral("DocumentRoot \"%1\"\n<Directory \"%1\">\n  Require all granted\n</Directory>\n")
             .arg(docs);
    c += QStringLiteral("FcgidIPCDir \"%1/fcgid\"\nFcgidProcessTableFile \"%1/fcgid/shm\"\n").arg(o.folder);
    // Define has to precede Include, so that the variable is known when httpd reads the snippet.
    c += QStringLiteral("Define QXS_COLEKTRA_DIR %1\nInclude \"%2\"\n").arg(o.colektraDir, o.deploySnippet);
    for (auto it = o.fcgiEnvironment.cbegin(); it != o.fcgiEnvironment.cend(); ++it)
        c += QStringLiteral("FcgidInitialEnv %1 \"%2\"\n").arg(it.key(), it.value());
    return c;
}

ApacheOptions testColektraOptions(const QString &folder, quint16 port, const QString &colektraDir,
                                  const QString &deploySnippet, const QString &moduleDir) {
    ApacheOptions options;
    options.folder = folder;
    options.port = port;
    options.colektraDir = colektraDir;
    options.deploySnippet = deploySnippet;
    options.fcgiEnvironment.insert(QStringLiteral("QXS_MODULE_DIR"), moduleDir);
    // Variables that are not set are left out, so the FastCGI processes do not see them as set but
    // empty.
    for (const char *name : {"QXS_SETTINGS_ROOT", "QXS_STATE_ROOT", "QXS_DRIVE_ROOT", "ASAN_OPTIONS",
                             "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (qEnvironmentVariableIsSet(name))
            options.fcgiEnvironment.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    return options;
}

ApacheHost::~ApacheHost() {
    stop();
}

bool ApacheHost::start(const ApacheOptions &options, QString *error) {
    options_ = options;
    QDir folder(options.folder);
    folder.mkpath(QStringLiteral("fcgid"));
    // mod_fcgid's sockets are made by the serving account.
    if (!options.user.isEmpty() && ::geteuid() == 0) {
        if (const passwd *account = ::getpwnam(options.user.toLocal8Bit().constData()))
            if (::chown(QFile::encodeName(folder.filePath(QStringLiteral("fcgid"))).constData(),
                        account->pw_uid, account->pw_gid) != 0) {
                *error = QStringLiteral("cannot give the folder fcgid to ") + options.user;
                return false;
            }
    }
    folder.mkpath(QStringLiteral("htdocs"));
    QFile conf(folder.filePath(QStringLiteral("httpd.conf")));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        conf.write(apacheConfiguration(options).toUtf8()) < 0) {
        *error = QStringLiteral("cannot write ") + conf.fileName();
        return false;
    }
    // Closing flushes the buffered text, so httpd finds the whole file when it starts.
    conf.close();
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // In the foreground httpd stays this object's direct child, so stop can signal it and wait for
    // it through process_.
    process_.start(kHttpd, {QStringLiteral("-f"), conf.fileName(), QStringLiteral("-DFOREGROUND")});
    if (!process_.waitForStarted(10000)) {
        *error = kHttpd + QStringLiteral(": ") + process_.errorString();
        return false;
    }
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (process_.state() != QProcess::Running) break;
        Socket s;
        const sockaddr_in a = endereco("127.0.0.1", options.port);
        if (::connect(s.fd(), reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0) return true;
        QThread::msleep(50);
    }
    *error =
        QStringLiteral("httpd did not start: ") + QString::fromLocal8Bit(process_.readAll()) + errorLog();
    stop();
    return false;
}

// Does nothing when httpd is not running, so the destructor may follow an explicit call. Otherwise
// it asks httpd to end, and kills it only after 30 s.
void ApacheHost::stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(30000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QString ApacheHost::errorLog() const {
    QFile log(options_.folder + QStringLiteral("/error.log"));
    return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
}

HttpAnswer httpRequest(quint16 port, const QByteArray &method, const QByteArray &path, const QByteArray &body,
                       const char *sourceAddress) {
    HttpAnswer answer;
    Socket s;
    if (sourceAddress) {
        // Port 0 leaves the local port to the system; only the source address is fixed, and that
        // must happen before connect.
        const sockaddr_in local = endereco(sourceAddress, 0);
        if (::bind(s.fd(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) return answer;
    }
    const sockaddr_in a = endereco("127.0.0.1", port);
    if (::connect(s.fd(), reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0) return answer;
    const QByteArray request = method + ' ' + path +
                               " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n" +
                               "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    QDeadlineTimer deadline(60000);
    // One send may take only part of the request, so the loop goes on from the bytes already sent.
    // MSG_NOSIGNAL turns a connection closed by the server into an error instead of a signal that
    // would end the process.
    for (qsizetype sent = 0; sent < request.size();) {
        const ssize_t n =
            ::send(s.fd(), request.constData() + sent, size_t(request.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return answer;
        sent += n;
    }
    QByteArray response;
    char buffer[65536];
    // Under HTTP/1.0 without keep-alive the server closes the connection after its answer, so the
    // end of the data marks the end of the body and no length has to be parsed.
    while (espera(s.fd(), POLLIN, deadline)) {
        const ssize_t n = ::recv(s.fd(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        response.append(buffer, n);
    }
    const qsizetype headerEnd = response.indexOf("\r\n\r\n");
    if (headerEnd < 0 || !response.startsWith("HTTP/")) return answer;
    const QList<QByteArray> lines = response.left(headerEnd).split('\n');
    // "HTTP/1.1 413 Too Large" split at the blanks gives "413" at index 1, hence status 413; a
    // missing or non-numeric part gives 0.
    answer.status = lines.first().split(' ').value(1).toInt();
    // The name with its colon is 13 characters long. Trimming also drops the "\r" left by
    // splitting at "\n".
    for (const QByteArray &line : lines)
        if (line.toLower().startsWith("content-type:")) answer.contentType = line.mid(13).trimmed();
    answer.body = response.mid(headerEnd + 4);
    return answer;
}

}  // namespace qxs::collector::testing
