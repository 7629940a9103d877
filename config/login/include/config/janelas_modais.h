#pragma once

// The modal windows of the configuration program's logic classes: the login, the document viewer, the About
// box, the service parameters, the reconcile dialog, the file chooser… A logic class never builds a widget:
// it describes the window (JanelaModal) and asks the process's presenter, which a program with windows
// installs (config/gui: instalaJanelasQt) and a test replaces with scripted answers
// (config/testing/respostas_roteirizadas.h). Message dialogs and text requests go through
// utility/dialogs.h instead.

#include <QString>
#include <QStringList>
#include <any>
#include <functional>
#include <optional>

class QWidget;

namespace qxs::config {

// The forms that the shell opens modally through this interface.
inline const QString kJanelaLogin = QStringLiteral("TfrmLogin");
inline const QString kJanelaXml = QStringLiteral("TfrmXML");
inline const QString kJanelaSobre = QStringLiteral("TAboutBox");
// The file choosers: textos[0] the filter ("Arquivos SQL (*.sql)"), textos[1] the folder or file offered.
inline const QString kJanelaAbreArquivo = QStringLiteral("AbreArquivo");
inline const QString kJanelaSalvaArquivo = QStringLiteral("SalvaArquivo");

struct RespostaModal {
    bool aceita = false;  // closed with OK (or a file chosen)
    QString texto;        // the chosen file's path
    int escolha = 0;      // a choice among several (a reconcile action)
};

struct JanelaModal {
    QString formulario;  // the window's class: kJanelaLogin, "TfrmParametrosSvc"…
    QString titulo;
    QStringList textos;  // what the window shows, for tests to read
    // The logic object behind the window, as a pointer of its class (LoginLogica *, XmlLogica *…), or
    // nothing. The presenter of the form knows the type.
    std::any logica;
    // How a program with windows opens it, when the opener is widget code (the menu's dialogs): the presenter
    // calls it, with the active window as parent, when no presenter is registered for the form. Tests'
    // scripted answers never call it.
    std::function<RespostaModal(QWidget *pai)> abre;
};

using ApresentadorModal = std::function<RespostaModal(JanelaModal &)>;

// Shows the window through the installed presenter. Without one no window opens: the answer is cancelled.
RespostaModal mostraModal(JanelaModal janela);

// A file to open: the path, or nullopt when cancelled.
std::optional<QString> escolheArquivo(const QString &titulo, const QString &filtro, const QString &inicial = {});
std::optional<QString> escolheArquivoGravar(const QString &titulo, const QString &filtro,
                                            const QString &inicial = {});

// Installs the presenter for the whole process; an empty function: no windows.
void defineApresentadorModal(ApresentadorModal apresentador);

// Installs a presenter for the life of the object, then puts the previous one back.
class ApresentadorModalTemporario {
public:
    explicit ApresentadorModalTemporario(ApresentadorModal apresentador);
    ~ApresentadorModalTemporario();
    ApresentadorModalTemporario(const ApresentadorModalTemporario &) = delete;
    ApresentadorModalTemporario &operator=(const ApresentadorModalTemporario &) = delete;

private:
    ApresentadorModal anterior_;
};

}  // namespace qxs::config
