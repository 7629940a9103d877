// The editors' logic without a server: the field tree, the script splitter, the send-option codec and the
// texts of the free-query tools.

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "arvore_campos.h"
#include "config/menu_principal_logica.h"
#include "ferramentas_processos.h"
#include "parametros_svc.h"
#include "processos.h"
#include "qstring_printer.h"
#include "script_sql.h"

namespace qxs::config {

// GoogleTest finds this printer by argument-dependent lookup in the namespace of the type, so it
// stays outside the unnamed namespace below. Inside it, the lookup would miss it and a failed
// comparison would no longer print in this form. The icon is printed as the number of its enum
// value.
void PrintTo(const NoArvore &no, std::ostream *out) {
    *out << no.ID << "<-" << no.ID_PAI << " " << no.DESCRICAO.toStdString() << " icon " << int(no.OCORRENCIA);
}
// The brackets make blanks left at either end of a statement visible in a failure message.
void PrintTo(const ComandoScript &c, std::ostream *out) {
    *out << c.numero << "@" << c.linha << " [" << c.texto.toStdString() << "]";
}

namespace {

using O = OcorrenciaNo;

// Builds an expected node. The code and the name are each passed twice because the node's fourth
// and fifth members are expected to repeat them.
NoArvore no(qint64 id, qint64 pai, const QString &nome, O icone) {
    return {id, pai, nome, id, nome, icone};
}

// Input rows are code, level, kind, name. The first row is its own parent (10 under 10), and a
// later level 1 row goes under it (3 under 1). An element goes under the latest element one level
// above: 40 at level 2 returns to 10 although 30 at level 3 came before. Attributes and texts
// ignore their level, so 6 at level 3 goes under 4 at level 2. Parent 0 means none was found. In
// the last case the result is sorted by code, yet 9 has parent 2, the element just before it in
// row order.
TEST(MontaArvoreCampos, ParentsByLevelAndKind) {
    const struct {
        const char *caso;
        QList<LinhaCampo> linhas;
        QList<NoArvore> esperado;
    } casos[] = {
        {"empty", {}, {}},
        {"levels 1, 2, 2 attribute, 3, 2 element",
         {{10, 1, "N", "MESSAGE"},
          {20, 2, "N", "ORDER"},
          {21, 2, "A", "ID"},
          {30, 3, "N", "ITEM"},
          {40, 2, "N", "FIM"}},
         {no(10, 10, "MESSAGE", O::Elemento), no(20, 10, "ORDER", O::Elemento), no(21, 20, "ID", O::Atributo),
          no(30, 20, "ITEM", O::Elemento), no(40, 10, "FIM", O::Elemento)}},
        {"attribute and text hang under the element before them; level 1 rows under the root",
         {{1, 1, "N", "MESSAGE"},
          {2, 1, "A", "DTD"},
          {3, 1, "N", "OUTRO"},
          {4, 2, "N", "ORDER"},
          {5, 2, "T", "TXT"},
          {6, 3, "A", "SOLTO"}},
         {no(1, 1, "MESSAGE", O::Elemento), no(2, 1, "DTD", O::Atributo), no(3, 1, "OUTRO", O::Elemento),
          no(4, 3, "ORDER", O::Elemento), no(5, 4, "TXT", O::Texto), no(6, 4, "SOLTO", O::Atributo)}},
        {"an element at a deeper level without one above it has no parent",
         {{7, 1, "N", "RAIZ"}, {8, 3, "N", "FUNDO"}},
         {no(7, 7, "RAIZ", O::Elemento), no(8, 0, "FUNDO", O::Elemento)}},
        {"nodes in code order, parents as walked in row order",
         {{5, 1, "N", "B"}, {2, 2, "N", "A"}, {9, 2, "A", "C"}},
         {no(2, 5, "A", O::Elemento), no(5, 5, "B", O::Elemento), no(9, 2, "C", O::Atributo)}},
    };
    for (const auto &c : casos) EXPECT_EQ(MontaArvoreCampos(c.linhas), c.esperado) << c.caso;
}

TEST(MontaArvoreCampos, ReadsTheSetWithoutMovingItsCursor) {
    dataset::ClientDataSet cds;
    cds.setFieldDefs({{"CODIGO_WS_CAMPO", dataset::FieldType::Integer},
                      {"NIVEL", dataset::FieldType::Integer},
                      {"TIPO_VALOR", dataset::FieldType::String, 1},
                      {"NOME_CAMPO", dataset::FieldType::String, 30}});
    cds.createDataSet();
    for (const auto &[codigo, nivel, tipo, nome] :
         {std::tuple{1, 1, "N", "MESSAGE"}, std::tuple{2, 2, "N", "ORDER"}, std::tuple{3, 2, "A", "ID"}}) {
        cds.append();
        cds.field("CODIGO_WS_CAMPO").setValue(db::Value(qint64(codigo)));
        cds.field("NIVEL").setValue(db::Value(qint64(nivel)));
        cds.field("TIPO_VALOR").setAsString(tipo);
        cds.field("NOME_CAMPO").setAsString(nome);
        cds.post();
    }
    // Row 2 of 3 is neither the first row nor the last, so a walk that left the cursor at either
    // end would fail the check below.
    cds.setRecNo(2);
    // The parentheses around the list are needed: the preprocessor would otherwise split the
    // macro's arguments at the commas inside the braces.
    EXPECT_EQ(MontaArvoreCampos(LinhasDoConjunto(cds)),
              (QList<NoArvore>{no(1, 1, "MESSAGE", O::Elemento), no(2, 1, "ORDER", O::Elemento),
                               no(3, 2, "ID", O::Atributo)}));
    EXPECT_EQ(cds.recNo(), 2);
}

TEST(SeparaComandosScript, StatementsEndAtASemicolonEndingALineOutsideQuotes) {
    const struct {
        const char *caso;
        QString texto;
        QList<ComandoScript> esperado;
    } casos[] = {
        {"two statements, CR LF lines, blanks after the semicolon",
         "insert into T values (1);  \r\n\r\ninsert into T values (2);\r\n",
         {{"insert into T values (1)", 1, 1}, {"insert into T values (2)", 2, 3}}},
        {"a semicolon inside a line does not end the statement",
         "update T set A = 1; update T set B = 2;\n",
         {{"update T set A = 1; update T set B = 2", 1, 1}}},
        {"quoted text spanning lines hides its semicolons",
         "insert into T values ('a;\nb;\n');\ninsert into \"X;\" values (1);",
         {{"insert into T values ('a;\nb;\n')", 1, 1}, {"insert into \"X;\" values (1)", 2, 4}}},
        {"a doubled quote stays inside the text",
         "insert into T values ('it''s;\n');\n",
         {{"insert into T values ('it''s;\n')", 1, 1}}},
        {"the text after the last semicolon is a statement; blank ones take no number",
         ";\n  ;\nselect 1 from RDB$DATABASE",
         {{"select 1 from RDB$DATABASE", 1, 3}}},
        {"nothing", "  \n\n", {}},
    };
    for (const auto &c : casos) EXPECT_EQ(SeparaComandosScript(c.texto), c.esperado) << c.caso;
}

TEST(DecodificaScript, Utf8OrWindows1252) {
    EXPECT_EQ(DecodificaScript("insert into T values ('a\xC3\xA7\xC3\xA3o');"),
              "insert into T values ('ação');");
    // E7 opens a three-byte UTF-8 sequence and E3 cannot continue it, so the bytes are not valid
    // UTF-8 and are read as Windows-1252, where they are ç and ã.
    EXPECT_EQ(DecodificaScript("insert into T values ('a\xE7\xE3o');"), "insert into T values ('ação');");
}

// The two functions chain from text to position to letter: an unknown text gives -1, and -1 gives
// '0', the same letter as "Não envia".
TEST(OpcoesEnvio, LettersByPosition) {
    const struct {
        int posicao;
        const char *letra;
        const char *texto;
    } casos[] = {{0, "0", "Não envia"}, {1, "N", "New"},  {2, "U", "Update"},   {3, "D", "Delete"},
                 {4, "C", "Close"},     {5, "L", "Lock"}, {6, "A", "AllEvents"}};
    for (const auto &c : casos) {
        EXPECT_EQ(LetraOpcaoEnvio(c.posicao), c.letra) << c.posicao;
        EXPECT_EQ(PosicaoOpcaoEnvio(QString::fromUtf8(c.texto)), c.posicao) << c.texto;
    }
    // No choice, or a position the list does not have, is stored as '0'; an unknown text has no position.
    EXPECT_EQ(LetraOpcaoEnvio(-1), "0");
    EXPECT_EQ(LetraOpcaoEnvio(7), "0");
    EXPECT_EQ(PosicaoOpcaoEnvio("X"), -1);
}

TEST(FerramentasSqlLivre, TitlesCopyAndMemoryTexts) {
    dataset::ClientDataSet cds;
    cds.setFieldDefs({{"NOME", dataset::FieldType::String, 10}, {"VALOR", dataset::FieldType::Integer}});
    cds.createDataSet();
    for (const char *nome : {"a", "", "c"}) {
        cds.append();
        cds.field("NOME").setAsString(nome);
        cds.post();
    }
    NumeraTitulos(cds);
    EXPECT_EQ(cds.fieldDefs()[0].displayLabel, "1 - NOME");
    EXPECT_EQ(cds.fieldDefs()[1].displayLabel, "2 - VALOR");
    cds.setRecNo(3);
    // Only the first column is copied, one CR LF after each row, so the empty name leaves a blank
    // line. The copy starts from the first row wherever the cursor was and leaves it there: it
    // goes from 3 to 1.
    EXPECT_EQ(TextoCopiaResultado(cds), "a\r\n\r\nc\r\n");
    EXPECT_EQ(cds.recNo(), 1);
    // Kilobytes are cut, not rounded: 5 * 1024 + 1023 = 6143 bytes still shows 5K.
    EXPECT_EQ(TextoMemoria(2048, 5 * 1024 + 1023),
              "Memória inicial utilizada: 2K Memória atual utilizada: 5K");
}

TEST(MemoriaUtilizada, FollowsTheBlocksInUse) {
    const std::size_t antes = MemoriaUtilizada();
    std::vector<char *> blocos;
    for (int i = 0; i < 64; ++i) blocos.push_back(new char[4096]);
    const std::size_t durante = MemoriaUtilizada();
    for (char *b : blocos) delete[] b;
    // A lower bound only, since the vector's own storage and the allocator's overhead may add to
    // the 262144 bytes requested.
    EXPECT_GE(durante, antes + 64 * 4096);
    // Compared with the peak and not with the starting value, because the vector still holds its
    // storage here.
    EXPECT_LT(MemoriaUtilizada(), durante);
}

// The letter 'A' depends on its place: "Array" as the field's kind, "Atributo" as the node kind.
// An unknown 'X' is shown as it is, and an empty node kind leaves nothing after the slash.
TEST(InformacaoCampoWebService, KindsInWords) {
    const struct {
        const char *tipo, *tipoValor, *texto;
    } casos[] = {{"U", "N", "ORDER / NUMERO (Único / Nodo)\nNúmero da OS"},
                 {"A", "A", "ORDER / NUMERO (Array / Atributo)\nNúmero da OS"},
                 {"U", "T", "ORDER / NUMERO (Único / Texto)\nNúmero da OS"},
                 {"X", "", "ORDER / NUMERO (X / )\nNúmero da OS"}};
    for (const auto &c : casos)
        EXPECT_EQ(InformacaoCampoWebService({"ORDER", "NUMERO", c.tipo, c.tipoValor, "Número da OS"}),
                  QString::fromUtf8(c.texto))
            << c.tipo << c.tipoValor;
}

// The program links the editors and the main window together: each keeps its own connection text (the
// processes form's dialog, the status bar's suffix).
TEST(TextosDoPrograma, EditorsAndMainWindowKeepTheirOwnConnectionTexts) {
    // The two texts differ only in the case of one letter, "Ok" and "OK". kConexaoOk is an inline
    // constant, so a second inline definition of that name in this namespace with other text would
    // break the one-definition rule, and the linker could keep either.
    EXPECT_EQ(kConexaoOk, "Conexão Ok!");
    EXPECT_EQ(textoStatus("H", "D", "U", true), "Banco -> [H/D]   Usuário -> [U]  [Conexão OK]");
}

}  // namespace
}  // namespace qxs::config
