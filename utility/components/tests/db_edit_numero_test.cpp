// TDBEditNumero bound to a numeric field of a browsing set: typing edits the set, a fully selected value is
// replaced by a digit, leaving writes the field and shows the number without thousands separators, the mask
// becomes the field's display format, and a text that does not convert is shown as an error.
#include "utility/components/db_edit_numero.h"

#include "component_form.h"
#include "dataset/data_source.h"
#include "testsupport/screenshot.h"

using namespace qxs::utility;
using namespace qxs::dataset;

namespace {

class DBEditNumeroForm : public qxs::utility::testing::ComponentForm<TDBEditNumero> {
protected:
    void SetUp() override {
        ComponentForm::SetUp();
        FieldDef valor;
        valor.name = "VALOR";
        valor.type = FieldType::Decimal;
        valor.precision = 15;
        valor.scale = 2;
        Packet p;
        p.fields = {valor};
        p.rows = {{qxs::db::Value(1234.5)}, {qxs::db::Value(7)}};
        set.loadPacket(std::move(p));
        control->setProperty("MascaraEdicao", "#,##0.00");
        control->setDataSource(&source);
        control->setDataField("VALOR");
    }
    QString field() { return set.field("VALOR").asString(); }

    ClientDataSet set;
    DataSource source{&set};
};

}  // namespace

TEST_F(DBEditNumeroForm, TypingEditsTheSetAndLeavingShowsTheNumberWithoutGrouping) {
    enter();
    EXPECT_EQ(control->text(), "1234,5");
    control->end(false);
    type(control, "6");
    EXPECT_EQ(set.state(), DataSetState::Edit);
    EXPECT_EQ(control->text(), "1234,56");
    leave();
    EXPECT_EQ(field(), "1234,56");
    EXPECT_EQ(control->text(), "1234,56");
    qxs::testing::saveScreenshot("TDBEditNumero", form);
    set.post();
    EXPECT_EQ(field(), "1234,56");
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join('\n').toStdString();
}

TEST_F(DBEditNumeroForm, ADigitOverTheWholeValueReplacesItAndBackspaceActsAsDelete) {
    enter();
    control->selectAll();
    type(control, "7");
    EXPECT_EQ(control->text(), "7");
    EXPECT_EQ(set.state(), DataSetState::Edit);
    set.cancel();

    control->selectAll();
    QTest::keyClick(control, Qt::Key_Backspace);
    QApplication::processEvents();
    EXPECT_EQ(control->text(), "");
    EXPECT_EQ(set.state(), DataSetState::Edit);
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join('\n').toStdString();
}

TEST_F(DBEditNumeroForm, FiltersTypedKeysAgainstTheMask) {
    enter();
    control->selectAll();
    type(control, "12345");
    EXPECT_EQ(control->text(), "1234");  // a fifth integer digit goes at once
    type(control, ",567");
    EXPECT_EQ(control->text(), "1234,56");
    control->selectAll();
    type(control, "9a");
    EXPECT_EQ(control->text(), "9a");  // the twin filters no other characters
}

TEST_F(DBEditNumeroForm, UnfocusedTheMaskIsTheFieldsDisplayFormat) {
    set.next();
    EXPECT_EQ(set.fieldDefs()[0].displayFormat, "#,##0.00");
    EXPECT_EQ(control->text(), "7,00");
    set.prior();
    EXPECT_EQ(control->text(), "1.234,50");
}

TEST_F(DBEditNumeroForm, ATextThatDoesNotConvertAtExitIsShownAndTheFieldStays) {
    enter();
    control->selectAll();
    type(control, "1,2,");
    EXPECT_EQ(control->text(), "1,2,");
    leave();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].startsWith("Erro: ")) << dialogs[0].toStdString();
    EXPECT_EQ(field(), "1234,5");
    EXPECT_EQ(control->text(), "1,2,");
}
