// Staging through the real application server: the golden QXS_ENVIO table of a two-identifier source with
// TIPO_ITEM_SP, repeated runs, the marker rows, skipped null fields, every failure message, the identifier
// types, delete-first, look-up only, the staged-code walk and a bound complement.

#include "envio_fixture.h"
#include "services/prepara_ws.h"

namespace qxs::services::testing {
namespace {

const QString kEnvio = QStringLiteral(
    "select CODIGO, SEQUENCIA, NOMECAMPO, NOMESUBCAMPO, VALOR, NIVEL, TIPO_VALOR, CODIGOSERVICO from "
    "QXS_ENVIO "
    "where NUMERO_DN = '12345' order by SEQUENCIA, CODIGO, NOMESUBCAMPO");
const QString kSqlPadrao =
    QStringLiteral("select ID, NOME, TIPO_ITEM_SP, PRECO, QTD from ORIGEM order by ORDEM");

class Preparacao : public Envio {
protected:
    void SetUp() override {
        Envio::SetUp();
        if (HasFatalFailure()) return;
        modulo = criaModulo();
    }
    // Prepara for the record; the message, and the identifier value in `valor`.
    QString prepara(const QString &registro, const QString &complemento = {}, int ws = 3,
                    bool incluir = true) {
        TPreparaWS preparador(*modulo);
        preparador.mExcluirRegistros = true;
        preparador.mIncluirRegistros = incluir;
        QString mensagem = "nao chamado";
        preparador.Prepara(kProcesso, complemento, ws, registro, mensagem, valor);
        primeiro = preparador.mPrimeiroID;
        return mensagem;
    }
    void origem(const QString &valores) {
        executa("insert into ORIGEM (ID, NOME, TIPO_ITEM_SP, PRECO, QTD, ORDEM) values (" + valores + ")");
    }

    std::unique_ptr<TdmSvColExp> modulo;
    QString valor;
    QString primeiro;
};

TEST_F(Preparacao, ATwoIdentifierSourceWithItemTypesStagesTheGoldenTable) {
    origem("1, 'A', 'S', 10.5, 1, 1");
    origem("1, 'A', 'P', 20, 2, 2");
    origem("2, 'B', 'S', 5, 3, 3");
    registro("R1", kSqlPadrao);
    mapeiaPadrao("R1");
    ASSERT_EQ(prepara("R1"), "");
    EXPECT_EQ(valor, "2");
    EXPECT_EQ(primeiro, "1");
    EXPECT_EQ(linhas(kEnvio), QStringList({
                                  "1|1|MESSAGE|MESSAGE|null|1|N|3",
                                  "1|2|MESSAGE|DTD|XMLMSG|1|A|3",
                                  "1|3|ORDER|ORDER|null|2|N|3",
                                  "1|4|ORDER|ID|1|2|A|3",
                                  "2|5|MESSAGE|MESSAGE|null|1|N|3",
                                  "2|6|MESSAGE|DTD|XMLMSG|1|A|3",
                                  "2|7|ORDER|ORDER|null|2|N|3",
                                  "2|8|ORDER|ID|2|2|A|3",
                                  "1|9|ITEM|ITEM|null|3|N|3",
                                  "1|10|ITEM|PRECO|10.5|3|A|3",
                                  "2|11|ITEM|ITEM|null|3|N|3",
                                  "2|12|ITEM|PRECO|5|3|A|3",
                                  "1|13|ITEM|ITEM|null|3|N|3",
                                  "1|14|ITEM|QTD|2|3|A|3",
                                  "1|15|FIM|FIM|null|2|N|3",
                                  "1|16|FIM|NOME|A|2|T|3",
                                  "2|17|FIM|FIM|null|2|N|3",
                                  "2|18|FIM|NOME|B|2|T|3",
                              }));
    // The staged codes in order, then none.
    TPreparaWS walker(*modulo);
    EXPECT_EQ(walker.ObtemProximoID(3, kDealer), "1");
    EXPECT_EQ(walker.ObtemProximoID(3, kDealer), "2");
    EXPECT_EQ(walker.ObtemProximoID(3, kDealer), "");
    // And the document of code 1 as the builder writes it.
    EXPECT_EQ(MontaTextoXML(modulo->LinhasDocumento("1", "3")).value_or("falhou"),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<MESSAGE DTD=\"XMLMSG\">\r\n  <ORDER "
              "ID=\"1\">\r\n"
              "    <ITEM PRECO=\"10.5\"/>\r\n    <ITEM QTD=\"2\"/>\r\n  </ORDER>\r\n  "
              "<FIM>A</FIM>\r\n</MESSAGE>\r\n");
}

TEST_F(Preparacao,
       WithoutItemTypesEveryItemFieldIsStagedInOnePassAndNonAdjacentIdentifiersRepeatTheSections) {
    origem("1, 'A', null, 1, 7, 1");
    origem("2, 'B', null, 2, 8, 2");
    origem("1, 'C', null, 3, 9, 3");
    registro("R1", "select ID, NOME, ORDEM, PRECO, QTD from ORIGEM order by ORDEM");
    mapeiaPadrao("R1");
    ASSERT_EQ(prepara("R1"), "");
    const QStringList tabela = linhas(
        "select CODIGO || ':' || NOMESUBCAMPO || '=' || coalesce(VALOR, '') from QXS_ENVIO order by "
        "SEQUENCIA");
    EXPECT_EQ(tabela, QStringList({"1:MESSAGE=",   "1:DTD=XMLMSG", "1:ORDER=", "1:ID=1",     "2:MESSAGE=",
                                   "2:DTD=XMLMSG", "2:ORDER=",     "2:ID=2",   "1:MESSAGE=", "1:DTD=XMLMSG",
                                   "1:ORDER=",     "1:ID=1",       "1:ITEM=",  "1:PRECO=1",  "1:QTD=7",
                                   "2:ITEM=",      "2:PRECO=2",    "2:QTD=8",  "1:ITEM=",    "1:PRECO=3",
                                   "1:QTD=9",      "1:FIM=",       "1:NOME=A", "2:FIM=",     "2:NOME=B",
                                   "1:FIM=",       "1:NOME=C"}));
}

TEST_F(Preparacao, MarkerRowsForWebServicesFiveSixAndSeven) {
    executa("insert into ORIGEM (ID, EMPRESA, REVENDA, CONTATO, ORDEM) values (4, 1, 2, 'C9', 1)");
    struct Caso {
        int ws;
        bool colunas;
        QStringList esperado;
    };
    const Caso casos[] = {
        {5,
         true,
         {"4|1|R|R|null|1|N", "4|2|F|F|null|2|N", "4|3|EMP_REV_CON|EMP_REV_CON|null|2|N",
          "4|4|EMP_REV_CON|EMPRESA|1|2|A", "4|5|EMP_REV_CON|REVENDA|2|2|A",
          "4|6|EMP_REV_CON|CONTATO|C9|2|A"}},
        {5, false, {"4|1|R|R|null|1|N", "4|2|F|F|null|2|N"}},
        // After the header and again after the trailer, numbered from the same running number.
        {6,
         true,
         {"4|1|R|R|null|1|N", "4|2|EMP_REV_CON|EMP_REV_CON|null|2|N", "4|2|F|F|null|2|N",
          "4|3|EMP_REV_CON|EMPRESA|1|2|A", "4|3|EMP_REV_CON|EMP_REV_CON|null|2|N",
          "4|4|EMP_REV_CON|EMPRESA|1|2|A", "4|4|EMP_REV_CON|REVENDA|2|2|A", "4|5|EMP_REV_CON|CONTATO|C9|2|A",
          "4|5|EMP_REV_CON|REVENDA|2|2|A", "4|6|EMP_REV_CON|CONTATO|C9|2|A"}},
        {7, false, {"4|1|R|R|null|1|N", "4|2|F|F|null|2|N"}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.ws);
        const QString nome = QStringLiteral("M%1%2").arg(caso.ws).arg(caso.colunas ? "C" : "S");
        if (linhas(QStringLiteral("select 1 from QXS_WS_CAMPOS where CODIGO_WS = %1").arg(caso.ws)).isEmpty())
            arvore({{caso.ws, 1, "R", "R", "U", 1, "N"}, {caso.ws, 2, "F", "F", "X", 2, "N"}});
        registro(nome,
                 caso.colunas ? "select ID, EMPRESA, REVENDA, CONTATO from ORIGEM"
                              : "select ID, EMPRESA, REVENDA from ORIGEM",
                 1, caso.ws);
        mapeia(nome, {{1}, {2}}, caso.ws);
        ASSERT_EQ(prepara(nome, {}, caso.ws), "");
        QStringList tabela;
        for (const QString &linha : linhas(kEnvio)) tabela.append(linha.section('|', 0, 6));
        EXPECT_EQ(tabela, caso.esperado);
    }
}

TEST_F(Preparacao, AFieldWhoseNoXmlColumnIsNullStagesNothing) {
    origem("1, null, null, 2.5, null, 1");
    registro("R1", "select ID, NOME, ORDEM, PRECO, QTD from ORIGEM");
    arvore({{3, 1, "R", "R", "U", 1, "N"},
            {3, 2, "R", "NOME", "U", 1, "A"},
            {3, 3, "I", "I", "A", 2, "N"},
            {3, 4, "I", "PRECO", "A", 2, "A"},
            {3, 5, "I", "QTD", "A", 2, "T"},
            {3, 6, "F", "F", "X", 2, "N"},
            {3, 7, "F", "NOME", "X", 2, "T"}});
    mapeia("R1", {{1},
                  {2, 2, {}, {}, {}, {}, {}, 2},
                  {3},
                  {4, 4, {}, {}, {}, {}, {}, 4},
                  {5, 5, {}, {}, {}, {}, {}, 5},
                  {6},
                  {7, 2, {}, {}, {}, {}, {}, 2}});
    ASSERT_EQ(prepara("R1"), "");
    EXPECT_EQ(linhas("select NOMESUBCAMPO || '=' || coalesce(VALOR, '') from QXS_ENVIO order by SEQUENCIA"),
              QStringList({"R=", "I=", "PRECO=2,5", "F="}));
}

TEST_F(Preparacao, EveryFailureMessage) {
    origem("1, 'A', null, 1, 1, 1");
    executa("update ORIGEM set GRANDE = 5, DATA = current_date");
    struct Caso {
        const char *registro;
        QString sql;
        int posicaoId;
        QString banco;
        bool mapeado;
        QString mensagem;
    };
    const Caso casos[] = {
        {"SEMREG", "", 1, "F", false, kRegistroNaoEncontrado},
        {"POS0", "select ID from ORIGEM", 0, "F", true, kSemCampoIdentificador},
        {"POSALEM", "select ID from ORIGEM", 9, "F", true, kSemCampoIdentificador},
        {"SEMCAMPOS", "select ID from ORIGEM", 1, "F", false, kCamposNaoEncontrados},
        {"INFORMIX", "select ID from ORIGEM", 1, "I", true, kErroConexao},
        {"SQLERRO", "select ID from NAO_EXISTE", 1, "F", true, kErroExecucaoSql},
        {"COMPLEMENTOSEMVALOR", "select ID from ORIGEM where ID = <!COMPLE>", 1, "F", true, kErroExecucaoSql},
        {"VAZIO", "select ID from ORIGEM where ID = 0", 1, "F", true, kSemDadosPreparar},
        {"BIGINT", "select GRANDE, ID from ORIGEM", 1, "F", true, kTipoIdentificador},
        {"DATA", "select DATA, ID from ORIGEM", 1, "F", true, kTipoIdentificador},
        {"DUPLO", "select cast(ID as double precision), ID from ORIGEM", 1, "F", true, kTipoIdentificador},
    };
    arvore({{3, 1, "R", "R", "U", 1, "N"}});
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.registro);
        if (caso.registro != QLatin1String("SEMREG"))
            registro(caso.registro, caso.sql, caso.posicaoId, 3, caso.banco);
        if (caso.mapeado) mapeia(caso.registro, {{1}});
        EXPECT_EQ(prepara(caso.registro), caso.mensagem);
    }
}

TEST_F(Preparacao, NumericAndTextIdentifiersAreAcceptedAsTheirText) {
    origem("1, 'Ab', null, 12.5, 1, 1");
    arvore({{3, 1, "R", "R", "U", 1, "N"}});
    const std::pair<const char *, const char *> casos[] = {
        {"NUMERIC", "select PRECO from ORIGEM"},
        {"TEXTO", "select NOME from ORIGEM"},
        {"SMALLINT", "select cast(ID as smallint) from ORIGEM"},
        {"CHAR", "select cast(NOME as char(3)) from ORIGEM"},
        {"NUMERIC10", "select cast(ID as numeric(10)) from ORIGEM"}};
    QStringList codigos;
    for (const auto &[nome, sql] : casos) {
        registro(nome, sql);
        mapeia(nome, {{1}});
        EXPECT_EQ(prepara(nome), "") << nome;
        codigos.append(linhas("select CODIGO from QXS_ENVIO"));
    }
    EXPECT_EQ(codigos, QStringList({"12,5", "Ab", "1", "Ab ", "1"}));
}

TEST_F(Preparacao, ARejectedRowEndsThePreparationAndKeepsTheRowsBeforeIt) {
    origem("1, 'A', null, 1, 1, 1");
    registro("R1", "select ID from ORIGEM");
    // An item whose attribute name is missing: the table's key refuses the row.
    arvore({{3, 1, "R", "R", "U", 1, "N"}, {3, 2, "I", "I", "A", 2, "N"}, {3, 3, "I", "", "A", 2, "A"}});
    mapeia("R1", {{1}, {2}, {3, 1}});
    EXPECT_EQ(prepara("R1"), kErroIncluirEnvio);
    EXPECT_EQ(linhas("select NOMESUBCAMPO from QXS_ENVIO order by SEQUENCIA"), QStringList({"R", "I"}));
    // The same refusal in the header section.
    registro("R2", "select ID from ORIGEM");
    mapeia("R2", {{3, 1}}, 3);
    executa("update QXS_WS_CAMPOS set TIPO = 'U' where CODIGO_WS_CAMPO = 3");
    EXPECT_EQ(prepara("R2"), kErroIncluirEnvio);
}

TEST_F(Preparacao, DeleteFirstTouchesOnlyThisDealerAndLookUpOnlyReadsTheFirstCode) {
    origem("1, 'A', null, 1, 1, 1");
    registro("R1", "select ID from ORIGEM");
    arvore({{3, 1, "R", "R", "U", 1, "N"}});
    mapeia("R1", {{1}});
    for (const auto &[codigo, dealer] :
         {std::pair{"9", "12345"}, std::pair{"10", "12345"}, std::pair{"5", "99999"}})
        executa(QStringLiteral(
                    "insert into QXS_ENVIO (CODIGO, CODIGOSERVICO, NOMECAMPO, SEQUENCIA, NOMESUBCAMPO, "
                    "NUMERO_DN) values ('%1', 3, 'X', 1, 'X', '%2')")
                    .arg(codigo, dealer));
    EXPECT_EQ(prepara("R1", {}, 3, false), "");
    EXPECT_EQ(primeiro, "10");  // codes are texts
    EXPECT_EQ(linhas("select count(*) from QXS_ENVIO").value(0), "3");

    EXPECT_EQ(prepara("R1"), "");
    EXPECT_EQ(linhas("select CODIGO || '/' || NUMERO_DN from QXS_ENVIO order by NUMERO_DN"),
              QStringList({"1/12345", "5/99999"}));
}

TEST_F(Preparacao, TheComplementIsBoundForEveryMarker) {
    origem("1, 'O''Brien', null, 1, 1, 1");
    origem("2, 'x', null, 1, 1, 2");
    registro("R1", "select ID from ORIGEM where NOME = <!COMPLE> or NOME || '' = <!COMPLE>");
    arvore({{3, 1, "R", "R", "U", 1, "N"}});
    mapeia("R1", {{1}});
    EXPECT_EQ(prepara("R1", "O'Brien"), "");
    EXPECT_EQ(linhas("select CODIGO from QXS_ENVIO"), QStringList({"1"}));
    EXPECT_EQ(prepara("R1", "x' or '1' = '1"), kSemDadosPreparar);
}

TEST_F(Preparacao, UserFunctionsShapeValuesAndAFailingOneRaises) {
    executa(
        "insert into QXS_FUNCAO (CODIGO, COMANDO) values (2, 'function Marca(v, p: String): String;\n"
        "begin\n  Result := p + v;\nend;')");
    executa(
        "insert into QXS_FUNCAO (CODIGO, COMANDO) values (1, 'function Falha(v: String): String;\n"
        "begin\n  raise Exception.Create(''sem '' + v);\nend;')");
    modulo = criaModulo();
    origem("1, 'A', null, 1, 1, 1");
    registro("R1", "select ID, NOME from ORIGEM");
    arvore({{3, 1, "R", "R", "U", 1, "N"}, {3, 2, "R", "NOME", "U", 1, "A"}});
    mapeia("R1", {{1}, {2, 2, {}, {}, {}, "Marca(<valor>, >)"}});
    EXPECT_EQ(prepara("R1"), "");
    EXPECT_EQ(linhas("select VALOR from QXS_ENVIO where NOMESUBCAMPO = 'NOME'"), QStringList({">A"}));

    registro("R2", "select ID, NOME from ORIGEM");
    mapeia("R2", {{1}, {2, 2, {}, {}, {}, "Falha(<VALOR>)"}});
    try {
        prepara("R2");
        FAIL() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("sem A")) << e.what();
    }
}

}  // namespace
}  // namespace qxs::services::testing
