// TEditNumero on a form: the mask's filtering while typing, entering and leaving, ValorFloat, the calculator
// on a double Ctrl, and an error in the change handling shown as a dialog.
#include "utility/components/edit_numero.h"

#include "component_form.h"
#include "rtl/errors.h"
#include "testsupport/screenshot.h"
#include "widgets/calculator.h"

using namespace qxs::utility;
using EditNumeroForm = qxs::utility::testing::ComponentForm<TEditNumero>;

namespace {

struct FixedCalculator : qxs::widgets::Calculator {
    double answer;
    bool accepted;
    int *opened;
    bool execute(double &display) override {
        ++*opened;
        display = answer;
        return accepted;
    }
};

}  // namespace

TEST_F(EditNumeroForm, FiltersTypedKeysAgainstTheMask) {
    struct Row {
        const char *mask;
        const char *keys;
        const char *text;
    };
    const Row rows[] = {
        {"#,##0.00", "12345", "1234"},        // a fifth integer digit goes at once
        {"#,##0.00", "12,345", "12,34"},      // a third decimal too
        {"#,##0.00", "-1234", "-123"},        // the minus sign counts as an integer character
        {"#,##0.00", "1a2", "12"},
        {",0.##", "12,5", "125"},             // whole numbers only: "," is refused
        {"0", "7,", "7"},
        {"", "12ab34x", "1234"},              // an empty mask still takes only "-" and digits
        {"", "123456789012345678901234", "123456789012345678901234"},  // and sets no length limit
        {"", "12-", "12"},                    // "-" at the end is taken away again
    };
    for (const Row &r : rows) {
        control->setProperty("MascaraEdicao", QString::fromUtf8(r.mask));
        control->SetText(QString());
        enter();
        type(control, QString::fromUtf8(r.keys));
        EXPECT_EQ(control->text(), QString::fromUtf8(r.text)) << r.mask << " " << r.keys;
        leave();
    }
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join('\n').toStdString();
}

TEST_F(EditNumeroForm, LeavesFormattedAndEntersKeepingTheValueAllSelected) {
    control->setProperty("MascaraEdicao", "#,##0.00");
    enter();
    type(control, "1234,5");
    leave();
    EXPECT_EQ(control->text(), "1.234,50");
    EXPECT_EQ(double(control->Value()), 1234.5);

    enter();
    QApplication::processEvents();
    EXPECT_EQ(control->text(), "1.234,50");  // the same text: no change handling, no Backspace
    EXPECT_EQ(control->selectedText(), "1.234,50");
    type(control, "7");
    EXPECT_EQ(control->text(), "7");
    leave();
    EXPECT_EQ(control->text(), "7,00");
    qxs::testing::saveScreenshot("TEditNumero", form);
}

TEST_F(EditNumeroForm, ValorFloatNeverRaises) {
    const std::pair<const char *, double> rows[] = {{"1.234,56", 1234.56}, {"", 0}, {"abc", 0}, {"-1,5", -1.5}};
    for (const auto &[text, value] : rows) {
        control->setText(QString::fromUtf8(text));
        EXPECT_DOUBLE_EQ(control->ValorFloat(), value) << text;
    }
}

TEST_F(EditNumeroForm, TwoCtrlKeyDownsOpenTheCalculator) {
    int opened = 0;
    double answer = 0;
    qxs::widgets::ScopedCalculatorFactory fake([&](QWidget *) {
        auto c = std::make_unique<FixedCalculator>();
        c->answer = answer;
        c->accepted = true;
        c->opened = &opened;
        return c;
    });
    control->setProperty("MascaraEdicao", "###,##0.00");
    enter();
    QTest::keyClick(control, Qt::Key_Control);
    QTest::keyClick(control, Qt::Key_X);
    QTest::keyClick(control, Qt::Key_Control);
    EXPECT_EQ(opened, 0);

    answer = 1234.5;
    QTest::keyClick(control, Qt::Key_Control);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(control->text(), "1.234,50");

    answer = 1000000;  // above 999999,99
    QTest::keyClick(control, Qt::Key_Control);
    QTest::keyClick(control, Qt::Key_Control);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(dialogs, QStringList({"Erro: Número inválido!"}));
    EXPECT_EQ(control->text(), "");

    control->setProperty("MascaraEdicao", "");
    control->setText("12");
    QTest::keyClick(control, Qt::Key_Control);
    QTest::keyClick(control, Qt::Key_Control);
    EXPECT_EQ(opened, 3);
    EXPECT_EQ(control->text(), "12");  // an empty mask has no largest value: nothing changes
}

TEST_F(EditNumeroForm, AMinusBetweenDigitsShowsTheConversionErrorAndTheProcessGoesOn) {
    enter();
    type(control, "12");
    QTest::keyClick(control, Qt::Key_Left);
    type(control, "-");
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].startsWith("Erro: ")) << dialogs[0].toStdString();
    EXPECT_EQ(control->text(), "1-2");  // the setter failed: the text stays
    EXPECT_THROW(control->SetText("1-"), qxs::rtl::EConvertError);  // from code it raises
}
