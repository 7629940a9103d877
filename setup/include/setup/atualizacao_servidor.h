#pragma once

// `Renovix`'s run: installs and updates the integration on the server machine. It connects straight to the
// database with the server's own configuration files and settings, asks the parameters (the dialog), saves
// them in QXS_PARAMETROS_SERVICO, copies the dealer package into the dealer update folder, stops the server
// programs and the web server, copies the server package, writes the configuration files that are missing,
// installs and starts the application server and the web server, runs the chosen seed program, points every
// record's source connection at this database and registers the client library. The run reports success
// only when every step succeeded; otherwise a warning lists what failed.

#include <QString>
#include <functional>

#include "setup/execucao_instalacao.h"
#include "setup/parametros_servidor.h"

namespace qxs::setup {

inline const QString kServicoMestrio = QStringLiteral("MestrioService");
inline const QString kArquivoColektra = QStringLiteral("Colektra.ini");

// The collector's ini for a new installation: "[CONEXAO]", "TIPO=", "BANCO=", "USUARIO=" and the allow-list;
// for an existing one, its text with the IPS_PERMITIDOS line replaced or added to [CONEXAO].
QByteArray ColektraIniNovo(const QString &tipo, const QString &banco, const QString &usuario, const QString &ips);
QByteArray ColektraIniComIps(const QByteArray &atual, const QString &ips);

// The letter of QXS_REGISTROS.BANCO for the server's database kind: "O" Oracle, "F" every InterBase/Firebird
// spelling, "S" otherwise.
QString LetraBanco(const QString &bancoDados);

class AtualizacaoServidor : public ExecucaoInstalacao {
    Q_OBJECT
public:
    explicit AtualizacaoServidor(QString pastaExecutavel, QObject *parent = nullptr);

    // The parameter dialog: shows the answers and changes them; false when it was cancelled.
    std::function<bool(ParametrosServidor &)> mostraParametros;
    // Starts the windowed application server without waiting (the window's build; detached, on its display).
    std::function<bool(const QString &programa)> iniciaDesanexado;

    // ListaScripts: the seed programs beside the installer ("Semeio*"), in name order.
    QStringList ListaScripts() const;

    bool btnExecutaClick();

private:
    void executaPassos();
};

}  // namespace qxs::setup
