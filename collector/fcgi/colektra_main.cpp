// Colektra: the collector as a FastCGI program that the web server runs (Apache httpd through mod_fcgid;
// see deploy/colektra.conf). The web server starts as many processes as it needs; each answers one
// request at a time. The module's folder (ini file, senhabd.dat, logs, captures) is the program's own,
// or QXS_MODULE_DIR when the web server passes one.
#include <fcgiapp.h>
#include <pthread.h>
#include <signal.h>

#include <QByteArray>
#include <QCoreApplication>
#include <cstdio>

#include "collector/web_module.h"
#include "common/ferrix_client.h"
#include "common/module_info.h"
#include "files/file_version.h"
#include "settings/format_settings_key.h"

QXS_FILE_VERSION(1, 0, 0, 4);

namespace {

using qxs::collector::HttpRequest;
using qxs::collector::HttpResponse;

QString parametro(const FCGX_Request &request, const char *name) {
    const char *value = FCGX_GetParam(name, request.envp);
    return value ? QString::fromUtf8(value) : QString();
}

QByteArray corpo(FCGX_Request &request) {
    QByteArray body;
    char buffer[65536];
    int n = 0;
    while ((n = FCGX_GetStr(buffer, int(sizeof buffer), request.in)) > 0) body.append(buffer, n);
    return body;
}

const char *motivo(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 403:
            return "Forbidden";
        case 500:
            return "Internal Server Error";
        default:
            return "";
    }
}

void responde(FCGX_Request &request, const HttpResponse &response) {
    FCGX_FPrintF(request.out, "Status: %d %s\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n",
                 response.status, motivo(response.status), response.contentType.constData(),
                 int(response.body.size()));
    FCGX_PutStr(response.body.constData(), int(response.body.size()), request.out);
}

// The web server ends an idle or surplus process with SIGTERM: the request in hand is finished and no new
// one is taken. The database client installs a handler of its own when it first connects, so ours is put
// back after every request.
pthread_t linhaDoHost;

extern "C" void aoTerminar(int) {
    FCGX_ShutdownPending();
    if (!pthread_equal(pthread_self(), linhaDoHost)) pthread_kill(linhaDoHost, SIGTERM);
}

void instalaTerminacao() {
    struct sigaction acao = {};
    acao.sa_handler = aoTerminar;
    sigemptyset(&acao.sa_mask);
    acao.sa_flags = 0;  // no restart: the pending accept returns
    sigaction(SIGTERM, &acao, nullptr);
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (const QString erro = qxs::settings::applyMachineFormatSettings(); !erro.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(erro));
    if (FCGX_Init() != 0 || FCGX_IsCGI()) {
        std::fprintf(stderr,
                     "Colektra: started by the web server through FastCGI (see deploy/colektra.conf)\n");
        return 1;
    }
    qxs::collector::ModuleProfile profile;
    profile.folder = qxs::collector::pastaDoModulo();
    profile.version = qxs::common::VersaoArquivo();
    profile.biblioteca = {qxs::common::numStr, qxs::common::isNumber};
    qxs::collector::WebModule module(profile);

    linhaDoHost = pthread_self();
    instalaTerminacao();
    FCGX_Request request;
    FCGX_InitRequest(&request, 0, 0);
    while (FCGX_Accept_r(&request) >= 0) {
        HttpRequest http{parametro(request, "REQUEST_METHOD"), parametro(request, "PATH_INFO"),
                         parametro(request, "REMOTE_ADDR"), corpo(request)};
        responde(request, module.handle(http));
        FCGX_Finish_r(&request);
        instalaTerminacao();
    }
    return 0;
}
