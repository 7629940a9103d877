/*
 * Stops running QTimers and later starts the same ones again, with one shared list as the memory
 * between the two steps. Switching off walks the direct children of one object, or of the
 * top-level widgets and the application's children when no object is given, and adds each active
 * timer to the list. Switching on empties the list and starts the timers that still exist. Both
 * steps insist on the application's thread, and the list itself has no lock.
 */
#include "utility/gui/timers.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <stdexcept>
#include <vector>

namespace qxs::utility::gui {
namespace {

struct TimerDesabilitado {
    QString texto;
    // Turns null by itself when the timer is destroyed, so an entry may outlive its timer.
    QPointer<QTimer> timer;
};

std::vector<TimerDesabilitado> &listaSalva() {
    static std::vector<TimerDesabilitado> lista;
    return lista;
}

void exigeThreadDaAplicacao() {
    const QCoreApplication *aplicacao = QCoreApplication::instance();
    if (aplicacao == nullptr || QThread::currentThread() != aplicacao->thread())
        throw std::runtime_error("Os timers só podem ser desligados e religados na thread da aplicação");
}

void desabilitaDe(QObject *dono) {
    for (QObject *filho : dono->children()) {
        auto *timer = qobject_cast<QTimer *>(filho);
        // A timer that is already stopped is not recorded, so it stays off when the others return,
        // and a second call does not list the same timer twice.
        if (timer == nullptr || !timer->isActive()) continue;
        listaSalva().push_back({dono->objectName() + QStringLiteral("#$#") + timer->objectName(), timer});
        timer->stop();
    }
}

}  // namespace

void desabilitaTimer(QObject *componente) {
    exigeThreadDaAplicacao();
    if (componente != nullptr) {
        desabilitaDe(componente);
        return;
    }
    for (QWidget *formulario : QApplication::topLevelWidgets()) desabilitaDe(formulario);
    for (QObject *modulo : QCoreApplication::instance()->children()) desabilitaDe(modulo);
}

void habilitaTimer() {
    exigeThreadDaAplicacao();
    // The list is emptied before the first start, so a second call in a row starts nothing.
    // start() without an argument keeps the timer's interval and counts it from the beginning.
    std::vector<TimerDesabilitado> lista = std::exchange(listaSalva(), {});
    for (const TimerDesabilitado &entrada : lista)
        if (entrada.timer) entrada.timer->start();
}

QStringList timersDesabilitados() {
    QStringList textos;
    for (const TimerDesabilitado &entrada : listaSalva()) textos << entrada.texto;
    return textos;
}

}  // namespace qxs::utility::gui
