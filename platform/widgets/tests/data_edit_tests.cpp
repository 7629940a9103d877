// The data-aware edit on a small form: what it shows focused and unfocused, typing into a browsing set,
// the write when it is left or the set posts, Esc, a read-only set and a text the field refuses.
#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>
#include <QVBoxLayout>

#include "dataset/data_source.h"
#include "testsupport/screenshot.h"
#include "widgets/data_edit.h"

using namespace qxs::dataset;
using namespace qxs::widgets;

namespace {

// Keeps the message of an exception that the edit reports, so a test can count failures that would
// otherwise surface inside Qt's event handling.
class RecordingEdit : public DataEdit {
public:
    using DataEdit::DataEdit;
    QStringList errors;

protected:
    void reportEventError(const std::exception &error) override { errors << QString::fromUtf8(error.what()); }
};

FieldDef fieldOf(const QString &name, FieldType type, int precision = 0, int scale = 0) {
    FieldDef f;
    f.name = name;
    f.type = type;
    f.precision = precision;
    f.scale = scale;
    return f;
}

class DataEditForm : public ::testing::Test {
protected:
    // The window is shown and active before focus is given away, because Qt delivers focus events
    // to a widget in the active window. A failed ASSERT here makes gtest skip the test body. Focus
    // ends on the plain line edit, so a test begins with the data-aware one unfocused.
    void SetUp() override {
        Packet p;
        p.fields = {fieldOf("NOME", FieldType::String), fieldOf("VALOR", FieldType::Decimal, 15, 2)};
        p.rows = {{qxs::db::Value("Ana"), qxs::db::Value(1234.5)}, {qxs::db::Value("Rui"), qxs::db::Value(7)}};
        set.loadPacket(std::move(p));
        set.setDisplayFormat("VALOR", "#,##0.00");
        auto *layout = new QVBoxLayout(&form);
        edit = new RecordingEdit(&form);
        other = new QLineEdit(&form);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->setDataSource(&source);
        edit->setDataField("VALOR");
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        other->setFocus();
    }
    // The event loop runs once so that pending focus events are handled before the caller checks
    // the text.
    void enter() {
        edit->setFocus();
        QApplication::processEvents();
    }
    void leave() {
        other->setFocus();
        QApplication::processEvents();
    }

    // Declaration order matters: members are destroyed in reverse, so the form and its child edits
    // go first, then the source, then the set they refer to.
    ClientDataSet set;
    DataSource source{&set};
    QWidget form;
    RecordingEdit *edit = nullptr;
    QLineEdit *other = nullptr;
};

}  // namespace

TEST_F(DataEditForm, ShowsTheDisplayTextUnfocusedAndTheEditTextFocused) {
    // 1234.5 through "#,##0.00" gives two decimals and a thousands mark, "1.234,50"; the focused
    // text drops both and reads "1234,5".
    EXPECT_EQ(edit->text(), "1.234,50");
    enter();
    EXPECT_EQ(edit->text(), "1234,5");
    leave();
    EXPECT_EQ(edit->text(), "1.234,50");
    // Focus is on the other edit, so the second row's 7 appears in its display form.
    set.next();
    EXPECT_EQ(edit->text(), "7,00");
    qxs::testing::saveScreenshot("data_edit", form);
}

TEST_F(DataEditForm, TypingEditsTheSetAndLeavingOrPostingWritesTheField) {
    enter();
    edit->selectAll();
    QTest::keyClicks(edit, "99,9");
    EXPECT_EQ(set.state(), DataSetState::Edit);
    EXPECT_TRUE(edit->dataLink().isModified());
    // Typing opens the record and marks the link modified, but the field keeps its old value until
    // the edit is left.
    EXPECT_EQ(set.field("VALOR").asString(), "1234,5");
    leave();
    EXPECT_EQ(set.field("VALOR").asString(), "99,9");
    EXPECT_EQ(edit->text(), "99,90");

    enter();
    edit->selectAll();
    QTest::keyClicks(edit, "5");
    set.post();  // written at the post, focus or not
    EXPECT_EQ(set.field("VALOR").asString(), "5");
    EXPECT_EQ(set.state(), DataSetState::Browse);
    EXPECT_TRUE(edit->errors.isEmpty());
}

TEST_F(DataEditForm, EscShowsTheFieldAgainAndAReadOnlySetRefusesKeys) {
    enter();
    edit->selectAll();
    QTest::keyClicks(edit, "1");
    QTest::keyClick(edit, Qt::Key_Escape);
    // Esc reads the text back from the field and selects it whole, dropping the typed "1".
    EXPECT_EQ(edit->text(), "1234,5");
    EXPECT_EQ(edit->selectedText(), "1234,5");
    EXPECT_FALSE(edit->dataLink().isModified());
    set.cancel();

    set.setReadOnly(true);
    // The whole text is still selected, so an accepted "9" would replace it and leave "9" alone.
    QTest::keyClicks(edit, "9");
    EXPECT_EQ(edit->text(), "1234,5");
    EXPECT_EQ(set.state(), DataSetState::Browse);
}

TEST_F(DataEditForm, AFieldThatRefusesTheTextIsReportedAndTheTextStays) {
    enter();
    edit->selectAll();
    QTest::keyClicks(edit, "abc");
    leave();
    // The refusal comes up once, through the overridden hook, and the field keeps 1234.5 while the
    // user's text remains for correction.
    ASSERT_EQ(edit->errors.size(), 1);
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_EQ(set.field("VALOR").asString(), "1234,5");
}
