// The filter walk over a small tree of every control kind a filter tab holds: each one alone is a filter,
// LimpaCampos empties all of them (nested too), and the optional date field reads empty until a date is set.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>
#include <functional>

#include "filtro_campos.h"
#include "widgets/radio_group.h"

namespace qxs::config {
namespace {

// The tree starts with every control empty, so a test can fill just one and know that the filter
// found is that one. The root is held by value and owns the controls through Qt parenting; the
// pointers are valid only while the Arvore lives.
struct Arvore {
    Arvore() {
        auto *layout = new QVBoxLayout(&raiz);
        auto *grupo = new QGroupBox(&raiz);  // a nested container
        auto *interno = new QVBoxLayout(grupo);
        layout->addWidget(grupo);
        interno->addWidget(linha = new QLineEdit);
        interno->addWidget(memo = new QPlainTextEdit);
        layout->addWidget(texto = new QTextEdit);
        layout->addWidget(combo = new QComboBox);
        combo->addItems({"a", "b"});
        // Adding items to an empty combo box selects entry 0, which would already count as a
        // filter.
        combo->setCurrentIndex(-1);
        layout->addWidget(editavel = new QComboBox);
        // This one has no entries, so only the text typed into it can make it a filter.
        editavel->setEditable(true);
        layout->addWidget(marca = new QCheckBox("x"));
        layout->addWidget(radios = new widgets::RadioGroup);
        radios->setItems({"Lido", "Não lido"});
        layout->addWidget(spin = new QSpinBox);
        layout->addWidget(real = new QDoubleSpinBox);
        layout->addWidget(data = novoCampoData());
        layout->addWidget(lista = new QListWidget);
        for (const char *item : {"um", "dois"}) {
            auto *i = new QListWidgetItem(item, lista);
            i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
            // The check state is what makes an entry a filter, so both begin unchecked.
            i->setCheckState(Qt::Unchecked);
        }
    }
    QWidget raiz;
    QLineEdit *linha;
    QPlainTextEdit *memo;
    QTextEdit *texto;
    QComboBox *combo;
    QComboBox *editavel;
    QCheckBox *marca;
    widgets::RadioGroup *radios;
    QSpinBox *spin;
    QDoubleSpinBox *real;
    QDateEdit *data;
    QListWidget *lista;
};

TEST(FiltroCampos, EachControlKindAloneIsAFilterAndLimpaCamposEmptiesIt) {
    // Each case pairs a name for the failure trace with the one change that fills its control.
    const std::vector<std::pair<const char *, std::function<void(Arvore &)>>> casos = {
        {"linha", [](Arvore &a) { a.linha->setText("ab"); }},
        {"memo", [](Arvore &a) { a.memo->setPlainText("ab"); }},
        {"texto", [](Arvore &a) { a.texto->setPlainText("ab"); }},
        {"combo", [](Arvore &a) { a.combo->setCurrentIndex(1); }},
        {"combo editável", [](Arvore &a) { a.editavel->setEditText("Order"); }},
        {"marca", [](Arvore &a) { a.marca->setChecked(true); }},
        {"rádio", [](Arvore &a) { a.radios->setItemIndex(1); }},
        {"spin", [](Arvore &a) { a.spin->setValue(3); }},
        {"real", [](Arvore &a) { a.real->setValue(0.5); }},
        {"data", [](Arvore &a) { a.data->setDate(QDate(2024, 3, 1)); }},
        {"lista", [](Arvore &a) { a.lista->item(1)->setCheckState(Qt::Checked); }},
    };
    for (const auto &[nome, preenche] : casos) {
        SCOPED_TRACE(nome);
        // A new tree for each case keeps the value of one control from hiding a failure in the
        // next.
        Arvore arvore;
        // This first check guards the second: if an untouched tree already held a filter, finding
        // one after the change would prove nothing.
        EXPECT_FALSE(ExisteFiltro(&arvore.raiz));
        preenche(arvore);
        EXPECT_TRUE(ExisteFiltro(&arvore.raiz));
        LimpaCampos(&arvore.raiz);
        EXPECT_FALSE(ExisteFiltro(&arvore.raiz));
    }
}

// Index 0 is used for the radio group and the combo box because it is a real choice, easily
// mistaken for empty; only -1 means that nothing is chosen.
TEST(FiltroCampos, AllFilledAreAllEmptiedAndTheRadioGroupCanBeChosenAgain) {
    Arvore a;
    a.linha->setText("x");
    a.radios->setItemIndex(0);
    a.data->setDate(QDate(2024, 3, 1));
    a.lista->item(0)->setCheckState(Qt::Checked);
    a.combo->setCurrentIndex(0);
    LimpaCampos(&a.raiz);
    EXPECT_TRUE(a.linha->text().isEmpty());
    EXPECT_EQ(a.radios->itemIndex(), -1);
    EXPECT_FALSE(dataDoCampo(a.data).isValid());
    EXPECT_EQ(a.lista->item(0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(a.combo->currentIndex(), -1);
    // The group is exclusive again after being emptied.
    a.radios->setItemIndex(0);
    // Choosing 0 and then 1 must leave only 1 chosen. If emptying had left the buttons
    // independent, the first would stay checked as well.
    a.radios->setItemIndex(1);
    EXPECT_EQ(a.radios->itemIndex(), 1);
}

TEST(FiltroCampos, TheOptionalDateFieldReadsEmptyUntilADateIsSet) {
    QDateEdit *campo = novoCampoData();
    EXPECT_FALSE(dataDoCampo(campo).isValid());
    campo->setDate(QDate(2024, 2, 29));
    EXPECT_EQ(dataDoCampo(campo), QDate(2024, 2, 29));
    // The field was given no parent, so nothing else deletes it.
    delete campo;
}

}  // namespace
}  // namespace qxs::config
