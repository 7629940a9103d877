/*
 * Keeps the connected users in a map by id, with csPbAtulizaTela guarding both the map and the
 * change notification. The writers change the map in an inner block, whose end releases the lock,
 * and then call avisa, which takes it again to run the callback. Readers get copies, so no caller
 * holds a reference into the map.
 */
#include "server/users_table.h"

#include "rtl/clock.h"
#include "rtl/datetime_format.h"

namespace qxs::server {

QString textoDataHora(rtl::DateTime valor) {
    return rtl::formatDateTime(QStringLiteral("ddddd tt"), valor);
}

TdmMestrioInterface::TdmMestrioInterface() : tPbHoraInicServer(rtl::now()) {}

void TdmMestrioInterface::defineAvisoMudanca(std::function<void()> aviso) {
    std::lock_guard trava(csPbAtulizaTela);
    avisoMudanca_ = std::move(aviso);
}

// Under the lock, so that once the notification is taken away (its receiver going) no call is still
// under way.
void TdmMestrioInterface::avisa() {
    std::lock_guard trava(csPbAtulizaTela);
    if (avisoMudanca_) avisoMudanca_();
}

void TdmMestrioInterface::insere(const UsuarioConectado &linha) {
    {
        std::lock_guard trava(csPbAtulizaTela);
        UsuarioConectado nova = linha;
        nova.ultimaRequisicao = textoDataHora(rtl::now());
        // A row already held under this id is replaced; the time of the last request is set here,
        // whatever the caller passed.
        cdsUsuarios_[linha.id] = cortaLarguras(std::move(nova));
    }
    avisa();
}

// An unknown id removes nothing but still notifies, unlike atualiza, which returns silently.
void TdmMestrioInterface::exclui(qint64 id) {
    {
        std::lock_guard trava(csPbAtulizaTela);
        cdsUsuarios_.erase(id);
    }
    avisa();
}

void TdmMestrioInterface::atualiza(qint64 id, rtl::DateTime ultimaRequisicao, const QString &userName) {
    {
        std::lock_guard trava(csPbAtulizaTela);
        const auto it = cdsUsuarios_.find(id);
        if (it == cdsUsuarios_.end()) return;
        // A time of 0 or below, or an empty name, leaves the stored value as it is, so a caller
        // can update just one of the two.
        if (ultimaRequisicao > 0) it->second.ultimaRequisicao = textoDataHora(ultimaRequisicao);
        if (!userName.isEmpty()) it->second.userName = userName;
        it->second = cortaLarguras(std::move(it->second));
    }
    avisa();
}

std::vector<UsuarioConectado> TdmMestrioInterface::linhas() {
    std::lock_guard trava(csPbAtulizaTela);
    std::vector<UsuarioConectado> todas;
    todas.reserve(cdsUsuarios_.size());
    for (const auto &[id, linha] : cdsUsuarios_) todas.push_back(linha);
    return todas;
}

std::optional<UsuarioConectado> TdmMestrioInterface::linha(qint64 id) {
    std::lock_guard trava(csPbAtulizaTela);
    const auto it = cdsUsuarios_.find(id);
    if (it == cdsUsuarios_.end()) return std::nullopt;
    return it->second;
}

}  // namespace qxs::server
