#pragma once

// The logic of the main window `TfrmMenuPrincipal`, without widgets: the start-up (conexao.dat, the
// connection test, the engine module, the login, the menu, the status text) and the dispatch of the menu
// codes. The window (frm_menu_principal.h) builds the menu bar from menu() and shows the child forms.

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "client/conexao_qxszk.h"
#include "client/parametros_conexao.h"
#include "config/apl_qxs.h"
#include "config/contexto.h"
#include "config/login_logica.h"
#include "config/menu.h"
#include "config/tabela_menu.h"
#include "engine/message/qxc_modulos.h"
#include "services/sv_col_exp.h"

namespace qxs::config {

inline const QString kTituloAplicacao = QStringLiteral("Configurador do Serviço de Coleta e Envio de Informações");
inline const QString kTituloJanela = QStringLiteral("Configuração de Serviços de Integração");
inline const QString kFuncaoInvalida = QStringLiteral("Função Inválida. Opção: ");
inline const QString kStatusConexaoOk = QStringLiteral("  [Conexão OK]");
// The program's name on the About box.
inline const QString kNomePrograma = QStringLiteral("Ajustor");

// The file-not-found text of the start-up: "Arquivo " + line break + "[" + path + "]" + line break + "não foi
// localizado.".
QString textoArquivoNaoLocalizado(const QString &caminho);

// The status bar's text: "Banco -> [" + server host + "/" + the server's database name + "]   Usuário -> [" +
// the database user + "]", and "  [Conexão OK]" when the connection test succeeded.
QString textoStatus(const QString &host, const QString &databaseRemoto, const QString &usuarioBD, bool conectou);

// The size a child form opens at in the frame's area: its own size, widened to 90 % of the area's width and
// height so that its grids have room for their columns and rows, and never larger than the area.
QSize tamanhoFilho(const QSize &area, const QSize &formulario);

struct OpcoesAjustor {
    // The folder of conexao.dat and conexaopar.dat: the executable's.
    QString pasta;
    // The program's arguments after the window toolkit's own options (the command-line login).
    QStringList argumentos;
    // The connection module's options beyond the pair, which is read from the folder (tests shorten the IP
    // watcher's; the program keeps the defaults).
    client::OpcoesConexaoQxSZK conexao;
};

class MenuPrincipalLogica {
public:
    // How the start-up ended: working (logged in, menu built), stopped with the window open (a bad company
    // default), or the program ends (missing conexao.dat, failed login).
    enum class Inicio { Trabalhando, Parado, Encerra };

    MenuPrincipalLogica(OpcoesAjustor opcoes, const TabelaMenu &tabela);
    ~MenuPrincipalLogica();

    // The start-up when the window is first shown: the session, conexao.dat, the connection test, the engine
    // module, the login, the menu and the status text (the window's size is the window's own).
    Inicio FormShow();

    // The dispatch of a menu code. A child form: the window's abreFilho (it brings forward the form it
    // keeps for the code, or makes one); a modal one: its dialog anew; 999000 the About box; 45040 the
    // window's encerra; any other code the invalid-function message.
    void mniItemFixoClick(qint32 codigo);

    // What the window does: show (or bring forward) the child form of an entry; end the program.
    std::function<void(qint32 codigo, const EntradaMenu &entrada)> abreFilho;
    std::function<void()> encerra;

    // After FormShow.
    const QList<ItemMenu> &menu() const { return menu_; }
    const QString &textoStatus() const { return status_; }
    client::ArquivoConexao &conexaoDat() { return arquivo_; }
    // Valid once the start-up reached the login.
    ContextoAjustor *contexto() { return contexto_.get(); }
    TAplQxS &apl() { return apl_; }

    // Private steps, public for tests.
    // Clears the connection values and reads conexao.dat; false when the file is missing (after its error
    // dialog). A company or branch default that is not a whole number throws rtl::EConvertError.
    bool CarregaParametros();
    void CarregaMenu();

private:
    OpcoesAjustor opcoes_;
    const TabelaMenu &tabela_;
    TAplQxS apl_;
    client::ArquivoConexao arquivo_;
    std::unique_ptr<client::TdmConexaoQxSZK> conexao_;
    std::unique_ptr<services::TdmSvColExp> motor_;
    std::unique_ptr<engine::TdmQxCModulos> modulos_;
    std::unique_ptr<ContextoAjustor> contexto_;
    QList<ItemMenu> menu_;
    QString status_;
};

}  // namespace qxs::config
