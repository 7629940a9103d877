/*
 * Loads the service rows, parses the current row's CONFIGURACAO into documento_ and writes the
 * edited document back to that row. CarregaServicos has to succeed before there is anything to
 * edit; CarregaLayout then records the row's key, names and raw text, and GravaConfiguracao relies
 * on them to find the row again and to notice a change made elsewhere. alterado_ decides whether
 * the user is asked about saving, and ocupado_ holds off reloads during a save. Testing a command
 * saves first, then runs its text with the function calls replaced.
 */
#include "config_layout/editor_layout.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTextStream>

#include "client/conexao_qxszk.h"
#include "common/layout_tokens.h"
#include "config/consulta_parametros.h"
#include "config/mensagens.h"
#include "config_layout/arvore_layout.h"
#include "config_layout/valida_configuracao.h"
#include "settings/registry.h"
#include "utility/dialogs.h"

namespace qxs::config {

namespace {

const QString kNomeServico = QStringLiteral("NOME_SERVICO");
const QString kNomeMetodo = QStringLiteral("NOME_METODO");
const QString kTipoConfig = QStringLiteral("TIPO_CONFIG");
const QString kConfiguracao = QStringLiteral("CONFIGURACAO");
const QString kConfiguravel = QStringLiteral("C");
const QString kConsultaArmazenada = QStringLiteral(
    "select CONFIGURACAO from QXS_CONFIG_OUVEX where NOME_SERVICO = :NOME_SERVICO and NOME_METODO = :NOME_METODO");
// Upper bound on the calls SubstituiFuncoes collects from one command.
constexpr int kMaximoChamadas = 1000;

// A missing field reads as an empty string, the same as an empty value.
QString texto(dataset::ClientDataSet &cds, const QString &campo) {
    const std::optional<dataset::Field> f = cds.findField(campo);
    return f ? f->asString() : QString();
}

QString caminhoConfigTxt() {
    return QDir(settings::hiveFolder(settings::Hive::User)).filePath(kConfigTxt);
}

}  // namespace

EditorLayout::EditorLayout(client::TdmConexaoQxSZK &conexao) : conexao_(conexao) {}

bool EditorLayout::CarregaServicos() {
    std::unique_ptr<dataset::ClientDataSet> novo;
    // The new rows replace servicos_ only after the query succeeds, so a failed reload keeps the
    // previous ones.
    if (!conexao_.RetornaDataset(novo, kConsultaServicos, QString())) return false;
    servicos_ = std::move(novo);
    // Every post and delete of a row reaches the table at once.
    servicos_->afterPost = [this](dataset::ClientDataSet &) { aplicaServicos(); };
    servicos_->afterDelete = [this](dataset::ClientDataSet &) { aplicaServicos(); };
    return true;
}

// The dataset hooks drop this result, so code that posts has to look at the change count to learn
// whether the table was updated.
bool EditorLayout::aplicaServicos() {
    if (conexao_.ApplyUpdatesMem(*servicos_, kTabelaConfigOuvex, 0)) return true;
    mostraMensagem(utility::TipoDialogo::Erro, kErroAtualizarConfiguracao);
    return false;
}

QString EditorLayout::chaveAtual() const {
    if (!servicos_ || servicos_->isEmpty()) return {};
    return texto(*servicos_, kNomeServico) + u'.' + texto(*servicos_, kNomeMetodo);
}

bool EditorLayout::configuravel() const {
    if (!servicos_ || servicos_->isEmpty()) return false;
    return texto(*servicos_, kTipoConfig) == kConfiguravel && !texto(*servicos_, kNomeServico).isEmpty() &&
           !texto(*servicos_, kNomeMetodo).isEmpty();
}

// Returns false only when the user chose to save and the save failed; the document then stays tied
// to the row it came from. Answering no discards the edits, because CarregaLayout reads the
// current row afresh.
bool EditorLayout::VerificaTrocaServico() {
    if (ocupado_ || chaveAtual() == UltimaConfiguracao_) return true;
    if (alterado_ && perguntaGravar() && !GravaConfiguracao(false)) return false;
    CarregaLayout();
    return true;
}

void EditorLayout::CarregaLayout() {
    UltimaConfiguracao_ = chaveAtual();
    const bool temLinha = servicos_ && !servicos_->isEmpty();
    ultimoServico_ = temLinha ? texto(*servicos_, kNomeServico) : QString();
    ultimoMetodo_ = temLinha ? texto(*servicos_, kNomeMetodo) : QString();
    // Kept exactly as read, since GravaConfiguracao compares it with the stored text.
    configuracaoCarregada_ = servicos_ && !servicos_->isEmpty() ? texto(*servicos_, kConfiguracao) : QString();
    documento_ = common::CarregaLayout(configuracaoCarregada_);
    alterado_ = false;
}

bool EditorLayout::perguntaGravar() {
    utility::Dialogo dialogo;
    dialogo.tipo = utility::TipoDialogo::Confirmacao;
    dialogo.texto = kAlteracoesNaoGravadas;
    dialogo.botoes = utility::BotaoSim | utility::BotaoNao;
    dialogo.padrao = utility::BotaoSim;
    return utility::mostraDialogo(dialogo) == utility::BotaoSim;
}

// Closing is refused only when the user wants to save and the save fails.
bool EditorLayout::PodeFechar() {
    if (!alterado_ || !perguntaGravar()) return true;
    return GravaConfiguracao(false);
}

// Validates first, then finds the document's own row, checks that the stored text is still the one
// loaded, and only then posts. A refusal leaves documento_ and alterado_ as they were, so the
// edits can be saved later.
bool EditorLayout::GravaConfiguracao(bool mostraSucesso) {
    if (!servicos_ || servicos_->isEmpty() || UltimaConfiguracao_.isEmpty()) return false;
    if (const std::optional<FalhaValidacao> falha = ValidaConfiguracao(documento_)) {
        mostraMensagem(utility::TipoDialogo::Erro, falha->texto());
        return false;
    }
    // The document belongs to the row it was read from, which may no longer be the current one.
    const QString &servico = ultimoServico_;
    const QString &metodo = ultimoMetodo_;
    // VerificaTrocaServico returns at once while this is set. Without it, a row-change check
    // during the cursor moves below could reload documento_ and overwrite the names that servico
    // and metodo refer to.
    ocupado_ = true;
    const auto livre = qScopeGuard([this] { ocupado_ = false; });
    // The user's row, to go back to after working on the document's row.
    const int atual = servicos_->recNo();
    if (!servicos_->locate(kNomeServico + u';' + kNomeMetodo, {db::Value(servico), db::Value(metodo)})) return false;

    std::unique_ptr<dataset::ClientDataSet> armazenada;
    const QList<client::ParametroSql> chave{{kNomeServico, dataset::FieldType::String, db::Value(servico)},
                                            {kNomeMetodo, dataset::FieldType::String, db::Value(metodo)}};
    // Reads the value from the database again, because the copy in servicos_ may be older than the
    // stored one.
    if (!RetornaDatasetParametros(conexao_, armazenada, kConsultaArmazenada, chave)) {
        mostraMensagem(utility::TipoDialogo::Erro, kErroAtualizarConfiguracao);
        servicos_->setRecNo(atual);
        return false;
    }
    // A deleted row counts as a change by someone else, just like a different text.
    if (armazenada->isEmpty() || texto(*armazenada, kConfiguracao) != configuracaoCarregada_) {
        mostraMensagem(utility::TipoDialogo::Aviso, kAlteradaPorOutro);
        servicos_->setRecNo(atual);
        return false;
    }
    const QString documento = common::MontaConfiguracao(documento_);
    servicos_->edit();
    servicos_->field(kConfiguracao).setValue(db::Value(documento));
    servicos_->post();
    // post() runs the afterPost hook, which sends the row to the table. Changes still pending
    // afterwards mean the update did not go through.
    const bool gravou = servicos_->changeCount() == 0;
    servicos_->setRecNo(atual);
    if (!gravou) return false;
    // The text just written becomes the baseline, so the next save does not take it for someone
    // else's change.
    configuracaoCarregada_ = documento;
    alterado_ = false;
    if (mostraSucesso) mostraMensagem(utility::TipoDialogo::Informacao, kConfiguracaoAtualizada);
    return true;
}

// A failed query and an empty library both give an empty list.
QList<EditorLayout::FuncaoBiblioteca> EditorLayout::BibliotecaFuncoes() {
    QList<FuncaoBiblioteca> funcoes;
    std::unique_ptr<dataset::ClientDataSet> cds;
    if (!conexao_.RetornaDataset(cds, kConsultaBibliotecaFuncoes, QString())) return funcoes;
    for (cds->first(); !cds->eof(); cds->next())
        funcoes.append({texto(*cds, QStringLiteral("NOME")), texto(*cds, QStringLiteral("COMANDO"))});
    return funcoes;
}

// Changes only the document in memory; the function reaches the table with the next
// GravaConfiguracao. CopiaFuncao takes the name from the source text, so funcao's own name is not
// used.
void EditorLayout::IncluiFuncao(const FuncaoBiblioteca &funcao) {
    CopiaFuncao(documento_, funcao.comando);
    marcaAlterado();
    mostraMensagem(utility::TipoDialogo::Informacao, kFuncaoIncluida);
}

// Runs nothing unless the save succeeds. executado tells a query that returned no rows from one
// that did not run.
EditorLayout::TesteComando EditorLayout::TestaComando(int idComando, const ResultadoFuncao &resultado) {
    TesteComando teste;
    if (!GravaConfiguracao(false)) return teste;
    for (const common::ComandoEntrada &c : documento_.comandos)
        if (c.id == idComando) teste.comando = SubstituiFuncoes(c.comando, documento_.funcoes, resultado);
    if (!conexao_.RetornaDataset(teste.linhas, teste.comando, QString())) {
        mostraMensagem(utility::TipoDialogo::Erro, kErroExecutarComando);
        return teste;
    }
    teste.executado = true;
    return teste;
}

// Collects the calls from the original command before replacing any, so a call that appears inside
// a result is not collected. Calls to unknown functions stay in the text, as do all calls when
// resultado is empty.
QString SubstituiFuncoes(const QString &comando, const QList<common::FuncaoFonte> &funcoes,
                         const ResultadoFuncao &resultado) {
    const QString inicio = common::tokens::kFtIni;
    const QString fim = QStringLiteral("</FT>");
    QStringList chamadas;
    qsizetype de = 0;
    while (chamadas.size() < kMaximoChamadas) {
        const qsizetype abre = comando.indexOf(inicio, de, Qt::CaseInsensitive);
        if (abre < 0) break;
        const qsizetype fecha = comando.indexOf(fim, abre, Qt::CaseInsensitive);
        if (fecha < 0) break;
        // The closing mark is included: with abre 10 and fecha 20, the call is the 15 characters
        // from 10 to 24, and the next search starts at 25.
        chamadas.append(comando.mid(abre, fecha + fim.size() - abre));
        de = fecha + fim.size();
    }
    QString texto = comando;
    for (const QString &chamada : chamadas) {
        const QString nome = FuncoesChamadas(chamada).value(0);
        bool conhecida = false;
        for (const common::FuncaoFonte &f : funcoes)
            conhecida = conhecida || NomeChamada(f.nome).compare(nome, Qt::CaseInsensitive) == 0;
        // One replace covers all equal calls, so a repeated call is normally gone by its second
        // turn and the contains test avoids running the function again.
        if (conhecida && resultado && texto.contains(chamada, Qt::CaseInsensitive))
            texto.replace(chamada, resultado(chamada, funcoes), Qt::CaseInsensitive);
    }
    return texto;
}

// Reads one width per line. A missing file or missing lines keep the defaults: for three columns,
// a file holding 80 and abc gives 80, kLarguraNaoNumerica and the third default.
LargurasColunas LeLarguras(const LargurasColunas &padrao) {
    LargurasColunas larguras = padrao;
    QFile arquivo(caminhoConfigTxt());
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text)) return larguras;
    QTextStream entrada(&arquivo);
    for (int &largura : larguras) {
        if (entrada.atEnd()) break;
        bool numero = false;
        const int lida = entrada.readLine().trimmed().toInt(&numero);
        largura = numero ? lida : kLarguraNaoNumerica;
    }
    return larguras;
}

void GravaLarguras(const LargurasColunas &larguras) {
    QDir().mkpath(settings::hiveFolder(settings::Hive::User));
    QFile arquivo(caminhoConfigTxt());
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    for (int largura : larguras) arquivo.write(QByteArray::number(largura) + "\r\n");
}

}  // namespace qxs::config
