// A service layout document built with the layout editor's edits (variables and commands appended, nodes
// inserted and moved by drops, loops switched on, a library function copied) and written by its writer,
// configured for a "C" method and answered by the real Colektra behind Apache httpd and mod_fcgid on a
// private Firebird server.
#include <gtest/gtest.h>

#include <memory>

#include "collector_testing/colektra_servido.h"
#include "collector_testing/configured_services.h"
#include "config_layout/arvore_layout.h"
#include "config_layout/valida_configuracao.h"

namespace qxs::config {
namespace {

using namespace qxs::collector::testing;
using common::LayoutDocument;

// The constructor attribute runs this before main, and so before gtest starts a test or a server
// is launched.
[[gnu::constructor]] void comoUsuarioDoTeste() {
    prepareProcessForApache();
}

// A node inserted as the operator does (after the focused one), filled in, then dropped under its parent.
int no(LayoutDocument &d, int pai, const QString &nome, const QString &valor = {},
       const QList<common::AtributoNo> &atributos = {}, const QString &seNulo = {}) {
    // The focused node is taken to be the last of the list; an empty document has none, and the
    // node becomes the first.
    const int id = InsereNo(d, d.nos.isEmpty() ? std::nullopt : std::optional<int>(d.nos.last().id));
    // The pointer leads into the document's list, so it is used only before MoveNo, which may
    // rearrange that list.
    common::NoSaida *n = NoPorId(d, id);
    n->descricao = nome;
    n->valor = valor;
    n->atributos = atributos;
    n->valorCasoNulo = seNulo;
    // Parent 0 leaves the node where it was inserted. Position -1 puts it after the children
    // already there, so the order of the calls is the order of the siblings.
    if (pai != 0) EXPECT_TRUE(MoveNo(d, id, pai, -1));
    return id;
}

int loop(LayoutDocument &d, int pai, const QString &nome, const QStringList &colunas) {
    const int id = no(d, pai, nome);
    // The node becomes a loop before it gets its columns, since columns are kept on saving only
    // for a loop.
    TrocaOcorrencia(*NoPorId(d, id), 1);
    NoPorId(d, id)->colunas = colunas;
    return id;
}

LayoutDocument documentoDoEditor() {
    LayoutDocument d;
    const auto variavel = [&d](const QString &nome, const QString &caminho, const QString &atributo, const QString &multiplo) {
        const int id = InsereVariavel(d);
        // The new variable is the last of the list. The reference is valid only until the next
        // insertion, so it is not kept beyond this call.
        common::VariavelEntrada &v = d.entradas.last();
        EXPECT_EQ(v.id, id);
        v.variavel = nome;
        v.caminhoXml = caminho;
        v.atributoBuscar = atributo;
        v.multiplo = multiplo;
    };
    // Marked as multiple because one request can carry several parts; the one sent below has P1
    // and P2.
    variavel("PECA", "//MESSAGE/COMMAND/REQUEST/PARAM[@NAME=\"SPAREPART_NO\"]", "VALUE", "S");
    variavel("ID", "//MESSAGE/COMMAND/REQUEST", "ID", "N");
    // The request's ID first, as the collector expects its inputs in that order.
    EXPECT_TRUE(MoveVariavel(d, 2, -1));
    const auto comando = [&d](const QString &nome, const QString &texto) {
        InsereComando(d);
        d.comandos.last().nome = nome;
        d.comandos.last().comando = texto;
    };
    comando("PRINCIPAL",
            "select I.ITEM_ESTOQUE_PUB CHAVE, I.ITEM_ESTOQUE, I.DES_ITEM, I.GRUPO ITEM_ESTOQUE_SUBSTITUTO\r\n"
            "from PEC_ITEM_ESTOQUE I where I.EMPRESA = 1 and I.ITEM_ESTOQUE_PUB = '<IN>PECA</IN>'");
    // The reference to PRINCIPAL takes the item from that command's row, so the loop SALDO has to
    // stand inside the loop PRINCIPAL.
    comando("SALDO",
            "select QTD_CONTABIL - QTD_ALOCADA DISPONIVEL from PEC_ITEM_ESTOQUE\r\n"
            "where EMPRESA = 1 and ITEM_ESTOQUE = <#PRINCIPAL|S:ITEM_ESTOQUE#>");

    const int message = no(d, 0, "MESSAGE", {}, {{"DTD", "XMLMSG"}, {"VERSION", "1.4.0.0"}});
    const int result = no(d, message, "RESULT");
    const int response = no(d, result, "RESPONSE", {}, {{"NAME", "GetStockInformation"}, {"ID", "<IN>ID</IN>"}});
    const int data = no(d, response, "DATA");
    // Loops leave no tag of their own in the answer: SPAREPART appears directly under DATA, once
    // for each row, and AVAILABLE directly under SPAREPART.
    const int principal = loop(d, data, "PRINCIPAL", {"ITEM_ESTOQUE"});
    const int sparepart = no(d, principal, "SPAREPART", {}, {{"NO", "<OU>CHAVE</OU>"}});
    const int saldo = loop(d, sparepart, "SALDO", {"DISPONIVEL"});
    // The last argument is the value used when the column is null.
    no(d, saldo, "AVAILABLE", "<OU>DISPONIVEL</OU>", {}, "0");
    // The description goes before the stock: dropped at the first place under SPAREPART.
    const int descricao = no(d, sparepart, "DESCRIPTION", "<FT>Maiusculas[<OU>DES_ITEM</OU>]</FT>");
    EXPECT_TRUE(MoveNo(d, descricao, sparepart, 0));
    CopiaFuncao(d, "function Maiusculas(S: String): String;\r\nbegin\r\n  Result := UpperCase(S);\r\nend;");
    return d;
}

TEST(LayoutNoColektra, ADocumentBuiltInTheEditorAnswersThroughTheRealCollector) {
    const LayoutDocument documento = documentoDoEditor();
    // The text is written below without going through the editor's save, so the check that the
    // save would make is made here.
    const std::optional<FalhaValidacao> falha = ValidaConfiguracao(documento);
    ASSERT_FALSE(falha.has_value()) << falha->texto().toStdString();

    ColektraServido coletor;
    db::Connection conexao = coletor.base.connect();
    // The data and the service's configuration are in the database before the server starts, so
    // the first request already finds them.
    semeiaBase(conexao);
    semeiaEstoque(conexao);
    configuraServico(conexao, QStringLiteral("GetStockInformation"), common::MontaConfiguracao(documento));

    QString erro;
    ASSERT_TRUE(coletor.inicia(QStringLiteral(QXS_COLEKTRA_DIR), QStringLiteral(QXS_DEPLOY_SNIPPET), &erro))
        << erro.toStdString();

    // The 8 comes back as the ID of RESPONSE through the variable ID, and the two parts give two
    // SPAREPART elements.
    const HttpAnswer resposta = httpRequest(coletor.porta, "POST", "/QorvDms/Colektra.dll/ShopData",
                                            pedidoEstoque("8", {"P1", "P2"}).toUtf8());
    // Apache is stopped before its log is read, so that messages written while closing are checked
    // too.
    coletor.apache.stop();
    EXPECT_EQ(falhasNoLog(coletor.apache.errorLog()), QStringList())
        << coletor.apache.errorLog().toStdString();
    ASSERT_EQ(resposta.status, 200);
    // The body is decoded as Latin-1, one byte for each character. The accented letter in the
    // expected "óLEO" stays in lower case because UpperCase changes only a to z.
    const QString texto = QString::fromLatin1(resposta.body);
    EXPECT_TRUE(texto.contains("        <RESPONSE NAME=\"GetStockInformation\" ID=\"8\">\r\n"
                               "            <DATA>\r\n"
                               "                <SPAREPART NO=\"P1\">\r\n"
                               "                    <DESCRIPTION>FILTRO DE óLEO</DESCRIPTION>\r\n"
                               "                    <AVAILABLE>7</AVAILABLE>\r\n"
                               "                </SPAREPART>\r\n"
                               "                <SPAREPART NO=\"P2\">\r\n"
                               "                    <DESCRIPTION>VELA</DESCRIPTION>\r\n"
                               "                    <AVAILABLE>3</AVAILABLE>\r\n"
                               "                </SPAREPART>\r\n"
                               "            </DATA>\r\n"))
        << texto.toStdString();
}

}  // namespace
}  // namespace qxs::config
