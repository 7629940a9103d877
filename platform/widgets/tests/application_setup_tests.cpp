// The programs' start-up as the window tests' main runs it: Qt's own texts (standard buttons, the file
// dialog) in Portuguese, the Portuguese names of the locale, and every table view sizing its columns.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include "testsupport/window_checks.h"
#include "widgets/application_setup.h"

using qxs::testing::noElidedGridText;
using qxs::testing::noEnglishButtons;

namespace {

// The box makes its own button texts and the test sets none, so they show which translation is
// loaded. The general check covers all seven buttons; two are also compared word for word.
TEST(ApplicationSetup, StandardButtonsSpeakPortuguese) {
    QWidget window;
    window.setObjectName("frmParametrosServico");
    auto *layout = new QVBoxLayout(&window);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                                             QDialogButtonBox::No | QDialogButtonBox::Open | QDialogButtonBox::Save |
                                             QDialogButtonBox::Apply,
                                         &window);
    layout->addWidget(buttons);
    EXPECT_TRUE(noEnglishButtons(window));
    EXPECT_EQ(buttons->button(QDialogButtonBox::Close)->text(), "Fechar");
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), "Cancelar");
}

TEST(ApplicationSetup, TheFileDialogSpeaksPortuguese) {
    QFileDialog dialog(nullptr, QStringLiteral("Selecione o arquivo"));
    // A native dialog belongs to the platform and would offer no Qt buttons to look at.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_TRUE(noEnglishButtons(dialog));
}

// QLocale() without arguments is the program's default locale, the one the start-up has to set. Qt
// counts days from Monday as 1.
TEST(ApplicationSetup, TheLocaleGivesPortugueseNames) {
    EXPECT_EQ(QLocale().monthName(12), "dezembro");
    EXPECT_EQ(QLocale().dayName(1), "segunda-feira");
}

// The test never asks for a fit itself, so the widths have to come from the start-up's handling of
// a table being shown. That is why the window is really shown and waited for before the check; 800
// pixels give the two columns room to grow.
TEST(ApplicationSetup, EveryTableViewSizesItsColumnsWhenShown) {
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *table = new QTableWidget(1, 2, &window);
    table->setObjectName("grdCampos");
    table->setHorizontalHeaderLabels({"Campo", "Valor alterado pelo usuário"});
    table->setItem(0, 0, new QTableWidgetItem("DES_PROCESSO_COMPLETO"));
    table->setItem(0, 1, new QTableWidgetItem("Envio de ordem de serviço da concessionária"));
    layout->addWidget(table);
    window.resize(800, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(noElidedGridText(window));
}

}  // namespace
