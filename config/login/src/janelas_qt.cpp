/*
 * Draws the modal windows with Qt. instalaJanelasQt fills a table from form name to function and
 * installs apresentadorJanelasQt, which looks up each request there, falls back to the request's
 * own abre, and otherwise reports the window as unavailable. A mutex guards the table.
 */
#include "config/janelas_qt.h"

#include <QApplication>
#include <QFileDialog>
#include <QMap>
#include <mutex>

#include "config/frm_login.h"
#include "utility/dialogs.h"
#include "utility/gui/apresentador_qt.h"

namespace qxs::config {

namespace {

std::mutex &trava() {
    static std::mutex mutex;
    return mutex;
}

QMap<QString, MostraJanelaQt> &tabela() {
    static QMap<QString, MostraJanelaQt> formularios;
    return formularios;
}

RespostaModal mostraLogin(JanelaModal &janela, QWidget *pai) {
    // The request must carry exactly a LoginLogica pointer, as LogaUsuario puts there; another
    // type makes any_cast throw.
    auto *logica = std::any_cast<LoginLogica *>(janela.logica);
    TfrmLogin dialogo(*logica, pai);
    return {dialogo.exec() == QDialog::Accepted, {}, 0};
}

RespostaModal mostraArquivo(JanelaModal &janela, QWidget *pai, bool gravar) {
    const QString filtro = janela.textos.value(0);
    const QString inicial = janela.textos.value(1);
    const QString escolhido = gravar ? QFileDialog::getSaveFileName(pai, janela.titulo, inicial, filtro)
                                     : QFileDialog::getOpenFileName(pai, janela.titulo, inicial, filtro);
    return {!escolhido.isEmpty(), escolhido, 0};
}

}  // namespace

// A second registration under the same name replaces the first.
void registraJanelaQt(const QString &formulario, MostraJanelaQt mostra) {
    std::lock_guard<std::mutex> guarda(trava());
    tabela().insert(formulario, std::move(mostra));
}

RespostaModal apresentadorJanelasQt(JanelaModal &janela) {
    MostraJanelaQt mostra;
    {
        std::lock_guard<std::mutex> guarda(trava());
        // An unknown name gives an empty function and adds no entry. The copy lets the window run
        // without the lock, so it can register or open others.
        mostra = tabela().value(janela.formulario);
    }
    // Comes before every way of showing something, the error message included; the caller then
    // gets a default answer.
    if (!utility::podeMostrarJanela()) return {};
    if (mostra) return mostra(janela, QApplication::activeWindow());
    if (janela.abre) return janela.abre(QApplication::activeWindow());
    utility::mostraErro(QStringLiteral("Janela não disponível: ") + janela.formulario);
    return {};
}

void instalaJanelasQt() {
    utility::gui::instalaApresentadorQt();
    registraJanelaQt(kJanelaLogin, mostraLogin);
    registraJanelaQt(kJanelaAbreArquivo,
                     [](JanelaModal &janela, QWidget *pai) { return mostraArquivo(janela, pai, false); });
    registraJanelaQt(kJanelaSalvaArquivo,
                     [](JanelaModal &janela, QWidget *pai) { return mostraArquivo(janela, pai, true); });
    // Installed last, when the three built-in windows are already in the table.
    defineApresentadorModal(apresentadorJanelasQt);
}

}  // namespace qxs::config
