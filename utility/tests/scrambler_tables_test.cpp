/*
 * Checks how scrambler tables are parsed from text, refused when malformed, and found through a
 * machine setting. Bad inputs are built by taking the default file's text and swapping one named
 * line, so each case differs from a good file in a known place. The parser must throw a
 * runtime_error whose text names the reason. The setting tests write a real registry value through
 * a scope object, so the order in which objects are destroyed matters: the setting goes before the
 * temporary folder it points into.
 */
#include "utility/scrambler_tables.h"

#include <gtest/gtest.h>

#include <QFile>
#include <stdexcept>

#include "default_scrambler_tables.h"
#include "settings/registry.h"
#include "testsupport/temp_dir.h"
#include "utility/scramblers.h"

namespace qxs::utility {
namespace {

// The default file's text with one line replaced.
QString tabelasCom(const QString &nome, const QString &valores) {
    // The line is matched by its name followed by " =". A name that matches nothing gives the
    // default text back unchanged, so a mistyped name would make a refusal case fail as accepted.
    QString texto;
    for (const QString &linha : QString::fromUtf8(kTabelasPadrao).split('\n')) {
        texto += linha.startsWith(nome + " =") ? nome + " = " + valores : linha;
        texto += '\n';
    }
    return texto;
}

// Both ends are included: 33 to 71 gives 39 numbers, one short of the 40 that the length alphabet
// needs. A start above the end gives an empty text.
QString sequencia(int de, int ate) {
    QStringList numeros;
    for (int i = de; i <= ate; ++i) numeros << QString::number(i);
    return numeros.join(' ');
}

// The text file and the tables built into the program are two copies of the same data; a change to
// one without the other fails here.
TEST(ScramblerTables, DefaultFileReadsAsTheBuiltInTables) {
    QFile arquivo(QStringLiteral(FERRIX01_TABELAS_ARQUIVO));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const TabelasEmbaralhador lidas = leTabelas(QString::fromUtf8(arquivo.readAll()));
    const TabelasEmbaralhador &padrao = tabelasPadrao();
    EXPECT_EQ(lidas.alfabetoComprimento, padrao.alfabetoComprimento);
    EXPECT_EQ(lidas.ordem, padrao.ordem);
    EXPECT_EQ(lidas.alfabetoSubstituicao, padrao.alfabetoSubstituicao);
    EXPECT_EQ(lidas.posicoes, padrao.posicoes);
    EXPECT_EQ(padrao.alfabetoComprimento.size(), 40);
    EXPECT_EQ(padrao.ordem.size(), 94);
}

TEST(ScramblerTables, BadTablesAreRefusedWithTheReason) {
    struct Caso {
        QString texto;
        const char *razao;
    };
    // Each row pairs a text with a fragment that the error must contain. An empty fragment marks a
    // text that must be accepted, such as positions 215 to 254, the last 40 before the length
    // character.
    const Caso casos[] = {
        {tabelasCom("comprimento", sequencia(33, 71)), "40"},  // 39 values
        {tabelasCom("comprimento", sequencia(33, 71) + " 33"), "repete"},
        {tabelasCom("comprimento", sequencia(32, 71)), "fora"},  // code 32
        {tabelasCom("ordem", sequencia(33, 125) + " 33"), "repete"},
        {tabelasCom("substituicao", sequencia(163, 256)), "fora"},  // code 256
        {tabelasCom("posicoes", sequencia(215, 254)), ""},          // valid: the highest positions
        {tabelasCom("posicoes", sequencia(216, 255)), "fora"},      // position 255 holds the length
        {tabelasCom("posicoes", "1 2 x"), "número"},
        {tabelasCom("ordem", "") + "extra = 1\n", "extra"},
        {tabelasCom("posicoes", sequencia(1, 40)) + "posicoes = " + sequencia(1, 40) + "\n", "duas vezes"},
        {"comprimento = " + sequencia(33, 72) + "\n", "falta"},
        {tabelasCom("ordem", sequencia(33, 126)) + "sem igual\n", "="},
    };
    for (const Caso &caso : casos) {
        if (QString(caso.razao).isEmpty()) {
            EXPECT_NO_THROW(leTabelas(caso.texto));
            continue;
        }
        try {
            leTabelas(caso.texto);
            ADD_FAILURE() << "accepted, expected: " << caso.razao;
        } catch (const std::runtime_error &erro) {
            EXPECT_NE(std::string(erro.what()).find(caso.razao), std::string::npos) << erro.what();
        }
    }
}

TEST(ScramblerTables, PositionsAreRankedAscending) {
    // The list holds 3 loose values and the 37 from 10 to 46, which makes the required 40. Sorted,
    // 3 comes first, 10 second and 200 last, at index 39.
    const TabelasEmbaralhador tabelas = leTabelas(tabelasCom("posicoes", "200 3 100 " + sequencia(10, 46)));
    EXPECT_EQ(tabelas.posicoes[0], 3);
    EXPECT_EQ(tabelas.posicoes[1], 10);
    EXPECT_EQ(tabelas.posicoes[39], 200);
}

// The machine setting that names the tables' file, for the life of the object.
class ArquivoConfigurado {
public:
    explicit ArquivoConfigurado(const QString &arquivo) {
        settings::Registry(settings::Hive::Machine).writeString(kChaveTabelas, kValorTabelas, arquivo);
    }
    ~ArquivoConfigurado() {
        // The value is deleted, not put back to what it was, so two of these objects must not be
        // alive at once.
        settings::Registry(settings::Hive::Machine).deleteValue(kChaveTabelas, kValorTabelas);
    }
};

TEST(ScramblerTables, TheSettingPointsToASiteFile) {
    testing::TempDir pasta;
    // A site's tables: the substitution alphabet reversed against ours.
    QString substituicao;
    // Codes run from 126 down to 33, which keeps the 94 distinct values the alphabet needs; the
    // blank left after the last number has to be tolerated by the parser.
    for (int i = 126; i >= 33; --i) substituicao += QString::number(i) + ' ';
    const QString arquivo =
        pasta.write("tabelas-da-revenda.txt", tabelasCom("substituicao", substituicao).toUtf8());
    ArquivoConfigurado configurado(arquivo);

    EXPECT_EQ(arquivoTabelas(), arquivo);
    const TabelasEmbaralhador daRevenda = carregaTabelas();
    EXPECT_EQ(daRevenda.alfabetoSubstituicao.front(), QChar(126));
    const QString forma = criptografa("Senha#2024", daRevenda);
    EXPECT_EQ(decriptografa(forma, daRevenda), "Senha#2024");
    // Positions and length alphabet are the same in both sets, so the default tables find the
    // right characters but map them back through the wrong substitution alphabet.
    EXPECT_NE(decriptografa(forma, tabelasPadrao()), "Senha#2024");
}

TEST(ScramblerTables, ASettingThatCannotBeReadIsAnError) {
    testing::TempDir pasta;
    {
        // The path is only composed, the file is never created. A configured file that is absent
        // must be an error and not a silent fall back to the default tables.
        ArquivoConfigurado configurado(pasta.file("nao-existe.txt"));
        EXPECT_THROW(carregaTabelas(), std::runtime_error);
    }
    {
        ArquivoConfigurado configurado(pasta.write("ruim.txt", "comprimento = 1\n"));
        EXPECT_THROW(carregaTabelas(), std::runtime_error);
    }
}

TEST(ScramblerTables, WithoutTheSettingTheFileBesideTheModuleOrTheDefault) {
    // The result depends on where the test runs: either no file is found, or one beside the
    // module. Both must lead to the default substitution alphabet.
    const QString arquivo = arquivoTabelas();
    if (!arquivo.isEmpty()) {
        EXPECT_TRUE(arquivo.endsWith("/ferrix01-tabelas.txt")) << arquivo.toStdString();
    }
    EXPECT_EQ(carregaTabelas().alfabetoSubstituicao, tabelasPadrao().alfabetoSubstituicao);
}

}  // namespace
}  // namespace qxs::utility
