/*
 * Captures what an action writes to standard error by pointing the file descriptor itself, not
 * just the C stream, at a temporary file, then restoring the descriptor and reading the file back
 * as local 8-bit text.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <cstdio>

#include "testsupport/temp_dir.h"

namespace qxs::utility {

// What an action writes to standard error.
template <typename Acao>
QString erroPadraoDe(Acao acao) {
    testing::TempDir pasta;
    const QString caminho = pasta.file("stderr.txt");
    // Text already buffered goes to the old target first; otherwise it would show up in the
    // capture.
    std::fflush(stderr);
    const int copia = dup(STDERR_FILENO);
    FILE *arquivo = std::fopen(caminho.toLocal8Bit().constData(), "w");
    dup2(fileno(arquivo), STDERR_FILENO);
    acao();
    // The action's buffered text must reach the file before the descriptor is switched back.
    std::fflush(stderr);
    dup2(copia, STDERR_FILENO);
    close(copia);
    std::fclose(arquivo);
    QFile lido(caminho);
    EXPECT_TRUE(lido.open(QIODevice::ReadOnly));
    return QString::fromLocal8Bit(lido.readAll());
}

}  // namespace qxs::utility
