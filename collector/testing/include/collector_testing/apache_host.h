#pragma once

#include <QByteArray>
#include <QMap>
#include <QProcess>
#include <QString>

// Apache httpd with mod_fcgid serving Colektra under "/QorvDms/Colektra.dll" on 127.0.0.1, through the
// deployment's own snippet (deploy/colektra.conf), with a private configuration in a folder of the
// caller's: for the end-to-end tests, the benchmark and scripts/run-collector.
namespace qxs::collector::testing {

struct ApacheOptions {
    QString folder;         // configuration, logs, mod_fcgid's sockets (created when missing)
    quint16 port = 0;       // on 127.0.0.1
    QString colektraDir;    // the folder of the Colektra program
    QString deploySnippet;  // deploy/colektra.conf
    QString documentRoot;   // static files served at "/"; empty: the folder's "htdocs"
    QMap<QString, QString> fcgiEnvironment;  // FcgidInitialEnv of the FastCGI processes
    // The account that serves requests when httpd starts as root (which serves nothing as root); the
    // folder, the module's folder and the database must be writable by it. Empty: the calling user.
    QString user;
    QString group;
};

// The private main configuration for the options.
QString apacheConfiguration(const ApacheOptions &options);

// The options of a test's Colektra (the program of `colektraDir`, the module folder `moduleDir`), whose
// FastCGI processes get this process's settings, state and drive roots and sanitizer options.
ApacheOptions testColektraOptions(const QString &folder, quint16 port, const QString &colektraDir,
                                  const QString &deploySnippet, const QString &moduleDir);

class ApacheHost {
public:
    ApacheHost() = default;
    ~ApacheHost();
    ApacheHost(const ApacheHost &) = delete;
    ApacheHost &operator=(const ApacheHost &) = delete;

    // Writes the configuration, starts httpd in the foreground and waits up to 30 s until it accepts
    // connections. False, with the reason (and the error log), when it does not.
    bool start(const ApacheOptions &options, QString *error);
    // Stops httpd and with it the FastCGI processes.
    void stop();
    QString errorLog() const;

private:
    ApacheOptions options_;
    QProcess process_;
};

// For a process that shares the embedded database with the FastCGI processes of the httpd it starts: as root
// (httpd serves nothing as root) the process becomes "nobody", and the database engine's lock folder becomes
// a private one (FIREBIRD_LOCK, removed at exit) that the configuration hands on to the FastCGI processes.
// Call it before anything else runs, from a function marked [[gnu::constructor]].
void prepareProcessForApache();

struct HttpAnswer {
    int status = 0;  // 0: no answer
    QByteArray contentType;
    QByteArray body;
};

// One HTTP/1.0 request on a new connection to 127.0.0.1:port, from `sourceAddress` when one is given;
// waits at most 60 s.
HttpAnswer httpRequest(quint16 port, const QByteArray &method, const QByteArray &path,
                       const QByteArray &body = {}, const char *sourceAddress = nullptr);

}  // namespace qxs::collector::testing
