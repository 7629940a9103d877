// Exports of the message dialog and timer family. The library shows its windows through its companion
// libFerrix01Qt.so, loaded on the first dialog that may open a window, so that a process without a
// QApplication never maps Qt Gui or Qt Widgets.
#include <stdexcept>

#include "companion_loader.h"
#include "ferrix01.h"
#include "utility/c_abi.h"
#include "utility/message_dialogs.h"

using namespace qxs::utility;

namespace {

Botao apresentadorDaBiblioteca(const Dialogo &dialogo) {
    if (!podeMostrarJanela()) return mostraSemJanela(dialogo);
    const TabelaFerrix01Qt *companheira = tabelaFerrix01Qt(nullptr);
    return companheira != nullptr ? companheira->mostraDialogo(dialogo) : mostraSemJanela(dialogo);
}

// Installed when the library loads: every dialog of the library goes through it.
[[maybe_unused]] const bool apresentadorInstalado = [] {
    defineApresentador(apresentadorDaBiblioteca);
    return true;
}();

void falhaSe(bool ok, const QString &erro) {
    if (!ok) throw std::runtime_error(erro.toStdString());
}

// The timer switch lives in the companion, with the windows.
void desabilitaTimer(QObject *componente) {
    QString erro;
    falhaSe(tabelaFerrix01QtOuErro().desabilitaTimer(componente, &erro), erro);
}

void habilitaTimer() {
    QString erro;
    falhaSe(tabelaFerrix01QtOuErro().habilitaTimer(&erro), erro);
}

}  // namespace

int32_t DLL_MessageDlgVesk(const FxTexto *mensagem, uint8_t tipo, uint16_t botoes, int32_t ajuda, uint8_t padrao) {
    return abi::protege<int32_t>(0, [&] { return messageDlgVesk(abi::texto(mensagem), tipo, botoes, ajuda, padrao); });
}

int32_t DLL_MessageDlgVeskHelp(const FxTexto *mensagem, uint8_t tipo, uint16_t botoes, int32_t ajuda) {
    return abi::protege<int32_t>(0, [&] { return messageDlgVeskHelp(abi::texto(mensagem), tipo, botoes, ajuda); });
}

int32_t DLL_MessageDlgTimmer(const FxTexto *mensagem, uint8_t tipo, uint16_t botoes, int32_t segundos, bool contagem,
                             uint8_t padrao) {
    return abi::protege<int32_t>(
        0, [&] { return messageDlgTimmer(abi::texto(mensagem), tipo, botoes, segundos, contagem, padrao); });
}

void DLL_DesabilitaTimer(void *componente) {
    abi::executa([&] { desabilitaTimer(static_cast<QObject *>(componente)); });
}

void DLL_HabilitaTimer(void) {
    abi::executa([] { habilitaTimer(); });
}
