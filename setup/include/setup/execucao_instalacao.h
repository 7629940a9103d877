#pragma once

// What the two installers share: the folders they work with, the copies of a package with progress, the
// stop and start of services, programs and the web server through the service tools, the files written
// only when missing, and the list of the run's failures. A run goes on after a failure (services are
// started again, never left stopped by a copy error) and reports success only when every step succeeded.

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

#include "setup/lista_pacote.h"

namespace qxs::setup {

inline const QString kSucesso = QStringLiteral("Instalação / Atualização realizada com sucesso!");
inline const QString kChaveQxS = QStringLiteral("Software\\Qorv\\QxS");
inline const QString kFalhasInstalacao = QStringLiteral("A instalação / atualização terminou com falhas:");

// The folder of the server's connection files: the executable's folder or, when "sextan.ini" is there
// (any case), the folder its first line names.
QString PastaArquivosServidor(const QString &pastaExecutavel);
// The folder that receives the database driver files: the machine setting Software\Qorv\QxS "PastaSistema",
// "/usr/local/lib" without it.
QString PastaSistema();
// Whether a web-module file also goes to PastaSistema: exactly "dbexpoda40.dll" or "dbexpsda40.dll".
bool ArquivoDoSistema(const QString &nome);
// The folder of a path the database or a file names, on this machine (a drive's root under QXS_DRIVE_ROOT).
QString PastaLocal(const QString &valor);

// Where the files of a package go.
struct DestinoCopia {
    QString textoGeral;        // the general bar's text while copying
    QString origem;            // folder of the package's files
    QString pastaAplicacao;    // "[APLICACAO]" files
    QString pastaWeb;          // "[WEB]" files
    bool pulaWebDaAplicacao;   // a web file also in the application list is copied once (dealer package)
    bool confereOrigem;        // the trust check of files copied from a shared folder
};

class ExecucaoInstalacao : public QObject {
    Q_OBJECT
public:
    explicit ExecucaoInstalacao(QString pastaExecutavel, QObject *parent = nullptr);

    const QString &pastaExecutavel() const { return pastaExecutavel_; }
    // The failures of the last run, in the order they happened.
    const QStringList &falhas() const { return falhas_; }

signals:
    void fase(const QString &texto);
    void andamentoGeral(int posicao, int maximo);
    void arquivoAtual(const QString &texto);
    void andamentoArquivo(qint64 copiado, qint64 total);

protected:
    // Starts a run: no failures yet; with a log path, the log is created anew (empty).
    void iniciaExecucao(const QString &caminhoLog = {});
    // Runs the steps: an error they raise is one more failure. Then the success text, or the failure text and
    // a warning that lists every failure; true on success.
    bool conclui(const std::function<void()> &passos);
    // Records a failure and writes it to the log, when there is one, as "dd/mm/yyyy hh:nn:ss : " + text.
    void registraFalha(const QString &texto);

    // Runs an outside program (the service tools by their Windows names) and waits; a program that cannot
    // start or ends with a status other than 0 is a failure. True on success.
    bool executa(const QString &programa, const QString &parametros);

    // "net stop": nothing to do when the service is not in the table or not running.
    void paraServico(const QString &nome);
    // "net start"; a failure when it fails or the service is not running afterwards.
    void iniciaServico(const QString &nome);
    // Runs the program with "/install" when no service name contains `nome`; a failure when that fails or
    // no entry is there afterwards.
    void instalaServico(const QString &nome, const QString &programa);
    // Kills the processes of that program file ("taskkill /F /IM" with its path); none running is fine.
    void mataPrograma(const QString &caminho);
    // The web server of the service table ("I": through iisreset); a machine without one has nothing to
    // stop or start.
    void paraServidorWeb(const QString &tipo);
    void iniciaServidorWeb(const QString &tipo);

    // Copies the package's files: reads the list (an error ends the run: it raises), then each file with
    // progress; refused names, missing files and failed copies are failures and the copy goes on.
    void copiaArquivos(const QString &lista, const DestinoCopia &destino);
    // One file, its progress on the file bar unless `semAndamento` (a file written when missing, outside the
    // package's copy); false (and a failure) when it failed.
    bool copiaArquivo(const QString &origem, const QString &destino, bool semAndamento = false);

    // Writes the file unless the folder holds one of that name in any case; the new file gets the mode.
    void gravaQuandoFalta(const QString &pasta, const QString &nome, const QByteArray &conteudo,
                          int modo = 0644);
    // Copies the file into the folder as `nome` unless it holds one of that name in any case (the bars stay as
    // the package's copy left them).
    void copiaQuandoFalta(const QString &origem, const QString &pasta, const QString &nome);

private:
    QString pastaExecutavel_;
    QString caminhoLog_;
    QStringList falhas_;
};

}  // namespace qxs::setup
