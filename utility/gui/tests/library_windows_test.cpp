// The dialog and timer exports of libFerrix01.so in a process with a QApplication: with its companion beside
// it they show windows and switch timers; with the companion taken away a dialog answers without a window and
// a timer export sets the error slot with the loader's message.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QTimer>
#include <QWidget>

#include "ferrix01.h"
#include "janela_ativa.h"
#include "standard_error.h"
#include "testsupport/temp_dir.h"

namespace qxs::utility::gui {
namespace {

using FnDialogo = int32_t (*)(const FxTexto *, uint8_t, uint16_t, int32_t, uint8_t);
using FnObjeto = void (*)(void *);
using FnNada = void (*)();
using FnErro = int32_t (*)(FxTexto *);
using FnLibera = void (*)(FxTexto *);

// The exports used here, from one copy of the library.
struct Biblioteca {
    explicit Biblioteca(const QString &caminho) {
        handle = ::dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL);
        EXPECT_NE(handle, nullptr) << ::dlerror();
        // The function pointers then stay null, and the tests stop at their check of vesk instead
        // of calling through them.
        if (handle == nullptr) return;
        vesk = reinterpret_cast<FnDialogo>(::dlsym(handle, "DLL_MessageDlgVesk"));
        desabilita = reinterpret_cast<FnObjeto>(::dlsym(handle, "DLL_DesabilitaTimer"));
        habilita = reinterpret_cast<FnNada>(::dlsym(handle, "DLL_HabilitaTimer"));
        ultimoErro = reinterpret_cast<FnErro>(::dlsym(handle, "FX_UltimoErro"));
        libera = reinterpret_cast<FnLibera>(::dlsym(handle, "FX_LiberaTexto"));
    }
    QString mensagemDoErro() const {
        FxTexto mensagem{};
        ultimoErro(&mensagem);
        // Copies the text before libera hands its buffer back to the library.
        const QString texto(reinterpret_cast<const QChar *>(mensagem.dados), mensagem.tamanho);
        libera(&mensagem);
        return texto;
    }
    // No dlclose: Qt keeps one-time allocations of a library until the process ends.
    void *handle = nullptr;
    FnDialogo vesk = nullptr;
    FnObjeto desabilita = nullptr;
    FnNada habilita = nullptr;
    FnErro ultimoErro = nullptr;
    FnLibera libera = nullptr;
};

// Linux lists the files mapped into the process in /proc/self/maps, so finding the name there
// means that the library is loaded. An unreadable list counts as not loaded.
bool mapeado(const char *nome) {
    QFile mapas(QStringLiteral("/proc/self/maps"));
    return mapas.open(QIODevice::ReadOnly) && mapas.readAll().contains(nome);
}

const char16_t kMensagem[] = u"Confirma?";
// The length counts UTF-16 units without the terminator: "Confirma?" has 9. The array is static,
// so the pointer stays valid for all tests.
const FxTexto kTexto{const_cast<char16_t *>(kMensagem), 9};

TEST(LibraryWindows, TheFirstDialogLoadsTheCompanionAndShowsAWindow) {
    Biblioteca biblioteca(QStringLiteral(FERRIX01_BIBLIOTECA));
    ASSERT_NE(biblioteca.vesk, nullptr);
    // Holds only while nothing in this process has loaded the companion. Since libraries are not
    // closed here, a test that loads it must not run before this one.
    EXPECT_FALSE(mapeado("libFerrix01Qt.so"));
    Operador<QMessageBox> operador([](QMessageBox &caixa) {
        EXPECT_EQ(caixa.windowTitle(), "Confirmação");
        // The button is found by its caption, because the box is only known as a QMessageBox here
        // and offers no lookup by Botao.
        for (QAbstractButton *botao : caixa.buttons())
            if (botao->text() == "&Não") botao->click();
    });
    EXPECT_EQ(biblioteca.vesk(&kTexto, FX_DLG_CONFIRMACAO, FX_BOTAO_SIM | FX_BOTAO_NAO, 0, 0), FX_MR_NAO);
    EXPECT_EQ(operador.vistas(), 1);
    EXPECT_TRUE(mapeado("libFerrix01Qt.so"));

    QWidget formulario;
    formulario.setObjectName("frmTeste");
    QTimer timer(&formulario);
    // An hour in milliseconds, so the timer doesn't fire during the test and only its active state
    // matters.
    timer.start(3600000);
    biblioteca.desabilita(&formulario);
    // A null text asks for the class of the error alone, with nothing to release.
    EXPECT_EQ(biblioteca.ultimoErro(nullptr), FX_SEM_ERRO);
    EXPECT_FALSE(timer.isActive());
    biblioteca.habilita();
    EXPECT_EQ(biblioteca.ultimoErro(nullptr), FX_SEM_ERRO);
    EXPECT_TRUE(timer.isActive());
}

TEST(LibraryWindows, WithoutTheCompanionADialogAnswersWithoutAWindowAndATimerExportFails) {
    qxs::testing::TempDir pasta;
    const QString copia = pasta.file("libFerrix01.so");
    // The copy sits alone in a temporary folder, without the companion beside it.
    ASSERT_TRUE(QFile::copy(QStringLiteral(FERRIX01_BIBLIOTECA), copia));
    Biblioteca biblioteca(copia);
    ASSERT_NE(biblioteca.vesk, nullptr);
    // Not expected to act. Should a box open after all, it is closed so that the test fails on the
    // count of boxes instead of waiting in it.
    Operador<QMessageBox> operador([](QMessageBox &caixa) { caixa.close(); });
    int32_t resposta = -1;
    const QString escrito = erroPadraoDe(
        [&] { resposta = biblioteca.vesk(&kTexto, FX_DLG_CONFIRMACAO, FX_BOTAO_SIM | FX_BOTAO_NAO, 0, 0); });
    // Sim is the answer given without a window for Sim and Não, and the message goes to standard
    // error as title and text.
    EXPECT_EQ(resposta, FX_MR_SIM);
    EXPECT_EQ(escrito, "Confirmação: Confirma?\n");
    EXPECT_EQ(operador.vistas(), 0);

    QWidget formulario;
    QTimer timer(&formulario);
    timer.start(3600000);
    biblioteca.desabilita(&formulario);
    EXPECT_EQ(biblioteca.ultimoErro(nullptr), FX_ERRO_OUTRO);
    EXPECT_TRUE(biblioteca.mensagemDoErro().contains("libFerrix01Qt.so")) << biblioteca.mensagemDoErro().toStdString();
    // The failed export must leave the timer running, since a program that got an error would not
    // expect it to be stopped.
    EXPECT_TRUE(timer.isActive());
    biblioteca.habilita();
    EXPECT_EQ(biblioteca.ultimoErro(nullptr), FX_ERRO_OUTRO);
}

}  // namespace
}  // namespace qxs::utility::gui
