#pragma once

// The logic of the login dialog `TfrmLogin`, without widgets: its fields, `LogaUsuario` (the login of a
// program start, from the command line or through the dialog) and `btnOkClick` (one attempt against the DMS
// users). The dialog itself (frm_login.h) only binds its controls to these fields.
//
// Passwords, typed or stored, and their scrambled forms are never logged or shown.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "client/conexao_qxszk.h"
#include "config/apl_qxs.h"
#include "rtl/datetime.h"

namespace qxs::config {

inline const QString kUsuarioSenhaInvalida = QStringLiteral("Usuário ou senha inválida.");
inline const QString kUsuarioInativo = QStringLiteral("Usuário inativo não permite Login.");
// Arguments: the login typed and the stored workstation mark.
inline const QString kUsuarioJaLogado = QStringLiteral("Usuário [%1] já está logado no sistema. Estação [%2].");
// Arguments: the processing date and the database's date, "dd/mm/yyyy".
inline const QString kAvisoDatas =
    QStringLiteral("Aviso\r\nData de Processamento [%1]\r\nData do Banco de Dados [%2].");
// A session mark that is never warned about.
inline const QString kIpSemAviso = QStringLiteral("999.999.999.999");
inline constexpr int kMaximoTentativas = 3;
inline constexpr int kTamanhoUsuario = 15;

// What the login needs of the program's engine module: the database's date and where the dealer number of
// the chosen company and branch goes (`DataBD` and `sPbNumeroDN` of TdmSvColExp in the configuration program).
struct MotorLogin {
    std::function<rtl::DateTime()> DataBD;
    std::function<void(const QString &)> defineNumeroDN;
};

// Whose rules an attempt follows: the configuration program's, or the session monitor's (the password always in
// upper case, scrambled and compared with the stored value as it is, with no password criterion; company and
// branch only from the user's own GER_USUARIO_REVENDA rows; no date check; a query that cannot run counts as a
// failed attempt, as for a user that does not exist).
enum class RegrasLogin { Ajustor, Monitor };

class LoginLogica {
public:
    // How the dialog stands after an attempt: still open, closed with OK, or closed as cancelled.
    enum class Estado { Aberto, Ok, Cancelado };

    LoginLogica(client::TdmConexaoQxSZK &conexao, TAplQxS &apl, MotorLogin motor,
                RegrasLogin regras = RegrasLogin::Ajustor);

    // The login of a program start. With exactly two `argumentos` (the program's, after the window
    // toolkit's own options) and nobody logged in yet, one attempt runs at once with the login of the first
    // and the password that the second names ("-" or "@file", see senha_linha_comando.h) and the result is
    // its outcome; a second argument of any other form is refused with its message and the result is false.
    // Otherwise the dialog opens modally (janelas_modais.h, kJanelaLogin) and the result is whether it
    // closed with OK.
    bool LogaUsuario(const QStringList &argumentos);

    // One attempt with the fields as they are: a message for each way it can end; estado() tells
    // whether the dialog closes.
    void btnOkClick();
    // The dialog's Cancel.
    void btnCancelarClick() { estado_ = Estado::Cancelado; }

    // edtUsuario as typed: upper-cased (a–z), at most kTamanhoUsuario characters.
    void defineUsuario(const QString &texto);
    // edtSenha as typed: upper-cased (a–z) under the session monitor's rules, as it is otherwise.
    void defineSenha(const QString &texto);

    Estado estado() const { return estado_; }
    TAplQxS &apl() { return apl_; }

    // The dialog's fields.
    QString edtUsuario;
    QString edtSenha;
    std::optional<rtl::DateTime> dtpData;  // nullopt: no date
    QString lblVersoes;
    int Tentativas = 0;

private:
    struct Usuario;
    // The fields as the dialog opens: version, the session's date, empty user and password, no attempts.
    void inicia();
    bool tentaLinhaDeComando(const QStringList &argumentos);
    void falhou();
    // The company, branch and dealer number of the user who logged in; false when it has no company or
    // branch.
    bool escolheEmpresa();
    qint32 criterioSenha();
    // The query's rows, or nullopt after showing the server's error (the dialog stays open).
    std::unique_ptr<dataset::ClientDataSet> consulta(const client::ComandoSql &comando);

    client::TdmConexaoQxSZK &conexao_;
    TAplQxS &apl_;
    MotorLogin motor_;
    RegrasLogin regras_;
    Estado estado_ = Estado::Aberto;
};

}  // namespace qxs::config
