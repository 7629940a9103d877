/*
 * Carries out the dealer update as one fixed sequence, started by btnExecutaClick and wrapped by
 * conclui, which turns an exception into a recorded failure. The folders to work on come from the
 * application server, so connecting and reading the parameter row for the dealer number must come
 * first. The folders are checked before any service is stopped, so a refused folder ends the run
 * with the services as they were. From the stop onwards the steps record their failures and go on,
 * so that the services are started again at the end.
 */
#include "setup/atualizacao_dn.h"

#include <QDir>
#include <QFileInfo>

#include "client/conexao_qxszk.h"
#include "client/parametros_conexao.h"
#include "dataset/client_data_set.h"
#include "files/case_lookup.h"
#include "rtl/codepage.h"
#include "rpc/provider.h"
#include "server/catalogue.h"
#include "service/pause.h"
#include "settings/registry.h"

namespace qxs::setup {
namespace {

// The pause follows each failed attempt, the last one included, so a server that does not answer
// costs up to 11 x 5 s = 55 s of pauses, plus the time of the attempts, before the error is
// raised.
constexpr int kTentativasConexao = 11;
constexpr std::chrono::milliseconds kPausaConexao{5000};

const QString kSqlParametro = QStringLiteral(
    "select PASTA_ATUALIZA_QXS, PASTA_PROGRAMA_QXS, PASTA_SERVICO_WEB_QXS, TIPO_SERVICO_WEB_QXS from ZKB_PARAMETRO "
    "where NUMERO_DN = :NUMERO_DN");
// Begins with a blank because it is glued directly to the end of a folder message.
const QString kSufixoPasta = QStringLiteral(" Favor informar uma pasta válida nos parâmetros do ZidudozOD.");

// Removes line breaks so that an address pasted by the operator stays on the single URL= line of
// the ini file and cannot start another line there.
QString semQuebras(QString texto) {
    texto.remove(u'\r');
    texto.remove(u'\n');
    return texto;
}

}  // namespace

AtualizacaoDN::AtualizacaoDN(QString pastaExecutavel, LinhaComando linha, QObject *parent)
    : ExecucaoInstalacao(std::move(pastaExecutavel), parent), linha_(std::move(linha)) {}

// The log is started before the steps so that their failures land in a fresh file. The result is
// true when no failure was recorded, and the unattended program turns it into its exit status.
bool AtualizacaoDN::btnExecutaClick() {
    iniciaExecucao(QDir(pastaExecutavel()).filePath(kLogRenovo));
    return conclui([this] { executaPassos(); });
}

// The number from the command line wins and is used as given. Without it, an unattended run has
// nobody to ask and stops with an error. Otherwise the question repeats until the trimmed answer
// has text; a cancelled question, or no pergunta handler at all, ends the run as cancelled.
QString AtualizacaoDN::numeroDN() {
    if (!linha_.sPvNumeroDN.isEmpty()) return linha_.sPvNumeroDN;
    if (automatica())
        throw ErroInstalacao(QStringLiteral("Número DN não informado: a execução automática precisa de /DN=."));
    for (;;) {
        const std::optional<QString> resposta =
            pergunta ? pergunta(QStringLiteral("Informe o número DN da revenda"), QStringLiteral("Número DN"), {})
                     : std::nullopt;
        if (!resposta) throw ErroInstalacao(QStringLiteral("Operação cancelada pelo usuário"));
        if (!resposta->trimmed().isEmpty()) return resposta->trimmed();
    }
}

void AtualizacaoDN::executaPassos() {
    const QString pastaServidor = PastaArquivosServidor(pastaExecutavel());
    const auto conexaoDat = client::leConexaoDat(pastaServidor, client::LeituraLinhas::ComoEscritas);
    if (!conexaoDat)
        throw ErroInstalacao(QStringLiteral("Arquivo \r\n[") + QDir(pastaServidor).filePath("conexao.dat") +
                             QStringLiteral("]\r\nnão foi localizado."));

    client::OpcoesConexaoQxSZK opcoes;
    opcoes.par = client::leParArquivo(pastaServidor);
    opcoes.ip.arquivoHistorico.clear();
    client::TdmConexaoQxSZK conexao(opcoes);
    bool conectado = false;
    // Stops at the first successful test. The repeated tries give a server that is still starting
    // time to answer.
    for (int tentativa = 0; tentativa < kTentativasConexao && !conectado; ++tentativa) {
        conectado = conexao.TestaConexaoBD(
            {.pBanco = conexaoDat->DataBase, .pDataBase = conexaoDat->BancoDados, .pPorta = conexaoDat->Porta});
        if (!conectado) service::pause(kPausaConexao);
    }
    if (!conectado)
        throw ErroInstalacao(QStringLiteral("Não foi possível conectar com o servidor de aplicação [") +
                             conexaoDat->DataBase + u':' + conexaoDat->Porta + QStringLiteral("]: ") +
                             conexao.sPbMensagem);
    // The services installed below reach the server with the installation's pair; a pair already kept
    // there stays as it is.
    if (!settings::Registry(settings::Hive::Machine).valueExists(kChaveQxS, QStringLiteral("DS_SENHA")))
        client::gravaParRegistro(opcoes.par);

    const QString dealer = numeroDN();
    dataset::ClientDataSet cdsPvParametro;
    cdsPvParametro.setRemote(conexao.dspcDMConexao(server::kDspConsulta));
    cdsPvParametro.setCommandText(kSqlParametro);
    cdsPvParametro.params() = {{QStringLiteral("NUMERO_DN"), rpc::ParamType::Text, QCborValue(dealer)}};
    cdsPvParametro.open();
    // Gives empty text when the dealer has no parameter row, so an unknown number is caught by the
    // folder checks below instead of by a read from an empty data set.
    const auto coluna = [&](const char *nome) {
        return cdsPvParametro.isEmpty() ? QString() : cdsPvParametro.field(QLatin1String(nome)).asString().trimmed();
    };
    // Kept in the form stored on the server, because sextan.ini gets this text and not the local
    // path; PastaArquivosServidor converts it again when it reads the file.
    const QString valorPrograma = coluna("PASTA_PROGRAMA_QXS");
    const QString atualiza = PastaLocal(coluna("PASTA_ATUALIZA_QXS"));
    const QString programa = PastaLocal(valorPrograma);
    const QString web = PastaLocal(coluna("PASTA_SERVICO_WEB_QXS"));
    const QString tipoWeb = coluna("TIPO_SERVICO_WEB_QXS");
    cdsPvParametro.close();

    // An empty value is tested by itself, so that a folder missing from the parameters is refused
    // before a path is looked up for it.
    const auto confere = [](const QString &pasta, const QString &mensagem) {
        if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) throw ErroInstalacao(mensagem + kSufixoPasta);
    };
    confere(atualiza, QStringLiteral(
                          "Pasta de atualização de onde serão copiados os arquivos que ficarão junto a Zelbox inválida!"));
    confere(programa, QStringLiteral("Pasta dos programas por DN inválida!"));
    confere(web, QStringLiteral("Pasta dos serviços web por DN inválida!"));

    const QDir dirPrograma(programa);
    emit fase(QStringLiteral("Parando os serviços de integração"));
    // First the services are asked to stop, then processes still running from the program folder
    // are killed. Both must happen before the copy, which replaces these same programs.
    paraServico(kServicoEscutor);
    paraServico(kServicoEnvidor);
    mataPrograma(dirPrograma.filePath(QStringLiteral("Escutor")));
    mataPrograma(dirPrograma.filePath(QStringLiteral("Envidor")));
    paraServidorWeb(tipoWeb);

    try {
        // The list is read from the installer's own folder, while the files it names come from the
        // update folder. The last flag turns on the check of who may change that folder and its
        // files.
        copiaArquivos(QDir(pastaExecutavel()).filePath(kListaDN),
                      {QStringLiteral("Copiando os arquivos para a pasta de atualização da Zelbox"), atualiza, programa,
                       web, false, true});
    } catch (const ErroInstalacao &erro) {
        // Without the list nothing is copied, and the services still start again below.
        registraFalha(erro.texto());
    }

    const QString conexaoLocal = client::localizaConexaoDat(pastaExecutavel());
    // When no conexao.dat is located, the plain path in the installer folder is passed on, so that
    // copiaArquivo can name the file in its failure. A file already in the program folder ends the
    // step before that.
    copiaQuandoFalta(conexaoLocal.isEmpty() ? QDir(pastaExecutavel()).filePath("conexao.dat") : conexaoLocal,
                     programa, QStringLiteral("conexao.dat"));
    gravaQuandoFalta(programa, QStringLiteral("sextan.ini"),
                     rtl::toCodePage(valorPrograma + QStringLiteral("\r\n"), rtl::kCodePageWindowsLatin1));
    // Looked up before asking, so the operator is not questioned about an address that would not
    // be written.
    if (files::findCaseInsensitive(web, QStringLiteral("QxCQorvOuvex.ini")).isEmpty()) {
        const QString padrao = QStringLiteral("http://") + conexaoDat->DataBase + QStringLiteral(":8080/QorvDms/Colektra.dll");
        std::optional<QString> endereco;
        if (!automatica() && pergunta)
            endereco = pergunta(QStringLiteral("Confirme o endereço do servidor web"),
                                QStringLiteral("Endereço o servidor web da rede do banco de dados"), padrao);
        const QString url = semQuebras(endereco.value_or(padrao));
        gravaQuandoFalta(web, QStringLiteral("QxCQorvOuvex.ini"),
                         rtl::toCodePage(QStringLiteral("[CONEXAO]\r\nURL=") + url + QStringLiteral("\r\n"),
                                         rtl::kCodePageWindowsLatin1));
    }

    emit fase(QStringLiteral("Iniciando os serviços de integração"));
    // Installing does nothing for a service that is already in the table, so the same lines serve
    // a first installation and an update. The web server comes last, after its files and its ini
    // are in place.
    instalaServico(kServicoEnvidor, dirPrograma.filePath(QStringLiteral("Envidor")));
    iniciaServico(kServicoEnvidor);
    instalaServico(kServicoEscutor, dirPrograma.filePath(QStringLiteral("Escutor")));
    iniciaServico(kServicoEscutor);
    iniciaServidorWeb(tipoWeb);
}

}  // namespace qxs::setup
