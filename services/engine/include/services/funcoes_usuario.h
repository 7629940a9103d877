#pragma once

// The compiled user-function unit QxCQorvPascal of the engine module (`jvPrograma`): built from the sources
// of QXS_FUNCAO, compiled once, its functions called by name with text arguments.

#include <QString>
#include <QStringList>
#include <optional>

#include "pascal/program.h"

namespace qxs::services {

class FuncoesUsuario {
public:
    // Compiles the unit of the sources (MontaUnidadeFuncoes); without sources nothing is compiled. A
    // compile error is kept: erroCompilacao() gives "Erro ao compilar funções: [" + message + "]".
    void compila(const QStringList &comandos);
    // Empty when the unit compiled (or there was nothing to compile).
    const QString &erroCompilacao() const { return erro_; }

    // The function's result as text. Raises the compile error text when the unit did not compile, and
    // pascal::RuntimeError for a name the unit lacks or an error inside the function.
    QString chama(const QString &nome, const QStringList &argumentos);

private:
    std::optional<pascal::Program> programa_;
    QString erro_;
};

}  // namespace qxs::services
