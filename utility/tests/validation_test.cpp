/*
 * Pins down the text validators by table cases, a randomised comparison and recorded dialogs.
 * Random strings go through both retiraStrings and a slow reference routine, and the two results
 * must agree. The dialog tests share a fixture whose hook stores each message and answers OK, so a
 * rejected input can be checked by its text as well as by its return value.
 */
#include "utility/validation.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <random>

#include "rtl/text.h"
#include "utility/dialogs.h"

namespace qxs::utility {
namespace {

TEST(IsNumber, TestsCharactersOnly) {
    struct Caso {
        QString texto;
        bool esperado;
    };
    // A true result does not promise a convertible number: "-", "--1" and "1-" pass, while
    // separators alone, inner spaces and a plus sign fail.
    const Caso casos[] = {
        {"", false},       {"   ", false},     {",", false},
        {".", false},      {",.,", false},     {"1.234,56", true},
        {"-15", true},     {"-", true},        {"--1", true},
        {"1-", true},      {"1 2", false},     {"+1", false},
        {"1e5", false},    {" \t12\t ", true}, {"\u0661\u0662", false},  // Arabic-Indic digits
        {"\uFF11", false},                                               // full-width one
        {"12a", false},    {"0", true},        {"\u00A012", false},      // a no-break space is not trimmed
    };
    for (const Caso &caso : casos) EXPECT_EQ(isNumber(caso.texto), caso.esperado) << caso.texto.toStdString();
}

TEST(NumStr, CountsCodeUnitsExactly) {
    EXPECT_EQ(numStr("a,b,,c", ','), 3);
    EXPECT_EQ(numStr(",", ','), 1);
    EXPECT_EQ(numStr("", ','), 0);
    EXPECT_EQ(numStr("aAaA", 'A'), 2);
    EXPECT_EQ(numStr("A", 'a'), 0);
    // The explicit length keeps the three null characters in the string, so they count like any
    // other character.
    EXPECT_EQ(numStr(QString(3, QChar(u'\0')), QChar(u'\0')), 3);
}

// Deleting the first occurrence while there is one, as the routine is defined.
QString retiraReferencia(const QString &peca, QString texto) {
    if (peca.isEmpty()) return texto;
    // Each search restarts at the beginning, so pieces joined by a deletion are found too: "aabb"
    // without "ab" becomes "ab", then "". Positions start at 1, and 0 ends the loop.
    for (int p = rtl::pos(peca, texto); p > 0; p = rtl::pos(peca, texto))
        rtl::deleteText(texto, p, peca.size());
    return texto;
}

TEST(RetiraStrings, RemovesEveryOccurrenceAlsoTheOnesItBringsTogether) {
    EXPECT_EQ(retiraStrings(",", "1,234,5"), "12345");
    EXPECT_EQ(retiraStrings("ab", "aabb"), "");
    // The leftmost match goes first, leaving "ba"; taking the right one would leave "ab".
    EXPECT_EQ(retiraStrings("aba", "ababa"), "ba");
    EXPECT_EQ(retiraStrings("", "abc"), "abc");
    EXPECT_EQ(retiraStrings("x", ""), "");
    EXPECT_EQ(retiraStrings("A", "aA"), "a");
}

TEST(RetiraStrings, EqualsDeletingTheFirstOccurrenceRepeatedly) {
    // The fixed seed makes a failing round repeatable.
    std::mt19937 gerador(7);
    // Three letters and pieces of one to four characters make matches, overlaps and rejoined
    // pieces frequent.
    std::uniform_int_distribution<int> letra(0, 2);
    std::uniform_int_distribution<int> comprimento(0, 30);
    std::uniform_int_distribution<int> comprimentoPeca(1, 4);
    const auto aleatorio = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i) s.append(QChar(u'a' + letra(gerador)));
        return s;
    };
    for (int rodada = 0; rodada < 3000; ++rodada) {
        const QString peca = aleatorio(comprimentoPeca(gerador));
        const QString texto = aleatorio(comprimento(gerador));
        ASSERT_EQ(retiraStrings(peca, texto), retiraReferencia(peca, texto))
            << peca.toStdString() << " / " << texto.toStdString();
    }
}

class DialogosGravados : public ::testing::Test {
protected:
    // Declared before the hook that appends to it, so it is built first and destroyed last.
    QStringList textos;
    ApresentadorTemporario gancho{[this](const Dialogo &dialogo) {
        textos << dialogo.texto;
        EXPECT_EQ(dialogo.tipo, TipoDialogo::Informacao);
        EXPECT_EQ(dialogo.botoes, BotaoOk);
        return BotaoOk;
    }};
};

TEST_F(DialogosGravados, DataValida) {
    EXPECT_TRUE(dataValida(""));
    EXPECT_TRUE(dataValida("29/02/2024"));
    EXPECT_TRUE(textos.isEmpty());
    EXPECT_FALSE(dataValida("31/02/2024"));
    EXPECT_EQ(textos, QStringList{"Data Inválida !"});
    // A single space is not treated as the accepted empty text. The list accumulates, hence two
    // messages.
    EXPECT_FALSE(dataValida(" "));
    EXPECT_EQ(textos.size(), 2);
}

TEST_F(DialogosGravados, NumeroValido) {
    EXPECT_TRUE(numeroValido("12"));
    EXPECT_TRUE(textos.isEmpty());
    EXPECT_FALSE(numeroValido("12a"));
    EXPECT_EQ(textos, QStringList{"Número Inválido !"});
}

TEST(IsDateIsTime, ReadWithTheFormatSettingsAndNeverRaise) {
    // Empty text fails here, although dataValida accepts it.
    EXPECT_FALSE(isDate(""));
    EXPECT_TRUE(isDate("31/12/2024"));
    EXPECT_TRUE(isDate("1/2/24"));
    EXPECT_FALSE(isDate("2024-12-31"));
    EXPECT_FALSE(isDate("31/02/2024"));
    EXPECT_TRUE(isTime("23:59"));
    EXPECT_TRUE(isTime("23:59:58"));
    EXPECT_FALSE(isTime("24:00"));
    EXPECT_FALSE(isTime("ab"));
    EXPECT_FALSE(isTime(""));
}

}  // namespace
}  // namespace qxs::utility
