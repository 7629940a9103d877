/*
 * Shows the calculator as a modal dialog and lets callers swap it for another implementation.
 * makeCalculator() asks the installed factory first and builds the dialog only when there is none.
 * A scoped object installs a factory and puts the previous one back at its end, so nested scopes
 * must end in reverse order.
 */
#include "widgets/calculator_dialog.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "widgets/calculator_panel.h"

namespace qxs::widgets {

namespace {

CalculatorFactory &factory() {
    static CalculatorFactory installed;
    return installed;
}

}  // namespace

std::unique_ptr<Calculator> makeCalculator(QWidget *owner) {
    if (factory()) return factory()(owner);
    return std::make_unique<CalculatorDialog>(owner);
}

ScopedCalculatorFactory::ScopedCalculatorFactory(CalculatorFactory f) : previous_(std::move(factory())) {
    factory() = std::move(f);
}

ScopedCalculatorFactory::~ScopedCalculatorFactory() {
    factory() = std::move(previous_);
}

CalculatorDialog::CalculatorDialog(QWidget *parent) : QDialog(parent), panel_(new CalculatorPanel(this)) {
    setObjectName(QStringLiteral("Calculadora"));
    setWindowTitle(QStringLiteral("Calculadora"));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName("OK");
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)->setObjectName("Cancelar");
    // Keys must stay with the panel; a focused button would take them.
    for (QAbstractButton *b : buttons->buttons()) b->setFocusPolicy(Qt::NoFocus);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        panel_->equals();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(panel_);
    layout->addWidget(buttons);
    panel_->setFocus();
}

double CalculatorDialog::display() const {
    return panel_->engine().value();
}

bool CalculatorDialog::execute(double &display) {
    const bool accepted = exec() == QDialog::Accepted;
    // Written on cancel too, so the caller has to look at the result before using the number.
    display = this->display();
    return accepted;
}

// The panel leaves Enter unhandled, so it arrives here. The pending operation is finished before
// closing: 2 + 3 and Enter gives 5.
void CalculatorDialog::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        panel_->equals();
        accept();
        return;
    }
    QDialog::keyPressEvent(event);  // Esc rejects
}

}  // namespace qxs::widgets
