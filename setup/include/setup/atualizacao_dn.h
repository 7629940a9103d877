#pragma once

// `Renovo`'s run: installs and updates the integration on a dealer machine. It connects to the application
// server with the connection file of the folder that "sextan.ini" names, reads the dealer's folders from
// ZKB_PARAMETRO, stops the listener, the sender and the web server, copies the dealer package from the
// update folder, writes the connection and ini files that are missing, installs the two services when they
// are not in the service table and starts everything again. Failures go to "LogRenovo.txt" beside the
// program; the run reports success only when there were none.

#include <QString>
#include <functional>
#include <optional>

#include "setup/execucao_instalacao.h"
#include "setup/linha_comando.h"

namespace qxs::setup {

inline const QString kLogRenovo = QStringLiteral("LogRenovo.txt");
inline const QString kServicoEnvidor = QStringLiteral("USrvQxS");
inline const QString kServicoEscutor = QStringLiteral("UEscutor");

// An input box: the caption, the prompt and the default; nullopt when it was cancelled.
using PerguntaTexto =
    std::function<std::optional<QString>(const QString &titulo, const QString &rotulo, const QString &padrao)>;

class AtualizacaoDN : public ExecucaoInstalacao {
    Q_OBJECT
public:
    AtualizacaoDN(QString pastaExecutavel, LinhaComando linha, QObject *parent = nullptr);

    bool automatica() const { return linha_.bPvExecutaAut; }
    // The window's input box; without one nothing is asked (as when cancelled).
    PerguntaTexto pergunta;

    // The run; true when every step succeeded. Whatever failed is logged and, in an attended run, shown.
    bool btnExecutaClick();

private:
    void executaPassos();
    QString numeroDN();

    LinhaComando linha_;
};

}  // namespace qxs::setup
