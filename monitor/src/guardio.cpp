/*
 * Runs the monitor's session with the server: it reads the connection file, tests the connection,
 * performs the login, then refreshes the list of connected users on a timer. FormShow has to
 * succeed first, because it creates the connection module and the data set that the other actions
 * work on. Server calls pass through noServidor, which reopens a lost connection and updates the
 * panel text whether the call succeeds or throws. Results reach the window as signals, so this
 * code holds no widgets.
 */
#include "monitor/guardio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "config/login_logica.h"
#include "files/posix_file.h"
#include "rpc/errors.h"
#include "rtl/clock.h"
#include "rtl/datetime_format.h"
#include "settings/registry.h"
#include "monitor/arquivo_conexao.h"
#include "utility/dialogs.h"

namespace qxs::monitor {

namespace {

const QString kArquivoNaoEncontrado = QStringLiteral("Arquivo não encontrado!");
const QString kErroAbrirArquivo = QStringLiteral("Erro ao abrir o arquivo ");

// An empty value and a SettingsError both fall back to kEditorPadrao, so a settings problem does
// not stop a trace from being opened.
QString editorTexto() {
    try {
        const QString editor = settings::Registry(settings::Hive::Machine)
                                   .readString(QString::fromLatin1(kChaveGuardio),
                                               QString::fromLatin1(kValorEditorTexto), {});
        return editor.isEmpty() ? kEditorPadrao : editor;
    } catch (const settings::SettingsError &) {
        return kEditorPadrao;
    }
}

// No id becomes an empty text and not "0", which leads to the file name monitorClient.txt, where
// id 12 gives monitor12Client.txt.
QString textoId(std::optional<qint32> id) { return id ? QString::number(*id) : QString(); }

}  // namespace

// No answer keeps the current interval, text that is not an integer selects the default, and the
// result is held between 3 and 300 seconds. For example " 45 " gives 45, "1" gives 3 and "900"
// gives 300.
int intervaloGuardio(const std::optional<QString> &resposta, int atual) {
    int segundos = atual;
    if (resposta) {
        bool ok = false;
        segundos = resposta->trimmed().toInt(&ok);
        if (!ok) segundos = kIntervaloGuardioPadrao;
    }
    return std::clamp(segundos, 3, 300);
}

QString nomeArquivoTrace(const QString &id) { return QStringLiteral("monitor") + id + QStringLiteral("Client.txt"); }

bool gravaArquivoTrace(const QString &caminho, const QByteArray &bytes) {
    const QByteArray nativo = QFile::encodeName(caminho);
    // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link, so the
    // trace is not written through it to another file.
    const int fd = ::open(nativo.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The mode given to open applies only to a newly created file, so fchmod narrows an existing
    // one too. It comes before the write, so the trace bytes do not land in a file that others may
    // still open. If it fails, nothing is written, though an old file has already been emptied.
    const bool ok = ::fchmod(fd, 0600) == 0 && files::writeAll(fd, bytes);
    ::close(fd);
    return ok;
}

TdmServerInterfaceGUI::TdmServerInterfaceGUI() {
    // The set exists with its fields before the first packet, so FormShow can hand it to the grid
    // even if the first refresh then fails.
    cdsUsuarios.setFieldDefs({{QStringLiteral("ID"), dataset::FieldType::Integer},
                              {QStringLiteral("USER_NAME"), dataset::FieldType::String, 100},
                              {QStringLiteral("COMPUTER_NAME"), dataset::FieldType::String, 100},
                              {QStringLiteral("COMPUTER_IP"), dataset::FieldType::String, 20},
                              {QStringLiteral("HORA_CONEXAO"), dataset::FieldType::String, 20},
                              {QStringLiteral("ULTIMA_REQUISICAO"), dataset::FieldType::String, 20},
                              {QStringLiteral("DATA_COMPILA"), dataset::FieldType::String, 30}});
    cdsUsuarios.setLogChanges(false);
    cdsUsuarios.createDataSet();
    ordenaEFiltra();
}

void TdmServerInterfaceGUI::ordenaEFiltra() {
    cdsUsuarios.setIndexFieldNames(QStringLiteral("ID"));
    cdsUsuarios.setFilter([](const dataset::RecordView &linha) {
        return !linha.asString(QStringLiteral("USER_NAME")).isEmpty();
    });
    cdsUsuarios.setFiltered(true);
}

// The change log setting, order and filter are applied again after each packet, so they hold
// whatever the load did to them.
void TdmServerInterfaceGUI::carrega(const QCborValue &pacote) {
    cdsUsuarios.close();
    cdsUsuarios.loadPacket(pacote);
    cdsUsuarios.setLogChanges(false);
    ordenaEFiltra();
}

// pasta_ is taken from the member opcoes_, since the parameter has already been moved from;
// opcoes_ must therefore stay declared before pasta_. The timer is only prepared here and starts
// in FormShow.
GuardioLogica::GuardioLogica(OpcoesGuardio opcoes, QObject *parent)
    : QObject(parent),
      opcoes_(std::move(opcoes)),
      pasta_(opcoes_.pasta.isEmpty() ? QCoreApplication::applicationDirPath() : opcoes_.pasta) {
    Timer1_.setObjectName(QStringLiteral("Timer1"));
    Timer1_.setInterval(kIntervaloGuardioPadrao * 1000);
    connect(&Timer1_, &QTimer::timeout, this, &GuardioLogica::Timer1Timer);
}

GuardioLogica::~GuardioLogica() {
    Timer1_.stop();
    // The proxy was built on a pointer to the connection inside dmConexao_, so it is released
    // first, whatever the order of the members.
    xPbQxSSSC.reset();
}

bool GuardioLogica::CarregaParametros() {
    // Cleared first, so a failed read leaves no values of an earlier one behind.
    conexao = {};
    const auto arquivo = LeArquivoConexao(pasta_);
    if (!arquivo) return false;
    conexao = ConexaoMonitor::de(*arquivo);
    return true;
}

// Returns false when the file is absent, the module cannot be built or the login fails. A failed
// connection test is not a reason to stop: it only changes the panel text, and later calls try to
// reconnect.
bool GuardioLogica::FormShow() {
    try {
        if (!CarregaParametros()) return false;
        dmConexao_ = moduloMonitor(pasta_, true, opcoes_.ip);
    } catch (const std::exception &erro) {
        utility::mostraErro(QString::fromUtf8(erro.what()));
        return false;
    }
    bool conectado = false;
    try {
        conectado = dmConexao_->TestaConexaoBD(conexao.argumentos());
    } catch (const std::exception &) {
        conectado = false;
    }
    if (!ExecutaLogin()) return false;
    CriaProxyServidor();
    dm_ = std::make_unique<TdmServerInterfaceGUI>();
    emit gradeLigada(&dm_->cdsUsuarios);
    emit painel(conexao.textoPainel(dmConexao_->sPbDatabaseRemoto, conectado));
    try {
        Timer1Timer();
    } catch (const std::exception &erro) {  // as an error of a later refresh: shown, and the timer goes on
        utility::mostraErro(QString::fromUtf8(erro.what()));
    }
    Timer1_.start();
    return true;
}

bool GuardioLogica::ExecutaLogin() {
    config::LoginLogica login(*dmConexao_, apl_, {}, config::RegrasLogin::Monitor);
    return login.LogaUsuario(opcoes_.argumentos);
}

void GuardioLogica::CriaProxyServidor() {
    // With the connection closed the proxy stays null, which is what makes the next reabreConexao
    // build a new one.
    if (dmConexao_->ConexaoBD().isOpen())
        xPbQxSSSC = std::make_unique<client::TdmQxSSClient>(&dmConexao_->ConexaoBD());
}

client::TdmQxSSClient &GuardioLogica::proxy() {
    // A missing proxy is raised as an rpc::Error, so callers handle it like other call failures
    // and no null pointer is followed.
    if (!xPbQxSSSC) throw rpc::Error(client::kClasseErroConexaoNula, client::kConexaoNula);
    return *xPbQxSSSC;
}

// Does nothing while there is a proxy on an open connection. Otherwise it replaces the module, and
// if the new test fails the proxy remains null, so the next call tries again.
void GuardioLogica::reabreConexao() {
    if (xPbQxSSSC && dmConexao_->ConexaoBD().isOpen()) return;
    // The proxy must go before the assignment below destroys the module whose connection it points
    // to.
    xPbQxSSSC.reset();
    // Built with mostraErro off, because a failure is reported by the exception on the next line.
    dmConexao_ = moduloMonitor(pasta_, false, opcoes_.ip);
    if (!dmConexao_->TestaConexaoBD(conexao.argumentos())) throw rpc::TransportError(dmConexao_->sPbMensagem);
    CriaProxyServidor();
}

void GuardioLogica::mostraPainel() {
    emit painel(conexao.textoPainel(dmConexao_->sPbDatabaseRemoto, dmConexao_->ConexaoBD().isOpen()));
}

template <class Acao>
void GuardioLogica::noServidor(Acao acao) {
    try {
        reabreConexao();
        acao(proxy());
    } catch (...) {
        mostraPainel();
        throw;
    }
    mostraPainel();
}

void GuardioLogica::Timer1Timer() {
    noServidor([this](client::TdmQxSSClient &servidor) {
        rtl::DateTime horaInicio = rtl::now();
        qint32 threads = 0;
        qint32 memoria = 0;
        // The old rows are dropped before the request, so a failed call leaves the set closed and
        // not full of outdated users. KickUsurio1Click checks for that state.
        dm_->cdsUsuarios.close();
        dm_->carrega(servidor.RetornaListaUsuariosServer());
        emit gradeLigada(&dm_->cdsUsuarios);
        servidor.RetornaValoresServer(memoria, threads, horaInicio);
        emit inicio(QStringLiteral("Iniciado: ") + rtl::formatDateTime(QStringLiteral("c"), horaInicio));
        emit processos(QStringLiteral("Processos: ") + QString::number(threads));
    });
}

void GuardioLogica::KickUsurio1Click(std::optional<qint32> id) {
    if (!dm_ || !dm_->cdsUsuarios.isActive() || !id) return;
    noServidor([id](client::TdmQxSSClient &servidor) { servidor.KickUser(*id); });
    // Gives the server time to drop the user before the list is read again. The wait blocks the
    // calling thread, so esperaKick should stay short.
    QThread::msleep(static_cast<unsigned long>(opcoes_.esperaKick.count()));
    Timer1Timer();
}

void GuardioLogica::HabilitaMonitor1Click(std::optional<qint32> id) {
    noServidor([id](client::TdmQxSSClient &servidor) { servidor.HabilitaMonitor(true, textoId(id)); });
}

void GuardioLogica::DesabilitaMonitor1Click(std::optional<qint32> id) {
    noServidor([id](client::TdmQxSSClient &servidor) { servidor.HabilitaMonitor(false, textoId(id)); });
}

void GuardioLogica::VisualizarMonitor1Click(std::optional<qint32> id) {
    const QString textoDoId = textoId(id);
    QByteArray trace;
    bool achou = false;
    noServidor([&](client::TdmQxSSClient &servidor) { achou = servidor.MostraMonitor(textoDoId, trace); });
    if (!achou) {
        utility::mostraErro(kArquivoNaoEncontrado);
        return;
    }
    const QString nome = nomeArquivoTrace(textoDoId);
    const QString caminho =
        QDir(opcoes_.pastaTrace.isEmpty() ? QDir::currentPath() : opcoes_.pastaTrace).filePath(nome);
    // The editor is started only after the file is completely written, and either failure gives
    // the same message. The path is a separate argument, so spaces in it need no quoting.
    if (!gravaArquivoTrace(caminho, trace) || !QProcess::startDetached(editorTexto(), {caminho}))
        utility::mostraErro(kErroAbrirArquivo + nome);
}

void GuardioLogica::IntervaloAtualizao1Click() {
    const int atual = Timer1_.interval() / 1000;
    const auto resposta = utility::pedeTexto(
        {QStringLiteral("Intervalo de Atualização"), QStringLiteral("Intervalo (em segundos):"), QString::number(atual)});
    const int segundos = intervaloGuardio(resposta, atual);
    utility::Dialogo d;
    d.texto = QStringLiteral("Intervalo será alterado para ") + QString::number(segundos) + QStringLiteral(" segundos.");
    utility::mostraDialogo(d);
    // Also reached without an answer, with the current interval clamped. Changing a running QTimer
    // restarts its countdown, so the next refresh comes a full new interval from now.
    Timer1_.setInterval(segundos * 1000);
}

}  // namespace qxs::monitor
