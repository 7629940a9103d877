/*
 * Compiles user function sources into one Pascal program and runs its functions by name. compila
 * never lets a CompileError out; it keeps the text in erro_, and each later chama raises it until
 * the next compila.
 */
#include "services/funcoes_usuario.h"

#include <stdexcept>
#include <vector>

#include "services/rotinas_envio.h"

namespace qxs::services {

void FuncoesUsuario::compila(const QStringList &comandos) {
    // Dropping the old program first means a failed or empty compile cannot leave earlier
    // functions callable.
    programa_.reset();
    erro_.clear();
    if (comandos.isEmpty()) return;
    try {
        programa_ = pascal::Program::compile(MontaUnidadeFuncoes(comandos));
    } catch (const pascal::CompileError &erro) {
        erro_ = QStringLiteral("Erro ao compilar funções: [") + QString::fromUtf8(erro.what()) + u']';
    }
}

QString FuncoesUsuario::chama(const QString &nome, const QStringList &argumentos) {
    if (!erro_.isEmpty()) throw std::runtime_error(erro_.toStdString());
    if (!programa_)
        throw pascal::RuntimeError(QStringLiteral("Exception"),
                                   QStringLiteral("Função não declarada: '%1'").arg(nome));
    std::vector<pascal::Value> valores;
    valores.reserve(std::size_t(argumentos.size()));
    // Arguments all go in as text values.
    for (const QString &argumento : argumentos) valores.emplace_back(argumento);
    return programa_->call(nome, valores).toString();
}

}  // namespace qxs::services
