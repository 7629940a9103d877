#pragma once

// `Semeio`'s run: fills the integration tables from the seed it carries. It connects to the application
// server with `conexao.dat` beside it (read as the installers read it), writes the seed to
// "ScriptZK<HHMMSS>.sql" beside itself after deleting the older "ScriptZK*.sql" there, takes the delete and
// express choices from the seed's header lines and imports it. Unattended ("/AUT=S"), nothing is asked or
// shown: the import's messages go to its progress list and log, Semeio's own errors to
// "LogExecucaoQxS.txt", and the run's result to the exit status.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTime>
#include <memory>

#include "setup/linha_comando.h"

namespace qxs::client {
class TdmConexaoQxSZK;
}

namespace qxs::setup {

inline const QString kLogSemeio = QStringLiteral("LogExecucaoQxS.txt");
inline const QString kErroSemeioConexao = QStringLiteral("Não foi possível conectar com o servidor de aplicação QxSZK!");
inline const QString kErroSemeio = QStringLiteral("Erro ao atualização a integração ZK!");

// The choices of the seed's header: a line holding "[EXCLUI]" sets delete to whether the text after its first
// "=" (at most 20 characters) is exactly "S", "[EXPRESSA]" likewise; express turns delete off.
struct CabecalhoSemente {
    bool exclui = false;
    bool expressa = false;
};
CabecalhoSemente LeCabecalho(const QByteArray &texto);

// Deletes every "ScriptZK*.sql" of the folder (any case; errors ignored) and writes the seed to
// "ScriptZK" + HHMMSS + ".sql" there; its path. Throws std::runtime_error when it cannot be written.
QString GravaSemente(const QString &pasta, const QByteArray &semente, const QTime &agora);

class ImportacaoSemente : public QObject {
    Q_OBJECT
public:
    ImportacaoSemente(QString pastaExecutavel, LinhaComando linha, QByteArray semente, QObject *parent = nullptr);
    ~ImportacaoSemente() override;

    bool automatica() const { return linha_.bPvExecutaAut; }
    // The window's caption and status panel after FormShow.
    const QString &legenda() const { return legenda_; }
    const QString &situacao() const { return situacao_; }

    // Reads `conexao.dat` and connects; false when the file is missing (both errors shown and logged: the
    // program ends). A server that does not answer leaves the caption "Semeio - Desconectado".
    bool FormShow();
    // The import; true when it was committed and every trigger was created.
    bool btnExecutaClick();

signals:
    void linhaProgresso(const QString &linha);

private:
    // Logs the error and, when `mostra`, shows it.
    void falha(const QString &texto, bool mostra);

    QString pasta_;
    LinhaComando linha_;
    QByteArray semente_;
    QString legenda_;
    QString situacao_;
    std::unique_ptr<client::TdmConexaoQxSZK> conexao_;
};

}  // namespace qxs::setup
