/*
 * Checks a user's name and password against GER_USUARIO and, on success, fills the shared TAplQxS
 * with the user, group, date, Empresa and Revenda. LogaUsuario resets the state with inicia, then
 * either tries the command line's credentials once or opens the modal dialog, whose Ok may call
 * btnOkClick several times. btnOkClick sets estado_ to Ok or Cancelado, or leaves it Aberto for
 * another try, and both paths read the outcome there. RegrasLogin::Monitor selects a variant with
 * upper-case passwords and no query error messages.
 */
#include "config/login_logica.h"

#include "common/ferrix_client.h"
#include "config/janelas_modais.h"
#include "config/senha_linha_comando.h"
#include "config/versao.h"
#include "rpc/errors.h"
#include "rtl/convert.h"
#include "rtl/datetime_format.h"
#include "rtl/text.h"
#include "utility/dialogs.h"

namespace qxs::config {

namespace {

using client::ComandoSql;
using dataset::FieldType;

const QString kLeUsuario =
    QStringLiteral("select ATIVO, SENHA, USUARIO, GRUPO, IP from GER_USUARIO where LOGIN = :LOGIN");
// The IP condition leaves the mark alone if it now holds another machine's address.
const QString kLimpaMarca =
    QStringLiteral("update GER_USUARIO set IP = null where USUARIO = :USUARIO and IP = :IP");
const QString kLeCriterio = QStringLiteral(
    "select CRITERIO_SEGURANCA_SENHA from GER_REVENDA where EMPRESA = 1 and REVENDA = 1");
const QString kLeEmpresasUsuario = QStringLiteral(
    "select R.EMPRESA, R.REVENDA, R.PADRAO, P.NUMERO_DN from GER_USUARIO_REVENDA R left outer join "
    "ZKB_PARAMETRO P on P.EMPRESA = R.EMPRESA and P.REVENDA = R.REVENDA where R.USUARIO = :USUARIO");
const QString kLeEmpresaPadrao = QStringLiteral(
    "select R.EMPRESA, R.REVENDA, P.NUMERO_DN from GER_REVENDA R left outer join ZKB_PARAMETRO P on "
    "P.EMPRESA = R.EMPRESA and P.REVENDA = R.REVENDA where R.EMPRESA = :EMPRESA and R.REVENDA = :REVENDA");

client::ParametroSql texto(const QString &nome, const QString &valor) {
    return {nome, FieldType::String, db::Value(valor)};
}
client::ParametroSql inteiro(const QString &nome, qint64 valor) {
    return {nome, FieldType::Integer, db::Value(valor)};
}

void aviso(const QString &mensagem, utility::TipoDialogo tipo = utility::TipoDialogo::Aviso) {
    utility::Dialogo d;
    d.tipo = tipo;
    d.texto = mensagem;
    utility::mostraDialogo(d);
}

// Compares every character, so the time taken does not tell how much of a password matched.
bool iguais(const QString &a, const QString &b) {
    if (a.size() != b.size()) return false;
    char16_t diferenca = 0;
    for (qsizetype i = 0; i < a.size(); ++i) diferenca |= a[i].unicode() ^ b[i].unicode();
    return diferenca == 0;
}

qint32 inteiroDe(const dataset::Field &campo) {
    return static_cast<qint32>(campo.asInteger());
}

}  // namespace

LoginLogica::LoginLogica(client::TdmConexaoQxSZK &conexao, TAplQxS &apl, MotorLogin motor, RegrasLogin regras)
    : conexao_(conexao), apl_(apl), motor_(std::move(motor)), regras_(regras) {}

// Cuts to the same length that the dialog's field allows, so a name from the command line obeys
// the limit too.
void LoginLogica::defineUsuario(const QString &texto) {
    edtUsuario = rtl::upperAscii(texto.left(kTamanhoUsuario));
}

void LoginLogica::defineSenha(const QString &texto) {
    edtSenha = regras_ == RegrasLogin::Monitor ? rtl::upperAscii(texto) : texto;
}

// Must run before each login: it clears what an earlier one left, the attempt count included, and
// offers the current processing date.
void LoginLogica::inicia() {
    lblVersoes = kVersao;
    dtpData = apl_.DataProcessamento;
    edtUsuario.clear();
    edtSenha.clear();
    Tentativas = 0;
    estado_ = Estado::Aberto;
}

// The command line is used only with exactly two arguments and nobody logged in yet; a later login
// in the same process goes to the dialog. There, success needs both an accepted window and
// Estado::Ok.
bool LoginLogica::LogaUsuario(const QStringList &argumentos) {
    inicia();
    if (argumentos.size() == 2 && apl_.LoginUsuario.isEmpty()) return tentaLinhaDeComando(argumentos);
    JanelaModal janela{kJanelaLogin, QStringLiteral("Login"), {lblVersoes}, this, {}};
    const RespostaModal resposta = mostraModal(std::move(janela));
    return resposta.aceita && estado_ == Estado::Ok;
}

// Makes a single attempt: a wrong password leaves estado_ at Aberto, which is returned as false
// like a cancelled login.
bool LoginLogica::tentaLinhaDeComando(const QStringList &argumentos) {
    const auto senha = senhaDaLinhaDeComando(argumentos[1]);
    if (const auto *recusa = std::get_if<SenhaRecusada>(&senha)) {
        aviso(recusa->mensagem, utility::TipoDialogo::Erro);
        estado_ = Estado::Cancelado;
        return false;
    }
    // Set without defineSenha; btnOkClick does the upper-casing itself where the rules ask for it.
    edtSenha = std::get<QString>(senha);
    defineUsuario(argumentos[0]);
    btnOkClick();
    edtSenha.clear();
    return estado_ == Estado::Ok;
}

// Returns nullptr only when the query fails; a query that finds nothing gives a data set with no
// records, so callers test the two cases apart. Under Monitor the failure is silent here, and
// btnOkClick reports it as a failed login instead.
std::unique_ptr<dataset::ClientDataSet> LoginLogica::consulta(const ComandoSql &comando) {
    std::unique_ptr<dataset::ClientDataSet> linhas;
    if (conexao_.RetornaDataset(linhas, comando, QString())) return linhas;
    if (regras_ == RegrasLogin::Monitor) return nullptr;
    QString erro;
    // Fetching the error text can itself throw; that exception's text is then shown in its place.
    try {
        erro = conexao_.GetMensagemErro();
    } catch (const std::exception &e) {
        erro = rpc::errorText(e);
    }
    utility::mostraErro(erro);
    return nullptr;
}

void LoginLogica::falhou() {
    aviso(kUsuarioSenhaInvalida);
    // Counted before the comparison, so the attempt that reaches kMaximoTentativas is the one that
    // cancels.
    if (++Tentativas >= kMaximoTentativas) estado_ = Estado::Cancelado;
}

// 0 means that case is ignored in passwords. A failed query, a missing row and a null field all
// count as 0.
qint32 LoginLogica::criterioSenha() {
    const auto linhas = consulta({kLeCriterio, {}});
    if (!linhas || linhas->recordCount() == 0) return 0;
    linhas->first();
    const dataset::Field &campo = linhas->field(QStringLiteral("CRITERIO_SEGURANCA_SENHA"));
    if (campo.isNull()) return 0;
    int valor = 0;
    // A text that is not a whole number is a criterion other than 0.
    return rtl::tryStrToInt(campo.asString().trimmed(), valor) ? valor : 1;
}

void LoginLogica::btnOkClick() {
    const bool monitor = regras_ == RegrasLogin::Monitor;
    const auto usuario = consulta({kLeUsuario, {texto(QStringLiteral("LOGIN"), edtUsuario)}});
    if (!usuario) {
        // Only Monitor counts a failed query as an attempt; otherwise consulta has shown the error
        // and the user may try again.
        if (monitor) falhou();
        return;
    }
    if (usuario->recordCount() == 0) return falhou();
    usuario->first();
    // Read before the update below, which can clear this very mark when the same user logs in
    // again.
    const QString marca = usuario->field(QStringLiteral("IP")).asString();
    if (!apl_.LoginUsuario.isEmpty()) {
        conexao_.ExecutaDMLParam(
            {kLimpaMarca, {inteiro(QStringLiteral("USUARIO"), apl_.Usuario), texto(QStringLiteral("IP"), apl_.IP)}});
    }
    if (usuario->field(QStringLiteral("ATIVO")).asString() == QStringLiteral("N")) {
        aviso(kUsuarioInativo);
        estado_ = Estado::Cancelado;
        return;
    }
    const QString guardada = usuario->field(QStringLiteral("SENHA")).asString();
    QString esperada = guardada;
    // Both sides of the comparison must be folded alike. With criterion 0 the stored value is
    // decoded, upper-cased and encoded again: a stored "Abc1" and a typed "aBC1" both end as cript
    // of "ABC1". With another criterion both stay as they are and case matters. Monitor folds only
    // the typed text, so it matches only stored passwords without lower-case letters.
    if (monitor) {
        edtSenha = rtl::upperAscii(edtSenha);
    } else if (criterioSenha() == 0) {
        esperada = common::cript(rtl::upperAscii(common::deCript(guardada)));
        edtSenha = rtl::upperAscii(edtSenha);
    }
    if (!iguais(common::cript(edtSenha), esperada)) return falhou();

    // Set before escolheEmpresa, which queries by apl_.Usuario.
    apl_.LoginUsuario = edtUsuario;
    apl_.Usuario = inteiroDe(usuario->field(QStringLiteral("USUARIO")));
    apl_.GrupoUsu = inteiroDe(usuario->field(QStringLiteral("GRUPO")));
    apl_.DataProcessamento = dtpData.value_or(0);
    if (!escolheEmpresa()) {
        estado_ = Estado::Cancelado;
        return;
    }
    // Warns without refusing the login: the mark names another address than this machine's.
    // kIpSemAviso as this machine's address turns the warning off.
    if (!marca.isEmpty() && apl_.IP != kIpSemAviso && marca != apl_.IP) aviso(kUsuarioJaLogado.arg(edtUsuario, marca));
    if (motor_.DataBD && !monitor) {
        const rtl::DateTime dataBanco = motor_.DataBD();
        // Compares days only, so a time of day in the database's clock raises no notice.
        if (rtl::dateOf(apl_.DataProcessamento) != rtl::dateOf(dataBanco)) {
            const QString formato = QStringLiteral("dd/mm/yyyy");
            aviso(kAvisoDatas.arg(rtl::formatDateTime(formato, apl_.DataProcessamento),
                                  rtl::formatDateTime(formato, dataBanco)),
                  utility::TipoDialogo::Informacao);
        }
    }
    estado_ = Estado::Ok;
}

// Picks the Empresa and Revenda of the logged-in user. Their own rows come first; a user without
// rows gets the pair already in apl_, if GER_REVENDA has it. Returns false when a query fails or
// either number ends as 0.
bool LoginLogica::escolheEmpresa() {
    QString numeroDN;
    const auto empresas = consulta({kLeEmpresasUsuario, {inteiro(QStringLiteral("USUARIO"), apl_.Usuario)}});
    if (!empresas) return false;
    // Monitor never looks up the default pair: with no rows the loop does nothing and the values
    // in apl_ stay.
    if (empresas->recordCount() > 0 || regras_ == RegrasLogin::Monitor) {
        empresas->first();
        bool escolhida = false;
        for (; !empresas->eof(); empresas->next()) {
            const bool padrao =
                empresas->field(QStringLiteral("PADRAO")).asString().compare(QStringLiteral("S"), Qt::CaseInsensitive) == 0;
            // Keeps the first row until one marked S replaces it and ends the search. Rows 1/N,
            // 2/S, 3/N select 2; with no S, row 1 stays.
            if (escolhida && !padrao) continue;
            apl_.Empresa = inteiroDe(empresas->field(QStringLiteral("EMPRESA")));
            apl_.Revenda = inteiroDe(empresas->field(QStringLiteral("REVENDA")));
            numeroDN = empresas->field(QStringLiteral("NUMERO_DN")).asString();
            if (padrao) break;
            escolhida = true;
        }
    } else {
        const auto padrao = consulta({kLeEmpresaPadrao, {inteiro(QStringLiteral("EMPRESA"), apl_.Empresa),
                                                         inteiro(QStringLiteral("REVENDA"), apl_.Revenda)}});
        if (!padrao) return false;
        if (padrao->recordCount() > 0) {
            padrao->first();
            apl_.Empresa = inteiroDe(padrao->field(QStringLiteral("EMPRESA")));
            apl_.Revenda = inteiroDe(padrao->field(QStringLiteral("REVENDA")));
            numeroDN = padrao->field(QStringLiteral("NUMERO_DN")).asString();
        } else {
            // Zeros make the final test fail, so a pair that does not exist cannot log in.
            apl_.Empresa = 0;
            apl_.Revenda = 0;
        }
    }
    // Passed on even when empty, so a number from an earlier login does not remain.
    if (motor_.defineNumeroDN) motor_.defineNumeroDN(numeroDN);
    return apl_.Empresa != 0 && apl_.Revenda != 0;
}

}  // namespace qxs::config
