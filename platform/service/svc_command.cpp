/*
 * Implements a command line that mimics several Windows service tools on top of ServiceControl.
 * runSvcCommand picks a handler by the first word and passes it the remaining words and a shared
 * Context. Handlers check their arguments before they act, run service operations through attempt,
 * which turns exceptions into printed errors, and return the process exit code: success, failure
 * or wrong usage.
 */
#include "service/svc_command.h"

#include <signal.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "rtl/text.h"
#include "service/process_list.h"
#include "service/service_control.h"

namespace qxs::service {
namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsage = 2;
constexpr std::chrono::milliseconds kForcedEndWait{10000};

const char *const kUsageText =
    "uso: qxs-svc sc start|stop|query|pause|continue|delete <serviço>\n"
    "     qxs-svc net start|stop|pause|continue <serviço>\n"
    "     qxs-svc taskkill [/F] [/T] /IM <imagem> | /PID <pid> ...\n"
    "     qxs-svc iisreset [/start|/stop|/restart]\n"
    "     qxs-svc regsvr32 [/s] [/u] <biblioteca>\n"
    "     qxs-svc find <texto>\n"
    "     qxs-svc boot | shutdown\n";

// Accepts the spellings found in batch files: "NET.EXE" and "net" both give "net". Lowering comes
// first so that the suffix test matches in any case.
QString verbOf(const QString &word) {
    QString verb = rtl::lowerAscii(word);
    if (verb.endsWith(QLatin1String(".exe"))) verb.chop(4);
    return verb;
}

// Holds references to the caller's streams, so it must not outlive them; one ServiceControl serves
// the whole command.
struct Context {
    QTextStream &out;
    QTextStream &err;
    ServiceControl control;
};

int usage(Context &c) {
    c.err << kUsageText;
    return kUsage;
}

// Runs one service operation, printing its error the way the tools do.
int attempt(Context &c, const std::function<void()> &operation) {
    // ServiceError is caught first because it carries a code to print; other standard exceptions
    // have just their text. Either way the caller gets kFailure and may go on with the next
    // service.
    try {
        operation();
        return kSuccess;
    } catch (const ServiceError &error) {
        c.err << "ERRO " << static_cast<int>(error.code()) << ": " << error.message() << '\n';
    } catch (const std::exception &error) {
        c.err << "ERRO: " << QString::fromUtf8(error.what()) << '\n';
    }
    return kFailure;
}

void printStatus(Context &c, const ServiceStatus &status) {
    c.out << "SERVICE_NAME: " << status.name << '\n'
          << "        STATE              : " << static_cast<int>(status.state) << "  "
          << stateName(status.state) << '\n'
          << "        PID                : " << status.pid << '\n';
}

// Takes exactly an action and a service name. Query and delete are handled apart because the
// remaining actions share one pattern: do it, then print the status.
int sc(Context &c, const QStringList &args) {
    if (args.size() != 2) return usage(c);
    const QString action = rtl::lowerAscii(args[0]);
    const QString &name = args[1];
    if (action == QLatin1String("query")) return attempt(c, [&] { printStatus(c, c.control.query(name)); });
    if (action == QLatin1String("delete"))
        return attempt(c, [&] {
            ServiceTable table = c.control.table();
            if (!table.uninstall(c.control.entry(name).name))
                throw ServiceError(ServiceErrorCode::DoesNotExist, "O serviço " + name + " não existe.");
            c.out << "[SC] DeleteService ÊXITO\n";
        });
    // The keys are lower case to match the lowered action. The lambdas capture by reference, which
    // holds because they run before this function returns.
    const std::map<QString, std::function<void()>> actions = {
        {"start", [&] { c.control.start(name); }},
        {"stop", [&] { c.control.stop(name); }},
        {"pause", [&] { c.control.pause(name); }},
        {"continue", [&] { c.control.resume(name); }},
    };
    const auto found = actions.find(action);
    if (found == actions.end()) return usage(c);
    return attempt(c, [&] {
        // An action that throws skips the status, so the output then has the error alone.
        // Otherwise the state is queried afresh, after the action.
        found->second();
        printStatus(c, c.control.query(name));
    });
}

// Start and stop use the waiting calls, so the success line is printed after they return; an
// exception goes to attempt instead.
int net(Context &c, const QStringList &args) {
    if (args.size() != 2) return usage(c);
    const QString action = rtl::lowerAscii(args[0]);
    const QString &name = args[1];
    if (action == QLatin1String("start"))
        return attempt(c, [&] {
            c.control.startAndWait(name);
            c.out << "O serviço " << name << " foi iniciado com êxito.\n";
        });
    if (action == QLatin1String("stop"))
        return attempt(c, [&] {
            c.control.stopAndWait(name);
            c.out << "O serviço " << name << " foi finalizado com êxito.\n";
        });
    if (action == QLatin1String("pause")) return attempt(c, [&] { c.control.pause(name); });
    if (action == QLatin1String("continue")) return attempt(c, [&] { c.control.resume(name); });
    return usage(c);
}

// Reads all options before it signals anything, so a wrong option late in the line ends in usage
// with no process touched. Images are handled before pids, whatever their order on the line. One
// failure does not stop the rest, but it makes the final result kFailure.
int taskkill(Context &c, const QStringList &args) {
    bool force = false;
    QStringList images, pids;
    for (int i = 0; i < args.size(); ++i) {
        const QString option = rtl::upperAscii(args[i]);
        if (option == QLatin1String("/F"))
            force = true;
        else if (option == QLatin1String("/T"))
            continue;  // the process tree: our services start no children that must go with them
        else if (option == QLatin1String("/IM") && i + 1 < args.size())
            images << args[++i];
        else if (option == QLatin1String("/PID") && i + 1 < args.size())
            pids << args[++i];
        else
            return usage(c);
    }
    if (images.isEmpty() && pids.isEmpty()) return usage(c);
    const int signal = force ? SIGKILL : SIGTERM;
    int result = kSuccess;
    // A forced end is told once the process is gone: a killed process takes a moment to be torn down, and a
    // service start right after (a restart script's next line) would find it still running.
    const auto gone = [&](qint64 pid) {
        // Without /F this is true at once, so the success line then means that SIGTERM was sent,
        // not that the process has ended.
        return !force || waitFor([pid] { return !processInfo(pid).has_value(); }, kForcedEndWait);
    };
    const auto end = [&](qint64 pid, const QString &name) {
        // The wait is skipped when the signal could not be sent. With /F, a process still listed
        // after 10000 ms counts as a failure.
        if (signalProcess(pid, signal) && gone(pid)) {
            c.out << "ÊXITO: o processo \"" << name << "\" com PID " << pid << " foi finalizado.\n";
        } else {
            c.err << "ERRO: não foi possível finalizar o processo com PID " << pid << ".\n";
            result = kFailure;
        }
    };
    for (const QString &image : images) {
        std::vector<qint64> found = processesByImage(image);
        // Keeps the command from ending itself when its own image name is given. If it was the
        // only match, the image is reported as not found.
        std::erase(found, static_cast<qint64>(::getpid()));
        if (found.empty()) {
            c.err << "ERRO: o processo \"" << image << "\" não foi encontrado.\n";
            result = kFailure;
        }
        for (const qint64 pid : found) end(pid, image);
    }
    for (const QString &text : pids) {
        const auto pid = parsePid(text);
        // Text that is no pid and a pid with no process both end up empty here and get the same
        // message.
        const auto process = pid ? processInfo(*pid) : std::nullopt;
        if (!process) {
            c.err << "ERRO: o processo \"" << text << "\" não foi encontrado.\n";
            result = kFailure;
            continue;
        }
        end(*pid, process->imageName);
    }
    return result;
}

int iisreset(Context &c, const QStringList &args) {
    if (args.size() > 1) return usage(c);
    // No option means a restart, which passes both conditions below: it stops and then starts,
    // while /start and /stop each fail one of them.
    const QString option = args.isEmpty() ? QStringLiteral("/restart") : rtl::lowerAscii(args[0]);
    if (option != QLatin1String("/start") && option != QLatin1String("/stop") &&
        option != QLatin1String("/restart"))
        return usage(c);
    const auto web = c.control.table().webServer();
    if (!web) {
        c.err << "ERRO: nenhum servidor web está cadastrado na tabela de serviços.\n";
        return kFailure;
    }
    return attempt(c, [&] {
        if (option != QLatin1String("/start")) {
            // A server already stopped is not stopped again, yet the line below is still printed.
            // If the stop throws, attempt ends the operation and the start is not tried.
            if (c.control.query(web->name).state != ServiceState::Stopped) c.control.stopAndWait(web->name);
            c.out << "Servidor web " << web->name << " parado.\n";
        }
        if (option != QLatin1String("/stop")) {
            c.control.startAndWait(web->name);
            c.out << "Servidor web " << web->name << " iniciado.\n";
        }
    });
}

int find(Context &c, const QStringList &args) {
    if (args.size() != 1) return usage(c);
    const auto found = c.control.table().find(args[0]);
    if (!found) {
        c.err << "ERRO 1060: nenhum serviço tem um nome que contenha " << args[0] << ".\n";
        return kFailure;
    }
    c.out << found->name << '\n';
    return kSuccess;
}

// Starts the automatic services in table order. One that fails is reported and the loop goes on,
// so the exit code tells whether every attempted start succeeded.
int boot(Context &c, const QStringList &args) {
    if (!args.isEmpty()) return usage(c);
    int result = kSuccess;
    for (const ServiceEntry &entry : c.control.table().entries()) {
        if (entry.startType != StartType::Automatic) continue;
        // A service that is not stopped is passed over, so boot can be repeated. External entries
        // skip this query and get their start on every run.
        if (!entry.isExternal() && c.control.query(entry.name).state != ServiceState::Stopped) continue;
        if (attempt(c, [&] { c.control.start(entry.name); }) == kSuccess)
            c.out << "Serviço " << entry.name << " iniciado.\n";
        else
            result = kFailure;
    }
    return result;
}

// Works in two passes: all services are asked to stop first, and the waiting comes after. They
// shut down side by side, so a slow one does not delay the request to the next.
int shutdown(Context &c, const QStringList &args) {
    if (!args.isEmpty()) return usage(c);
    int result = kSuccess;
    std::vector<ServiceStatus> stopping;
    for (const ServiceEntry &entry : c.control.table().entries()) {
        if (entry.isExternal()) continue;
        // Taken before the stop so that the pid is at hand for the second pass. A pid of 0 means
        // there is no process to wait for.
        const ServiceStatus status = c.control.query(entry.name);
        if (status.pid == 0) continue;
        if (attempt(c, [&] { c.control.stop(entry.name); }) == kSuccess)
            stopping.push_back(status);
        else
            result = kFailure;
    }
    for (const ServiceStatus &status : stopping) {
        // The limit applies to each service in turn, counted from when its own wait begins, so the
        // later ones have had longer in total.
        if (waitFor([&] { return !processInfo(status.pid).has_value(); }, kStopWait)) {
            c.out << "Serviço " << status.name << " parado.\n";
        } else {
            c.err << "ERRO 1053: o serviço " << status.name << " não parou em tempo hábil.\n";
            result = kFailure;
        }
    }
    return result;
}

}  // namespace

// The first argument is the tool's name, not the path of this program. An empty list or an unknown
// name prints the usage text.
int runSvcCommand(const QStringList &arguments, QTextStream &out, QTextStream &err) {
    Context c{out, err, ServiceControl()};
    if (arguments.isEmpty()) return usage(c);
    const QString verb = verbOf(arguments[0]);
    const QStringList rest = arguments.mid(1);
    if (verb == QLatin1String("sc")) return sc(c, rest);
    if (verb == QLatin1String("net")) return net(c, rest);
    if (verb == QLatin1String("taskkill")) return taskkill(c, rest);
    if (verb == QLatin1String("iisreset")) return iisreset(c, rest);
    // Accepted so that scripts with this line carry on; nothing is registered and the arguments
    // are not looked at.
    if (verb == QLatin1String("regsvr32")) return kSuccess;
    if (verb == QLatin1String("find")) return find(c, rest);
    if (verb == QLatin1String("boot")) return boot(c, rest);
    if (verb == QLatin1String("shutdown")) return shutdown(c, rest);
    return usage(c);
}

}  // namespace qxs::service
