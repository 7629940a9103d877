// TcxMoedaEdit: the cash-register keys, the length limit, the sign, the popup calculator, the colour of
// negative amounts, and the display text of its properties object.
#include "utility/components/currency_calc_edit.h"

#include <QLineEdit>

#include "component_form.h"
#include "rtl/errors.h"
#include "rtl/format_settings.h"
#include "testsupport/screenshot.h"

using namespace qxs::utility;
using MoedaForm = qxs::utility::testing::ComponentForm<TcxMoedaEdit>;

namespace {

// Keys go to the inner line edit and the focus is checked there, while text, value and colour are
// read from the control around it.
QLineEdit *editor(TcxMoedaEdit *c) {
    return c->lineEdit();
}

}  // namespace

// Each digit pushes the amount one place to the left, so the decimal comma is never typed: 1 gives
// 0,01, then 2 gives 0,12, then 3 gives 1,23.
TEST_F(MoedaForm, DigitsEnterAtTheRightAsCents) {
    EXPECT_EQ(control->text(), "0,00");
    enter();
    // The cursor goes to the end with nothing selected; with the whole text selected the first
    // digit would start a new amount instead of extending the old one.
    editor(control)->end(false);
    QStringList seen;
    for (const char *k : {"1", "2", "3"}) {
        QTest::keyClicks(editor(control), k);
        seen << control->text();
    }
    EXPECT_EQ(seen, QStringList({"0,01", "0,12", "1,23"}));
    EXPECT_DOUBLE_EQ(control->value(), 1.23);

    // The selected 1,23 is replaced as a whole: appending the 5 would have given 12,35. Backspace
    // then shifts the digits back to the right, from 0,05 to 0,00.
    editor(control)->selectAll();
    QTest::keyClicks(editor(control), "5");
    EXPECT_EQ(control->text(), "0,05");  // a new amount
    QTest::keyClick(editor(control), Qt::Key_Backspace);
    EXPECT_EQ(control->text(), "0,00");
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(MoedaForm, StopsTakingDigitsPastTheLimitButBackspaceAlwaysWorks) {
    for (const auto &[symbol, limit] : {std::pair{false, 19}, std::pair{true, 22}}) {
        control->SetSimboloMoeda(symbol);
        control->setValue(0);
        enter();
        editor(control)->end(false);
        for (int i = 0; i < 25; ++i) {
            const QString before = control->text();
            QTest::keyClicks(editor(control), "1");
            // Comparing the two conditions checks both directions: a digit must change the text up
            // to the limit and must leave it alone beyond it.
            EXPECT_EQ(control->text() != before, before.size() <= limit) << before.toStdString();
        }
        const QString full = control->text();
        EXPECT_GT(full.size(), limit);
        QTest::keyClick(editor(control), Qt::Key_Backspace);
        EXPECT_LT(control->text().size(), full.size());
        EXPECT_EQ(control->text().startsWith("R$ "), symbol);
    }
}

// The same key is first ignored and then, once AceitaNegativo is set, turns the sign on and off
// again; the colour has to follow the sign both ways.
TEST_F(MoedaForm, DotTogglesTheSignOnlyWhenNegativesAreAccepted) {
    control->setValue(12.34);
    enter();
    QTest::keyClicks(editor(control), ".");
    EXPECT_EQ(control->text(), "12,34");
    control->setProperty("AceitaNegativo", true);
    QTest::keyClicks(editor(control), ".");
    EXPECT_EQ(control->text(), "-12,34");
    EXPECT_EQ(control->textColor(), QColor(255, 0, 0));
    QTest::keyClicks(editor(control), ".");
    EXPECT_EQ(control->text(), "12,34");
    EXPECT_EQ(control->textColor(), QColor(0, 0, 0));
}

// The key hands the current amount to the calculator as the left operand, so typing 20 and Enter
// computes 12,34 - 20. The edit's own value stays untouched until Enter closes the popup.
TEST_F(MoedaForm, MinusOpensThePopupWithTheSubtractionStarted) {
    control->setValue(12.34);
    enter();
    QTest::keyClicks(editor(control), "-");
    ASSERT_TRUE(control->isPopupVisible());
    EXPECT_EQ(control->value(), 12.34);  // never negative from the key
    QTest::keyClicks(control->popupCalculator(), "20");
    qxs::testing::saveScreenshot("TcxMoedaEdit", {&form, control->popupWindow()});
    QTest::keyClick(control->popupCalculator(), Qt::Key_Enter);
    EXPECT_FALSE(control->isPopupVisible());
    EXPECT_EQ(control->text(), "7,66");  // -7,66 comes back positive

    // The calculation goes on from the 7,66 left by the previous one: 7,66 - 10 is -2,34, and the
    // sign is now kept because negatives are accepted.
    control->setProperty("AceitaNegativo", true);
    QTest::keyClicks(editor(control), "-");
    QTest::keyClicks(control->popupCalculator(), "10");
    QTest::keyClick(control->popupCalculator(), Qt::Key_Enter);
    EXPECT_EQ(control->text(), "-2,34");
    EXPECT_EQ(control->textColor(), QColor(255, 0, 0));

    // Dividing -2,34 by 0 leaves the calculator without a number, and the red of the negative
    // amount must go together with it.
    QTest::keyClicks(editor(control), "/");
    QTest::keyClicks(control->popupCalculator(), "0");
    QTest::keyClick(control->popupCalculator(), Qt::Key_Enter);
    EXPECT_EQ(control->text(), "0,00");  // "Error" gives 0
    EXPECT_EQ(control->textColor(), QColor(0, 0, 0));
}

TEST_F(MoedaForm, EscDeleteAndBackspaceInAnEmptyEditorGiveZero) {
    enter();
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Delete}) {
        // The amount is set again for each key, so that the second key does not pass merely
        // because the first one already gave zero.
        control->setValue(45.6);
        QTest::keyClick(editor(control), key);
        EXPECT_EQ(control->text(), "0,00");
        EXPECT_EQ(control->value(), 0);
    }
    // An empty text has no digit for Backspace to remove; the key must still bring back a
    // well-formed zero and raise no dialog.
    editor(control)->setText(QString());
    QTest::keyClick(editor(control), Qt::Key_Backspace);
    EXPECT_EQ(control->value(), 0);
    EXPECT_EQ(control->text(), "0,00");
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(MoedaForm, AnEditDestroyedWithItsPopupOpenGoesQuietly) {
    auto *edit = new TcxMoedaEdit(&form);
    form.layout()->addWidget(edit);
    edit->setFocus();
    QApplication::processEvents();
    edit->DropDown();
    ASSERT_TRUE(edit->isPopupVisible());
    delete edit;
    // Events still queued when the edit was deleted are delivered here, and none of them may end
    // in an error dialog.
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST(TcxCurrencyCalcProperties, PrepareDisplayValue) {
    struct Row {
        const char *format;
        int precision;
        bool scientific;
        bool thousands;
        QVariant value;
        const char *text;
    };
    // A display format decides grouping and decimals by itself: ",0.00" groups 1234.5 although
    // useThousandSeparator is false. With an empty format the precision and the two flags apply.
    // Null and an empty string both show as empty text, not as zero.
    const Row rows[] = {
        {",0.00", 0, false, false, 1234.5, "1.234,50"},
        {"", 0, false, false, 1234.5, "1234,5"},
        {"", 0, false, true, -1234567.25, "-1.234.567,25"},
        {"", 0, false, false, 1.0 / 3, "0,333333333333333"},  // precision 0 counts as 15
        {"", 4, false, false, 1.0 / 3, "0,3333"},
        {"", 4, true, false, 1500.0, "1,5E+3"},              // trailing zeros of the mantissa trimmed
        {"", 4, true, true, 1500.0, "1,5E+3"},               // no grouping in scientific format
        {"", 0, false, false, QVariant(), ""},
        {",0.00", 0, false, false, QVariant(QString()), ""},
    };
    for (const Row &r : rows) {
        TcxCurrencyCalcProperties p;
        p.displayFormat = QString::fromUtf8(r.format);
        p.precision = r.precision;
        p.scientificFormat = r.scientific;
        p.useThousandSeparator = r.thousands;
        EXPECT_EQ(p.PrepareDisplayValue(r.value), QString::fromUtf8(r.text)) << r.format << " " << r.precision;
    }
}

// The properties' own display format is the currency of the format settings (symbol, its place, the negative
// form, the decimals), whatever the process locale.
TEST(CurrencyCalcProperties, TheDefaultDisplayFormatIsTheSettingsCurrency) {
    struct Case {
        const char *symbol;
        int format, negative, decimals;
        const char *displayFormat;
        double value;
        const char *shown;
    };
    // Each case carries one place of the symbol through both halves of the format: before the
    // number with a space, before it without one, and after it with a space. The last case puts
    // negatives in parentheses, so -7 with no decimals reads (7 €).
    const Case cases[] = {
        {"R$", 2, 9, 2, "\"R$\" ,0.00;-\"R$\" ,0.00", -1234.5, "-R$ 1.234,50"},
        {"US$", 0, 1, 3, "\"US$\",0.000;-\"US$\",0.000", 1234.5, "US$1.234,500"},
        {"€", 3, 15, 0, ",0 \"€\";(,0 \"€\")", -7, "(7 €)"},
    };
    // The format settings are shared by the whole process, so they are kept here and put back
    // after the loop; otherwise later tests would format with the last case's euro.
    const qxs::rtl::FormatSettings before = qxs::rtl::formatSettings();
    for (const Case &c : cases) {
        qxs::rtl::FormatSettings settings = qxs::rtl::brazilianFormatSettings();
        settings.currencyString = QString::fromUtf8(c.symbol);
        settings.currencyFormat = c.format;
        settings.negCurrFormat = c.negative;
        settings.currencyDecimals = c.decimals;
        qxs::rtl::setFormatSettings(settings);
        // A new object for each case, made after the settings have changed, since the default
        // format under test comes from them.
        const TcxCurrencyCalcProperties properties;
        EXPECT_EQ(properties.displayFormat, QString::fromUtf8(c.displayFormat)) << c.symbol;
        EXPECT_EQ(properties.PrepareDisplayValue(c.value), QString::fromUtf8(c.shown)) << c.symbol;
    }
    qxs::rtl::setFormatSettings(before);
}

TEST(CurrencyCalcProperties, ValidateDisplayValueClearsTheErrorBeforeOnValidate) {
    TcxCurrencyCalcProperties properties;
    QVariant shown(QStringLiteral("12,34"));
    QString errorText;
    // Starting from true shows that the call itself resets the flag; with no handler assigned
    // nothing sets it again.
    bool error = true;
    properties.ValidateDisplayValue(shown, errorText, error, nullptr);
    EXPECT_FALSE(error);
    // The handler gets value, text and flag by reference, and what it writes comes back to the
    // caller.
    properties.OnValidate = [](QObject *, QVariant &value, QString &text, bool &failed) {
        failed = value.toString() == "12,34";
        text = QStringLiteral("Valor acima do limite");
    };
    properties.ValidateDisplayValue(shown, errorText, error, nullptr);
    EXPECT_TRUE(error);
    EXPECT_EQ(errorText, "Valor acima do limite");
}

TEST_F(MoedaForm, OnValidateChecksTheAmountWhenTheEditIsLeftOrEnterIsPressed) {
    QStringList checked;
    // The handler sees the shown text in value, while the control's value already holds the new
    // amount. It fills the text even for accepted amounts, so the empty dialog list after the
    // first leave shows that only the flag causes a report.
    control->Properties()->OnValidate = [&](QObject *edit, QVariant &value, QString &text, bool &error) {
        checked << value.toString();
        EXPECT_EQ(edit, control);
        error = control->value() > 1000;
        text = QStringLiteral("Valor acima do limite de R$ 1.000,00");
    };
    enter();
    editor(control)->end(false);
    QTest::keyClicks(editor(control), "1234");
    leave();
    EXPECT_EQ(checked, QStringList({"12,34"}));
    EXPECT_TRUE(dialogs.isEmpty());

    enter();
    editor(control)->end(false);
    // The new digits extend the amount kept from before: 12,34 becomes 1.234,56, which is above
    // 1000 and fails.
    QTest::keyClicks(editor(control), "56");
    QTest::keyClick(editor(control), Qt::Key_Return);
    ASSERT_EQ(checked.size(), 2);
    EXPECT_EQ(checked.last(), "1.234,56");
    EXPECT_EQ(dialogs, QStringList({"Erro: Valor acima do limite de R$ 1.000,00"}));

    leave();
    // Another run of the event loop, so that the focus has settled before it is checked.
    QApplication::processEvents();
    EXPECT_EQ(dialogs.size(), 2);
    EXPECT_TRUE(editor(control)->hasFocus()) << "a failed text keeps the focus";
    control->Properties()->OnValidate = nullptr;  // it writes into this test's locals
}
