// The main() of every test program. Before any test runs, the settings root, the service state
// root and the drive root move into one temporary folder for this process, so that no test reads
// or writes the machine's real settings, and the Qt application object exists. A window test's
// application starts as the window programs start (Qt's texts in Portuguese, grids sized to what they
// hold), so the tests see what the programs show.
// The embedded database engine's lock folder moves there too (unless FIREBIRD_LOCK is set): the
// machine-wide one is shared by every program on the machine, and the engine keeps process ids in
// it, so a test run in another PID namespace (a container, `unshare --pid`) could make programs
// outside it wait for ever. No two test programs open one database file; the programs a test starts
// inherit the folder and share it with the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#ifdef QXS_TEST_GUI
#include <QApplication>

#include "widgets/application_setup.h"
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir roots(QDir::tempPath() + "/qxs-roots-XXXXXX");
    if (!roots.isValid()) {
        std::fprintf(stderr, "cannot create the temporary roots of the test under %s: %s\n",
                     qPrintable(QDir::tempPath()), qPrintable(roots.errorString()));
        return 2;
    }
    const QByteArray base = QFile::encodeName(roots.path());
    for (const char *name : {"QXS_SETTINGS_ROOT", "QXS_STATE_ROOT", "QXS_DRIVE_ROOT"}) {
        const QByteArray dir = base + "/" + name;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        setenv(name, dir.constData(), 1);
    }
    if (!std::getenv("FIREBIRD_LOCK")) setenv("FIREBIRD_LOCK", (base + "/firebird-lock").constData(), 1);
#ifdef QXS_TEST_GUI
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
#endif
    TestApplication app(argc, argv);
#ifdef QXS_TEST_GUI
    qxs::widgets::prepareApplication(app);
#endif
    return RUN_ALL_TESTS();
}
