/*
 * Prepares a running server, its tables and the configuration rows that tests of the engine module
 * need, and reads back what the module leaves behind. SetUp() must connect first, because the
 * other database helpers go through executa() and linhas() on that one connection. arvore(),
 * registro(), mapeia() and comando() insert configuration and command rows, and criaModulo()
 * builds a module on the same connection with its folders in the test's folder. The file helpers
 * then read those folders and the log.
 */
#include "envio_fixture.h"

#include <QDir>
#include <QFile>
#include <algorithm>

#include "linhas_texto.h"
#include "rpc/errors.h"
#include "rtl/codepage.h"

namespace qxs::services::testing {

client::OpcoesConexaoQxSZK Envio::opcoes() const {
    client::OpcoesConexaoQxSZK o;
    o.par = {QStringLiteral("QORV"), server::testing::kSenhaRemota};
    o.ip = {[] { return QStringLiteral("127.0.0.1"); }, std::chrono::milliseconds(1000), QString()};
    o.nomeExecutavel = QStringLiteral("Envidor");
    return o;
}

void Envio::SetUp() {
    // A fatal assertion leaves SetUp() at once, so nothing below runs without a server whose port
    // can be used.
    ASSERT_TRUE(servidor.iniciou()) << servidor.log().toStdString();
    ASSERT_TRUE(conexao.TestaConexaoBD({.pBanco = QStringLiteral("127.0.0.1"),
                                        .pDataBase = client::kTipoDataSnap,
                                        .pPorta = QString::number(servidor.porta())}))
        << conexao.sPbMensagem.toStdString();
    executa(
        "create table ORIGEM (ID integer, NOME varchar(30), TIPO_ITEM_SP char(1), PRECO numeric(15,2), "
        "QTD integer, GRANDE bigint, DATA date, EMPRESA integer, REVENDA integer, CONTATO varchar(10), ORDEM "
        "integer)");
    // Matching on ID changes row 1 if it exists and inserts it otherwise, so there is one row 1
    // either way. The indicator is the text that marks an answer as an error in the tests.
    executa(
        "update or insert into QXS_PARAMETROS_SERVICO (ID, INDICATIVO_ERRO) values (1, '<EXCEPTION><ERROR>') "
        "matching (ID)");
    executa("insert into QXS_WEBSERVICES (CODIGO_WS, NOME_WS) values (3, 'OrderService -> Teste')");
    // The endpoint bound its port in its constructor, before SetUp(), so its URL is already final
    // here.
    executa("insert into QXS_WS_DN (CODIGO_WS, NUMERO_DN, ENDERECOWEB) values (3, :DN, :URL)",
            {ValorTexto("DN", kDealer), ValorTexto("URL", endpoint.url())});
}

// ASSERT_TRUE leaves only this function. After a refused statement the test is marked as failed,
// but the caller goes on with its next line unless it checks HasFatalFailure().
void Envio::executa(const QString &comando) {
    ASSERT_TRUE(conexao.ExecutaDireto(comando))
        << comando.toStdString() << ": " << conexao.GetMensagemErro().toStdString();
}

void Envio::executa(const QString &comando, const QList<client::ParametroSql> &parametros) {
    ASSERT_TRUE(conexao.ExecutaDMLParam({comando, parametros}))
        << comando.toStdString() << ": " << conexao.GetMensagemErro().toStdString();
}

QStringList Envio::linhas(const QString &consulta) {
    std::unique_ptr<dataset::ClientDataSet> cds;
    // EXPECT_TRUE is used because the ASSERT macros need a function that returns void. A refused
    // query fails the test and gives an empty list, which looks the same to the caller as a query
    // without rows.
    EXPECT_TRUE(conexao.RetornaDataset(cds, consulta, QString())) << conexao.GetMensagemErro().toStdString();
    return cds ? server::testing::linhasTexto(*cds) : QStringList();
}

void Envio::arvore(const QList<No> &nos) {
    for (const No &n : nos)
        executa(
            "insert into QXS_WS_CAMPOS (CODIGO_WS, CODIGO_WS_CAMPO, NOME_CLASSE, NOME_CAMPO, TIPO, NIVEL, "
            "TIPO_VALOR) values (:CODIGO_WS, :CODIGO_WS_CAMPO, :NOME_CLASSE, :NOME_CAMPO, :TIPO, :NIVEL, "
            ":TIPO_VALOR)",
            {ValorInteiro("CODIGO_WS", n.ws), ValorInteiro("CODIGO_WS_CAMPO", n.codigo),
             ValorTexto("NOME_CLASSE", n.classe), ValorTexto("NOME_CAMPO", n.campo),
             ValorTexto("TIPO", n.tipo), ValorInteiro("NIVEL", n.nivel),
             ValorTexto("TIPO_VALOR", n.tipoValor)});
}

void Envio::registro(const QString &nome, const QString &sql, int posicaoId, int ws, const QString &banco,
                     const QString &processo) {
    // The process row is inserted only once, so several records can belong to the same process.
    if (linhas("select PROCESSO from QXS_PROCESSOS where PROCESSO = '" + processo + "'").isEmpty())
        executa("insert into QXS_PROCESSOS (PROCESSO) values (:PROCESSO)",
                {ValorTexto("PROCESSO", processo)});
    // CONEXAO is the path of the server's own database, so the record's SQL can read tables the
    // test made through executa(), such as ORIGEM.
    executa(
        "insert into QXS_REGISTROS (PROCESSO, CODIGO_WS, NOME_REGISTRO, SQL_REGISTRO, BANCO, CONEXAO, "
        "USUARIO, "
        "SENHA, HOST, POSICAO_ID) values (:PROCESSO, :CODIGO_WS, :NOME_REGISTRO, :SQL_REGISTRO, :BANCO, "
        ":CONEXAO, :USUARIO, :SENHA, :HOST, :POSICAO_ID)",
        {ValorTexto("PROCESSO", processo), ValorInteiro("CODIGO_WS", ws), ValorTexto("NOME_REGISTRO", nome),
         ValorTexto("SQL_REGISTRO", sql), ValorTexto("BANCO", banco),
         ValorTexto("CONEXAO", servidor.banco().path()), ValorTexto("USUARIO", "SYSDBA"),
         ValorTexto("SENHA", "x"), ValorTexto("HOST", "localhost"), ValorInteiro("POSICAO_ID", posicaoId)});
}

void Envio::mapeia(const QString &registro, const QList<Mapeamento> &campos, int ws,
                   const QString &processo) {
    // Each entry becomes one row. Members left out keep their defaults: {4, 1} is element code 4
    // filled from SQL position 1, with no default value, separator, function or group and naoGera
    // 0.
    for (const Mapeamento &m : campos)
        executa(
            "insert into QXS_CAMPOS_REGISTROS (PROCESSO, CODIGO_WS, NOME_REGISTRO, POSICAO_NO_SQL, "
            "CODIGO_WS_CAMPO, PREENCHER, VALOR_DEFAULT, SEPARADOR_DECIMAL, FUNCAO, CODIGO_GRUPO, "
            "POSICAO_NAO_GERA_XML) values (:PROCESSO, :CODIGO_WS, :NOME_REGISTRO, :POSICAO_NO_SQL, "
            ":CODIGO_WS_CAMPO, :PREENCHER, :VALOR_DEFAULT, :SEPARADOR_DECIMAL, :FUNCAO, :CODIGO_GRUPO, "
            ":POSICAO_NAO_GERA_XML)",
            {ValorTexto("PROCESSO", processo), ValorInteiro("CODIGO_WS", ws),
             ValorTexto("NOME_REGISTRO", registro), ValorInteiro("POSICAO_NO_SQL", m.posicao),
             ValorInteiro("CODIGO_WS_CAMPO", m.wsCampo), ValorTexto("PREENCHER", m.preencher),
             ValorTexto("VALOR_DEFAULT", m.valorDefault), ValorTexto("SEPARADOR_DECIMAL", m.separador),
             ValorTexto("FUNCAO", m.funcao), ValorTexto("CODIGO_GRUPO", m.grupo),
             ValorInteiro("POSICAO_NAO_GERA_XML", m.naoGera)});
}

void Envio::mapeiaPadrao(const QString &registro, const QString &processo) {
    // The tree is inserted only while web service 3 has no elements, so a second record adds just
    // its mapping. A test that builds its own tree first keeps it, and its codes must then suit
    // the mapping below.
    if (linhas("select CODIGO_WS from QXS_WS_CAMPOS where CODIGO_WS = 3").isEmpty())
        arvore({{3, 1, "MESSAGE", "MESSAGE", "U", 1, "N"},
                {3, 2, "MESSAGE", "DTD", "U", 1, "A"},
                {3, 3, "ORDER", "ORDER", "U", 2, "N"},
                {3, 4, "ORDER", "ID", "U", 2, "A"},
                {3, 5, "ITEM", "ITEM", "A", 3, "N"},
                {3, 6, "ITEM", "PRECO", "A", 3, "A"},
                {3, 7, "ITEM", "QTD", "A", 3, "A"},
                {3, 8, "FIM", "FIM", "X", 2, "N"},
                {3, 9, "FIM", "NOME", "X", 2, "T"}});
    // The members are wsCampo, posicao, preencher, valorDefault, separador, funcao, grupo and
    // naoGera. {6, 4, {}, {}, ".", {}, "1"} therefore maps PRECO (code 6) to SQL position 4 with
    // "." as decimal separator and group "1". Positions 1, 2, 4 and 5 are ID, NOME, PRECO and QTD
    // in the column order of ORIGEM, so the record's SQL must return its columns in that order.
    mapeia(registro,
           {{1},
            {2, 0, "S", "XMLMSG"},
            {3},
            {4, 1},
            {5, 0, {}, {}, {}, {}, "0"},
            {6, 4, {}, {}, ".", {}, "1"},
            {7, 5, {}, {}, {}, {}, "2"},
            {8},
            {9, 2}},
           3, processo);
}

void Envio::comando(int id, const QString &processo, const QString &complemento, const QString &dealer) {
    // The time is a constant, so results that show it do not change from run to run. STATUS is not
    // given a value here.
    executa(
        "insert into QXS_COMANDO (ID, PROCESSO, COMPLEMENTO_SQL, DATAHORA_ENV, NUMERO_DN) values (:ID, "
        ":PROCESSO, :COMPLEMENTO_SQL, cast('2020-01-02 03:04:05' as timestamp), :NUMERO_DN)",
        {ValorInteiro("ID", id), ValorTexto("PROCESSO", processo), ValorTexto("COMPLEMENTO_SQL", complemento),
         ValorTexto("NUMERO_DN", dealer)});
}

std::unique_ptr<TdmSvColExp> Envio::criaModulo() {
    OpcoesPostagem opcoes;
    opcoes.respostaEnvio = std::chrono::seconds(10);
    opcoes.respostaTeste = std::chrono::seconds(10);
    auto modulo = std::make_unique<TdmSvColExp>(conexao, opcoes);
    modulo->sPbNumeroDN = kDealer;
    modulo->setArquivoLog(arquivoLog());
    modulo->DirTrabalho = pastaTrabalho();
    modulo->PastaPrograma = pastaPrograma();
    return modulo;
}

QStringList Envio::arquivos(const QString &subpasta) const {
    // A folder that does not exist gives an empty list. The sort compares what follows the last
    // "_" as text, extension included, so "oldest first" relies on time stamps of equal width.
    QStringList nomes = QDir(pastaTrabalho() + "/" + subpasta).entryList(QDir::Files);
    // The time stamp is the last part of the name.
    std::sort(nomes.begin(), nomes.end(),
              [](const QString &a, const QString &b) { return a.section('_', -1) < b.section('_', -1); });
    return nomes;
}

QStringList Envio::codigosEnviados() const {
    QStringList codigos;
    // Drops the first and the last part of the name and keeps any "_" between them:
    // "A_12_34_stamp.xml" gives "12_34".
    for (const QString &nome : arquivos("Enviado")) codigos.append(nome.section('_', 1, -2));
    return codigos;
}

QString Envio::texto(const QString &caminho) const {
    QFile arquivo(caminho);
    // The marker lets a failed comparison tell a missing file from an empty one.
    if (!arquivo.open(QIODevice::ReadOnly)) return QStringLiteral("<sem arquivo>");
    return rtl::fromCodePage(arquivo.readAll(), rtl::kCodePageWindowsLatin1);
}

QStringList Envio::log() const {
    QFile arquivo(arquivoLog());
    if (!arquivo.open(QIODevice::ReadOnly)) return {};
    QStringList saida;
    // Blank lines are skipped, and the first 24 characters of each line are cut as its time stamp.
    // A line of 24 characters or fewer becomes an empty entry.
    for (const QString &linha : QString::fromUtf8(arquivo.readAll()).split("\r\n", Qt::SkipEmptyParts))
        saida.append(linha.mid(24));
    return saida;
}

}  // namespace qxs::services::testing
