// TDBDatePicker bound to a client data set: the kinds' masks, texts and lengths, the empty forms, midnight
// for a date typed without a time, the popup keeping the typed time, edit state from a released key, the
// hidden button of a time, a read-only set, and the two directions of the link kept apart.
#include "utility/components/db_date_picker.h"

#include <QCalendarWidget>
#include <QMetaEnum>
#include <QToolButton>

#include "component_form.h"
#include "rtl/convert.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"
#include "testsupport/screenshot.h"

using namespace qxs::utility;
using namespace qxs::dataset;
using qxs::rtl::encodeDate;
using qxs::rtl::encodeDateTime;
using Picker = TDBDatePicker;

namespace {

// Binds a date picker to a date-time field with two rows and checks how text, Date and field
// follow one another. The field fills the masked edit when the set moves; typed text goes the
// other way, at Return, at Valida or at the post. Kind and time format decide the mask, and with
// it which part of the value the text can hold: what is not shown is lost when the text is written
// back. Each test starts on the first row with the picker showing the date only.
class DBDatePickerForm : public qxs::utility::testing::ComponentForm<TDBDatePicker> {
protected:
    void SetUp() override {
        ComponentForm::SetUp();
        FieldDef when;
        when.name = "QUANDO";
        when.type = FieldType::DateTime;
        Packet p;
        p.fields = {when};
        // The 45 seconds tell the two time formats apart: hhmmss shows 14:30:45 and hhmm shows
        // 14:30.
        p.rows = {{qxs::db::Value(qxs::db::Timestamp::fromDateTime(encodeDateTime(2026, 12, 17, 14, 30, 45, 0)))},
                  {qxs::db::Value(qxs::db::Timestamp::fromDateTime(encodeDateTime(2027, 1, 2, 8, 5, 0, 0)))}};
        set.loadPacket(std::move(p));
        control->SetDataSource(&source);
        control->SetDataField("QUANDO");
    }
    // Reads the field as a date-time number, so it compares directly with encodeDateTime.
    double field() { return set.field("QUANDO").asDateTime(); }

    ClientDataSet set;
    DataSource source{&set};
};

}  // namespace

TEST_F(DBDatePickerForm, EachKindHasItsMaskTextAndLength) {
    struct Row {
        Picker::TDisplayKind kind;
        Picker::TTimeFormat format;
        const char *mask;
        const char *text;
        int length;
    };
    // The length is that of the full text: 10 for the date, plus a space and 8 or 5 for the time,
    // giving 19 or 16. A date alone ignores the time format, so its two rows are the same.
    const Row rows[] = {
        {Picker::dtkDate, Picker::hhmmss, "!99\\/99\\/9999;1;_", "17/12/2026", 10},
        {Picker::dtkDate, Picker::hhmm, "!99\\/99\\/9999;1;_", "17/12/2026", 10},
        {Picker::dtkDateTime, Picker::hhmmss, "!99\\/99\\/9999\\ !99:99:99;1;_", "17/12/2026 14:30:45", 19},
        {Picker::dtkDateTime, Picker::hhmm, "!99\\/99\\/9999\\ !99:99;1;_", "17/12/2026 14:30", 16},
        {Picker::dtkTime, Picker::hhmmss, "99:99:99;1;_", "14:30:45", 8},
        {Picker::dtkTime, Picker::hhmm, "99:99;1;_", "14:30", 5},
    };
    for (const Row &r : rows) {
        control->SetKind(r.kind);
        control->SetTimeFormat(r.format);
        control->dataLink().reset();  // the field shown again: the length is applied there
        EXPECT_EQ(control->edit()->editMask(), QString::fromUtf8(r.mask)) << r.text;
        EXPECT_EQ(control->edit()->text(), QString::fromUtf8(r.text));
        EXPECT_EQ(control->edit()->maxLength(), r.length) << r.text;
        // The static formatter must give the same text as the bound edit.
        EXPECT_EQ(Picker::textoDe(r.kind, r.format, encodeDateTime(2026, 12, 17, 14, 30, 45, 0)),
                  QString::fromUtf8(r.text));
        const QString name = QStringLiteral("TDBDatePicker_") +
                             QString::fromLatin1(QMetaEnum::fromType<Picker::TDisplayKind>().valueToKey(r.kind));
        // The file name holds only the kind, so one format is saved; the other would overwrite it.
        if (r.format == Picker::hhmmss) qxs::testing::saveScreenshot(name, form);
    }
    // Relies on the last table row having left the kind at dtkTime.
    EXPECT_TRUE(control->button()->isHidden());  // a time has no popup
    control->SetKind(Picker::dtkDate);
    EXPECT_FALSE(control->button()->isHidden());
}

// Blank date positions mean no value whether the year has two or four of them, and whether the
// time is blank, zero or absent. One filled part, such as the year alone, is enough to stop the
// text from being empty.
TEST_F(DBDatePickerForm, EveryEmptyFormIsNoValue) {
    for (const char *form : {"  /  /  ", "  /  /     :  :  ", "  /  /     :  ", "  /  /   00:00:00", "  /  /   00:00",
                             "  /  /    ", "  /  /       :  :  ", "  /  /       :  ", "  /  /     00:00:00",
                             "  /  /     00:00", "__/__/____", ""})
        EXPECT_TRUE(Picker::semValor(QString::fromUtf8(form))) << '"' << form << '"';
    EXPECT_FALSE(Picker::semValor("17/12/2026"));
    EXPECT_FALSE(Picker::semValor("  /  /2026"));

    for (const Picker::TDisplayKind kind : {Picker::dtkDate, Picker::dtkDateTime}) {
        // Brings back the row's value, so the null checked below comes from this pass and not from
        // the one before.
        set.cancel();
        control->SetKind(kind);
        control->edit()->setText(QString());
        // Validating writes the field: the empty text becomes a null there, while Date reads 0.
        control->Valida(true);
        EXPECT_EQ(control->Date(), 0);
        EXPECT_TRUE(set.field("QUANDO").isNull()) << int(kind);
    }
    // A time alone has no empty form: an empty time edit is a text that does not convert.
    set.cancel();
    control->SetKind(Picker::dtkTime);
    control->edit()->setText(QString());
    EXPECT_EQ(control->edit()->text(), "  :  :  ");
    EXPECT_THROW(control->Valida(true), qxs::rtl::EConvertError);
    // After the exception Date reads 0, the same as for no value.
    EXPECT_EQ(control->Date(), 0);
}

TEST_F(DBDatePickerForm, ADateTypedWithoutATimeIsWrittenAsMidnight) {
    control->SetKind(Picker::dtkDateTime);
    enter(control->edit());
    control->edit()->selectAll();
    // Clears the digits only; the mask's separators stay in the text.
    QTest::keyClick(control->edit(), Qt::Key_Backspace);
    control->edit()->setCursorPosition(0);
    // Eight digits fill the date and skip the slashes: "05032026" becomes 05/03/2026, and the time
    // positions stay blank.
    QTest::keyClicks(control->edit(), "05032026");
    EXPECT_EQ(control->edit()->text(), "05/03/2026   :  :  ");
    QTest::keyClick(control->edit(), Qt::Key_Return);
    EXPECT_EQ(field(), encodeDateTime(2026, 3, 5, 0, 0, 0, 0));
    EXPECT_EQ(control->Date(), encodeDate(2026, 3, 5));
    // The blank time is accepted as midnight and not reported as a text that fails to convert.
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join('\n').toStdString();
    set.post();
    EXPECT_EQ(field(), encodeDateTime(2026, 3, 5, 0, 0, 0, 0));
}

TEST_F(DBDatePickerForm, PickingADayKeepsTheTypedTime) {
    control->SetKind(Picker::dtkDateTime);
    // Without seconds in the text, the row's 14:30:45 comes back from the pick as 14:30:00: the
    // time kept is the one shown in the edit.
    control->SetTimeFormat(Picker::hhmm);
    QTest::mouseClick(control->button(), Qt::LeftButton);
    ASSERT_TRUE(control->popup()->isVisible());
    control->popup()->Calendario()->setSelectedDate(QDate(2026, 12, 20));
    // Date and field are checked once the popup is closed, when both must already hold the picked
    // day.
    control->popup()->hide();
    EXPECT_EQ(control->Date(), encodeDateTime(2026, 12, 20, 14, 30, 0, 0));
    EXPECT_EQ(field(), encodeDateTime(2026, 12, 20, 14, 30, 0, 0));
    EXPECT_FALSE(control->IsDroppedDown());
}

TEST_F(DBDatePickerForm, AReleasedArrowKeyPutsABrowsingSetIntoEditState) {
    enter(control->edit());
    EXPECT_EQ(set.state(), DataSetState::Browse);
    // Left changes no text, so the edit state here comes from the key alone.
    QTest::keyClick(control->edit(), Qt::Key_Left);
    EXPECT_EQ(set.state(), DataSetState::Edit);
}

TEST_F(DBDatePickerForm, AReadOnlySetDoesNotRefreshTheEditButClearsItsModifiedMark) {
    set.setReadOnly(true);
    control->edit()->setText("01/01/2000");
    control->edit()->setModified(true);
    // Moves to the second row, which would otherwise show 02/01/2027.
    set.next();
    EXPECT_EQ(control->edit()->text(), "01/01/2000");
    EXPECT_FALSE(control->edit()->isModified());
}

TEST_F(DBDatePickerForm, MovingShowsTheRowAndTypingDoesNotEchoBack) {
    EXPECT_EQ(control->edit()->text(), "17/12/2026");
    set.next();
    EXPECT_EQ(control->edit()->text(), "02/01/2027");
    // Date keeps the row's 08:05 although the edit shows only the day.
    EXPECT_EQ(control->Date(), encodeDateTime(2027, 1, 2, 8, 5, 0, 0));

    enter(control->edit());
    control->edit()->setCursorPosition(0);
    // Overwrites the day "02" in place, so the text becomes 03/01/2027.
    QTest::keyClicks(control->edit(), "03");
    EXPECT_EQ(set.state(), DataSetState::Edit);
    EXPECT_TRUE(control->dataLink().isModified());
    EXPECT_EQ(control->edit()->text(), "03/01/2027");  // the field did not write it back
    EXPECT_EQ(field(), encodeDateTime(2027, 1, 2, 8, 5, 0, 0));
    set.post();  // the post writes the typed text
    // The text holds no time, so the post replaces 08:05 with midnight.
    EXPECT_EQ(field(), encodeDate(2027, 1, 3));
}
