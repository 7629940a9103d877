/*
 * Starts the server from the port text for the window's buttons and shows an error dialog when
 * that fails.
 */
#include "colektrix/form2_logic.h"

#include "rtl/convert.h"
#include "rtl/errors.h"
#include "utility/dialogs.h"

namespace qxs::colektrix {

Form2Logica::Form2Logica(collector::ModuleProfile profile, QString endereco)
    : endereco_(std::move(endereco)), servidor_(std::move(profile)) {}

bool Form2Logica::IniciaServidor(const QString &porta) {
    // A running server counts as success before the port text is read, so that text is neither
    // checked nor applied.
    if (servidor_.ativo()) return true;
    int numero = 0;
    try {
        numero = rtl::strToInt(porta);
    } catch (const rtl::EConvertError &erro) {
        utility::mostraErro(QString::fromUtf8(erro.what()));
        return false;
    }
    if (const std::optional<QString> erro = servidor_.inicia(endereco_, numero)) {
        utility::mostraErro(*erro);
        return false;
    }
    return true;
}

QUrl Form2Logica::ButtonOpenBrowserClick(const QString &porta) {
    if (!IniciaServidor(porta)) return {};
    return QUrl(QStringLiteral("http://localhost:") + porta.trimmed());
}

}  // namespace qxs::colektrix
