#pragma once

// A small form for one component and a second focusable widget, so that entering and leaving come from real
// focus changes; the dialogs shown through the library's interface are recorded.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QVBoxLayout>

#include "utility/dialogs.h"

namespace qxs::utility::testing {

template <typename Control>
class ComponentForm : public ::testing::Test {
protected:
    void SetUp() override {
        auto *layout = new QVBoxLayout(&form);
        control = new Control(&form);
        other = new QLineEdit(&form);
        other->setObjectName("Outro");
        layout->addWidget(control);
        layout->addWidget(other);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        other->setFocus();
        QApplication::processEvents();
    }
    void enter(QWidget *w = nullptr) {
        (w ? w : control)->setFocus();
        QApplication::processEvents();
    }
    void leave() {
        other->setFocus();
        QApplication::processEvents();
    }
    // Keys, then the posted events (simulated Backspaces) they caused.
    void type(QWidget *w, const QString &keys) {
        for (const QChar c : keys) {
            QTest::keyClicks(w, QString(c));
            QApplication::processEvents();
        }
    }

    QStringList dialogs;
    ApresentadorTemporario hook{[this](const Dialogo &d) {
        dialogs << tituloPadrao(d.tipo) + ": " + d.texto;
        return d.padrao;
    }};
    QWidget form;
    Control *control = nullptr;
    QLineEdit *other = nullptr;
};

}  // namespace qxs::utility::testing
