// libFerrix01Qt.so: the windows of libFerrix01.so (dialogs and the timer switch) and its routines over Qt
// widgets (the grid family), behind one C export.
#include <exception>

#include "companion_grid.h"
#include "utility/companion_qt.h"
#include "utility/gui/apresentador_qt.h"
#include "utility/gui/timers.h"

namespace {

using namespace qxs::utility;

// Runs rotina and reports through the return value, so the timer entries below answer an exception
// with false and a text in erro. With a null erro the text is dropped but the result is still
// false. On success erro is left untouched.
template <typename Rotina>
bool protege(QString *erro, Rotina &&rotina) noexcept {
    try {
        rotina();
        return true;
    } catch (const std::exception &e) {
        if (erro) *erro = QString::fromUtf8(e.what());
    } catch (...) {
        if (erro) *erro = QStringLiteral("Erro desconhecido");
    }
    return false;
}

// A window that can't be shown still yields an answer: an exception from the window path, whatever
// its type, leads to the windowless one. An exception from that second path goes on to the caller.
Botao mostra(const Dialogo &dialogo) {
    try {
        return gui::mostraNaJanela(dialogo);
    } catch (...) {
        return mostraSemJanela(dialogo);
    }
}

bool desabilita(QObject *componente, QString *erro) {
    return protege(erro, [&] { gui::desabilitaTimer(componente); });
}

bool habilita(QString *erro) {
    return protege(erro, [] { gui::habilitaTimer(); });
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const TabelaFerrix01Qt *FX_TabelaFerrix01Qt(std::int32_t *tamanho) {
    // The table is built at the first call and lives as long as the library, so callers may keep
    // the pointer. Its entries are positional and must follow the field order of TabelaFerrix01Qt.
    static const TabelaFerrix01Qt tabela{mostra, desabilita, habilita, gui::tabelaGrade()};
    // The size is optional and is the one this library was built with.
    if (tamanho != nullptr) *tamanho = static_cast<std::int32_t>(sizeof(TabelaFerrix01Qt));
    return &tabela;
}
