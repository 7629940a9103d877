// The calculator engine, the calculator dialog driven by keys, and the calculator edit with its popup.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "testsupport/screenshot.h"
#include "widgets/calc_edit.h"
#include "widgets/calculator_dialog.h"
#include "widgets/calculator_panel.h"

using namespace qxs::widgets;

// Feeds each row's keys to a fresh engine and compares the display, so no row depends on the one
// before.
TEST(CalculatorEngine, WorksOutTypedSequences) {
    struct Row {
        const char *keys;
        const char *display;
    };
    // Operations run from left to right without precedence: "2+3*4=" is 5*4 = 20. A second
    // operator works out the waiting one, so "8/2-" already shows 4. A second comma is ignored, a
    // period also counts as the decimal separator, and a digit after an error starts a new number.
    const Row rows[] = {
        {"12+3=", "15"},       {"1,5*2=", "3"},      {"9-12=", "-3"},   {"2+3*4=", "20"},
        {"7/0=", "Error"},     {"7/0=5", "5"},       {"1,,5", "1,5"},   {"8/", "8"},
        {"8/2", "2"},          {"8/2-", "4"},        {"5=", "5"},       {".5+1=", "1,5"},
    };
    for (const Row &r : rows) {
        CalculatorEngine engine;
        for (const QChar c : QString::fromUtf8(r.keys)) engine.key(c);
        EXPECT_EQ(engine.display(), QString::fromUtf8(r.display)) << r.keys;
    }
    CalculatorEngine engine;
    engine.key('7');
    engine.key('/');
    engine.key('0');
    engine.equals();
    EXPECT_TRUE(engine.hasError());
    EXPECT_EQ(engine.value(), 0);
    // A value set from outside ends the error state left by 7/0, and the next operator works on
    // it: 12.34 - 20 = -7.66.
    engine.setValue(12.34);
    engine.key('-');
    engine.key('2');
    engine.key('0');
    engine.equals();
    EXPECT_DOUBLE_EQ(engine.value(), -7.66);
    // Digits after equals() begin a new number instead of extending the result: 45, less its last
    // digit, is 4.
    engine.key('4');
    engine.key('5');
    engine.backspace();
    EXPECT_EQ(engine.display(), "4");
    EXPECT_FALSE(engine.key('x'));
}

TEST(CalculatorDialog, KeysGiveTheAcceptedDisplayAndEscCancels) {
    const auto drive = [](const QString &keys, Qt::Key last) {
        // execute() blocks in the dialog's own event loop, so the keys are queued beforehand and
        // run once the dialog is the active modal window.
        QTimer::singleShot(0, [keys, last] {
            auto *dialog = qobject_cast<CalculatorDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            QTest::keyClicks(dialog->panel(), keys);
            if (last == Qt::Key_Enter) qxs::testing::saveScreenshot("calculator_dialog", *dialog);
            QTest::keyClick(dialog->panel(), last);
        });
    };
    CalculatorDialog dialog;
    double display = -1;
    drive("12*3", Qt::Key_Enter);
    // Enter works out the waiting operation first: 12*3 comes back as 36, without "=" being typed.
    EXPECT_TRUE(dialog.execute(display));
    EXPECT_EQ(display, 36);

    CalculatorDialog other;
    drive("5", Qt::Key_Escape);
    EXPECT_FALSE(other.execute(display));
    // The display is written back even on Esc, replacing the 36 from before. A caller has to go by
    // the returned bool, not by a changed value.
    EXPECT_EQ(display, 5);
}

TEST(CalculatorDialog, TheFactoryCanBeReplaced) {
    struct Fixed : Calculator {
        bool execute(double &display) override {
            display = 42;
            return true;
        }
    };
    double display = 0;
    {
        ScopedCalculatorFactory fake([](QWidget *) { return std::make_unique<Fixed>(); });
        EXPECT_TRUE(makeCalculator(nullptr)->execute(display));
        EXPECT_EQ(display, 42);
    }
    // The replacement ends with its scope, so the factory makes the real dialog again.
    EXPECT_NE(dynamic_cast<CalculatorDialog *>(makeCalculator(nullptr).get()), nullptr);
}

namespace {

class CalcEditForm : public ::testing::Test {
protected:
    void SetUp() override {
        auto *layout = new QVBoxLayout(&form);
        edit = new CalcEdit(&form);
        other = new QLineEdit(&form);
        layout->addWidget(edit);
        layout->addWidget(other);
        form.show();
        // Focus moves take effect in an active window, and these tests rely on them to finish an
        // edit.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        edit->setFocus();
    }
    QWidget form;
    CalcEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

}  // namespace

TEST_F(CalcEditForm, ShowsItsValueWithTheDisplayFormatAndTakesATypedNumber) {
    EXPECT_TRUE(edit->editValue().isNull());
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(edit->value(), 0);
    edit->setValue(1234.5);
    EXPECT_EQ(edit->text(), "1234,5");
    // The format is written with "," for grouping and "." for decimals, whatever the separators
    // shown: 1234.5 comes out as "1.234,50".
    edit->properties()->setProperty("DisplayFormat", ",0.00");
    EXPECT_EQ(edit->text(), "1.234,50");
    EXPECT_EQ(edit->properties()->PrepareDisplayValue(QVariant()), "");

    // Selecting all makes the typed text replace the old one; moving the focus away then brings
    // back the display format.
    edit->lineEdit()->selectAll();
    QTest::keyClicks(edit->lineEdit(), "7,5");
    other->setFocus();
    EXPECT_EQ(edit->value(), 7.5);
    EXPECT_EQ(edit->text(), "7,50");
}

TEST_F(CalcEditForm, ThePopupStartsFromTheValueAndHandsItsResultBack) {
    edit->setValue(10);
    QTest::mouseClick(edit->button(), Qt::LeftButton);
    ASSERT_TRUE(edit->isPopupVisible());
    EXPECT_EQ(edit->popupCalculator()->display(), "10");
    QTest::keyClicks(edit->popupCalculator(), "*3");
    qxs::testing::saveScreenshot("calc_edit_popup", {&form, edit->popupWindow()});
    // Enter finishes 10*3, closes the popup and hands 30 to the edit.
    QTest::keyClick(edit->popupCalculator(), Qt::Key_Enter);
    EXPECT_FALSE(edit->isPopupVisible());
    EXPECT_EQ(edit->value(), 30);

    // Esc drops the popup's work: 30+5 is never taken over.
    edit->DropDown();
    QTest::keyClicks(edit->popupCalculator(), "+5");
    QTest::keyClick(edit->popupCalculator(), Qt::Key_Escape);
    EXPECT_EQ(edit->value(), 30);

    // Hiding the popup, unlike Esc, hands its result over, and here the waiting division by zero
    // yields the text "Error".
    edit->DropDown();
    QTest::keyClicks(edit->popupCalculator(), "/0");
    edit->popupWindow()->hide();  // a click outside closes a popup window
    EXPECT_FALSE(edit->isPopupVisible());
    EXPECT_EQ(edit->text(), "Error");
    EXPECT_EQ(edit->value(), 30);  // "Error" is no number: the value stays
}
