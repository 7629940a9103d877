/*
 * Starts a session and decides what each menu choice opens. FormShow reads the connection file,
 * connects, creates the engine, logs the user in, then fills the menu and the status text; its
 * result tells the caller which way the start ended. CarregaParametros and CarregaMenu are steps
 * of that start and share its state. Later, mniItemFixoClick looks a code up in the table and
 * passes the objects built at the start to modal forms through contexto_.
 */
#include "config/menu_principal_logica.h"

#include "config/mensagens.h"
#include "config/reconcilia.h"
#include "config/versao.h"
#include "rpc/errors.h"
#include "rtl/convert.h"
#include "utility/dialogs.h"

namespace qxs::config {

namespace {

// A company or branch default: 0 when missing or empty; anything but a whole number raises.
qint32 inteiroPadrao(const QString &texto) {
    return texto.isEmpty() ? 0 : rtl::strToInt(texto);
}

}  // namespace

QString textoArquivoNaoLocalizado(const QString &caminho) {
    return QStringLiteral("Arquivo \n[") + caminho + QStringLiteral("]\nnão foi localizado.");
}

// Host "srv", database "dados" and user "adm" give "Banco -> [srv/dados]   Usuário -> [adm]";
// kStatusConexaoOk follows only when conectou is true.
QString textoStatus(const QString &host, const QString &databaseRemoto, const QString &usuarioBD, bool conectou) {
    return QStringLiteral("Banco -> [") + host + QStringLiteral("/") + databaseRemoto +
           QStringLiteral("]   Usuário -> [") + usuarioBD + QStringLiteral("]") + (conectou ? kStatusConexaoOk : QString());
}

// At least nine tenths of the area, more if the form needs it, but never beyond the area: in
// 1000x700, a 1200x400 form first grows to 1200x630 and is then cut to 1000x630.
QSize tamanhoFilho(const QSize &area, const QSize &formulario) {
    return formulario.expandedTo(area * 9 / 10).boundedTo(area);
}

MenuPrincipalLogica::MenuPrincipalLogica(OpcoesAjustor opcoes, const TabelaMenu &tabela)
    : opcoes_(std::move(opcoes)), tabela_(tabela) {}

MenuPrincipalLogica::~MenuPrincipalLogica() = default;

bool MenuPrincipalLogica::CarregaParametros() {
    arquivo_ = client::ArquivoConexao{};
    const auto lido = client::leConexaoDat(opcoes_.pasta, client::LeituraLinhas::Maiusculas);
    if (!lido) {
        utility::mostraErro(textoArquivoNaoLocalizado(opcoes_.pasta + QStringLiteral("/") +
                                                      QLatin1String(client::kArquivoConexaoCliente)));
        return false;
    }
    arquivo_ = *lido;
    apl_.LoginPadrao = arquivo_.LoginPadrao;
    apl_.SenhaPadrao = arquivo_.SenhaPadrao;
    // Text such as "2A" raises here; FormShow catches it and returns Parado, while a missing file
    // returns Encerra.
    apl_.Empresa = inteiroPadrao(arquivo_.EmpresaPadrao);
    apl_.Revenda = inteiroPadrao(arquivo_.RevendaPadrao);
    return true;
}

MenuPrincipalLogica::Inicio MenuPrincipalLogica::FormShow() {
    apl_ = TAplQxS{};
    try {
        if (!CarregaParametros()) return Inicio::Encerra;
    } catch (const std::exception &erro) {
        utility::mostraErro(QString::fromUtf8(erro.what()));
        return Inicio::Parado;
    }

    client::OpcoesConexaoQxSZK opcoesConexao = opcoes_.conexao;
    opcoesConexao.par = client::leParArquivo(opcoes_.pasta);
    opcoesConexao.mostraErroConexao = true;
    opcoesConexao.reconcilia = reconciliaPorJanela;
    conexao_ = std::make_unique<client::TdmConexaoQxSZK>(std::move(opcoesConexao));
    const bool conectou = conexao_->TestaConexaoBD(
        {.pBanco = arquivo_.DataBase, .pDataBase = arquivo_.BancoDados, .pPorta = arquivo_.Porta});

    // A failure here leaves motor_ null and does not return at once: the login still runs, and the
    // test after it ends the start.
    try {
        motor_ = std::make_unique<services::TdmSvColExp>(*conexao_);
    } catch (const std::exception &erro) {
        utility::mostraErro(rpc::errorText(erro));
    }
    // The message engine of the function test, with its ini read as the engine reads it.
    modulos_ = std::make_unique<engine::TdmQxCModulos>();

    MotorLogin ligacao;
    if (motor_) {
        ligacao.DataBD = [this] { return motor_->DataBD(); };
        ligacao.defineNumeroDN = [this](const QString &numero) { motor_->sPbNumeroDN = numero; };
    }
    LoginLogica login(*conexao_, apl_, std::move(ligacao));
    if (!login.LogaUsuario(opcoes_.argumentos) || !motor_) return Inicio::Encerra;
    // Needs both pointers set, so it comes after the motor_ test; modulos_ keeps ownership of the
    // object passed as a raw pointer.
    contexto_ = std::make_unique<ContextoAjustor>(ContextoAjustor{*conexao_, *motor_, apl_, modulos_.get()});
    CarregaMenu();

    status_ = config::textoStatus(arquivo_.DataBase, conexao_->sPbDatabaseRemoto, arquivo_.Usuario, conectou);
    return Inicio::Trabalhando;
}

void MenuPrincipalLogica::CarregaMenu() {
    // Cleared before the query, so a failed one leaves an empty menu, not the previous one;
    // FormShow still goes on to Trabalhando.
    menu_.clear();
    std::unique_ptr<dataset::ClientDataSet> linhas;
    if (!conexao_->RetornaDataset(linhas, selecaoMenu(apl_), QString())) {
        utility::mostraErro(conexao_->GetMensagemErro());
        return;
    }
    menu_ = montaArvoreMenu(linhasMenu(*linhas));
}

// The table is searched first, so an entry registered under kMenuSobre or kMenuSair would take the
// place of the built-in action.
void MenuPrincipalLogica::mniItemFixoClick(qint32 codigo) {
    if (const EntradaMenu *entrada = tabela_.entrada(codigo)) {
        if (entrada->tipo == EntradaMenu::Tipo::Filho) {
            if (abreFilho) abreFilho(codigo, *entrada);
            return;
        }
        JanelaModal janela{entrada->formulario, {}, {}, contexto_.get(), {}};
        if (contexto_ && entrada->abre) {
            // The lambda holds its own copies of the context pointer and the function, so it needs
            // neither this object nor the table entry when it runs.
            ContextoAjustor *contexto = contexto_.get();
            const AbreDialogo abre = entrada->abre;
            janela.abre = [contexto, abre](QWidget *pai) { return abre(*contexto, pai); };
        }
        mostraModal(std::move(janela));
        return;
    }
    if (codigo == kMenuSobre) {
        mostraModal({kJanelaSobre, QStringLiteral("Sobre"), {kNomePrograma, kVersao}, {}, {}});
        return;
    }
    if (codigo == kMenuSair) {
        if (encerra) encerra();
        return;
    }
    mostraMensagem(utility::TipoDialogo::Informacao, kFuncaoInvalida + QString::number(codigo));
}

}  // namespace qxs::config
