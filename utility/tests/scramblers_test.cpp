/*
 * Checks two scramblers. The positional shift moves each UTF-16 unit by an amount that depends on
 * its distance from the end of the text, and is undone by the opposite shift. The table scrambler
 * hides up to 40 printable characters in a fixed-size form: payload at ranked positions, random
 * filler elsewhere, and the length encoded in the last character. Tests go from known results to
 * seeded round trips, then to refused input and damaged forms. Scrambling throws on text it cannot
 * carry, while unscrambling answers a malformed form with an empty text.
 */
#include "utility/scramblers.h"

#include <gtest/gtest.h>

#include <QSet>
#include <random>

#include "rtl/errors.h"

namespace qxs::utility {
namespace {

// Builds the text from raw units, so U+0000 and other values that are awkward in a literal can be
// used.
QString unidades(std::initializer_list<char16_t> codigos) {
    QString texto;
    for (const char16_t c : codigos) texto.append(QChar(c));
    return texto;
}

TEST(PositionalShift, KnownResults) {
    struct Caso {
        QString entrada, cript, deCript;
    };
    // In "abc" the c is last and shifts by 2, while b and a shift by 3: c becomes a, b becomes _
    // and a becomes ^. The other direction adds the same amounts and gives "dee". The single-unit
    // rows show that the arithmetic wraps at 16 bits: 1 minus 2 is 0xFFFF, and 0xFFFF plus 2 is 1.
    const Caso casos[] = {
        {"abc", "^_a", "dee"},
        {"c", "a", "e"},
        {"", "", ""},
        {unidades({0x0001}), unidades({0xFFFF}), unidades({0x0003})},
        {unidades({0x0002}), unidades({0x0000}), unidades({0x0004})},
        {unidades({0xFFFF}), unidades({0xFFFD}), unidades({0x0001})},
    };
    for (const Caso &caso : casos) {
        EXPECT_EQ(cript(caso.entrada), caso.cript) << caso.entrada.toStdString();
        EXPECT_EQ(deCript(caso.entrada), caso.deCript) << caso.entrada.toStdString();
    }
}

TEST(PositionalShift, ShiftGrowsTowardsTheStart) {
    // Distances from the end 0, 1-2, 3-6, 7-12, 13-20, 21-30, 31-42, 43-56 shift by 2 to 9.
    const QString texto(57, QChar(u'z'));
    // With 57 equal characters the first lies at distance 56, the far end of the group that shifts
    // by 9. Since the input is the same everywhere, each difference from z is the shift itself.
    const QString embaralhado = cript(texto);
    const int esperado[] = {2, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 6, 6, 6, 6, 6, 6, 6, 6};
    // Index 56 is the last character, so 56 minus the distance walks from the end towards the
    // start.
    for (int distancia = 0; distancia < 21; ++distancia) {
        EXPECT_EQ(u'z' - embaralhado.at(56 - distancia).unicode(), esperado[distancia]) << distancia;
    }
    EXPECT_EQ(u'z' - embaralhado.at(56 - 30).unicode(), 7);
    EXPECT_EQ(u'z' - embaralhado.at(56 - 31).unicode(), 8);
    EXPECT_EQ(u'z' - embaralhado.at(56 - 42).unicode(), 8);
    EXPECT_EQ(u'z' - embaralhado.at(0).unicode(), 9);
}

TEST(PositionalShift, RoundTripsAnyCodeUnits) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 gerador(12345);
    std::uniform_int_distribution<int> comprimento(0, 200);
    std::uniform_int_distribution<int> unidade(0, 0xFFFF);
    std::uniform_int_distribution<int> especial(0, 5);
    const char16_t especiais[] = {0x0000, 0x0001, 0xFFFF, 0xD800, 0xDBFF, 0xDFFF};
    for (int rodada = 0; rodada < 500; ++rodada) {
        QString texto;
        const int n = comprimento(gerador);
        for (int i = 0; i < n; ++i) {
            // About one unit in four comes from the special list, so wrap-around values and lone
            // surrogates turn up often. A shift that treated surrogate pairs as one character
            // would break here.
            const bool usaEspecial = unidade(gerador) % 4 == 0;
            texto.append(
                QChar(static_cast<char16_t>(usaEspecial ? especiais[especial(gerador)] : unidade(gerador))));
        }
        ASSERT_EQ(cript(texto).size(), texto.size());
        // Both orders are checked, since each function must be the exact inverse of the other on
        // arbitrary units, not just on text that one of them produced.
        ASSERT_EQ(deCript(cript(texto)), texto);
        ASSERT_EQ(cript(deCript(texto)), texto);
    }
}

TEST(PositionalShift, DirectionCharacter) {
    for (const char16_t direcao : {u'C', u'c'}) EXPECT_EQ(criptografia("abc", QChar(direcao)), "^_a");
    // Upper and lower case C select cript; the other characters tried select deCript, even ç and
    // Ĉ, so the comparison must not fold accents or look at part of the unit.
    for (const char16_t direcao : {u'D', u'x', u'\0', u'\u00E7', u'\u0108'}) {
        EXPECT_EQ(criptografia("abc", QChar(direcao)), "dee");
    }
}

QString imprimivelAleatorio(std::mt19937 &gerador, int n) {
    // 33 to 126 is the printable ASCII range without the space, which the table scrambler can
    // carry.
    std::uniform_int_distribution<int> codigo(33, 126);
    QString texto;
    for (int i = 0; i < n; ++i) texto.append(QChar(static_cast<char16_t>(codigo(gerador))));
    return texto;
}

TEST(TableScrambler, RoundTripsEveryLengthFrom1To40) {
    const TabelasEmbaralhador &tabelas = tabelasPadrao();
    std::mt19937 gerador(2024);
    for (int n = 1; n <= kComprimentoMaximo; ++n) {
        for (int rodada = 0; rodada < 5; ++rodada) {
            const QString texto = imprimivelAleatorio(gerador, n);
            const QString forma = criptografa(texto, tabelas);
            // The size is asserted before the last character is read, so a wrong form stops the
            // test there.
            ASSERT_EQ(forma.size(), kTamanhoEmbaralhado);
            // The length is stored as a character of its own alphabet: a text of 10 characters
            // ends in the one at index 9.
            EXPECT_EQ(forma.back(), tabelas.alfabetoComprimento.at(n - 1));
            EXPECT_EQ(decriptografa(forma, tabelas), texto) << n;
        }
    }
}

TEST(TableScrambler, FillerVariesButPayloadAndLengthStay) {
    const TabelasEmbaralhador &tabelas = tabelasPadrao();
    const QString texto = "Senha#2024";
    const QString a = criptografa(texto, tabelas);
    const QString b = criptografa(texto, tabelas);
    QSet<int> carga;
    // Table positions count from 1, hence the minus 1 when they index the form below. A text of 10
    // characters uses the 10 lowest-ranked positions; the remaining ones hold filler.
    for (int r = 1; r <= texto.size(); ++r) carga.insert(tabelas.posicoes[r - 1]);
    int diferentes = 0;
    for (int p = 1; p <= kTamanhoEmbaralhado; ++p) {
        if (carga.contains(p) || p == kTamanhoEmbaralhado) {
            EXPECT_EQ(a.at(p - 1), b.at(p - 1)) << p;
        } else {
            // Two filler characters may agree by chance, so differences are counted over the whole
            // form and just one is required.
            diferentes += a.at(p - 1) != b.at(p - 1);
            const char16_t c = a.at(p - 1).unicode();
            EXPECT_TRUE(c >= 33 && c <= 127) << p;
        }
    }
    EXPECT_GT(diferentes, 0);
    // The last plain character sits at the payload position of rank 1.
    const int classeDoUltimo = static_cast<int>(tabelas.ordem.indexOf(texto.back())) + 1;
    // The character's place in the order table selects the substitute at the same place in the
    // substitution alphabet. Classes count from 1, so 1 is added above and taken off again here.
    EXPECT_EQ(a.at(tabelas.posicoes[0] - 1), tabelas.alfabetoSubstituicao.at(classeDoUltimo - 1));
}

TEST(TableScrambler, EmptyTextScramblesToAFormThatUnscramblesEmpty) {
    const QString forma = criptografa("", tabelasPadrao());
    ASSERT_EQ(forma.size(), kTamanhoEmbaralhado);
    // Length 0 has no entry in the length alphabet, so the form must end in a character outside
    // it, which unscrambling then reads as no text.
    EXPECT_FALSE(tabelasPadrao().alfabetoComprimento.contains(forma.back()));
    EXPECT_EQ(decriptografa(forma, tabelasPadrao()), "");
}

TEST(TableScrambler, RefusesWhatItCannotCarry) {
    // The rows cover one character too many, blanks, control characters and units beyond ASCII.
    // The check has to look at the full 16-bit unit: U+0141 cut to its low byte is 0x41, a valid
    // letter.
    const QString rejeitados[] = {
        QString(41, QChar(u'a')), "com espaço",       "tab\there",
        unidades({u'a', 0x0000}), unidades({0x007F}), unidades({0x00E9}),  // é
        unidades({0x0141}),                                                // its low byte would read as "A"
    };
    for (const QString &texto : rejeitados) {
        EXPECT_THROW(criptografa(texto, tabelasPadrao()), rtl::EConvertError) << texto.toStdString();
    }
    try {
        criptografa("abc def", tabelasPadrao());
        FAIL();
    } catch (const rtl::EConvertError &erro) {
        // The message names the position, never the text (it is a password).
        const QString mensagem = rtl::errorText(erro);
        // Positions in the message count from 1: the blank in "abc def" follows three letters, so
        // it is reported as 4.
        EXPECT_TRUE(mensagem.contains("4")) << mensagem.toStdString();
        EXPECT_FALSE(mensagem.contains("abc")) << mensagem.toStdString();
    }
}

TEST(TableScrambler, UnscramblingAnythingElseGivesEmpty) {
    const TabelasEmbaralhador &tabelas = tabelasPadrao();
    const QString forma = criptografa("abcdef", tabelas);
    EXPECT_EQ(decriptografa("", tabelas), "");
    // One character short and one too long are both refused; the size has to match exactly.
    EXPECT_EQ(decriptografa(forma.left(254), tabelas), "");
    EXPECT_EQ(decriptografa(forma + "x", tabelas), "");

    // A length character outside the length alphabet.
    QString semComprimento = forma;
    // The length alphabet has 40 of the 94 printable codes, so this search finds an unused one.
    for (char16_t c = 33; c <= 126; ++c) {
        if (!tabelas.alfabetoComprimento.contains(QChar(c))) {
            semComprimento[kTamanhoEmbaralhado - 1] = QChar(c);
            break;
        }
    }
    EXPECT_EQ(decriptografa(semComprimento, tabelas), "");

    // A payload character outside the substitution alphabet.
    QString cargaRuim = forma;
    // Position of rank 1 carries payload for any text that is not empty, so the damage hits a
    // character that is really read and not filler.
    cargaRuim[tabelas.posicoes[0] - 1] = QChar(u'\u00FF');
    ASSERT_FALSE(tabelas.alfabetoSubstituicao.contains(QChar(u'\u00FF')));
    EXPECT_EQ(decriptografa(cargaRuim, tabelas), "");
}

// Our default tables never change: a form made with them (here by a separate implementation of the
// algorithm) must unscramble the same forever.
TEST(TableScrambler, DefaultTablesArePinned) {
    // Only unscrambling can be pinned to a literal, because random filler makes each scrambled
    // form different.
    const QString forma = QString::fromLatin1(
        "+#h;CQm3=_P}R%i60,(2C9^:vvpeR/6um>m1$&Xr)zLr@=:dOA;I@(p~>sK-''sCOaxi0}CtcGL>OX4`"
        "6sCNZ..N|Y)}a4Sqdz|'UVq%mF;qpx6wgbqriw/%`4LVb^iIp.-JhA+^sX+Nf6T3yJVT:iXfJBO($@M:"
        "QI7.-^rIJ7z,Txu@mJ-aJ!9=LnQ8eq:O-=Kmh{}JZ'/bx_WmHlgMRldnrEnY|>3F=Z1Pgn4%-'z`rBiw"
        "X>28}u[@*:UJ^rJ");
    ASSERT_EQ(forma.size(), kTamanhoEmbaralhado);
    EXPECT_EQ(decriptografa(forma, tabelasPadrao()), "Senha#2024");
}

}  // namespace
}  // namespace qxs::utility
