#pragma once

// Where the export and the import report their progress lines: Ajustor's list `lstExecucao`, Semeio's list,
// a test's recorder.

#include <QString>

namespace qxs::config {

class ProgressoScript {
public:
    virtual ~ProgressoScript() = default;
    virtual void adiciona(const QString &linha) = 0;
};

}  // namespace qxs::config
