#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <thread>

#include "common/module_info.h"
#include "files/file_version.h"
#include "qstring_printer.h"

QXS_FILE_VERSION(1, 0, 0, 4);

QString probeCaminhoModulo();
QString probeNomeArquivoIni();
QString probeVersaoArquivo();

using namespace qxs::common;

TEST(ModuleInfo, IniNameOfAModulePath) {
    struct Case {
        const char *module;
        const char *ini;
    };
    // Extensions match in any case and anywhere in the path: "C:\a.dll\b.Exe" has its folder
    // changed as well. A path without a known extension gets ".ini" appended.
    for (const Case &c : {
             Case{"C:\\Web\\Colektra.DLL", "C:\\Web\\Colektra.ini"},
             Case{"C:\\QxS\\Envidor.exe", "C:\\QxS\\Envidor.ini"},
             Case{"C:\\a.dll\\b.Exe", "C:\\a.ini\\b.ini"},
             Case{"/opt/qxs/Colektrix", "/opt/qxs/Colektrix.ini"},
             Case{"/opt/qxs/libFerrix01.so", "/opt/qxs/libFerrix01.ini"},
             Case{"/opt/qxs/Colektra", "/opt/qxs/Colektra.ini"},
         }) {
        EXPECT_EQ(NomeArquivoIniDoModulo(QString::fromUtf8(c.module)), QString::fromUtf8(c.ini)) << c.module;
    }
}

TEST(ModuleInfo, ProgramAnswersForItself) {
    EXPECT_EQ(CaminhoModulo(), QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(NomeArquivoIni(), CaminhoModulo() + QStringLiteral(".ini"));
    EXPECT_EQ(VersaoArquivo(), QStringLiteral("1.0.0.4"));
}

TEST(ModuleInfo, LibraryAnswersForItself) {
    const QString library = probeCaminhoModulo();
    EXPECT_TRUE(library.endsWith(QStringLiteral("/libcommon_module_probe.so"))) << library.toStdString();
    EXPECT_TRUE(QFileInfo(library).isAbsolute());
    EXPECT_TRUE(QFileInfo::exists(library));
    EXPECT_TRUE(probeNomeArquivoIni().endsWith(QStringLiteral("/libcommon_module_probe.ini")));
    EXPECT_EQ(probeVersaoArquivo(), QStringLiteral("2.1.0.7"));
}

TEST(ModuleInfo, LiberaMemoriaProcessesEventsOnlyOnTheApplicationThread) {
    int ran = 0;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&ran] { ++ran; }, Qt::QueuedConnection);
    // Joining first means the worker has finished before ran is read. The queued call must still
    // be waiting then.
    std::thread([] { LiberaMemoria(); }).join();
    EXPECT_EQ(ran, 0);
    LiberaMemoria();
    EXPECT_EQ(ran, 1);
}
