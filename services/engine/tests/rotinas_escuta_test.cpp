// The listener pass's text rules: the split of the mark statements, the placeholders of one statement and
// the recipients of the internal messages.

#include <gtest/gtest.h>

#include "services/rotinas_escuta.h"

namespace qxs::services {
namespace {

// Pieces are separated by "##", and blank ones are dropped. A last piece with no "##" after it
// counts only when it is longer than eight characters: "12345678" is dropped, "123456789" is kept.
// A text without any separator is one statement whatever its length, as "A" shows. Blanks are
// trimmed at the ends of the whole text, not around each piece, so " A ## B ##" gives "A " and " B
// ".
TEST(RotinasEscuta, MarkStatementSplitTable) {
    const struct {
        QString texto;
        QStringList partes;
    } casos[] = {
        {"A##B##xyz", {"A", "B"}},
        {"A##B##123456789", {"A", "B", "123456789"}},
        {"A##B##12345678", {"A", "B"}},
        {"A", {"A"}},
        {"  update X set Y = 1  ", {"update X set Y = 1"}},
        {"A####B longer than eight", {"A", "B longer than eight"}},
        {"A## ##B longer than eight", {"A", "B longer than eight"}},
        {" A ## B ##", {"A ", " B "}},
        {"   ", {}},
        {"", {}},
        {"####", {}},
    };
    for (const auto &c : casos) EXPECT_EQ(DivideComandosMarca(c.texto), c.partes) << c.texto.toStdString();
}

TEST(RotinasEscuta, PlaceholderTable) {
    // Names the lookup does not know answer "-1", which makes an unintended replacement visible in
    // the result.
    const auto valor = [](const QString &nome) {
        if (nome == "COMPLEMENTO") return QStringLiteral("7");
        if (nome == "EMPRESA") return QStringLiteral("1");
        if (nome == "NOTA") return QStringLiteral("O'Brien");
        return QStringLiteral("-1");
    };
    // Outside quotes a placeholder becomes a numbered parameter and its value goes to the list.
    // Inside a quoted literal the value is written into the text, with its quotes doubled:
    // 'x:NOTA' becomes 'xO''Brien'. The literal 'HH24:MI' is treated the same way, MI being an
    // unknown name, and adds no parameter.
    const struct {
        QString comando;
        QString saida;
        QStringList valores;
    } casos[] = {
        {"update F set X = 'S' where ID in (:COMPLEMENTO)", "update F set X = 'S' where ID in (:QXS_MARCA_1)",
         {"7"}},
        {"insert into M values (:EMPRESA, :COMPLEMENTO)", "insert into M values (:QXS_MARCA_1, :QXS_MARCA_2)",
         {"1", "7"}},
        {"update F set X = 'S' where ID = :COMPLEMENTO", "update F set X = 'S' where ID = :QXS_MARCA_1", {"7"}},
        {"update F set X = :NADA", "update F set X = :QXS_MARCA_1", {"-1"}},
        {"update F set H = 'HH24:MI'", "update F set H = 'HH24-1'", {}},
        {"update F set N = 'x:NOTA' where N = :NOTA", "update F set N = 'xO''Brien' where N = :QXS_MARCA_1",
         {"O'Brien"}},
        {"update F set X = :COMPLEMENTO;:EMPRESA\r\n:NOTA", "update F set X = :QXS_MARCA_1;:QXS_MARCA_2\r\n:QXS_MARCA_3",
         {"7", "1", "O'Brien"}},
        {"update F set X = ::", "update F set X = :QXS_MARCA_1:QXS_MARCA_2", {"-1", "-1"}},
        {"update F set X = 1", "update F set X = 1", {}},
    };
    for (const auto &c : casos) {
        const client::ComandoSql comando = MontaComandoMarca(c.comando, valor);
        EXPECT_EQ(comando.comando, c.saida) << c.comando.toStdString();
        QStringList valores;
        for (const client::ParametroSql &p : comando.parametros) {
            // Values travel as strings even when they look like numbers, such as "7".
            EXPECT_EQ(p.tipo, dataset::FieldType::String);
            valores.append(p.valor.toString());
        }
        EXPECT_EQ(valores, c.valores) << c.comando.toStdString();
    }
    // The 2 is the zero-based index of the colon. The name ends at ")", at the end of the text or
    // at a control character, which here leaves it empty.
    EXPECT_EQ(LeNomeCampo("a :NOME)b", 2), "NOME");
    EXPECT_EQ(LeNomeCampo("a :NOME", 2), "NOME");
    EXPECT_EQ(LeNomeCampo("a :\bX", 2), "");
}

TEST(RotinasEscuta, RecipientsTable) {
    // An empty entry between commas stays in the list and gives user 0, as does "x", while an
    // empty text gives no entries. The 300 nines are cut to 200 characters and, being too large
    // for 32 bits, also give 0.
    const struct {
        QString texto;
        QStringList entradas;
        QList<qint32> usuarios;
    } casos[] = {
        {"12, 15", {"12", "15"}, {12, 15}},
        {" 12 ,15 ", {"12 ", "15"}, {12, 15}},
        {"x", {"x"}, {0}},
        {"12,,15", {"12", "", "15"}, {12, 0, 15}},
        {"", {}, {}},
        {"7," + QString(300, u'9'), {"7", QString(200, u'9')}, {7, 0}},
    };
    for (const auto &c : casos) {
        EXPECT_EQ(DivideUsuariosMensagem(c.texto), c.entradas) << c.texto.toStdString();
        QList<qint32> usuarios;
        for (const QString &e : DivideUsuariosMensagem(c.texto)) usuarios.append(UsuarioDestino(e));
        EXPECT_EQ(usuarios, c.usuarios) << c.texto.toStdString();
    }
}

}  // namespace
}  // namespace qxs::services
