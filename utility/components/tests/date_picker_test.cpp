// TDatePicker with its popup TDropDown on a form: the date without its time, today from a double-click,
// texts that are no date, the empty edit, the popup's ways of closing, and the enabled state.
#include "utility/components/date_picker.h"

#include <QCalendarWidget>
#include <QTableView>
#include <QToolButton>
#include <memory>

#include "component_form.h"
#include "rtl/clock.h"
#include "rtl/convert.h"
#include "rtl/datetime.h"
#include "rtl/errors.h"
#include "testsupport/screenshot.h"

using namespace qxs::utility;
using qxs::rtl::encodeDate;
using qxs::rtl::encodeDateTime;
using DatePickerForm = qxs::utility::testing::ComponentForm<TDatePicker>;

namespace {

// The table of days of a calendar and the index of the cell in the middle of the shown month.
QTableView *daysOf(QCalendarWidget *calendar) {
    return calendar->findChild<QTableView *>();
}

}  // namespace

TEST_F(DatePickerForm, ADateWithATimeKeepsTheWholeDayOnly) {
    control->SetDate(encodeDateTime(2026, 12, 17, 15, 30, 0, 0));
    EXPECT_EQ(control->Date(), encodeDate(2026, 12, 17));
    EXPECT_EQ(control->Text(), "17/12/2026");
    EXPECT_EQ(control->EditText(), "17/12/2026");
}

TEST_F(DatePickerForm, ADoubleClickInTheEditGivesToday) {
    qxs::rtl::ScopedClock clock([] { return encodeDateTime(2026, 3, 9, 8, 15, 0, 0); });
    control->Clear();
    QTest::mouseDClick(control->edit(), Qt::LeftButton);
    EXPECT_EQ(control->Date(), encodeDate(2026, 3, 9));
    EXPECT_EQ(control->Text(), "09/03/2026");
}

TEST_F(DatePickerForm, ATextThatIsNoDateIsShownAndEnterRestoresThePreviousDate) {
    control->SetDate(encodeDate(2026, 12, 17));
    control->SetText("31/02/2026");
    EXPECT_EQ(control->Date(), encodeDate(2026, 12, 17));
    EXPECT_EQ(control->EditText(), "31/02/2026");
    enter();
    QTest::keyClick(control->edit(), Qt::Key_Return);
    EXPECT_EQ(control->EditText(), "17/12/2026");
    EXPECT_EQ(control->Date(), encodeDate(2026, 12, 17));
    EXPECT_TRUE(dialogs.isEmpty());

    QString handed;
    control->OnDateConvertError = [&](QObject *, const QString &text, double &, bool &raise) {
        handed = text;
        raise = true;
    };
    control->SetText("99/99/2026");
    QTest::keyClick(control->edit(), Qt::Key_Return);
    EXPECT_EQ(handed, "99/99/2026");
    EXPECT_EQ(control->Date(), 0);
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].startsWith("Erro: "));
    EXPECT_THROW(control->Valida(false), qxs::rtl::EConvertError);  // from code it raises
    control->OnDateConvertError = nullptr;  // it writes into this test's locals
}

TEST_F(DatePickerForm, AnEmptyEditIsNoDate) {
    control->SetDate(encodeDate(2026, 12, 17));
    control->SetText("");
    EXPECT_EQ(control->Date(), 0);
    EXPECT_EQ(control->Text(), "");
    EXPECT_EQ(control->EditText(), "  /  /    ");
    control->SetDate(encodeDate(2026, 12, 17));
    control->SetEditText("");
    enter();
    leave();  // leaving reads the edit
    EXPECT_EQ(control->Date(), 0);
}

TEST_F(DatePickerForm, ThePopupOpensUnderThePickerAndHandsItsDateBack) {
    control->SetDate(encodeDate(2026, 12, 17));
    QTest::mouseClick(control->button(), Qt::LeftButton);
    TDropDown *popup = control->popup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_TRUE(control->IsDroppedDown());
    EXPECT_EQ(popup->windowTitle(), "Selecione uma data");
    // Under the picker (the window system may place a popup's frame a pixel or two off).
    const QPoint under = control->mapToGlobal(QPoint(0, control->height()));
    EXPECT_LE((popup->pos() - under).manhattanLength(), 4) << popup->x() << "," << popup->y();
    EXPECT_EQ(popup->Calendario()->selectedDate(), QDate(2026, 12, 17));
    qxs::testing::saveScreenshot("TDatePicker", {&form, popup});

    // The navigation bar: the popup stays.
    auto *bar = popup->Calendario()->findChild<QWidget *>("qt_calendar_navigationbar");
    ASSERT_NE(bar, nullptr);
    QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
    EXPECT_TRUE(popup->isVisible());

    // A day: the popup closes and the picker takes it.
    QTableView *days = daysOf(popup->Calendario());
    const QModelIndex cell = days->model()->index(3, 3);
    const int day = days->model()->data(cell).toInt();
    // A user's double-click: a click, then the second press as a double-click (QTest sends no first release).
    QTest::mouseClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(cell).center());
    QTest::mouseDClick(days->viewport(), Qt::LeftButton, {}, days->visualRect(cell).center());
    EXPECT_FALSE(popup->isVisible());
    EXPECT_FALSE(control->IsDroppedDown());
    EXPECT_EQ(control->Date(), encodeDate(2026, 12, day));

    // Losing activation (a click outside) hands the shown date back too.
    QTest::mouseClick(control->button(), Qt::LeftButton);
    popup->Calendario()->setSelectedDate(QDate(2027, 1, 5));
    popup->hide();
    EXPECT_EQ(control->Date(), encodeDate(2027, 1, 5));
    EXPECT_FALSE(control->IsDroppedDown());
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(DatePickerForm, DisablingThePickerDisablesItsEditAndButtonOnly) {
    control->setProperty("Enabled", false);
    EXPECT_FALSE(control->Enabled());
    EXPECT_FALSE(control->edit()->isEnabled());
    EXPECT_FALSE(control->button()->isEnabled());
    EXPECT_TRUE(control->isEnabled());
    control->SetEnabled(true);
    EXPECT_TRUE(control->edit()->isEnabled());
    EXPECT_TRUE(control->button()->isEnabled());
}

TEST_F(DatePickerForm, APickerDestroyedWithItsPopupOpenAndTheFocusInsideGoesQuietly) {
    auto *picker = new TDatePicker(&form);
    form.layout()->addWidget(picker);
    picker->SetFocus();
    QApplication::processEvents();
    QTest::mouseClick(picker->button(), Qt::LeftButton);
    ASSERT_TRUE(picker->popup()->isVisible());
    delete picker;
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(DatePickerForm, TheButtonShowsThe16By16GlyphsOfTheResource) {
    for (const char *name : {":/utility/DATEPICKER.png", ":/utility/DBDATEPICKER.png"})
        EXPECT_EQ(QPixmap(QString::fromLatin1(name)).size(), QSize(16, 16)) << name;
    EXPECT_FALSE(control->button()->icon().availableSizes().isEmpty());
    EXPECT_EQ(control->button()->width(), 18);
}

TEST_F(DatePickerForm, AnUnreadableDateIsReportedOnceThoughItsDialogTakesTheFocus) {
    // The error dialog as a real one shows: another window that takes the focus while it is open.
    QWidget caixa;
    caixa.setObjectName("Caixa");
    auto *ok = new QLineEdit(&caixa);
    int shown = 0;
    ApresentadorTemporario asAWindow{[&](const Dialogo &d) {
        ++shown;
        caixa.show();
        caixa.activateWindow();
        if (QTest::qWaitForWindowActive(&caixa)) ok->setFocus();
        QApplication::processEvents();
        caixa.hide();
        return d.padrao;
    }};
    control->OnDateConvertError = [](QObject *, const QString &, double &, bool &raise) { raise = true; };
    enter();
    control->SetText("99/99/2026");
    QTest::keyClick(control->edit(), Qt::Key_Return);
    EXPECT_EQ(shown, 1);
    control->OnDateConvertError = nullptr;
}

TEST_F(DatePickerForm, OnlyLeavingForAnotherWidgetOfItsWindowValidates) {
    control->SetDate(encodeDate(2026, 12, 17));
    enter();
    control->SetEditText("31/02/2026");
    QWidget another;
    another.show();
    another.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&another));
    EXPECT_EQ(control->EditText(), "31/02/2026");  // another window: nothing read yet

    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    leave();
    EXPECT_EQ(control->EditText(), "17/12/2026");
    EXPECT_TRUE(dialogs.isEmpty());
}

TEST_F(DatePickerForm, ThePopupCalendarSpeaksPortugueseWhateverTheProgramsLocale) {
    const QLocale programs;
    QLocale::setDefault(QLocale::c());
    TDatePicker picker;
    QLocale::setDefault(programs);
    picker.SetDate(encodeDate(2026, 12, 17));
    picker.popup()->Mostra(0, 0, picker.Date());
    QCalendarWidget *calendar = picker.popup()->Calendario();
    auto *month = calendar->findChild<QToolButton *>("qt_calendar_monthbutton");
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text(), "dezembro");
    EXPECT_EQ(calendar->locale().dayName(1, QLocale::ShortFormat), "seg.");
    picker.popup()->hide();
    EXPECT_EQ(picker.Text(), "17/12/2026");  // dates stay the format settings'
}

// A form whose picker holds the focus and an unreadable text when the form closes or goes: none of the
// form's handlers runs (it may already be half destroyed).
TEST(DatePickerOnAClosingForm, RunsNoHandlerOfTheForm) {
    for (const bool closedFirst : {true, false}) {
        int handled = 0;
        auto form = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(form.get());
        auto *picker = new TDatePicker(form.get());
        layout->addWidget(picker);
        layout->addWidget(new QLineEdit(form.get()));
        picker->OnDateConvertError = [&handled](QObject *, const QString &, double &, bool &) { ++handled; };
        QObject::connect(picker, &TDatePicker::OnChange, [&handled] { ++handled; });
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        picker->edit()->setFocus();
        QApplication::processEvents();
        picker->SetEditText("99/99/2026");
        handled = 0;
        if (closedFirst) form->close();
        form.reset();
        QApplication::processEvents();
        EXPECT_EQ(handled, 0) << (closedFirst ? "closed, then destroyed" : "destroyed while shown");
    }
}
