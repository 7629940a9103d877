/*
 * Holds the steps shared by the two installers: running commands, controlling services and the web
 * server, and copying or creating files. A run begins with iniciaExecucao, which clears the
 * failure list, and goes through conclui, which reports on that list. The helpers add to the list
 * through registraFalha instead of throwing, so one failed step does not stop the next. Only an
 * exception from the steps cuts the sequence short. Progress leaves through signals, so the same
 * code works with or without a window.
 */
#include "setup/execucao_instalacao.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "files/case_lookup.h"
#include "files/copy_file.h"
#include "files/drive_path.h"
#include "files/locked_append.h"
#include "files/posix_file.h"
#include "rtl/clock.h"
#include "rtl/codepage.h"
#include "rtl/convert.h"
#include "rtl/text.h"
#include "service/process_list.h"
#include "service/service_control.h"
#include "settings/registry.h"
#include "supervision/rotinas_instalacao.h"
#include "utility/dialogs.h"

namespace qxs::setup {
namespace {

QString junta(const QString &pasta, const QString &nome) {
    return QDir(pasta).filePath(nome);
}

// Keeps a name or path with blanks together as one argument of the command line.
QString aspas(const QString &texto) {
    return u'"' + texto + u'"';
}

}  // namespace

// Turns a stored folder into a path for this machine. Text with a drive letter goes through
// files::drivePath; other text goes through fromNativeSeparators, which changes separators only on
// Windows. The trim also removes the line end left by readLine.
QString PastaLocal(const QString &valor) {
    const QString pasta = rtl::trim(valor);
    return files::isDrivePath(pasta) ? files::drivePath(pasta) : QDir::fromNativeSeparators(pasta);
}

// Follows the first line of sextan.ini to the folder it names. If the file is missing or cannot be
// opened, the executable's folder is used.
QString PastaArquivosServidor(const QString &pastaExecutavel) {
    const QString sextan = files::findCaseInsensitive(pastaExecutavel, QStringLiteral("sextan.ini"));
    if (sextan.isEmpty()) return pastaExecutavel;
    QFile arquivo(sextan);
    if (!arquivo.open(QIODevice::ReadOnly)) return pastaExecutavel;
    const QByteArray linha = arquivo.readLine();
    return PastaLocal(rtl::fromCodePage(linha, rtl::kCodePageWindowsLatin1));
}

QString PastaSistema() {
    return PastaLocal(settings::Registry(settings::Hive::Machine)
                          .readString(kChaveQxS, QStringLiteral("PastaSistema"), QStringLiteral("/usr/local/lib")));
}

// The comparison is case-sensitive, so a list entry written in capitals does not match.
bool ArquivoDoSistema(const QString &nome) {
    return nome == QLatin1String("dbexpoda40.dll") || nome == QLatin1String("dbexpsda40.dll");
}

ExecucaoInstalacao::ExecucaoInstalacao(QString pastaExecutavel, QObject *parent)
    : QObject(parent), pastaExecutavel_(std::move(pastaExecutavel)) {}

void ExecucaoInstalacao::iniciaExecucao(const QString &caminhoLog) {
    falhas_.clear();
    caminhoLog_ = caminhoLog;
    if (caminhoLog_.isEmpty()) return;
    QFile log(caminhoLog_);
    // The failure goes straight into the list, since registraFalha would try to append to the very
    // file that could not be opened. It also means that the run ends as failed even if its steps
    // succeed.
    if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate)) falhas_ << log.errorString();
}

// Success means that the list is empty at the end, so a single recorded failure makes the result
// false even when the remaining steps ran. Otherwise one dialog shows the collected texts, one per
// line.
bool ExecucaoInstalacao::conclui(const std::function<void()> &passos) {
    try {
        passos();
    } catch (const ErroInstalacao &erro) {
        registraFalha(erro.texto());
    } catch (const std::exception &erro) {
        // Catches errors of the libraries, such as a database error, so that they reach the same
        // report as the installer's own.
        registraFalha(QString::fromUtf8(erro.what()));
    }
    if (falhas_.isEmpty()) {
        emit fase(kSucesso);
        return true;
    }
    emit fase(kFalhasInstalacao);
    utility::Dialogo aviso;
    aviso.tipo = utility::TipoDialogo::Aviso;
    aviso.texto = kFalhasInstalacao + QStringLiteral("\r\n") + falhas_.join(QStringLiteral("\r\n"));
    utility::mostraDialogo(aviso);
    return false;
}

void ExecucaoInstalacao::registraFalha(const QString &texto) {
    // Added to the list before the log is tried, so a log that cannot be written loses nothing
    // from the report.
    falhas_ << texto;
    if (caminhoLog_.isEmpty()) return;
    try {
        files::appendLineLocked(caminhoLog_, rtl::dateTimeToStr(rtl::now()) + QStringLiteral(" : ") + texto);
    } catch (const std::exception &) {
        // The failure stays in the list, which the run reports.
    }
}

// Waits for the program and records two kinds of failure: it could not be run, or it ended with a
// code other than 0. An exit code of 1 adds "[command] terminou com o código 1." to the list.
bool ExecucaoInstalacao::executa(const QString &programa, const QString &parametros) {
    int codigo = -1;
    const QString comando = programa + u' ' + parametros;
    if (!supervision::ExecutaEAguarda(programa, parametros, true, &codigo)) {
        registraFalha(QStringLiteral("Não foi possível executar [") + comando + QStringLiteral("]."));
        return false;
    }
    if (codigo != 0) {
        registraFalha(u'[' + comando + QStringLiteral("] terminou com o código ") + QString::number(codigo) +
                      u'.');
        return false;
    }
    return true;
}

void ExecucaoInstalacao::paraServico(const QString &nome) {
    const service::ServiceControl controle;
    // A service that is not installed or already stopped is a normal case; without these tests the
    // stop command could fail and be recorded as an error.
    if (!controle.table().entry(nome)) return;
    if (controle.query(nome).state == service::ServiceState::Stopped) return;
    executa(QStringLiteral("net.exe"), QStringLiteral("stop ") + aspas(nome));
}

void ExecucaoInstalacao::iniciaServico(const QString &nome) {
    if (!executa(QStringLiteral("net.exe"), QStringLiteral("start ") + aspas(nome))) return;
    // An exit code of 0 from the command is not taken as proof, so the state is read again and a
    // service that is not running is recorded.
    if (service::ServiceControl().query(nome).state != service::ServiceState::Running)
        registraFalha(QStringLiteral("O serviço ") + nome + QStringLiteral(" não está em execução."));
}

void ExecucaoInstalacao::instalaServico(const QString &nome, const QString &programa) {
    // An installed service is left as registered, even if it points to another program path.
    if (service::ServiceTable().find(nome)) return;
    if (!executa(programa, QStringLiteral("/install"))) return;
    // Looks in a freshly read table, because the program may end with code 0 without having
    // registered the service.
    if (!service::ServiceTable().find(nome))
        registraFalha(QStringLiteral("O serviço ") + nome + QStringLiteral(" não foi instalado por [") + programa +
                      QStringLiteral("]."));
}

void ExecucaoInstalacao::mataPrograma(const QString &caminho) {
    // Without this test, taskkill.exe would be run with no process to end, and its error code
    // would count as a failure.
    if (service::processesByImage(caminho).empty()) return;
    executa(QStringLiteral("taskkill.exe"), QStringLiteral("/F /IM ") + aspas(caminho));
}

void ExecucaoInstalacao::paraServidorWeb(const QString &tipo) {
    const auto web = service::ServiceTable().webServer();
    if (!web) return;
    if (tipo == QLatin1String("I"))
        executa(QStringLiteral("iisreset.exe"), QStringLiteral("/stop"));
    else
        executa(QStringLiteral("net.exe"), QStringLiteral("stop ") + aspas(web->name));
}

void ExecucaoInstalacao::iniciaServidorWeb(const QString &tipo) {
    const auto web = service::ServiceTable().webServer();
    if (!web) return;
    if (tipo == QLatin1String("I"))
        executa(QStringLiteral("iisreset.exe"), QStringLiteral("/start"));
    else
        executa(QStringLiteral("net.exe"), QStringLiteral("start ") + aspas(web->name));
}

bool ExecucaoInstalacao::copiaArquivo(const QString &origem, const QString &destino, bool semAndamento) {
    if (!QFileInfo(origem).isFile()) {
        registraFalha(QStringLiteral("Arquivo não encontrado para a cópia: [") + origem + QStringLiteral("]."));
        return false;
    }
    files::CopyProgress andamento;
    // When no progress is wanted, the callback stays empty and no signal is sent for this file.
    if (!semAndamento) andamento = [this](qint64 copiado, qint64 total) { emit andamentoArquivo(copiado, total); };
    const files::CopyResult resultado = files::copyFile(origem, destino, andamento);
    if (!resultado.ok) {
        registraFalha(QStringLiteral("Erro ao copiar o arquivo [") + origem + QStringLiteral("] para [") + destino +
                      QStringLiteral("]: ") + resultado.error);
        return false;
    }
    return true;
}

// Copies the application files first and then the web files, recording a failure for each name
// that cannot be copied and going on with the next. An exception while reading the list leaves
// before anything is copied.
void ExecucaoInstalacao::copiaArquivos(const QString &lista, const DestinoCopia &destino) {
    emit fase(destino.textoGeral);
    const ListaPacote pacote = LeArquivosAtualizacao(lista);
    QStringList web = pacote.web;
    // With A and B in the application list and B and C in the web list, just C remains for the web
    // pass, and the total is 3.
    if (destino.pulaWebDaAplicacao)
        web.removeIf([&](const QString &nome) { return pacote.aplicacao.contains(nome); });
    const int total = int(pacote.aplicacao.size() + web.size());
    int posicao = 0;
    emit andamentoGeral(posicao, total);
    // The folder is checked once for the whole list, and each file again in the lambda; both must
    // pass. When the check is off, the folder is not examined at all.
    const bool origemConfiavel = !destino.confereOrigem || files::writableOnlyByTrustedAccounts(destino.origem);
    const auto copia = [&](const QString &nome, const QString &texto, const QString &pasta) {
        // Counted before the checks, so a refused file still moves the progress and the count ends
        // at the total.
        emit andamentoGeral(++posicao, total);
        emit arquivoAtual(texto + nome);
        emit andamentoArquivo(0, 0);
        // The name comes from the list and is joined to the source and target folders, so one that
        // is not a plain file name is refused before a path is made from it.
        if (!NomeArquivoSimples(nome)) {
            registraFalha(QStringLiteral("Nome de arquivo recusado na lista [") + lista + QStringLiteral("]: [") +
                          nome + QStringLiteral("]."));
            return;
        }
        const QString origem = junta(destino.origem, nome);
        // A missing file skips this test, so that copiaArquivo reports it as not found rather than
        // as changeable by another account.
        if (destino.confereOrigem && QFileInfo(origem).isFile() &&
            !(origemConfiavel && files::writableOnlyByTrustedAccounts(origem))) {
            registraFalha(QStringLiteral("Arquivo [") + origem +
                          QStringLiteral("] não copiado: ele ou a pasta de atualização pode ser alterado por outra "
                                         "conta."));
            return;
        }
        if (!copiaArquivo(origem, junta(pasta, nome))) return;
        // Two driver files also go to the system folder, after their normal copy succeeded. The
        // test compares folders, so when both targets are the same folder, names from the
        // application list qualify too.
        if (pasta == destino.pastaWeb && ArquivoDoSistema(nome)) copiaArquivo(origem, junta(PastaSistema(), nome));
    };
    for (const QString &nome : pacote.aplicacao)
        copia(nome, QStringLiteral("Copiando o arquivo "), destino.pastaAplicacao);
    for (const QString &nome : web) copia(nome, QStringLiteral("Copiando arquivo "), destino.pastaWeb);
    emit arquivoAtual(QString());
    emit andamentoArquivo(0, 0);
    // Zero for both values returns the progress displays to their resting state.
    emit andamentoGeral(0, 0);
}

void ExecucaoInstalacao::gravaQuandoFalta(const QString &pasta, const QString &nome, const QByteArray &conteudo,
                                          int modo) {
    // The search ignores case, so an existing "SEXTAN.INI" counts as present and is not joined by
    // a second file.
    if (!files::findCaseInsensitive(pasta, nome).isEmpty()) return;
    const QString caminho = junta(pasta, nome);
    // Made private first, so a file meant for fewer readers is never readable by more.
    files::FileDescriptor arquivo(::open(QFile::encodeName(caminho).constData(),
                                         O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    // The steps run in this order and stop at the first failure: the final mode is set only after
    // the whole content is written. O_EXCL makes the open fail if the file appeared since the
    // search, so a file made by someone else is not overwritten.
    if (!arquivo.valid() || !files::writeAll(arquivo.get(), conteudo) || ::fchmod(arquivo.get(), mode_t(modo)) != 0 ||
        !arquivo.close())
        registraFalha(QStringLiteral("Erro ao gravar o arquivo [") + caminho + QStringLiteral("]: ") +
                      QString::fromLocal8Bit(std::strerror(errno)));
}

void ExecucaoInstalacao::copiaQuandoFalta(const QString &origem, const QString &pasta, const QString &nome) {
    // An existing file is kept with its local settings, even if the source is newer, and the
    // source is then not looked at.
    if (!files::findCaseInsensitive(pasta, nome).isEmpty()) return;
    copiaArquivo(origem, junta(pasta, nome), true);
}

}  // namespace qxs::setup
