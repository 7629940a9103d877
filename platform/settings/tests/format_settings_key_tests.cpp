/*
 * Checks how number and date settings stored under one machine key reach the conversion functions.
 * Values are written through Registry, then either read into a separate FormatSettings or applied
 * to the process, and the rtl conversions show the effect. Both the key and the applied settings
 * outlive a test, so the fixture resets them.
 */
#include <gtest/gtest.h>

#include "rtl/convert.h"
#include "rtl/datetime.h"
#include "rtl/float_format.h"
#include "settings/format_settings_key.h"
#include "settings/registry.h"

namespace qxs::settings {
namespace {

class FormatSettingsKey : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a bad value or changed separator does not leak into
    // the next test.
    void TearDown() override {
        Registry(Hive::Machine).deleteKey(kFormatSettingsKey);
        rtl::setFormatSettings(rtl::brazilianFormatSettings());
    }
};

TEST_F(FormatSettingsKey, WithoutTheKeyTheSettingsAreBrazilian) {
    const rtl::FormatSettings s = formatSettingsFromMachine();
    EXPECT_EQ(s.dateSeparator, QChar('/'));
    EXPECT_EQ(s.shortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(s.decimalSeparator, QChar(','));
    EXPECT_EQ(s.thousandSeparator, QChar('.'));
    EXPECT_EQ(s.twoDigitYearCenturyWindow, 50);
}

// The four values reach the conversions only through applyMachineFormatSettings; writing the key
// alone does not alter the process's settings.
TEST_F(FormatSettingsKey, TheKeysValuesChangeWhatTheReadersAndWritersUse) {
    Registry machine(Hive::Machine);
    machine.writeString(kFormatSettingsKey, "DateSeparator", "-");
    machine.writeString(kFormatSettingsKey, "ShortDateFormat", "yyyy-mm-dd");
    machine.writeString(kFormatSettingsKey, "DecimalSeparator", ".");
    machine.writeString(kFormatSettingsKey, "ThousandSeparator", ",");
    EXPECT_EQ(applyMachineFormatSettings(), "");

    EXPECT_EQ(rtl::strToDate("2024-03-05"), rtl::encodeDate(2024, 3, 5));
    EXPECT_EQ(rtl::dateToStr(rtl::encodeDate(2024, 3, 5)), "2024-03-05");
    EXPECT_EQ(rtl::floatToStr(1234.5L), "1234.5");
    EXPECT_EQ(rtl::formatFloat("#,##0.00", 1234.5L), "1,234.50");
    // What the key does not name stays Brazilian.
    EXPECT_EQ(rtl::formatSettings().timeSeparator, QChar(':'));
    EXPECT_EQ(rtl::formatSettings().longTimeFormat, "hh:nn:ss");
}

TEST_F(FormatSettingsKey, BadValuesAreRefusedWithTheirName) {
    Registry machine(Hive::Machine);
    machine.writeString(kFormatSettingsKey, "DecimalSeparator", ",,");
    EXPECT_THROW(formatSettingsFromMachine(), SettingsError);
    // The separator is repaired first, so that the next exception can only come from the window
    // value.
    machine.writeString(kFormatSettingsKey, "DecimalSeparator", ",");
    machine.writeInteger(kFormatSettingsKey, "TwoDigitYearCenturyWindow", 120);
    try {
        formatSettingsFromMachine();
        FAIL() << "a window of 120 was accepted";
    } catch (const SettingsError &e) {
        EXPECT_NE(std::string(e.what()).find("TwoDigitYearCenturyWindow"), std::string::npos);
    }
    // A bad value leaves the process's settings as they were and tells why.
    rtl::FormatSettings other = rtl::brazilianFormatSettings();
    // The point differs from both the Brazilian comma and the comma stored in the key, so finding
    // it afterwards proves that neither the defaults nor part of the key was applied.
    other.decimalSeparator = '.';
    rtl::setFormatSettings(other);
    EXPECT_TRUE(applyMachineFormatSettings().contains("TwoDigitYearCenturyWindow"));
    EXPECT_EQ(rtl::formatSettings().decimalSeparator, QChar('.'));
}

}  // namespace
}  // namespace qxs::settings
