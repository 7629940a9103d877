#pragma once

// The editors' window tests: a window shown offscreen, and its controls found by object name.

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

namespace qxs::config::testing {

// Shows the window at that size; true once it is exposed.
inline bool mostraJanela(QWidget &janela, int largura, int altura) {
    janela.resize(largura, altura);
    janela.show();
    return QTest::qWaitForWindowExposed(&janela);
}

// The window's control of that object name and class; a missing one fails the test.
template <class T>
T *controle(const QWidget &janela, const char *nome) {
    T *c = janela.findChild<T *>(QLatin1String(nome));
    EXPECT_NE(c, nullptr) << nome;
    return c;
}

}  // namespace qxs::config::testing
