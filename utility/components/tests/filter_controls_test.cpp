// The filter-panel routines on one form: a first panel holding each kind of control with a nested group box
// and panel, and a second panel of data-aware controls bound to a browsing set.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "dataset/data_source.h"
#include "testsupport/screenshot.h"
#include "utility/components/date_picker.h"
#include "utility/components/db_combo_box_vesk.h"
#include "utility/components/db_edit_numero.h"
#include "utility/components/db_navigator.h"
#include "utility/components/edit_numero.h"
#include "utility/components/grid_routines.h"
#include "widgets/data_edit.h"
#include "widgets/data_grid.h"
#include "widgets/lookup_combo_box.h"
#include "widgets/radio_group.h"

using namespace qxs::utility;
using namespace qxs::dataset;
using namespace qxs::widgets;

namespace {

// Builds a form with two panels, one of plain filter controls and one bound to a browsing set, and
// runs three routines over them: testaControlesFiltro tells whether a control in a panel is
// filled, limpaControlesFiltro empties them, and bloqueiaControles locks or unlocks them. Each
// takes the panel and the form that owns the controls. The helper here creates a named control and
// adds it to its parent's layout, so the parent must be given a layout first. Clearing and testing
// are used as a pair: after a clear, the first panel must test false again.
template <typename W>
W *add(QWidget *parent, const char *name) {
    auto *w = new W(parent);
    w->setObjectName(name);
    parent->layout()->addWidget(w);
    return w;
}

// Holds one control of each kind the routines tell apart, all empty after SetUp, so a test can
// fill one and see its effect alone.
class FilterPanel : public ::testing::Test {
protected:
    void SetUp() override {
        FieldDef uf;
        uf.name = "UF";
        uf.size = 2;
        FieldDef nome;
        nome.name = "NOME";
        nome.size = 20;
        Packet p;
        p.fields = {uf, nome};
        p.rows = {{qxs::db::Value("SP"), qxs::db::Value("São Paulo")}, {qxs::db::Value("RJ"), qxs::db::Value("Rio")}};
        // The same rows go into two sets: one feeds the bound controls, the other is the lookup's
        // list, so the lookup does not depend on the bound set's current row.
        set.loadPacket(p);
        lista.loadPacket(p);

        // Must come before the first add on the form, which uses the parent's layout without
        // checking it; the same order holds for each container below.
        new QHBoxLayout(&form);
        panel = add<QFrame>(&form, "pnlFiltro");
        new QVBoxLayout(panel);
        edit = add<QLineEdit>(panel, "edtNome");
        numero = add<TEditNumero>(panel, "edtValor");
        memo = add<QPlainTextEdit>(panel, "mmoObs");
        combo = add<QComboBox>(panel, "cbxTipo");
        combo->addItems({"A", "B"});
        // QComboBox selects its first entry when items are added to an empty combo; -1 makes it
        // start unfilled.
        combo->setCurrentIndex(-1);
        editable = add<QComboBox>(panel, "cbxLivre");
        // An editable combo counts as filled by its text, even when the text matches no item.
        editable->setEditable(true);
        radio = add<RadioGroup>(panel, "rgSituacao");
        radio->setItems({"Aberto", "Fechado"});
        lookup = add<LookupComboBox>(panel, "lkpEstado");
        lookup->setListSource(&listaSource);
        // The lookup shows NOME but its value is UF: the key "RJ" stands for "Rio".
        lookup->setKeyField("UF");
        lookup->setListField("NOME");
        check = add<QCheckBox>(panel, "chkAtivo");
        checkList = add<QListWidget>(panel, "clbMarcas");
        for (const char *m : {"Um", "Dois"}) {
            auto *item = new QListWidgetItem(m, checkList);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        picker = add<TDatePicker>(panel, "dtpInicio");
        picker->Clear();  // a new picker shows today
        // No test fills the slider; like the buttons after it, it matters only for locking.
        slider = add<QSlider>(panel, "tbNivel");
        speed = add<QToolButton>(panel, "sbLimpar");
        bitBtn = add<QPushButton>(panel, "bbOk");
        // Icon and object name are all that sets this button apart from btnFechar, yet locking
        // disables this one and leaves the other enabled.
        bitBtn->setIcon(QIcon(":/utility/DATEPICKER.png"));
        plain = add<QPushButton>(panel, "btnFechar");
        group = add<QGroupBox>(panel, "gbPeriodo");
        new QVBoxLayout(group);
        // Its parent is the group box and not the panel, so the routines reach it only by going
        // down into nested containers. The same goes for edtInterno.
        spin = add<QSpinBox>(group, "speDias");
        inner = add<QWidget>(panel, "pnlInterno");
        new QVBoxLayout(inner);
        innerEdit = add<QLineEdit>(inner, "edtInterno");

        bound = add<QWidget>(&form, "pnlDados");
        new QVBoxLayout(bound);
        dataEdit = add<DataEdit>(bound, "dbeNome");
        dataEdit->setDataSource(&source);
        dataEdit->setDataField("NOME");
        vesk = add<TDBComboBoxVesk>(bound, "dbcUF");
        vesk->setItems({"São Paulo", "Rio"});
        vesk->setValues({"SP", "RJ"});
        vesk->setDataSource(&source);
        vesk->setDataField("UF");
        dbNumero = add<TDBEditNumero>(bound, "dbnValor");
        navigator = add<TDBNavigator>(bound, "dbnNavegador");
        navigator->setDataSource(&source);
        grid = add<DataGrid>(bound, "dbgDados");
        grid->setDataSource(&source);
        form.show();
        // A fatal failure in SetUp makes GoogleTest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Fills each input of the first panel except the slider, including the two nested ones.
    void fill() {
        edit->setText("Fulano");
        numero->setProperty("Text", "12,5");
        memo->setPlainText("obs");
        combo->setCurrentIndex(1);
        editable->setEditText("livre");
        radio->setItemIndex(0);
        lookup->setKeyValue("RJ");
        check->setChecked(true);
        checkList->item(1)->setCheckState(Qt::Checked);
        picker->SetText("05/03/2026");
        spin->setValue(3);
        innerEdit->setText("dentro");
    }

    ClientDataSet set;
    DataSource source{&set};
    ClientDataSet lista;
    DataSource listaSource{&lista};
    // Declared after the sets and sources, so it is destroyed before them, and its child controls
    // go while the sources they are bound to still exist.
    QWidget form;
    // The pointers from here on do not own anything: each control belongs to its Qt parent and
    // goes with the form.
    QFrame *panel;
    QLineEdit *edit;
    TEditNumero *numero;
    QPlainTextEdit *memo;
    QComboBox *combo, *editable;
    RadioGroup *radio;
    LookupComboBox *lookup;
    QCheckBox *check;
    QListWidget *checkList;
    TDatePicker *picker;
    QSlider *slider;
    QToolButton *speed;
    QPushButton *bitBtn, *plain;
    QGroupBox *group;
    QSpinBox *spin;
    QWidget *inner;
    QLineEdit *innerEdit;
    QWidget *bound;
    DataEdit *dataEdit;
    TDBComboBoxVesk *vesk;
    TDBEditNumero *dbNumero;
    TDBNavigator *navigator;
    DataGrid *grid;
};

}  // namespace

TEST_F(FilterPanel, EachFilledControlAloneMakesThePanelTestTrue) {
    // The starting point: a spin box at 0, a combo at -1 and unchecked items all count as empty.
    EXPECT_FALSE(testaControlesFiltro(*panel, form));
    // One filler for each control. Index 0 in the combo already counts as a choice; only -1 is
    // empty.
    const std::function<void()> fillers[] = {
        [&] { edit->setText("x"); },
        [&] { numero->setProperty("Text", "1"); },
        [&] { memo->setPlainText("x"); },
        [&] { combo->setCurrentIndex(0); },
        [&] { editable->setEditText("x"); },
        [&] { radio->setItemIndex(1); },
        [&] { lookup->setKeyValue("SP"); },
        [&] { check->setChecked(true); },
        [&] { checkList->item(0)->setCheckState(Qt::Checked); },
        [&] { picker->SetText("01/01/2026"); },
        [&] { spin->setValue(3); },
        [&] { innerEdit->setText("x"); },
    };
    int i = 0;
    for (const auto &fillOne : fillers) {
        SCOPED_TRACE(i++);
        fillOne();
        EXPECT_TRUE(testaControlesFiltro(*panel, form));
        // Clears after each filler, so the next true can come only from the next control; the
        // check that follows also shows that clearing covers this kind.
        limpaControlesFiltro(*panel, form);
        EXPECT_FALSE(testaControlesFiltro(*panel, form));
    }
}

TEST_F(FilterPanel, OneCheckedItemFollowedByAnEmptyGroupBoxTestsTrue) {
    // The group box is added after the check list and its spin box is 0, so a container found
    // empty later must not overwrite the true already found.
    checkList->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(testaControlesFiltro(*panel, form));
}

TEST_F(FilterPanel, ClearingEmptiesTheFirstPanelAndLeavesTheBoundControlsAlone) {
    fill();
    qxs::testing::saveScreenshot("filtro_preenchido", form);
    EXPECT_TRUE(testaControlesFiltro(*panel, form));
    limpaControlesFiltro(*panel, form);
    // Clearing through a bound control would put the set into Edit and change its row; the checks
    // below show the state, the fields and the texts untouched.
    limpaControlesFiltro(*bound, form);
    qxs::testing::saveScreenshot("filtro_limpo", form);
    EXPECT_FALSE(testaControlesFiltro(*panel, form));
    EXPECT_EQ(edit->text(), "");
    EXPECT_EQ(numero->text(), "");
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(editable->currentText(), "");
    EXPECT_EQ(radio->itemIndex(), -1);
    EXPECT_TRUE(lookup->keyValue().isNull());
    // Date 0 is the picker's empty state.
    EXPECT_EQ(picker->property("Date").toDouble(), 0);
    EXPECT_EQ(spin->value(), 0);
    EXPECT_EQ(innerEdit->text(), "");
    // The second panel: the fields, the set's state and the bound controls as they were.
    EXPECT_EQ(set.state(), DataSetState::Browse);
    EXPECT_EQ(set.field("UF").asString(), "SP");
    EXPECT_EQ(set.field("NOME").asString(), "São Paulo");
    EXPECT_EQ(dataEdit->text(), "São Paulo");
    EXPECT_EQ(vesk->Value(), "SP");
    // Testing and clearing differ here: the bound controls still count as filled although clearing
    // passes them by.
    EXPECT_TRUE(testaControlesFiltro(*bound, form));
}

TEST_F(FilterPanel, ControlsOutsideTheOwnerAreNotReached) {
    // Owns none of the controls. Being inside the panel is not enough: a control must also belong
    // to the form passed in, or it is neither tested nor cleared.
    QWidget otherForm;
    edit->setText("x");
    EXPECT_FALSE(testaControlesFiltro(*panel, otherForm));
    limpaControlesFiltro(*panel, otherForm);
    EXPECT_EQ(edit->text(), "x");
}

TEST_F(FilterPanel, LockingAndUnlocking) {
    fill();
    // The controls whose enabled state simply follows the lock. The picker, the plain button, the
    // navigator and the grid are left out and checked separately below.
    const QList<QWidget *> switched{edit,    numero, memo,   combo,  editable, radio,  lookup, check, checkList,
                                    slider,  speed,  bitBtn, spin,   innerEdit, dataEdit, vesk, dbNumero};
    bloqueiaControles(*panel, form, true);
    bloqueiaControles(*bound, form, true);
    qxs::testing::saveScreenshot("filtro_bloqueado", form);
    for (QWidget *w : switched) EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // The picker is checked through its own Enabled property.
    EXPECT_FALSE(picker->property("Enabled").toBool());
    EXPECT_TRUE(plain->isEnabled());
    // 527 leaves First, Prior, Next, Last and Refresh, so a locked panel can still move through
    // the rows but not change them. Unlocking brings back 1023, all ten buttons.
    EXPECT_EQ(navigator->visibleButtons(), 527u);
    // The grid is locked by being made read-only, which is what is checked here in place of its
    // enabled state.
    EXPECT_TRUE(grid->readOnly());
    bloqueiaControles(*panel, form, false);
    bloqueiaControles(*bound, form, false);
    for (QWidget *w : switched) EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(picker->property("Enabled").toBool());
    EXPECT_EQ(navigator->visibleButtons(), 1023u);
    EXPECT_FALSE(grid->readOnly());
}
