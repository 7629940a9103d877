// The date families under the format settings: a time-stamp reader that leaves the settings of other threads
// alone, and the same rows under settings other than Brazilian (date separator "-", decimal point), which
// reach the library through the machine key FormatoRegional.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <atomic>
#include <thread>

#include "../sql/tests/qstring_printer.h"
#include "date_rows.h"
#include "rtl/format_settings.h"
#include "settings/format_settings_key.h"
#include "settings/registry.h"
#include "utility/date_arithmetic.h"
#include "utility/date_texts.h"

namespace qxs::utility::testing {
namespace {

const char kRaizDoPai[] = "QXS_DATAS_RAIZ_DO_PAI";
const int kRodadas = 5000;

// Date separator "-", decimal ".", grouping ",": what uses the settings changes, what writes a fixed "/" or
// ":" does not.
const std::vector<Caso> kCasosComOutraConfiguracao = {
    {"DataPMda", {.data = rtl::encodeDate(2024, 3, 5)}, "03-05-2024"},
    {"DataPMdaHms", {.data = rtl::encodeDateTime(2024, 3, 5, 13, 14, 15, 0)}, "03-05-2024 13:14:15"},
    {"DataPMa", {.data = rtl::encodeDate(2024, 3, 5)}, "03-2024"},
    {"DataPDm", {.data = rtl::encodeDate(2024, 3, 5)}, "05/03"},
    {"DmaPMda", {.texto = "5-1-24"}, "01-05-2024"},
    // no separator of these settings: the whole text is the year
    {"DmaPMda", {.texto = "5/1/24"}, "--5/1/24"},
    {"MdaPDma", {.texto = "01-05-2024"}, "05-01-2024"},
    {"DmaPAm", {.texto = "05-01-2024"}, "202401"},
    {"DmaPAmd", {.texto = "5-1-2024"}, "202415"},
    {"AmPDma", {.texto = "202403"}, "01-03-2024"},
    {"AmPMda", {.texto = ""}, "-01-"},
    {"DataPAmdF", {.texto = "05032024"}, "05-03-2024"},
    {"HoraPHmsF", {.texto = "101520"}, "10:15:20"},
    {"DataHoraStrToDateTime",
     {.texto = "2024-01-05T10:20:30", .texto2 = "yyyy-mm-dd"},
     "2024-01-05 10:20:30.000"},
    {"UltimoDiaStr", {.texto = "15-02-24"}, "29-02-2024"},
    {"PrimeiroDiaStr", {.texto = "15-02-2024"}, "01-02-2024"},
    {"MaPMesAno", {.texto = "03-2024"}, "Mar 2024"},
    // "/" is no separator here: the year is "/202"
    {"MaPMesAno", {.texto = "03/2024"}, kErroConversao},
    {"MesAnoPDma", {.texto = "FEV 24"}, "01-02-2024"},
    {"SegPHms", {.texto = "3661"}, "01:01:01"},
    {"FloatToTime", {.data = 8.3}, "1899-12-30 08:30:00.000"},
    {"FloatToTime", {.data = 8.05}, "1899-12-30 08:05:00.000"},
    {"TimeToFloat", {.data = rtl::encodeTime(17, 5, 0, 0)}, "17.05"},
};

void escreveOutraConfiguracao() {
    settings::Registry maquina(settings::Hive::Machine);
    maquina.writeString(settings::kFormatSettingsKey, "DateSeparator", "-");
    maquina.writeString(settings::kFormatSettingsKey, "ShortDateFormat", "dd-mm-yyyy");
    maquina.writeString(settings::kFormatSettingsKey, "DecimalSeparator", ".");
    maquina.writeString(settings::kFormatSettingsKey, "ThousandSeparator", ",");
}

TEST(DateSettings, ATimeStampReadInOneThreadLeavesTheSettingsOfAnotherAlone) {
    const rtl::DateTime esperado = rtl::encodeDateTime(2024, 1, 5, 10, 20, 30, 0);
    const Arg carimbo("2024-01-05T10:20:30"), formato("yyyy-mm-dd"), data("05/01/2024");
    std::atomic<int> falhas{0};
    std::thread leitor([&] {
        for (int i = 0; i < kRodadas; ++i) {
            if (dataHoraStrToDateTime("2024-01-05T10:20:30", "yyyy-mm-dd") != esperado) ++falhas;
            if (DLL_DataHoraStrToDateTime(&carimbo, &formato) != esperado) ++falhas;
        }
    });
    for (int i = 0; i < kRodadas; ++i) {
        if (ultimoDiaStr("05/01/2024") != "31/01/2024") ++falhas;
        FxTexto r;
        DLL_UltimoDiaStr(&r, &data);
        if (resultadoDe(r) != "31/01/2024") ++falhas;
    }
    leitor.join();
    EXPECT_EQ(falhas, 0);
    EXPECT_EQ(rtl::formatSettings().dateSeparator, QChar('/'));
    EXPECT_EQ(rtl::formatSettings().shortDateFormat, "dd/mm/yyyy");
    FxTexto r;
    DLL_DataPMda(&r, rtl::encodeDate(2024, 3, 5));
    EXPECT_EQ(resultadoDe(r), "03/05/2024");
}

// Runs one test of this program in a process of its own that sees this test's settings root; its output.
QString rodaNoFilho(const QString &teste) {
    QProcess filho;
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(kRaizDoPai, qEnvironmentVariable("QXS_SETTINGS_ROOT"));
    filho.setProcessEnvironment(ambiente);
    filho.setProcessChannelMode(QProcess::MergedChannels);
    filho.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DateSettings." + teste});
    if (!filho.waitForFinished(120000)) return QStringLiteral("the child did not finish");
    const QString saida = QString::fromLocal8Bit(filho.readAll());
    return filho.exitCode() == 0 && saida.contains("[  PASSED  ] 1 test") ? saida : "FAILED\n" + saida;
}

// In the child: takes the parent's settings root; false when the test runs by itself.
bool usaRaizDoPai() {
    const QByteArray raiz = qgetenv(kRaizDoPai);
    if (raiz.isEmpty()) return false;
    setenv("QXS_SETTINGS_ROOT", raiz.constData(), 1);
    return true;
}

// The library reads the machine key at its first call, so the rows run through the exports in a process of
// their own, started after the key was written under this test's settings root.
TEST(DateSettings, OtherSettingsThroughTheExportsComeFromTheMachineKey) {
    escreveOutraConfiguracao();
    const QString saida = rodaNoFilho("RowsUnderTheMachineKeyOfTheParent");
    EXPECT_FALSE(saida.startsWith("FAILED")) << saida.toStdString();
    settings::Registry(settings::Hive::Machine).deleteKey(settings::kFormatSettingsKey);
}

TEST(DateSettings, RowsUnderTheMachineKeyOfTheParent) {
    if (!usaRaizDoPai()) GTEST_SKIP() << "started by another test of DateSettings";
    // The C++ side takes the key as our programs do at start; the library takes it by itself at its first
    // call.
    ASSERT_EQ(settings::applyMachineFormatSettings(), "");
    confere(todasAsRotinas(), kCasosComOutraConfiguracao);
    rtl::setFormatSettings(rtl::brazilianFormatSettings());
}

// A bad value in the key keeps the library's Brazilian settings and says why on standard error.
TEST(DateSettings, ABadMachineKeyKeepsTheBrazilianSettings) {
    escreveOutraConfiguracao();
    settings::Registry(settings::Hive::Machine)
        .writeString(settings::kFormatSettingsKey, "DecimalSeparator", ",,");
    const QString saida = rodaNoFilho("BrazilianUnderTheBadMachineKeyOfTheParent");
    EXPECT_FALSE(saida.startsWith("FAILED")) << saida.toStdString();
    EXPECT_TRUE(saida.contains("Ferrix01: configuração regional brasileira mantida")) << saida.toStdString();
    EXPECT_TRUE(saida.contains("DecimalSeparator")) << saida.toStdString();
    settings::Registry(settings::Hive::Machine).deleteKey(settings::kFormatSettingsKey);
}

TEST(DateSettings, BrazilianUnderTheBadMachineKeyOfTheParent) {
    if (!usaRaizDoPai()) GTEST_SKIP() << "started by another test of DateSettings";
    const std::vector<Caso> casos = {
        {"DataPMda", {.data = rtl::encodeDate(2024, 3, 5)}, "03/05/2024"},
        {"UltimoDiaStr", {.texto = "15/02/24"}, "29/02/2024"},
        {"TimeToFloat", {.data = rtl::encodeTime(17, 5, 0, 0)}, "17.05"},
    };
    confere(todasAsRotinas(), casos);
}

}  // namespace
}  // namespace qxs::utility::testing
