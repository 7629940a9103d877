// "Executa Script SQL" through the real application server: the whole file in one transaction.

#include <QFile>

#include "envio_fixture.h"
#include "qstring_printer.h"
#include "script_sql.h"

namespace qxs::config {
namespace {

using services::testing::Envio;

// The tests here write a script into the server's folder, hand its path to ExecutaScriptSql and
// check two things: the returned flag and message, and the rows that ORIGEM holds afterwards. They
// cover a script that succeeds, one whose third statement fails and a path with no file.
class ScriptSql : public Envio {
protected:
    // The file is opened without text translation, so CR LF pairs and Windows-1252 bytes reach the
    // reader exactly as given. It is closed when f goes out of scope, before the caller gets the
    // path.
    QString arquivo(const QByteArray &bytes) {
        const QString caminho = servidor.pasta().file("script.sql");
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        return caminho;
    }
};

TEST_F(ScriptSql, EveryStatementRunsAndTheFileIsReportedProcessed) {
    // Windows-1252 text, a semicolon inside quoted text and a statement over two lines.
    const QString caminho = arquivo(
        "insert into ORIGEM (ID, NOME) values (1, 'a\xE7\xE3o;');\r\n"
        "insert into ORIGEM (ID, NOME)\r\n  values (2, 'it''s');\r\n"
        "update ORIGEM set QTD = 7 where ID = 1;\r\n");
    const ResultadoScript resultado = ExecutaScriptSql(conexao, caminho);
    EXPECT_TRUE(resultado.sucesso);
    EXPECT_EQ(resultado.mensagem, "Arquivo: [" + caminho + "] processado!");
    // Row 1 proves the decoding: bytes E7 and E3 come back as ç and ã, and the quoted semicolon
    // did not split the statement. Row 2 keeps a null QTD because the update names ID 1 only.
    EXPECT_EQ(linhas("select ID, NOME, QTD from ORIGEM order by ID"),
              QStringList({"1|ação;|7", "2|it's|null"}));
}

TEST_F(ScriptSql, AFailingStatementKeepsNothingAndIsNamed) {
    const QString caminho = arquivo(
        "insert into ORIGEM (ID) values (1);\n"
        "update ORIGEM set NOME = 'x';\n"
        "\n"
        "insert into TABELA_QUE_NAO_EXISTE (ID)\n values (3);\n"
        "insert into ORIGEM (ID) values (4);\n");
    const ResultadoScript resultado = ExecutaScriptSql(conexao, caminho);
    EXPECT_FALSE(resultado.sucesso);
    EXPECT_TRUE(resultado.mensagem.startsWith("Erro no comando 3 do arquivo (linha 4):\r\n"))
        << resultado.mensagem.toStdString();
    EXPECT_TRUE(resultado.mensagem.contains("TABELA_QUE_NAO_EXISTE")) << resultado.mensagem.toStdString();
    // The first insert had succeeded, so an empty table shows that it was undone with the rest.
    EXPECT_TRUE(linhas("select ID from ORIGEM").isEmpty());
    // The session is usable afterwards, outside any transaction.
    EXPECT_FALSE(conexao.EmTransacao());
    executa("insert into ORIGEM (ID) values (9)");
    EXPECT_EQ(linhas("select ID from ORIGEM"), QStringList({"9"}));
}

TEST_F(ScriptSql, AFileThatCannotBeReadIsReported) {
    const QString caminho = servidor.pasta().file("nao-existe.sql");
    const ResultadoScript resultado = ExecutaScriptSql(conexao, caminho);
    EXPECT_FALSE(resultado.sucesso);
    EXPECT_TRUE(resultado.mensagem.startsWith("Erro ao ler o arquivo [" + caminho + "]: "))
        << resultado.mensagem.toStdString();
}

}  // namespace
}  // namespace qxs::config
