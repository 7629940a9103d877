/*
 * Keeps a table of servers running: one that falls silent or was never heard from is killed where
 * needed and launched again. start() reads the settings and the configuration, opens the listener
 * and arms a single-shot timer, whose ticks lead through VerificaProcesso to Passo. Heartbeats
 * arrive in RecebeBatimento, which records the time and process id that Passo judges, so both work
 * on tabela under csPvAtuliza. Newer files in the update folder replace installed ones after the
 * servers concerned have been killed.
 */
#include "supervision/probador.h"

#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

#include "common/layout_routines.h"
#include "common/log_file.h"
#include "files/copy_file.h"
#include "files/drive_path.h"
#include "files/posix_file.h"
#include "rtl/clock.h"
#include "rtl/convert.h"
#include "rtl/datetime_format.h"
#include "rtl/text.h"
#include "service/pause.h"
#include "service/service_control.h"
#include "service/shell_script.h"
#include "service/user_launch.h"
#include "settings/registry.h"
#include "supervision/escuta_batimentos.h"
#include "supervision/rotinas_instalacao.h"

namespace qxs::supervision {

namespace {

using std::chrono::milliseconds;

const QString kLogProbador = QStringLiteral("Probador.log");
const QString kLogReinicio = QStringLiteral("LogReinicio.txt");
const QString kConfiguracao = QStringLiteral("ConexaoServidor.dat");
const QString kScriptReinicio = QStringLiteral("ProbadorRestart.bat");
const QString kSessaoPadrao = QStringLiteral(
    "gnome-session-binary, gnome-shell, plasmashell, ksmserver, xfce4-session, mate-session, cinnamon-session, "
    "lxqt-session, lxsession");
// DateTime counts in days, so a minute is 1/1440 and the spans below can be added to or subtracted
// from a time directly.
constexpr rtl::DateTime kMinuto = 1.0 / (24 * 60);
constexpr rtl::DateTime kSilencio = 10 * kMinuto;
// Longer than the one-hour window of naJanela, so a server restarted inside it isn't due again the
// same night: after 02:05 the next such restart would be at 04:05, when the window is shut.
constexpr rtl::DateTime kIdadeReinicio = 120 * kMinuto;
// The service restarts itself between 01:00 and 02:00 and start() resets tPvIniciou, so after a
// restart at 01:00:30 this age can't be reached before the hour is over: once a night at the most.
constexpr rtl::DateTime kIdadeProprioReinicio = 60 * kMinuto;

QString dataHora() {
    return rtl::dateTimeToStr(rtl::now());
}

QString dataHora(const std::optional<rtl::DateTime> &valor) {
    return valor ? rtl::dateTimeToStr(*valor) : QString();
}

// Strictly between the two hours of the day, in whole milliseconds.
bool entreHoras(rtl::DateTime momento, int de, int ate) {
    int ano = 0, mes = 0, dia = 0, hora = 0, minuto = 0, segundo = 0, ms = 0;
    rtl::decodeDateTime(momento, ano, mes, dia, hora, minuto, segundo, ms);
    // 02:30 gives 9000000, between 7200000 and 10800000 for the hours 2 and 3; 02:00:00.000 itself
    // falls outside, one millisecond later falls inside.
    const qint64 doDia = ((qint64(hora) * 60 + minuto) * 60 + segundo) * 1000 + ms;
    return doDia > qint64(de) * 3600000 && doDia < qint64(ate) * 3600000;
}

// The nightly window in which servers may be down on purpose: it allows the general stop, the
// library update and the restart by age, and it mutes heartbeat errors.
bool naJanela(rtl::DateTime momento) {
    return entreHoras(momento, 2, 3);
}

QStringList listaDoAjuste(const QString &texto) {
    QStringList nomes;
    for (const QString &nome : texto.split(u',', Qt::SkipEmptyParts))
        if (!rtl::trim(nome).isEmpty()) nomes << rtl::trim(nome);
    return nomes;
}

// The span of the executable's mappings.
qint64 tamanhoMapeado(qint64 pid, const QString &executavel) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    if (!maps.open(QIODevice::ReadOnly)) return 0;
    quint64 inicio = ~0ULL, fim = 0;
    for (const QByteArray &linha : maps.readAll().split('\n')) {
        // The path stands last on a maps line; the space in front keeps out a longer path that
        // merely ends the same way.
        if (!linha.endsWith(' ' + QFile::encodeName(executavel))) continue;
        const QByteArray faixa = linha.left(linha.indexOf(' '));
        const qsizetype traco = faixa.indexOf('-');
        inicio = std::min(inicio, faixa.left(traco).toULongLong(nullptr, 16));
        fim = std::max(fim, faixa.mid(traco + 1).toULongLong(nullptr, 16));
    }
    // Mappings 400000-452000 and 651000-652000 give 652000 - 400000 = 252000 hex, or 2433024
    // bytes: gaps between them count too. With no matching line fim is still 0 and so is the
    // result.
    return fim > inicio ? qint64(fim - inicio) : 0;
}

QString nomeAoLado(const QString &caminho, rtl::DateTime agora) {
    const QFileInfo info(caminho);
    const QString nome = info.fileName();
    const qsizetype ponto = nome.lastIndexOf(u'.');
    const QString base = ponto < 0 ? nome : nome.left(ponto);
    const QString extensao = ponto < 0 ? QString() : nome.mid(ponto);
    return info.path() + u'/' + base + u'_' + rtl::formatDateTime(QStringLiteral("yyyymmddhhnnss"), agora) + extensao;
}

}  // namespace

service::ServiceDefinition definicaoProbador() {
    return {kNomeProbador, kExibicaoProbador, {}, service::StartType::Automatic};
}

AjustesProbador LeAjustesProbador() {
    const settings::Registry maquina(settings::Hive::Machine);
    const QString chave = QLatin1String(kChaveProbador);
    AjustesProbador a;
    a.intervalo = milliseconds(maquina.readInteger(chave, QStringLiteral("INTERVALO_MS"), qint32(a.intervalo.count())));
    a.carencia = milliseconds(maquina.readInteger(chave, QStringLiteral("CARENCIA_MS"), qint32(a.carencia.count())));
    a.processosSessao = listaDoAjuste(maquina.readString(chave, QStringLiteral("ProcessosSessao"), kSessaoPadrao));
    a.bibliotecasAuxiliares = listaDoAjuste(maquina.readString(chave, QStringLiteral("BibliotecasAuxiliares"), {}));
    return a;
}

OperacoesProbador::OperacoesProbador()
    : mata([](qint64 pid) { return service::signalProcess(pid, SIGKILL); }),
      paraServico([](const QString &servico) {
          // A service that can't be stopped must not end the pass: the callers go on to kill what
          // is left by path or port file.
          try {
              service::ServiceControl().stop(servico);
          } catch (const std::exception &) {
          }
      }),
      iniciaServico([](const QString &servico) {
          try {
              service::ServiceControl().start(servico);
          } catch (const std::exception &) {
          }
      }),
      tamanhoImagem(tamanhoMapeado),
      iniciaNaSessao([](const QString &programa, const service::ProcessInfo &marcador, QStringList &erros) {
          QString erro;
          const auto ambiente = service::processEnvironment(marcador.pid, &erro);
          if (!ambiente) erros << QStringLiteral(" Erro CreateEnvironmentBlock - ") + erro;
          const auto pid = service::startAsUser(programa, marcador.uid, ambiente, &erro);
          if (!pid) erros << QStringLiteral(" Erro CreateProcessAsUser - ") + erro;
          return pid;
      }) {}

TProbador3Camadas::TProbador3Camadas(QString pasta)
    : pasta_(pasta.isEmpty() ? QCoreApplication::applicationDirPath() : std::move(pasta)) {
    // Single-shot, with Timer1Timer arming it again at its end: the interval runs from the end of
    // one pass to the start of the next, however long a pass takes.
    Timer1.setSingleShot(true);
    QObject::connect(&Timer1, &QTimer::timeout, [this] { Timer1Timer(); });
}

TProbador3Camadas::~TProbador3Camadas() = default;

int TProbador3Camadas::portaEscuta() const {
    return escuta_ ? escuta_->porta() : 0;
}

void TProbador3Camadas::LogInicio(const QString &texto) const {
    QFile log(pasta_ + u'/' + kLogProbador);
    if (log.open(QIODevice::WriteOnly | QIODevice::Append)) log.write((dataHora() + texto + QStringLiteral("\r\n")).toUtf8());
}

void TProbador3Camadas::LogErro(const QString &rotina, const QString &mensagem) const {
    GravaLogProbador(kLogProbador, dataHora() + QStringLiteral(" -> ") + u' ' + rotina + QStringLiteral(" -> ") + mensagem);
}

void TProbador3Camadas::GravaLogProbador(const QString &arquivo, const QString &texto) const {
    common::GravaLinhaGiraAntes(pasta_ + u'/' + arquivo, texto);
}

QString TProbador3Camadas::CaminhoInstalado(const QString &imagem) const {
    // NomeImagem builds upper-case names while the file on disk may be spelled otherwise, so the
    // folder is searched for the real spelling; sorting by name keeps the choice the same from
    // call to call.
    for (const QFileInfo &arquivo : QDir(pasta_).entryInfoList(QDir::Files, QDir::Name))
        if (service::sameImageName(arquivo.fileName(), imagem)) return arquivo.absoluteFilePath();
    return QDir(pasta_).absoluteFilePath(imagem);
}

// Returns false, with the cause in the log, if the file is missing or unusable, lists no server,
// or the port can't be opened; the timer is armed after all of this has succeeded.
bool TProbador3Camadas::start() {
    tPvIniciou = rtl::now();
    bPvJaEncerrou = false;
    ajustes = LeAjustesProbador();
    LogInicio(QStringLiteral(": Iniciando o Serviço"));
    const QString arquivo = pasta_ + u'/' + kConfiguracao;
    if (!QFileInfo::exists(arquivo)) {
        LogInicio(QStringLiteral(": Arquivo de configuração ") + arquivo + QStringLiteral(" não encontrado."));
        return false;
    }
    try {
        QFile f(arquivo);
        if (!f.open(QIODevice::ReadOnly)) throw std::runtime_error(f.errorString().toStdString());
        const ConfiguracaoProbador c = LeConfiguracaoProbador(common::linhasDoTexto(QString::fromLocal8Bit(f.readAll())));
        tabela = c.servidores;
        portaVerificador = c.portaVerificador;
        sPvIntegracaoZK = c.integracaoZK;
        sPvDirAtualizacao = files::drivePath(rtl::trim(c.dirAtualizacao));
        // File names are appended straight to this path later, so it must end in a slash; an empty
        // one stays empty and switches updates off.
        if (!sPvDirAtualizacao.isEmpty() && !sPvDirAtualizacao.endsWith(u'/')) sPvDirAtualizacao += u'/';
        LogInicio(QStringLiteral(" PORTA_VERIFICADOR: ") + QString::number(portaVerificador));
        LogInicio(QStringLiteral(" INTEGRACAO_ZK: ") + sPvIntegracaoZK);
        if (sPvIntegracaoZK == QLatin1String("S")) {
            for (const auto &[porta, linha] : tabela)
                LogInicio(QStringLiteral(" SERVIDOR: ") + linha.SERVIDOR + QStringLiteral(" Porta: ") + QString::number(porta));
        }
        escuta_ = std::make_unique<EscutaBatimentos>(
            [this](const QString &linha) { RecebeBatimento(linha); },
            [this](const QString &rotina, const QString &mensagem) {
                if (rotina == QLatin1String("idServer3CListenException") || !naJanela(rtl::now()))
                    LogErro(rotina, mensagem);
            });
        QString erro;
        if (!escuta_->abre(portaVerificador, &erro)) throw std::runtime_error(erro.toStdString());
    } catch (const std::exception &e) {
        LogInicio(QStringLiteral(": ") + QString::fromUtf8(e.what()));
        escuta_.reset();
        return false;
    }
    if (tabela.empty()) {
        LogInicio(QStringLiteral(": Não foi possível carregar os servidores do arquivo ") + arquivo);
        escuta_.reset();
        return false;
    }
    Timer1.setInterval(int(ajustes.intervalo.count()));
    Timer1.start();
    return true;
}

void TProbador3Camadas::stop() {
    Timer1.stop();
    escuta_.reset();
}

void TProbador3Camadas::RecebeBatimento(const QString &linha) {
    try {
        if (!linha.startsWith(QLatin1String("PORTA"))) return;
        // "PORTA#$#9001#$#x#$#4242" gives port 9001 and process 4242; the third field is ignored,
        // and a further separator stays in the id text instead of being cut off.
        const QStringList partes = linha.split(QStringLiteral("#$#"));
        const int porta = rtl::strToInt(partes.value(1));
        const QString textoPid = partes.mid(3).join(QStringLiteral("#$#"));
        const qint64 pid = rtl::strToInt64(textoPid);
        // VerificaProcesso holds the same mutex for the whole of Passo, pauses included, so a
        // heartbeat that arrives then waits here and is stamped with the time after the wait.
        const std::lock_guard<std::mutex> trava(csPvAtuliza);
        const auto linhaServidor = tabela.find(porta);
        if (linhaServidor == tabela.end()) return;
        LinhaServidor &servidor = linhaServidor->second;
        // The id is what the sender claims, and Passo may later kill the process it names, so it
        // is stored only if that process runs from the server's own path.
        bool doServidor = false;
        for (const service::ProcessInfo &p : operacoes.processos())
            if (p.pid == pid) doServidor = DoServidor(p, servidor);
        if (!doServidor) {
            throw std::runtime_error(QStringLiteral("O processo %1 não é o servidor %2 da porta %3")
                                         .arg(textoPid, servidor.SERVIDOR)
                                         .arg(porta)
                                         .toStdString());
        }
        servidor.ULTIMA_COMUNICACAO = rtl::now();
        servidor.PROCESSO = pid;
        GravaLogProbador(kLogProbador, dataHora() + QStringLiteral(" SERVIDOR: ") + servidor.SERVIDOR +
                                           QStringLiteral(" Porta: ") + QString::number(porta));
        GravaLogProbador(kLogProbador, dataHora() + QStringLiteral(" Processo Comunicou: ") + textoPid);
    } catch (const std::exception &e) {
        if (!naJanela(rtl::now())) LogErro(QStringLiteral("idServer3CExecute"), QString::fromUtf8(e.what()));
    }
}

bool TProbador3Camadas::DoServidor(const service::ProcessInfo &processo, const LinhaServidor &linha) const {
    // The full path is compared, not the name, so a program of the same name in another folder
    // isn't touched; an unreadable path counts as no match.
    return !processo.exePath.isEmpty() && processo.exePath == CaminhoInstalado(linha.SERVIDOR);
}

void TProbador3Camadas::Timer1Timer() {
    Timer1.stop();
    VerificaProcesso();
    const rtl::DateTime agora = rtl::now();
    if (entreHoras(agora, 1, 2) && agora - tPvIniciou > kIdadeProprioReinicio) ReiniciaProprioServico();
    Timer1.start();
}

void TProbador3Camadas::VerificaProcesso() {
    // Milliseconds become days: 60000 / 86400000 is about 0.00069, one minute.
    const rtl::DateTime carencia = double(ajustes.carencia.count()) / (24.0 * 3600 * 1000);
    // Running servers need this time to send their first heartbeat; without it Passo would take
    // them as never heard and start them again.
    if (rtl::now() < tPvIniciou + carencia) return;
    // True means the servers have just been killed for new libraries, so the pass ends here and a
    // later tick brings them back.
    if (VerificaAtualizacaoArqAux()) return;
    const std::lock_guard<std::mutex> trava(csPvAtuliza);
    try {
        Passo(rtl::now());
    } catch (const std::exception &e) {
        LogErro(QStringLiteral("VerificaProcesso"), QString::fromUtf8(e.what()));
    }
}

void TProbador3Camadas::MataImagem(const QString &caminho) {
    for (const service::ProcessInfo &p : operacoes.processos())
        if (p.exePath == caminho) operacoes.mata(p.pid);
}

void TProbador3Camadas::MataPorArquivoPorta(const LinhaServidor &linha) {
    // For port 9001 the id is read from Porta9001.txt. The system reuses ids, so that process is
    // killed only if it runs from the server's path; without an id nothing happens.
    const auto pid = service::parsePid(LeArquivoTexto(pasta_ + QStringLiteral("/Porta") + QString::number(linha.PORTA) +
                                                      QStringLiteral(".txt")));
    if (!pid) return;
    for (const service::ProcessInfo &p : operacoes.processos())
        if (p.pid == *pid && DoServidor(p, linha)) operacoes.mata(p.pid);
}

// Runs with csPvAtuliza held by the caller. Step 2 stamps the rows it restarts, so step 3 skips
// them; an exception in one step leaves out the rest of the pass.
void TProbador3Camadas::Passo(rtl::DateTime momento) {
    // 1. The nightly stop, once per run.
    if (naJanela(momento) && !bPvJaEncerrou) {
        // Set before the work so that an error halfway doesn't repeat the stop at the next tick;
        // start() clears it.
        bPvJaEncerrou = true;
        QStringList vistas;
        for (const auto &[porta, linha] : tabela) {
            // One image can serve several ports, and MataImagem kills all processes of its path at
            // once, so further rows with it have nothing left to do.
            if (vistas.contains(linha.SERVIDOR)) continue;
            vistas << linha.SERVIDOR;
            if (linha.SERVIDOR == kImagemMestrio) operacoes.paraServico(kServicoMestrio);
            MataImagem(CaminhoInstalado(linha.SERVIDOR));
            VerificaAtualizacao(CaminhoInstalado(linha.SERVIDOR));
        }
        service::pause(milliseconds(10000));
    }

    // 2. Running servers that stopped speaking, and in the window those not restarted for two hours.
    const rtl::DateTime agora = rtl::now();
    // The first desktop process found tells which session to launch into; with none, sessao is 0
    // and desktop servers can't be started.
    const service::ProcessInfo *marcador = nullptr;
    const std::vector<service::ProcessInfo> processos = operacoes.processos();
    for (const service::ProcessInfo &p : processos) {
        for (const QString &imagem : ajustes.processosSessao) {
            if (!marcador && service::sameImageName(p.imageName, imagem)) marcador = &p;
        }
    }
    const qint64 sessao = marcador ? marcador->sessionId : 0;
    for (auto &[porta, linha] : tabela) {
        for (const service::ProcessInfo &p : processos) {
            if (!service::sameImageName(p.imageName, QFileInfo(CaminhoInstalado(linha.SERVIDOR)).fileName())) continue;
            // The test by name comes first so that unreadable processes of other programs don't
            // matter; with a server's name, nobody can tell whose process it is, and the pass
            // ends.
            if (p.exePath.isEmpty())
                throw std::runtime_error(QStringLiteral("Não foi possível ler o módulo do processo %1").arg(p.pid).toStdString());
            if (!DoServidor(p, linha)) continue;
            // Silence needs an earlier heartbeat: last heard at 14:00, a server is silent at 14:11
            // but not at 14:09. One never heard is left to step 3.
            const bool silencioso = linha.ULTIMA_COMUNICACAO && *linha.ULTIMA_COMUNICACAO < agora - kSilencio;
            const bool semReinicio = !linha.ULTIMO_RESTART || *linha.ULTIMO_RESTART < agora - kIdadeReinicio;
            // PROCESSO is the id from the last accepted heartbeat, so a second copy running from
            // the same path is left alone here.
            if (p.pid != linha.PROCESSO || !(silencioso || (naJanela(agora) && semReinicio))) continue;
            // Read before the kill, since the mappings are gone once the process ends.
            const qint64 tamanho = operacoes.tamanhoImagem(p.pid, p.exePath);
            operacoes.mata(p.pid);
            service::pause(milliseconds(5000));
            if (linha.SERVIDOR == kImagemMestrio) operacoes.paraServico(kServicoMestrio);
            MataPorArquivoPorta(linha);
            service::pause(milliseconds(5000));
            if (linha.SERVIDOR == kImagemMestrio)
                operacoes.iniciaServico(kServicoMestrio);
            else
                RunApplication(p.exePath, sessao);
            service::pause(milliseconds(5000));
            GravaLogProbador(kLogReinicio, dataHora() + QStringLiteral(" -> ") + p.exePath + QStringLiteral(" -> ") +
                                               dataHora(linha.ULTIMA_COMUNICACAO) + QStringLiteral(" -> 0 -> 0 -> ") +
                                               QString::number(tamanho) + QStringLiteral(" -> "));
            // The restart counts as a heartbeat: the new process gets ten minutes to report, and
            // step 3, which compares with the earlier agora, doesn't start it a second time.
            linha.ULTIMA_COMUNICACAO = linha.ULTIMO_RESTART = rtl::now();
            break;
        }
    }

    // 3. Servers that never spoke or fell silent.
    for (auto &[porta, linha] : tabela) {
        if (linha.ULTIMA_COMUNICACAO && *linha.ULTIMA_COMUNICACAO >= agora - kSilencio) continue;
        const QString caminho = CaminhoInstalado(linha.SERVIDOR);
        // The server is taken as down, so a newer image is brought in before the start below.
        VerificaAtualizacao(caminho);
        const bool servico = linha.SERVIDOR == kImagemMestrio;
        if (servico) operacoes.paraServico(kServicoMestrio);
        if (sessao != 0) MataPorArquivoPorta(linha);
        service::pause(milliseconds(2000));
        // The service needs no desktop. The others wait for one: continue leaves their timestamps
        // alone, so the next pass tries again.
        if (servico)
            operacoes.iniciaServico(kServicoMestrio);
        else if (sessao != 0)
            RunApplication(caminho, sessao);
        else
            continue;
        service::pause(milliseconds(10000));
        GravaLogProbador(kLogReinicio, dataHora() + QStringLiteral(" -> ") + caminho + QStringLiteral(" -> ") +
                                           dataHora(linha.ULTIMA_COMUNICACAO) +
                                           QStringLiteral(" -> O servidor foi iniciado"));
        linha.ULTIMA_COMUNICACAO = linha.ULTIMO_RESTART = rtl::now();
    }
}

bool TProbador3Camadas::CopiaAceita(const QString &copia) const {
    // The folder matters as much as the file: whoever can write there can put another file under
    // the same name.
    if (files::writableOnlyByTrustedAccounts(copia) && files::writableOnlyByTrustedAccounts(QFileInfo(copia).absolutePath())) return true;
    GravaLogProbador(kLogProbador, dataHora() + QStringLiteral(" -> ") + copia +
                                       QStringLiteral(" -> cópia de atualização recusada: outra conta pode alterá-la"));
    return false;
}

bool TProbador3Camadas::Substitui(const QString &copia, const QString &caminho) {
    if (QFileInfo::exists(caminho)) {
        const QString aoLado = nomeAoLado(caminho, rtl::now());
        // A hard link is tried first as it copies no data; if it is refused, a full copy is made.
        // If both fail, the exception comes before caminho is overwritten.
        if (::link(QFile::encodeName(caminho).constData(), QFile::encodeName(aoLado).constData()) != 0 &&
            !QFile::copy(caminho, aoLado))
            throw std::runtime_error(QStringLiteral("Não foi possível guardar %1 como %2").arg(caminho, aoLado).toStdString());
    }
    const files::CopyResult copiado = files::copyFile(copia, caminho);
    if (!copiado.ok) throw std::runtime_error(copiado.error.toStdString());
    return true;
}

void TProbador3Camadas::VerificaAtualizacao(const QString &caminho) {
    try {
        const QFileInfo instalado(caminho);
        const QFileInfo copia(sPvDirAtualizacao + instalado.fileName());
        // Equal times count as up to date, and an image that isn't installed is not brought in.
        // Without the test for an empty folder, the bare file name would be looked up in the
        // working directory.
        if (sPvDirAtualizacao.isEmpty() || !QFileInfo(sPvDirAtualizacao).isDir() || !copia.isFile() || !instalado.exists() ||
            copia.lastModified() <= instalado.lastModified())
            return;
        if (!CopiaAceita(copia.absoluteFilePath())) return;
        // The running image gets ten seconds to end before its file is replaced; starting it again
        // is left to Passo.
        MataImagem(instalado.absoluteFilePath());
        service::pause(milliseconds(10000));
        Substitui(copia.absoluteFilePath(), instalado.absoluteFilePath());
    } catch (const std::exception &e) {
        LogErro(QStringLiteral("VerificaAtualizacao"), QString::fromUtf8(e.what()));
    }
}

// Returns true only when libraries were replaced; a failure halfway gives false, and
// VerificaProcesso then goes on with its normal pass.
bool TProbador3Camadas::VerificaAtualizacaoArqAux() {
    try {
        if (!naJanela(rtl::now()) || sPvDirAtualizacao.isEmpty() || !QFileInfo(sPvDirAtualizacao).isDir()) return false;
        QStringList nomes = ajustes.bibliotecasAuxiliares;
        nomes << QStringLiteral("midas.dll");
        nomes << QDir(sPvDirAtualizacao).entryList({QStringLiteral("libFerrix*.so")}, QDir::Files, QDir::Name);
        QStringList novas;
        for (const QString &nome : nomes) {
            const QFileInfo copia(sPvDirAtualizacao + nome), local(pasta_ + u'/' + nome);
            // Unlike in VerificaAtualizacao, a library that isn't there yet counts as new.
            if (!copia.isFile() || (local.exists() && copia.lastModified() <= local.lastModified())) continue;
            if (CopiaAceita(copia.absoluteFilePath())) novas << nome;
        }
        if (novas.isEmpty()) return false;
        // Any server may have a library loaded, so all are killed before the first file changes;
        // with nothing new they keep running.
        for (const auto &[porta, linha] : tabela) MataImagem(CaminhoInstalado(linha.SERVIDOR));
        service::pause(milliseconds(2000));
        for (const QString &nome : novas) Substitui(sPvDirAtualizacao + nome, pasta_ + u'/' + nome);
        return true;
    } catch (const std::exception &e) {
        LogErro(QStringLiteral("VerificaAtualizacaoArqAux"), QString::fromUtf8(e.what()));
        return false;
    }
}

void TProbador3Camadas::RunApplication(const QString &caminho, qint64 sessao) {
    const QString inicio = dataHora() + QStringLiteral(" -> ");
    if (sessao == 0) {
        GravaLogProbador(kLogProbador, inicio + QStringLiteral(" RunApplication -> Sessão 0"));
        return;
    }
    // A fresh list, as seconds of pauses have passed since the one in Passo and the desktop
    // process may be gone.
    const std::vector<service::ProcessInfo> processos = operacoes.processos();
    if (processos.empty()) {
        GravaLogProbador(kLogProbador, inicio + QStringLiteral(" RunApplication -> INVALID_HANDLE_VALUE"));
        return;
    }
    const service::ProcessInfo *marcador = nullptr;
    for (const service::ProcessInfo &p : processos) {
        for (const QString &imagem : ajustes.processosSessao)
            if (!marcador && p.sessionId == sessao && service::sameImageName(p.imageName, imagem)) marcador = &p;
    }
    if (!marcador) {
        GravaLogProbador(kLogProbador, inicio + QStringLiteral(" RunApplication -> Não achou processo"));
        return;
    }
    QStringList erros;
    operacoes.iniciaNaSessao(caminho, *marcador, erros);
    for (const QString &erro : erros) GravaLogProbador(kLogProbador, inicio + erro);
}

// A service can't start itself once stopped, so the stop, the pause and the start are handed to a
// script.
void TProbador3Camadas::ReiniciaProprioServico() {
    const QString publico = service::scriptPath(pasta_ + u'/' + kScriptReinicio);
    service::ShellScript script;
    script.svc({QStringLiteral("sc"), QStringLiteral("stop"), kNomeProbador})
        .pause(10)
        .svc({QStringLiteral("sc"), QStringLiteral("start"), kNomeProbador});
    QFile existente(publico);
    // A script already on disk wins over the one built above, provided that no other account can
    // alter it; its text is run from a private copy. Otherwise the built script is written out and
    // run.
    if (files::writableOnlyByTrustedAccounts(publico) && existente.open(QIODevice::ReadOnly)) {
        service::runPrivateCopy(publico, existente.readAll());
        return;
    }
    service::writeAndRunScript(publico, script);
}

}  // namespace qxs::supervision
