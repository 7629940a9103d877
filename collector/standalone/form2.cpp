/*
 * Shows the window that starts and stops the HTTP server and opens it in a browser, and supplies
 * the message boxes for the utility dialogs. The click handlers pass the port text to logica_,
 * which does the work, and then call ApplicationEvents1Idle to bring the controls in line with its
 * state. No server state is kept in the widgets themselves.
 */
#include "colektrix/form2.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "utility/dialogs.h"

namespace qxs::colektrix {

namespace {

// The parent owns the button and deletes it. The object name is what findChild or a style sheet
// can reach it by.
QPushButton *botao(QWidget *pai, const char *nome, const QString &texto) {
    auto *b = new QPushButton(texto, pai);
    b->setObjectName(QLatin1String(nome));
    return b;
}

}  // namespace

TForm2::TForm2(collector::ModuleProfile profile, QWidget *parent)
    : QWidget(parent), logica_(std::move(profile)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Form2"));
    buttonStart_ = botao(this, "ButtonStart", QStringLiteral("Start"));
    buttonStop_ = botao(this, "ButtonStop", QStringLiteral("Stop"));
    auto *label = new QLabel(QStringLiteral("Port"), this);
    label->setObjectName(QStringLiteral("Label1"));
    editPort_ = new QLineEdit(QStringLiteral("8080"), this);
    editPort_->setObjectName(QStringLiteral("EditPort"));
    buttonOpenBrowser_ = botao(this, "ButtonOpenBrowser", QStringLiteral("Open Browser"));

    auto *grade = new QGridLayout(this);
    grade->addWidget(buttonStart_, 0, 0);
    grade->addWidget(buttonStop_, 0, 1);
    grade->addWidget(label, 1, 0);
    grade->addWidget(editPort_, 1, 1);
    grade->addWidget(buttonOpenBrowser_, 2, 0, 1, 2);

    // The refresh follows the call whether or not the start succeeded, because the controls are
    // set from the state that logica_ reports and not from the click.
    connect(buttonStart_, &QPushButton::clicked, this, [this] {
        logica_.ButtonStartClick(editPort_->text());
        ApplicationEvents1Idle();
    });
    connect(buttonStop_, &QPushButton::clicked, this, [this] {
        logica_.ButtonStopClick();
        ApplicationEvents1Idle();
    });
    // This click can start the server too, so the controls are refreshed before the browser opens.
    // After a failed start the URL is a default one, which is not valid, and nothing is opened.
    connect(buttonOpenBrowser_, &QPushButton::clicked, this, [this] {
        const QUrl url = logica_.ButtonOpenBrowserClick(editPort_->text());
        ApplicationEvents1Idle();
        if (url.isValid()) QDesktopServices::openUrl(url);
    });
    // Sets the controls for the first display, before there has been a click.
    ApplicationEvents1Idle();
}

void TForm2::ApplicationEvents1Idle() {
    buttonStart_->setEnabled(logica_.startHabilitado());
    buttonStop_->setEnabled(logica_.stopHabilitado());
    editPort_->setEnabled(logica_.portaHabilitada());
}

// The boxes are widgets, so a QApplication must exist by the time one is shown. The call blocks
// until the box is closed and reports Ok however that happens, Ok being its only button.
void instalaCaixasDeMensagem() {
    utility::defineApresentador([](const utility::Dialogo &d) {
        const QString titulo = d.titulo.isEmpty() ? utility::tituloPadrao(d.tipo) : d.titulo;
        // Stays in place for a type that none of the three tests below matches.
        QMessageBox::Icon icone = QMessageBox::Information;
        if (d.tipo == utility::TipoDialogo::Erro) icone = QMessageBox::Critical;
        if (d.tipo == utility::TipoDialogo::Aviso) icone = QMessageBox::Warning;
        if (d.tipo == utility::TipoDialogo::Confirmacao) icone = QMessageBox::Question;
        QMessageBox caixa(icone, titulo, d.texto, QMessageBox::Ok);
        caixa.exec();
        return utility::BotaoOk;
    });
}

}  // namespace qxs::colektrix
