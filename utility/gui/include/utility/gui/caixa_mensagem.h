#pragma once

#include <QMessageBox>
#include <QTimer>
#include <map>
#include <optional>

#include "utility/dialogs.h"
#include "utility/message_dialogs.h"

namespace qxs::utility::gui {

// The message box of a Dialogo: title by kind (the custom kind keeps the application's display name), icon by
// kind, the Portuguese captions, the default button, Escape on cancel, no or OK, the help button that closes
// nothing, closing by the frame answering cancel, and the countdown, which closes with the cancel answer.
class CaixaMensagem : public QMessageBox {
    Q_OBJECT

public:
    explicit CaixaMensagem(const Dialogo &dialogo, QWidget *parent = nullptr);

    // Shows the box modally and returns the button that closed it.
    Botao executa();

    // The answer so far: the button that closed the box (BotaoCancelar after the countdown or the frame).
    Botao resposta() const { return resposta_; }
    QAbstractButton *botao(Botao botao) const;

public slots:
    void done(int resultado) override;

protected:
    void keyPressEvent(QKeyEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;

private:
    void adicionaBotoes(std::uint16_t botoes);
    Botao botaoDe(QAbstractButton *clicado) const;  // BotaoCancelar for none
    void tique();

    std::map<QAbstractButton *, Botao> botoes_;
    QAbstractButton *ultimoClicado_ = nullptr;
    Botao resposta_ = BotaoNenhum;
    bool temEscape_ = false;
    QString mensagem_;
    std::optional<Contagem> contagem_;
    QTimer relogio_;
};

}  // namespace qxs::utility::gui
