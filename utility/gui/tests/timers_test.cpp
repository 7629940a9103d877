// The timer switch over timers on two forms and a data module.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <stdexcept>
#include <thread>

#include "utility/gui/timers.h"

namespace qxs::utility::gui {
namespace {

using namespace std::chrono_literals;

// Builds named timers under two forms and a module, switches them off and on through
// desabilitaTimer and habilitaTimer, and compares the running states with timersDesabilitados.
// That list outlives a single call, so the fixture empties it after each test. Disabling records
// the timers it stops, and enabling restarts the recorded ones and clears the list.
QTimer *novoTimer(QObject *dono, const char *nome, bool ativo) {
    auto *timer = new QTimer(dono);
    timer->setObjectName(nome);
    // Long enough that no timer fires during a test; only the running state matters.
    timer->setInterval(1h);
    if (ativo) timer->start();
    return timer;
}

// Two forms and a data module (an object of the application), with their timers; one stopped beforehand.
class TimersTest : public ::testing::Test {
protected:
    TimersTest() {
        formA_->setObjectName("frmPedidos");
        formB_->setObjectName("frmClientes");
        modulo_->setObjectName("dmDados");
        a1_ = novoTimer(formA_.get(), "tmrAtualiza", true);
        a2_ = novoTimer(formA_.get(), "tmrParado", false);
        b1_ = novoTimer(formB_.get(), "tmrRelogio", true);
        m1_ = novoTimer(modulo_.get(), "tmrFila", true);
        neto_ = novoTimer(new QObject(formA_.get()), "tmrNeto", true);  // not a direct child: not the form's
    }
    // Runs before the members are destroyed, so the timers still exist when the list is emptied.
    // An exception leaving a destructor would end the process, hence the catch.
    ~TimersTest() override {
        try {
            habilitaTimer();  // leaves no list to the next test
        } catch (...) {
        }
    }
    // Order of the expected vectors: a1_, a2_, b1_, m1_, neto_.
    std::vector<bool> ativos() const {
        return {a1_->isActive(), a2_->isActive(), b1_->isActive(), m1_->isActive(), neto_->isActive()};
    }

    std::unique_ptr<QWidget> formA_ = std::make_unique<QWidget>();
    std::unique_ptr<QWidget> formB_ = std::make_unique<QWidget>();
    // Has both a parent and a unique_ptr: the pointer deletes it first, and a QObject leaves its
    // parent on deletion, so it is not deleted twice. The application must exist before the
    // fixture.
    std::unique_ptr<QObject> modulo_ = std::make_unique<QObject>(QCoreApplication::instance());
    // Not owned here; each timer is deleted with its parent object.
    QTimer *a1_, *a2_, *b1_, *m1_, *neto_;
};

TEST_F(TimersTest, DisableAllStopsTheRunningOnesAndEnableRestartsExactlyThose) {
    desabilitaTimer(nullptr);
    EXPECT_EQ(ativos(), std::vector<bool>({false, false, false, false, true}));
    QStringList lista = timersDesabilitados();
    // Sorted so that the check does not depend on the order in which forms and modules are
    // visited.
    lista.sort();
    EXPECT_EQ(lista, QStringList({"dmDados#$#tmrFila", "frmClientes#$#tmrRelogio", "frmPedidos#$#tmrAtualiza"}));
    habilitaTimer();
    EXPECT_EQ(ativos(), std::vector<bool>({true, false, true, true, true}));
    EXPECT_TRUE(timersDesabilitados().isEmpty());

    // Stopped by hand after the list was emptied, so the next enable must leave it stopped.
    b1_->stop();
    habilitaTimer();  // no list: nothing
    EXPECT_EQ(ativos(), std::vector<bool>({true, false, false, true, true}));
}

TEST_F(TimersTest, DisablingOneComponentAddsToTheList) {
    desabilitaTimer(formB_.get());
    EXPECT_EQ(timersDesabilitados(), QStringList{"frmClientes#$#tmrRelogio"});
    desabilitaTimer(modulo_.get());
    // Unsorted on purpose: entries follow the order of the calls.
    EXPECT_EQ(timersDesabilitados(), QStringList({"frmClientes#$#tmrRelogio", "dmDados#$#tmrFila"}));
    EXPECT_EQ(ativos(), std::vector<bool>({true, false, false, false, true}));
    habilitaTimer();
    EXPECT_EQ(ativos(), std::vector<bool>({true, false, true, true, true}));
}

TEST_F(TimersTest, TwoDisableAllsAndOneEnableRestoreEveryTimer) {
    desabilitaTimer(nullptr);
    a2_->start();  // started by the program in between
    desabilitaTimer(nullptr);
    EXPECT_EQ(ativos(), std::vector<bool>({false, false, false, false, true}));
    // Three from the first call plus a2_ from the second; the second call must keep the earlier
    // entries although those timers no longer run.
    EXPECT_EQ(timersDesabilitados().size(), 4);
    habilitaTimer();
    EXPECT_EQ(ativos(), std::vector<bool>({true, true, true, true, true}));
}

TEST_F(TimersTest, ATimerDeletedInBetweenIsPassedOver) {
    desabilitaTimer(nullptr);
    // Deleting the timer also removes it from the form's children, while its entry was already
    // recorded. The replacement has the same owner and name, so a match by name alone would
    // wrongly start it.
    delete b1_;
    b1_ = novoTimer(formB_.get(), "tmrRelogio", false);  // a new timer of the same name stays as it is
    habilitaTimer();
    EXPECT_EQ(ativos(), std::vector<bool>({true, false, false, true, true}));
}

TEST_F(TimersTest, ACallFromAnotherThreadRaisesAndChangesNothing) {
    bool desligar = false, religar = false;
    // Exceptions are caught inside the thread, since one leaving its function would end the
    // process.
    std::thread outra([&] {
        try {
            desabilitaTimer(nullptr);
        } catch (const std::runtime_error &) {
            desligar = true;
        }
        try {
            habilitaTimer();
        } catch (const std::runtime_error &) {
            religar = true;
        }
    });
    // The flags are read only after the join, so the two threads never touch them at once.
    outra.join();
    EXPECT_TRUE(desligar);
    EXPECT_TRUE(religar);
    EXPECT_EQ(ativos(), std::vector<bool>({true, false, true, true, true}));
    EXPECT_TRUE(timersDesabilitados().isEmpty());
}

}  // namespace
}  // namespace qxs::utility::gui
