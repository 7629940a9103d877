#pragma once

// The installers' window: the buttons `btnExecuta` "Instalar/Atualizar" and `btnSair` "Sair" and the two
// progress bars that show text, `pbAndamentoGeral` (the package's files, or the phase) and
// `pbAndamentoArquivo` (the bytes of the current file), driven by the signals of a run.

#include <QWidget>
#include <functional>

class QProgressBar;
class QPushButton;

namespace qxs::setup {

class ExecucaoInstalacao;

class JanelaInstalacao : public QWidget {
    Q_OBJECT
public:
    JanelaInstalacao(const QString &titulo, ExecucaoInstalacao &execucao, QWidget *parent = nullptr);

    QPushButton *btnExecuta;
    QPushButton *btnSair;
    QProgressBar *pbAndamentoGeral;
    QProgressBar *pbAndamentoArquivo;

    // At the top of the last screen, against its right edge, as the run begins.
    void moveParaCanto();

protected:
    // A run from the window's button: the window moved to its corner and disabled, the hourglass cursor
    // while it runs; the run's result.
    bool executaNaJanela(const std::function<bool()> &execucao);
};

}  // namespace qxs::setup
