/*
 * Imports a seed script held in memory into the configuration database. FormShow reads the
 * connection file and creates the connection; btnExecutaClick then writes the seed to a script
 * file, takes its options from the script's own text and runs the import over that connection.
 * Failures go through falha to a log in the program's folder, and to a dialog where one is wanted.
 * Progress lines leave as a signal, so this code needs no window.
 */
#include "setup/importacao_semente.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

#include "client/conexao_qxszk.h"
#include "client/parametros_conexao.h"
#include "config_script/importa_configuracao.h"
#include "config_script/progresso_script.h"
#include "files/listing.h"
#include "files/locked_append.h"
#include "rpc/errors.h"
#include "rtl/clock.h"
#include "rtl/codepage.h"
#include "rtl/convert.h"
#include "utility/dialogs.h"

namespace qxs::setup {
namespace {

constexpr int kTamanhoValorCabecalho = 20;

// Turns the importer's progress calls into the owner's linhaProgresso signal. It holds only a
// reference, so it must not outlive the import object; btnExecutaClick keeps it on the stack for
// one run.
class Progresso final : public config::ProgressoScript {
public:
    explicit Progresso(ImportacaoSemente &dono) : dono_(dono) {}
    void adiciona(const QString &linha) override { emit dono_.linhaProgresso(linha); }

private:
    ImportacaoSemente &dono_;
};

}  // namespace

// Scans the whole script, not just its top, and a later line with the same mark overrides an
// earlier one.
CabecalhoSemente LeCabecalho(const QByteArray &texto) {
    CabecalhoSemente c;
    const auto valor = [](const QString &linha) {
        const qsizetype igual = linha.indexOf(u'=');
        // The rest after the first "=" must be exactly "S": "[EXCLUI]=S" gives true, while
        // "[EXCLUI]=s", "[EXCLUI]= S" and a line without "=" give false.
        return igual >= 0 && linha.mid(igual + 1, kTamanhoValorCabecalho) == QLatin1String("S");
    };
    for (QString linha : rtl::fromCodePage(texto, rtl::kCodePageWindowsLatin1).split(u'\n')) {
        // Splitting at the line feed leaves the carriage return of a Windows line end, and "S\r"
        // would not compare equal to "S".
        if (linha.endsWith(u'\r')) linha.chop(1);
        if (linha.contains(QLatin1String("[EXCLUI]"))) c.exclui = valor(linha);
        if (linha.contains(QLatin1String("[EXPRESSA]"))) c.expressa = valor(linha);
    }
    // The two options exclude each other, and expressa wins wherever its line stands.
    if (c.expressa) c.exclui = false;
    return c;
}

QString GravaSemente(const QString &pasta, const QByteArray &semente, const QTime &agora) {
    const QDir dir(pasta);
    // Scripts of earlier runs are deleted first, because each run's name differs by its time: at
    // 14:05:09 the new file is ScriptZK140509.sql.
    for (const QString &antigo : files::listFolder(pasta, QStringLiteral("ScriptZK*.sql")))
        QFile::remove(dir.filePath(antigo));
    const QString caminho = dir.filePath(QStringLiteral("ScriptZK") + agora.toString(QStringLiteral("HHmmss")) +
                                         QStringLiteral(".sql"));
    QFile arquivo(caminho);
    // The flush pushes buffered bytes out now, so a full disk is reported here and not after the
    // path has been handed to the importer.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || arquivo.write(semente) != semente.size() ||
        !arquivo.flush())
        throw std::runtime_error((caminho + QStringLiteral(": ") + arquivo.errorString()).toStdString());
    return caminho;
}

ImportacaoSemente::ImportacaoSemente(QString pastaExecutavel, LinhaComando linha, QByteArray semente,
                                     QObject *parent)
    : QObject(parent),
      pasta_(std::move(pastaExecutavel)),
      linha_(std::move(linha)),
      semente_(std::move(semente)),
      legenda_(QStringLiteral("Semeio")) {}

ImportacaoSemente::~ImportacaoSemente() = default;

// Logs first and shows afterwards, so the entry is already there while the dialog waits. A log
// that can't be written doesn't replace the original failure.
void ImportacaoSemente::falha(const QString &texto, bool mostra) {
    try {
        files::appendLineLocked(QDir(pasta_).filePath(kLogSemeio),
                                rtl::dateTimeToStr(rtl::now()) + QStringLiteral(" : ") + texto);
    } catch (const std::exception &) {
        // The dialog (attended) or the exit status (unattended) still tells.
    }
    if (mostra) utility::mostraErro(texto);
}

// Returns false only when the connection file is absent. A failed connection test still returns
// true, and the legend then says "Desconectado".
bool ImportacaoSemente::FormShow() {
    QFile::remove(QDir(pasta_).filePath(kLogSemeio));
    const auto arquivo = client::leConexaoDat(pasta_, client::LeituraLinhas::ComoEscritas);
    if (!arquivo) {
        falha(QStringLiteral("Arquivo \r\n[") + QDir(pasta_).filePath(QLatin1String(client::kArquivoConexaoCliente)) +
              QStringLiteral("]\r\nnão foi localizado."),
              true);
        falha(kErroSemeioConexao, true);
        return false;
    }
    client::OpcoesConexaoQxSZK opcoes;
    opcoes.par = client::leParArquivo(pasta_);
    opcoes.ip.arquivoHistorico.clear();
    // An automatic run has nobody to close an error dialog.
    opcoes.mostraErroConexao = !automatica();
    conexao_ = std::make_unique<client::TdmConexaoQxSZK>(opcoes);
    const bool conectado =
        conexao_->TestaConexaoBD({.pBanco = arquivo->DataBase, .pDataBase = arquivo->BancoDados, .pPorta = arquivo->Porta});
    legenda_ = conectado ? QStringLiteral("Semeio - Conectado") : QStringLiteral("Semeio - Desconectado");
    situacao_ = QStringLiteral("Banco -> [") + arquivo->DataBase + u'/' + conexao_->sPbDatabaseRemoto + u']';
    return true;
}

bool ImportacaoSemente::btnExecutaClick() {
    QFile::remove(QDir(pasta_).filePath(kLogSemeio));
    // Without a connection object from FormShow nothing is written or imported.
    if (!conexao_) return false;
    try {
        const QString arquivo = GravaSemente(pasta_, semente_, QTime::currentTime());
        const CabecalhoSemente cabecalho = LeCabecalho(semente_);
        Progresso progresso(*this);
        const config::ResultadoImportacao resultado = config::ImportaConfiguracao(
            *conexao_, arquivo, cabecalho.exclui, &progresso, automatica(), cabecalho.expressa);
        // The run counts as successful only if the configuration was saved and the triggers were
        // created too.
        return resultado.gravada && resultado.gatilhosCriados;
    } catch (const std::exception &erro) {
        falha(kErroSemeio + QStringLiteral("\r\nException ") + rpc::errorClassName(erro) + QStringLiteral(" - ") +
                  rpc::errorText(erro),
              !automatica());
        return false;
    }
}

}  // namespace qxs::setup
