#pragma once

// The monitors' application object: an error that no handler caught reaches the event loop's delivery here,
// where the program's own handler takes it (Qt lets no exception cross its event loop).

#include <QApplication>
#include <functional>

namespace qxs::monitor {

class AplicacaoMonitor : public QApplication {
public:
    using TratadorErro = std::function<void(const QString &mensagem)>;
    AplicacaoMonitor(int &argc, char **argv, TratadorErro tratador);
    bool notify(QObject *receptor, QEvent *evento) override;

private:
    TratadorErro tratador_;
};

// Vigilo's handler: "Exception não tratada capturada!" with the message, then the program's own executable is
// started again with the same arguments (detached, no shell) and this process ends.
QString textoReinicio(const QString &mensagem);
void reiniciaPrograma(const QString &mensagem);

}  // namespace qxs::monitor
