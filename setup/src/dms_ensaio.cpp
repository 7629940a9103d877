/*
 * Fills a database with the rows needed to try the programs: a dealer, an operator with menu
 * rights, the dealer's parameters and the collector's services. Each function looks for a row
 * before inserting it, so it can be repeated without creating duplicates. The operator and dealer
 * functions each work in a transaction of their own and undo it on an exception. The service
 * import opens none and takes its rows from a seed script.
 */
#include "setup/dms_ensaio.h"

#include <iterator>
#include <stdexcept>

#include "config_script/script_leitor.h"
#include "utility/scramblers.h"

namespace qxs::setup {

namespace {

// Parent of the four top entries of the table below. It has no line there, so no menu row is
// written for it.
constexpr qint32 kRaizMenu = 45009;
constexpr qint32 kGrupoOperador = 1;

bool existe(db::Connection &conexao, const QString &consulta, const db::Params &parametros) {
    return !conexao.query(consulta, parametros).rows.empty();
}

// Leaves an existing dealer as it is. A new one gets a made-up name, such as "Revenda 1/2" for
// company 1 and dealer 2. It neither begins nor commits, so the insert belongs to the caller's
// transaction.
void garanteRevenda(db::Connection &conexao, qint32 empresa, qint32 revenda) {
    if (existe(conexao, QStringLiteral("select 1 from GER_REVENDA where EMPRESA = ? and REVENDA = ?"),
               {empresa, revenda}))
        return;
    conexao.execute(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, NOME_FANTASIA) values (?, ?, ?)"),
                    {empresa, revenda, QStringLiteral("Revenda %1/%2").arg(empresa).arg(revenda)});
}

// Returns the number of an existing login, or the next free one. If the highest number is 41, a
// new login gets 42. It only computes the number; the caller inserts the row within the same
// transaction.
qint32 numeroUsuario(db::Connection &conexao, const QString &login) {
    const db::ResultSet atual =
        conexao.query(QStringLiteral("select USUARIO from GER_USUARIO where LOGIN = ?"), {login});
    if (!atual.rows.empty()) return static_cast<qint32>(atual.rows.front().front().toInt());
    const db::ResultSet maior = conexao.query(QStringLiteral("select max(USUARIO) from GER_USUARIO"));
    const db::Value &valor = maior.rows.front().front();
    // max() over an empty table still returns one row, with a null in it, so the first user gets
    // number 1.
    return valor.isNull() ? 1 : static_cast<qint32>(valor.toInt()) + 1;
}

}  // namespace

// A parent that is in the table stands before its children, and lines must be added in that order,
// since they are inserted from top to bottom. A parent of 0 is stored as null.
const LinhaMenuEnsaio kMenuEnsaio[] = {
    {45010, "Cadastros", kRaizMenu},
    {45011, "Agenda", kRaizMenu},
    {45012, "Consultas", kRaizMenu},
    {45013, "Sistema", kRaizMenu},
    {45014, "Manutenção Processos", 45010},
    {45016, "WebServices", 45010},
    {45018, "Agenda de Processos", 45011},
    {45020, "Exceções da Agenda de Processos", 45011},
    {45032, "Layout de Serviços", 45010},
    {45040, "Sair", 45013},
    {45052, "Log de Serviços", 45012},
    {45053, "Manutenção de Registros", 45012},
    {45054, "Importação/Exportação da configuração", 45010},
    {45055, "Tabela de Monitoramento", 45012},
    {45062, "Parâmetros do Serviço", 45010},
    {45064, "Cadastro de Funções Pascal", 45010},
    {45066, "Cadastro de Gatilhos do Banco de Dados", 45010},
    {45072, "Agenda Diária", 45011},
    {990000, "Ajuda", 0},
    {999000, "Sobre", 990000},
};
// Computed from the table, so a new menu line needs no second edit.
const int kLinhasMenuEnsaio = static_cast<int>(std::size(kMenuEnsaio));

// Creates the operator or resets an existing one: the password is replaced, the user is made
// active and the group is set. The login is trimmed and put in capitals, so " maria " and "MARIA"
// are the same user. The return value is the user's number.
qint32 GravaOperadorAjustor(db::Connection &conexao, const QString &login, const QString &senha, qint32 empresa,
                            qint32 revenda) {
    const QString nome = login.trimmed().toUpper();
    // Empty values are refused before the transaction begins, so these exceptions leave nothing to
    // roll back.
    if (nome.isEmpty()) throw std::invalid_argument("o login do operador está vazio");
    if (senha.isEmpty()) throw std::invalid_argument("a senha do operador está vazia");
    conexao.begin();
    try {
        garanteRevenda(conexao, empresa, revenda);
        const qint32 usuario = numeroUsuario(conexao, nome);
        const QString guardada = utility::cript(senha);
        // A number just taken from max + 1 has no row yet, so this test separates a new user from
        // a known one.
        if (existe(conexao, QStringLiteral("select 1 from GER_USUARIO where USUARIO = ?"), {usuario}))
            conexao.execute(QStringLiteral("update GER_USUARIO set SENHA = ?, ATIVO = 'S', GRUPO = ? where USUARIO = ?"),
                            {guardada, kGrupoOperador, usuario});
        else
            conexao.execute(
                QStringLiteral("insert into GER_USUARIO (LOGIN, ATIVO, SENHA, USUARIO, GRUPO) values (?, 'S', ?, ?, ?)"),
                {nome, guardada, usuario, kGrupoOperador});
        // A link that already exists keeps its PADRAO value; a new one is marked as the default.
        if (!existe(conexao,
                    QStringLiteral("select 1 from GER_USUARIO_REVENDA where USUARIO = ? and EMPRESA = ? and REVENDA = ?"),
                    {usuario, empresa, revenda}))
            conexao.execute(QStringLiteral("insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) values "
                                           "(?, ?, ?, 'S')"),
                            {usuario, empresa, revenda});
        for (const LinhaMenuEnsaio &linha : kMenuEnsaio) {
            // Menu entries already in the database keep their description and parent, even when
            // they differ from the table.
            if (!existe(conexao, QStringLiteral("select 1 from GER_MENU where MENU = ?"), {linha.menu}))
                conexao.execute(QStringLiteral("insert into GER_MENU (MENU, DES_MENU, MENU_PAI, ATIVO) values (?, ?, ?, 'S')"),
                                {linha.menu, QString::fromUtf8(linha.descricao),
                                 linha.pai == 0 ? db::Value() : db::Value(linha.pai)});
            // The right is written just for numbers 45010 to 45099, which covers 18 of the 20
            // lines. The help entries 990000 and 999000 get a menu row but no right for the user.
            if (linha.menu < 45010 || linha.menu > 45099) continue;
            if (!existe(conexao,
                        QStringLiteral("select 1 from GER_USUARIO_MENU where USUARIO = ? and EMPRESA = ? and REVENDA = ? "
                                       "and MENU = ?"),
                        {usuario, empresa, revenda, linha.menu}))
                conexao.execute(
                    QStringLiteral("insert into GER_USUARIO_MENU (USUARIO, EMPRESA, REVENDA, MENU) values (?, ?, ?, ?)"),
                    {usuario, empresa, revenda, linha.menu});
        }
        conexao.commit();
        return usuario;
    } catch (...) {
        // Undoes the dealer, user and menu rows together and passes the same exception on, so the
        // caller never sees a half-made operator.
        conexao.rollback();
        throw;
    }
}

// Returns true when the parameter row was inserted. If the number already has one, its folders and
// address are not changed and the result is false, although a missing dealer row is still added
// and committed.
bool GravaRevendaEnsaio(db::Connection &conexao, const RevendaEnsaio &r) {
    conexao.begin();
    try {
        garanteRevenda(conexao, r.empresa, r.revenda);
        const bool nova =
            !existe(conexao, QStringLiteral("select 1 from ZKB_PARAMETRO where NUMERO_DN = ?"), {r.numeroDN});
        if (nova)
            conexao.execute(QStringLiteral("insert into ZKB_PARAMETRO (NUMERO_DN, EMPRESA, REVENDA, DIRETORIO_LOG, "
                                           "DIRETORIO_TRABALHO, PASTA_ATUALIZA_QXS, PASTA_PROGRAMA_QXS, "
                                           "PASTA_SERVICO_WEB_QXS, URL_OUVEX) values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {r.numeroDN, r.empresa, r.revenda, r.diretorioLog, r.diretorioTrabalho, r.pastaAtualiza,
                             r.pastaPrograma, r.pastaServicoWeb, r.urlOuvex});
        conexao.commit();
        return nova;
    } catch (...) {
        conexao.rollback();
        throw;
    }
}

// Returns how many services were inserted. Services already present are skipped and not counted,
// so a second run with the same seed gives 0. Without a transaction here, an error midway may
// leave the earlier inserts in place, depending on the caller.
int GravaServicosColetor(db::Connection &conexao, const QByteArray &semente) {
    config::LeitorScript leitor(semente);
    int linhas = 0;
    while (const auto item = leitor.proximo()) {
        if (item->tipo != config::ItemScript::Tipo::Insercao) continue;
        const config::Insercao insercao = config::SeparaInsercao(item->texto);
        // The seed may fill several tables; statements for another table, and items that are not
        // inserts, are passed over.
        if (insercao.tabela != QLatin1String("QXS_CONFIG_OUVEX")) continue;
        // Finds a value by the position of its column, so the insert must list both NOME_SERVICO
        // and NOME_METODO.
        const auto valor = [&](const char *coluna) { return insercao.valores[insercao.colunas.indexOf(coluna)].texto; };
        if (existe(conexao,
                   QStringLiteral("select 1 from QXS_CONFIG_OUVEX where NOME_SERVICO = ? and NOME_METODO = ?"),
                   {valor("NOME_SERVICO"), valor("NOME_METODO")}))
            continue;
        QStringList marcas;
        db::Params valores;
        // Adds one marker per value in the order of the columns; three columns give "values
        // (?,?,?)". A null stays a null, and the other values are bound as text.
        for (const config::ValorLido &v : insercao.valores) {
            marcas << QStringLiteral("?");
            valores.add(v.nulo() ? db::Value() : db::Value(v.texto));
        }
        conexao.execute(QStringLiteral("insert into QXS_CONFIG_OUVEX (") + insercao.colunas.join(u',') +
                            QStringLiteral(") values (") + marcas.join(u',') + u')',
                        valores);
        ++linhas;
    }
    return linhas;
}

}  // namespace qxs::setup
