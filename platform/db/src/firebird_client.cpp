#include "firebird_client.h"

#include "db/error.h"
#include "db/firebird.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <atomic>
#include <csignal>
#include <mutex>

// Under AddressSanitizer, LeakSanitizer (GCC 12's) misreads the dynamic thread-local storage that the
// Firebird engine plugin, loaded with dlopen by the client library, sets up: its tracer crashes at exit.
// The sanitizer therefore does not track __tls_get_addr in programs that link this layer (dynamic TLS of
// dlopen'ed modules goes unscanned; static TLS still is). Built in, so that every run of such a program
// gets it; the client library's own leaks at exit are suppressed in scripts/lsan.supp.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif

namespace qxs::db {

namespace detail {

namespace {

void pointFirebirdAtOurConfiguration() {
    if (qEnvironmentVariableIsSet("FIREBIRD")) return;
    const QString programFolder = QFileInfo(QFileInfo("/proc/self/exe").canonicalFilePath()).absolutePath();
    const QString folder = programFolder + "/firebird";
    if (QFile::exists(folder + "/firebird.conf")) qputenv("FIREBIRD", QFile::encodeName(folder));
}

}  // namespace

FirebirdClient &firebirdClient() {
    static FirebirdClient client = [] {
        pointFirebirdAtOurConfiguration();
        Firebird::IMaster *master = Firebird::fb_get_master_interface();
        return FirebirdClient{master, master->getUtilInterface(), master->getDispatcher()};
    }();
    return client;
}

namespace {

// The engine's codes that say the attachment is gone: the network failed, the server or database was
// shut down, or the connection was killed.
bool meansConnectionLost(intptr_t code) {
    switch (code) {
        case isc_network_error:
        case isc_net_read_err:
        case isc_net_write_err:
        case isc_lost_db_connection:
        case isc_conn_lost:
        case isc_att_shutdown:
        case isc_shutdown:
        case isc_bad_db_handle:
            return true;
        default:
            return false;
    }
}

// The client library's first call into its providers installs handlers of its own for SIGINT and
// SIGTERM, chained to the program's. They wake a thread of the library's that tries to shut the engine
// down on its own: in a program that ends on the signal itself, that thread runs into the program's
// exit (a crash at exit), and a program that left the signals to their default action no longer ends
// on them. The program's dispositions are therefore put back after that first call, and the signals
// reach only what the program set.
class StopSignalDispositions {
public:
    StopSignalDispositions() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], nullptr, &saved_[i]);
    }
    ~StopSignalDispositions() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &saved_[i], nullptr);
    }
    StopSignalDispositions(const StopSignalDispositions &) = delete;
    StopSignalDispositions &operator=(const StopSignalDispositions &) = delete;

private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM};
    struct sigaction saved_[std::size(kSignals)] {};
};

std::mutex g_firstEntry;
std::atomic<bool> g_entered{false};

}  // namespace

Firebird::IAttachment *enterDatabase(FirebirdStatus &status, const QString &database, const QByteArray &dpb,
                                     bool create) {
    const auto call = [&] {
        Firebird::IProvider *provider = firebirdClient().provider;
        const QByteArray name = database.toUtf8();
        const auto *block = reinterpret_cast<const unsigned char *>(dpb.constData());
        return create ? provider->createDatabase(&status, name.constData(), unsigned(dpb.size()), block)
                      : provider->attachDatabase(&status, name.constData(), unsigned(dpb.size()), block);
    };
    if (g_entered.load(std::memory_order_acquire)) return call();
    const std::lock_guard lock(g_firstEntry);
    if (g_entered.load(std::memory_order_relaxed)) return call();
    const StopSignalDispositions kept;
    // The handlers are in place once the call has entered the library, whether it then succeeds or not.
    struct Entered {
        ~Entered() { g_entered.store(true, std::memory_order_release); }
    } entered;
    return call();
}

void throwDbError(const Firebird::FbException &error) {
    char text[4096];
    firebirdClient().util->formatStatus(text, sizeof text, error.getStatus());
    const intptr_t *vector = error.getStatus()->getErrors();
    const qint64 code = vector[0] == isc_arg_gds ? qint64(vector[1]) : 0;
    bool lost = false, conflict = false;
    // The vector is a list of (argument type, value) pairs up to isc_arg_end; strings take one value.
    for (const intptr_t *v = vector; *v != isc_arg_end; v += (*v == isc_arg_cstring ? 3 : 2)) {
        if (*v != isc_arg_gds) continue;
        lost = lost || meansConnectionLost(v[1]);
        conflict = conflict || firebirdConflictCode(v[1]);
    }
    throw DbError(QString::fromUtf8(text).trimmed(), code, lost, conflict);
}

QByteArray firebirdConnectBlock(const QString &user, const QString &password, bool newDatabase) {
    FirebirdStatus status;
    Firebird::IXpbBuilder *dpb =
        firebirdClient().util->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertTag(&status, isc_dpb_utf8_filename);
    dpb->insertString(&status, isc_dpb_lc_ctype, "UTF8");
    dpb->insertInt(&status, isc_dpb_sql_dialect, 3);
    if (!user.isEmpty()) dpb->insertString(&status, isc_dpb_user_name, user.toUtf8().constData());
    if (!password.isEmpty()) dpb->insertString(&status, isc_dpb_password, password.toUtf8().constData());
    if (newDatabase) {
        dpb->insertInt(&status, isc_dpb_page_size, 16384);
        dpb->insertString(&status, isc_dpb_set_db_charset, "UTF8");
    }
    QByteArray block(reinterpret_cast<const char *>(dpb->getBuffer(&status)),
                     int(dpb->getBufferLength(&status)));
    dpb->dispose();
    return block;
}

}  // namespace detail

void createFirebirdDatabase(const QString &path, const QString &user, const QString &password) {
    try {
        detail::FirebirdStatus status;
        const QByteArray dpb = detail::firebirdConnectBlock(user, password, true);
        Firebird::IAttachment *attachment = detail::enterDatabase(status, path, dpb, true);
        attachment->detach(&status);
    } catch (const Firebird::FbException &error) {
        detail::throwDbError(error);
    }
}

}  // namespace qxs::db
