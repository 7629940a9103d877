// TDBComboBoxVesk's Value on a combo bound to a browsing set, and TDBNavigator's opaque buttons and button
// sets.
#include <QSignalSpy>
#include <QToolButton>
#include <stdexcept>

#include "component_form.h"
#include "dataset/data_source.h"
#include "utility/components/db_combo_box_vesk.h"
#include "utility/components/db_navigator.h"

using namespace qxs::utility;
using namespace qxs::dataset;

namespace {

// Binds a combo to a one-row set and checks both directions of the link: the field's value picks
// the entry, and a written or chosen entry edits the set and reaches the field at the post or when
// the combo is left. Items and Values are parallel lists, so index 1 is "Rio de Janeiro" on screen
// and "RJ" in the field. The tests change the set's state as they go, and those that need a
// browsing set again cancel or post first. The navigator tests use no fixture and build what they
// need themselves.
class DBComboBoxVeskForm : public qxs::utility::testing::ComponentForm<TDBComboBoxVesk> {
protected:
    void SetUp() override {
        ComponentForm::SetUp();
        FieldDef uf;
        uf.name = "UF";
        uf.size = 20;
        Packet p;
        p.fields = {uf};
        p.rows = {{qxs::db::Value(QStringLiteral("RJ"))}};
        set.loadPacket(std::move(p));
        control->setItems({"São Paulo", "Rio de Janeiro", "Minas Gerais"});
        // The third value is empty on purpose: for that entry the display text "Minas Gerais"
        // serves as the value.
        control->setValues({"SP", "RJ", ""});
        // The lists are filled before the link is made, so the first showing of "RJ" can already
        // find entry 1.
        control->setDataSource(&source);
        control->setDataField("UF");
    }

    // Declared before source, which takes its address; members are destroyed in reverse order, so
    // the source goes first.
    ClientDataSet set;
    DataSource source{&set};
};

}  // namespace

TEST_F(DBComboBoxVeskForm, TheFieldSelectsTheEntryByItsValue) {
    EXPECT_EQ(control->currentIndex(), 1);
    EXPECT_EQ(control->Value(), "RJ");
}

// A write that changes the selection gives one changed signal, puts the set into Edit and marks
// the link modified; writing the value already selected does none of this. An unknown value still
// counts as a change, to index -1.
TEST_F(DBComboBoxVeskForm, ValueWrites) {
    struct Case {
        const char *name;
        QString value;
        int index;
        bool changeHandling;
    };
    const Case cases[] = {
        {"the value already selected", "RJ", 1, false},
        {"another entry's value", "SP", 0, true},
        {"an unknown value", "XX", -1, true},
        {"letter case counts", "sp", -1, true},
        {"an empty Values text found by the display text", "Minas Gerais", 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the edit left by the previous case, so each one starts from a browsing set.
        set.cancel();
        control->setCurrentIndex(1);
        // Created after the selection is put back to 1, so that reset is not counted.
        QSignalSpy changes(control, &TDBComboBoxVesk::changed);
        control->SetValue(c.value);
        EXPECT_EQ(control->currentIndex(), c.index);
        EXPECT_EQ(changes.size(), c.changeHandling ? 1 : 0);
        EXPECT_EQ(set.state(), c.changeHandling ? DataSetState::Edit : DataSetState::Browse);
        EXPECT_EQ(control->dataLink().isModified(), c.changeHandling);
    }
}

TEST_F(DBComboBoxVeskForm, TheChosenValueReachesTheFieldAtThePost) {
    control->SetValue("Minas Gerais");
    set.post();
    EXPECT_EQ(set.field("UF").asString(), "Minas Gerais");
    // The first post ended the edit, so this write has to start a new one.
    control->SetValue("SP");
    set.post();
    EXPECT_EQ(set.field("UF").asString(), "SP");
}

TEST_F(DBComboBoxVeskForm, AUsersChoiceEditsTheSetAndIsWrittenWhenTheComboIsLeft) {
    QSignalSpy changes(control, &TDBComboBoxVesk::changed);
    enter();
    QTest::keyClick(control, Qt::Key_Down);
    EXPECT_EQ(control->currentIndex(), 2);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(set.state(), DataSetState::Edit);
    // The choice is still pending in the combo: the set is in Edit, but the field changes only
    // when the focus leaves.
    EXPECT_EQ(set.field("UF").asString(), "RJ");
    leave();
    EXPECT_EQ(set.field("UF").asString(), "Minas Gerais");
    set.cancel();
    EXPECT_EQ(control->currentIndex(), 1);
}

TEST_F(DBComboBoxVeskForm, AShortValuesListRaisesTheIndexErrorOnReadingAndOnWriting) {
    // Three items now share one value, so index 2 has no counterpart in Values.
    control->setValues({"SP"});
    control->setCurrentIndex(2);
    EXPECT_THROW(control->Value(), std::out_of_range);
    // "SP" is in the list, yet the write raises too, and it does so before touching the selection
    // or the set's state.
    EXPECT_THROW(control->SetValue("SP"), std::out_of_range);
    EXPECT_EQ(control->currentIndex(), 2);
    EXPECT_EQ(set.state(), DataSetState::Browse);
    control->setCurrentIndex(0);
    EXPECT_EQ(control->Value(), "SP");
}

TEST(TDBNavigator, ItsTwelveButtonsAreOpaqueAndTheButtonSetsNameThePlatformsButtons) {
    TDBNavigator navigator;
    for (int i = 0; i < TDBNavigator::kButtonCount; ++i)
        EXPECT_TRUE(navigator.button(TDBNavigator::NavigateBtn(i))->autoFillBackground()) << i;
    const auto shown = [&] {
        QStringList names;
        // isHidden is used because the navigator is never shown: isVisible would be false for
        // every button.
        for (int i = 0; i < TDBNavigator::kButtonCount; ++i)
            if (!navigator.button(TDBNavigator::NavigateBtn(i))->isHidden())
                names << navigator.button(TDBNavigator::NavigateBtn(i))->objectName();
        return names.join(',');
    };
    // One bit for each button, in button order: 1023 sets bits 0 to 9, the ten names below.
    EXPECT_EQ(navigator.visibleButtons(), 1023u);
    EXPECT_EQ(shown(), "First,Prior,Next,Last,Insert,Delete,Edit,Post,Cancel,Refresh");
    // 527 is 512 + 15: bits 0 to 3 give First to Last, and bit 9 gives Refresh.
    navigator.setProperty("VisibleButtons", 527u);
    EXPECT_EQ(shown(), "First,Prior,Next,Last,Refresh");
}

TEST(TDBNavigator, TheButtonsMoveAndEditTheSetAndFollowItsState) {
    ClientDataSet set;
    FieldDef n;
    n.name = "N";
    n.type = FieldType::Integer;
    Packet p;
    p.fields = {n};
    p.rows = {{qxs::db::Value(1)}, {qxs::db::Value(2)}};
    set.loadPacket(std::move(p));
    DataSource source(&set);
    TDBNavigator navigator;
    navigator.setDataSource(&source);
    const auto enabled = [&](TDBNavigator::NavigateBtn b) { return navigator.button(b)->isEnabled(); };
    EXPECT_FALSE(enabled(TDBNavigator::nbPrior));
    EXPECT_TRUE(enabled(TDBNavigator::nbNext));
    EXPECT_FALSE(enabled(TDBNavigator::nbPost));
    QTest::mouseClick(navigator.button(TDBNavigator::nbLast), Qt::LeftButton);
    EXPECT_EQ(set.recNo(), 2);
    EXPECT_FALSE(enabled(TDBNavigator::nbNext));
    QTest::mouseClick(navigator.button(TDBNavigator::nbEdit), Qt::LeftButton);
    EXPECT_EQ(set.state(), DataSetState::Edit);
    EXPECT_TRUE(enabled(TDBNavigator::nbPost));
    // The set stands on row 2, so it is the edit state and not the position that disables First.
    EXPECT_FALSE(enabled(TDBNavigator::nbFirst));
    QTest::mouseClick(navigator.button(TDBNavigator::nbCancel), Qt::LeftButton);
    EXPECT_EQ(set.state(), DataSetState::Browse);
}
