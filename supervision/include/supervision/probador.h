#pragma once

// `TProbador3Camadas`: the watchdog of a server machine's application servers. It reads ConexaoServidor.dat
// in its own folder (the servers' folder), takes heartbeat lines "PORTA#$#<port>#$#PROCESSO#$#<pid>" on
// 127.0.0.1 at [PORTA_VERIFICADOR], and every INTERVALO_MS (after CARENCIA_MS of grace) runs one supervision
// pass: a server silent for 10 minutes is restarted, every server is stopped once a night between 02:00 and
// 03:00 (its executable replaced when the update folder holds a later one) and started again by the silence
// check, and between 01:00 and 02:00 the watchdog restarts itself once it has run for an hour.
//
// A watched server is a process whose executable is the file of its image name in the watchdog's folder
// ("MESTRIO.EXE" is the installed `Mestrio`); only such processes are ever killed. The pass runs on the
// service thread under the table's lock, which heartbeats wait for.

#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "rtl/datetime.h"
#include "service/process_list.h"
#include "service/service_app.h"
#include "supervision/probador_configuracao.h"

namespace qxs::supervision {

inline const QString kNomeProbador = QStringLiteral("Probador3Camadas");
inline const QString kExibicaoProbador = QStringLiteral("Probador 3 Camadas");
inline const QString kServicoMestrio = QStringLiteral("MestrioService");
inline const QString kImagemMestrio = QStringLiteral("MESTRIO.EXE");
inline constexpr const char *kChaveProbador = "Software\\Qorv\\Probador";

service::ServiceDefinition definicaoProbador();

struct AjustesProbador {
    std::chrono::milliseconds intervalo{120000};  // INTERVALO_MS
    std::chrono::milliseconds carencia{300000};   // CARENCIA_MS
    QStringList processosSessao;                  // ProcessosSessao: images that mark a desktop session
    QStringList bibliotecasAuxiliares;            // BibliotecasAuxiliares: libraries updated at night
};
// Software\Qorv\Probador; missing values read as their defaults.
AjustesProbador LeAjustesProbador();

// What the watchdog does to processes and services; tests record them.
struct OperacoesProbador {
    std::function<std::vector<service::ProcessInfo>()> processos = service::listProcesses;
    std::function<bool(qint64 pid)> mata;                 // SIGKILL
    std::function<void(const QString &servico)> paraServico;   // sc stop, returns at once, errors ignored
    std::function<void(const QString &servico)> iniciaServico; // sc start, returns at once, errors ignored
    // The span of the executable's mappings in /proc/<pid>/maps (0 when unknown).
    std::function<qint64(qint64 pid, const QString &executavel)> tamanhoImagem;
    // Starts a program in a desktop session (see RunApplication).
    std::function<std::optional<qint64>(const QString &programa, const service::ProcessInfo &marcador,
                                        QStringList &erros)>
        iniciaNaSessao;
    OperacoesProbador();
};

class EscutaBatimentos;

class TProbador3Camadas : public service::Service {
public:
    explicit TProbador3Camadas(QString pasta = QString());
    ~TProbador3Camadas() override;

    // ServiceStart; a false result stops the service (the reason is in Probador.log).
    bool start() override;
    void stop() override;

    // One heartbeat line, as the listener hands it over (also from tests).
    void RecebeBatimento(const QString &linha);
    void Timer1Timer();
    void VerificaProcesso();
    void VerificaAtualizacao(const QString &caminho);
    bool VerificaAtualizacaoArqAux();
    void RunApplication(const QString &caminho, qint64 sessao);
    void ReiniciaProprioServico();
    void GravaLogProbador(const QString &arquivo, const QString &texto) const;

    // The installed executable of an image name: the file of that name in the folder (any case, with or without
    // ".exe"); the folder + the name when there is none.
    QString CaminhoInstalado(const QString &imagem) const;
    QString pasta() const { return pasta_; }
    int portaEscuta() const;

    AjustesProbador ajustes;
    OperacoesProbador operacoes;
    TabelaServidores tabela;
    rtl::DateTime tPvIniciou = 0;
    bool bPvJaEncerrou = false;
    QString sPvDirAtualizacao;  // the update folder of this machine, ending with "/"
    QString sPvIntegracaoZK;
    int portaVerificador = 210;
    QTimer Timer1;

private:
    void LogInicio(const QString &texto) const;
    void LogErro(const QString &rotina, const QString &mensagem) const;
    void Passo(rtl::DateTime agora);
    bool DoServidor(const service::ProcessInfo &processo, const LinhaServidor &linha) const;
    void MataPorArquivoPorta(const LinhaServidor &linha);
    void MataImagem(const QString &caminho);
    bool CopiaAceita(const QString &copia) const;
    bool Substitui(const QString &copia, const QString &caminho);

    QString pasta_;
    std::mutex csPvAtuliza;
    std::unique_ptr<EscutaBatimentos> escuta_;
};

}  // namespace qxs::supervision
