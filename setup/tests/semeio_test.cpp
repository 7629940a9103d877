// Semeio without a server: the seed's header, the housekeeping of the written seed files, and the seed that
// travels with the program (its statements, their order, its characters).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTime>

#include "config_script/script_leitor.h"
#include "qstring_printer.h"
#include "rtl/codepage.h"
#include "setup/importacao_semente.h"
#include "testsupport/temp_dir.h"

namespace qxs::setup {
namespace {

QByteArray semente() {
    QFile f(QStringLiteral(QXS_SEED));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Semeio, TheHeaderChoosesDeleteAndExpress) {
    struct Caso {
        QByteArray texto;
        bool exclui, expressa;
    };
    const Caso casos[] = {
        {"[EXCLUI]=S\r\n[EXPRESSA]=N\r\n", true, false},
        {"[EXCLUI]=S\r\n[EXPRESSA]=S\r\n", false, true},
        {"[EXPRESSA]=S\r\n[EXCLUI]=S\r\n", false, true},
        {"[EXCLUI]=s\r\n[EXPRESSA]=N\r\n", false, false},
        {"[EXCLUI]=SIM\r\n", false, false},
        {"[EXCLUI]=N\r\n[EXPRESSA]=N\r\n", false, false},
        {"x [EXCLUI] y=S\r\n", true, false},
        {"", false, false},
    };
    for (const Caso &c : casos) {
        const CabecalhoSemente cab = LeCabecalho(c.texto);
        EXPECT_EQ(cab.exclui, c.exclui) << c.texto.toStdString();
        EXPECT_EQ(cab.expressa, c.expressa) << c.texto.toStdString();
    }
}

TEST(Semeio, OnlyTheSeedJustWrittenIsLeft) {
    qxs::testing::TempDir pasta;
    pasta.write("ScriptZK010101.sql", "antigo");
    pasta.write("scriptzk.SQL", "antigo");
    pasta.write("ScriptZK.txt", "outro");
    pasta.write("MeuScriptZK1.sql", "outro");
    const QString caminho = GravaSemente(pasta.path(), "semente", QTime(14, 5, 9));
    EXPECT_EQ(caminho, pasta.file("ScriptZK140509.sql"));
    QStringList nomes = QDir(pasta.path()).entryList(QDir::Files);
    nomes.sort();
    EXPECT_EQ(nomes, (QStringList{"MeuScriptZK1.sql", "ScriptZK.txt", "ScriptZK140509.sql"}));
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "semente");
}

// The seed as the export writes it: CR LF lines, the header, every statement an insert that splits into as
// many values as columns, the tables in the export's order, then the Oracle trigger items.
TEST(Semeio, TheSeedIsAScriptAsTheExportWritesIt) {
    const QByteArray bytes = semente();
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.startsWith("[EXCLUI]=N\r\n[EXPRESSA]=N\r\n"));
    EXPECT_FALSE(bytes.contains("\r\r"));
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));  // CR LF lines, also inside the values
    EXPECT_TRUE(bytes.endsWith("%F$\r\n"));
    const CabecalhoSemente cab = LeCabecalho(bytes);
    EXPECT_FALSE(cab.exclui);
    EXPECT_FALSE(cab.expressa);

    config::LeitorScript leitor(bytes);
    QStringList ordem;
    QMap<QString, int> linhas;
    int gatilhos = 0;
    bool depoisDosGatilhos = false;
    while (const auto item = leitor.proximo()) {
        ASSERT_TRUE(item->completo) << item->linha;
        if (item->tipo == config::ItemScript::Tipo::Gatilho) {
            ++gatilhos;
            depoisDosGatilhos = true;
            EXPECT_TRUE(item->texto.startsWith("{TRIGGER}CREATE OR REPLACE TRIGGER QXS")) << item->texto.left(60).toStdString();
            continue;
        }
        EXPECT_FALSE(depoisDosGatilhos) << item->linha;
        const config::Insercao insercao = config::SeparaInsercao(item->texto);
        EXPECT_EQ(insercao.colunas.size(), insercao.valores.size());
        if (ordem.isEmpty() || ordem.last() != insercao.tabela) ordem << insercao.tabela;
        ++linhas[insercao.tabela];
    }
    EXPECT_EQ(ordem, (QStringList{"QXS_PROCESSOS", "QXS_REGISTROS", "QXS_WEBSERVICES", "QXS_CAMPOS_REGISTROS",
                                  "QXS_CONFIG_OUVEX", "QXS_FUNCAO", "QXS_GATILHO", "QXS_PARAMETROS_SERVICO",
                                  "QXS_PROCESSO_GATILHO", "QXS_VERSAO", "QXS_WS_CAMPOS", "QXS_WS_DN"}));
    EXPECT_EQ(gatilhos, 8);
    const std::pair<const char *, int> contagens[] = {
        {"QXS_PROCESSOS", 9},   {"QXS_REGISTROS", 8},          {"QXS_WEBSERVICES", 9}, {"QXS_CONFIG_OUVEX", 14},
        {"QXS_FUNCAO", 14},     {"QXS_PARAMETROS_SERVICO", 1}, {"QXS_VERSAO", 4},      {"QXS_WS_DN", 27},
    };
    for (const auto &[tabela, n] : contagens) EXPECT_EQ(linhas.value(tabela), n) << tabela;
    // The Oracle and SQL Server triggers of the catalogue, and the same for Firebird.
    EXPECT_EQ(linhas.value("QXS_GATILHO"), 15 + 8);
    EXPECT_EQ(linhas.value("QXS_PROCESSO_GATILHO"), 12 + 12);
    // Code page 1252: the accented letters of the texts are single bytes.
    const QString texto = rtl::fromCodePage(bytes, rtl::kCodePageWindowsLatin1);
    EXPECT_TRUE(texto.contains(QString::fromUtf8("'Peças das ordens de serviço'")));
    EXPECT_TRUE(texto.contains(QString::fromUtf8("Situação")));
}

// The seed claims no work that was not done: its endpoints were never tested (no "OK" or "ERRO") and none is
// marked for a test ("PENDENTE" asks the sender to post to the sample addresses).
TEST(Semeio, NoEndpointOfTheSeedCarriesATestResultOrRequest) {
    config::LeitorScript leitor(semente());
    int enderecos = 0;
    while (const auto item = leitor.proximo()) {
        if (item->tipo != config::ItemScript::Tipo::Insercao) continue;
        const config::Insercao insercao = config::SeparaInsercao(item->texto);
        if (insercao.tabela != QLatin1String("QXS_WS_DN")) continue;
        ++enderecos;
        const qsizetype teste = insercao.colunas.indexOf(QStringLiteral("TESTE"));
        ASSERT_GE(teste, 0);
        EXPECT_TRUE(insercao.valores[teste].nulo()) << insercao.valores[teste].texto.toStdString();
    }
    EXPECT_EQ(enderecos, 27);
}

}  // namespace
}  // namespace qxs::setup
