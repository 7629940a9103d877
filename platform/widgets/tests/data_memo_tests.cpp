// The data-aware memo and check box on a small form: what they show as the cursor moves, typing into a
// browsing set, the write when the memo is left or the set posts, a read-only set, and the check box's
// values.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "dataset/data_source.h"
#include "widgets/data_edit.h"
#include "widgets/data_memo.h"

using namespace qxs::dataset;
using namespace qxs::widgets;

namespace {

class DataMemoForm : public ::testing::Test {
protected:
    // The check box gets its "S" and "N" before it is bound, so both values are known when the
    // first record reaches it. Row one holds "S" and two lines of text, row two "N" and one line,
    // so a cursor move changes both controls.
    void SetUp() override {
        Packet p;
        FieldDef sql;
        sql.name = "SQL";
        sql.type = FieldType::Memo;
        FieldDef ativo;
        ativo.name = "ATIVO";
        ativo.type = FieldType::String;
        ativo.precision = 1;
        p.fields = {sql, ativo};
        p.rows = {{qxs::db::Value("select 1\nfrom T"), qxs::db::Value("S")},
                  {qxs::db::Value("select 2"), qxs::db::Value("N")}};
        set.loadPacket(std::move(p));
        auto *layout = new QVBoxLayout(&form);
        memo = new DataMemo(&form);
        caixa = new DataCheckBox(&form);
        other = new QLineEdit(&form);
        layout->addWidget(memo);
        layout->addWidget(caixa);
        layout->addWidget(other);
        memo->setDataSource(&source);
        memo->setDataField("SQL");
        caixa->setValueChecked("S");
        caixa->setValueUnchecked("N");
        caixa->setDataSource(&source);
        caixa->setDataField("ATIVO");
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // The set outlives the source, and the source outlives the form, since destruction runs in
    // reverse; the three controls belong to the form and go with it.
    ClientDataSet set;
    DataSource source{&set};
    QWidget form;
    DataMemo *memo = nullptr;
    DataCheckBox *caixa = nullptr;
    QLineEdit *other = nullptr;
};

TEST_F(DataMemoForm, ShowsTheCurrentRow) {
    EXPECT_EQ(memo->toPlainText(), "select 1\nfrom T");
    EXPECT_TRUE(caixa->isChecked());
    set.next();
    EXPECT_EQ(memo->toPlainText(), "select 2");
    EXPECT_FALSE(caixa->isChecked());
    // Filling the controls from a new row must not count as input: if it did, moving the cursor
    // would leave the set in Edit.
    EXPECT_EQ(set.state(), DataSetState::Browse);
}

TEST_F(DataMemoForm, TypingEditsAndLeavingOrPostingWrites) {
    memo->setFocus();
    memo->moveCursor(QTextCursor::End);
    QTest::keyClicks(memo, " where A = 1");
    EXPECT_EQ(set.state(), DataSetState::Edit);
    EXPECT_EQ(memo->toPlainText(), "select 1\nfrom T where A = 1");
    // The memo already shows the longer text while the field holds the old one. Focus stays in the
    // memo here, so it is the post that has to fetch the pending text.
    EXPECT_EQ(set.field("SQL").asString(), "select 1\nfrom T");
    set.post();
    EXPECT_EQ(set.field("SQL").asString(), "select 1\nfrom T where A = 1");

    set.next();
    memo->setFocus();
    QTest::keyClick(memo, Qt::Key_End);
    EXPECT_EQ(set.state(), DataSetState::Browse);  // a move changes nothing
    // The cursor stands after "select 2", so the typed 0 makes "select 20". This time no post
    // follows: losing focus alone writes the field.
    QTest::keyClicks(memo, "0");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(set.field("SQL").asString(), "select 20");
}

TEST_F(DataMemoForm, AReadOnlySetTakesNoText) {
    set.setReadOnly(true);
    memo->setFocus();
    QTest::keyClicks(memo, "x");
    EXPECT_EQ(memo->toPlainText(), "select 1\nfrom T");
    // An accepted click would clear the box and write "N"; refused, it leaves the tick, and the
    // set stays in Browse.
    caixa->click();
    EXPECT_TRUE(caixa->isChecked());
    EXPECT_EQ(set.state(), DataSetState::Browse);
}

// Unlike the memo, the check box needs neither a loss of focus nor a post: the first click turns
// "S" into "N" in the open record, and the second turns it back. After the cancel the box shows
// the row's "S" again.
TEST_F(DataMemoForm, TheCheckBoxWritesItsValuesAtOnce) {
    caixa->click();
    EXPECT_EQ(set.state(), DataSetState::Edit);
    EXPECT_EQ(set.field("ATIVO").asString(), "N");
    caixa->click();
    EXPECT_EQ(set.field("ATIVO").asString(), "S");
    set.cancel();
    EXPECT_TRUE(caixa->isChecked());
}

// The set is open but has no rows, so there is no record to edit and the first key has to start an
// insert instead. Memo and edit are bound to the same field, which lets the edit show that text
// typed in the memo reached the record once posted.
TEST(DataControlsOnAnEmptySet, ShowNothingAndTypingAppends) {
    ClientDataSet set;
    FieldDef sql;
    sql.name = "SQL";
    sql.type = FieldType::Memo;
    set.setFieldDefs({sql});
    set.createDataSet();
    DataSource source{&set};
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *memo = new DataMemo(&form);
    auto *edit = new DataEdit(&form);
    layout->addWidget(memo);
    layout->addWidget(edit);
    memo->setDataSource(&source);
    memo->setDataField("SQL");
    edit->setDataSource(&source);
    edit->setDataField("SQL");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    EXPECT_EQ(memo->toPlainText(), "");
    EXPECT_EQ(edit->text(), "");
    memo->setFocus();
    QTest::keyClicks(memo, "select 1");
    EXPECT_EQ(set.state(), DataSetState::Insert);
    set.post();
    EXPECT_EQ(set.recordCount(), 1);
    EXPECT_EQ(edit->text(), "select 1");
}

}  // namespace
