// The quantity reader and the amount writer of the workshop orders.
#include <gtest/gtest.h>

#include "collector/workshop_numbers.h"

namespace qxs::collector {
namespace {

TEST(QuantidadeTest, ReadsDotOrCommaWhateverTheFormatSettings) {
    // Text that can't be read as a whole gives 0 and no error, so a caller can't tell it from a
    // real zero. One separator at most is taken: "1,000.5" has two and is refused, not read as a
    // thousand.
    const struct {
        const char *texto;
        const char *lido;  // the decimal's text
    } casos[] = {
        {"1.5", "1.5"},
        {"1,5", "1.5"},
        {" 2 ", "2"},
        {"\t150\r\n", "150"},
        {"-3", "-3"},
        {"+0,25", "0.25"},
        {".5", "0.5"},
        {"7.", "7"},
        {"007", "7"},
        {"", "0"},
        {"abc", "0"},
        {"1.2.3", "0"},
        {"1,000.5", "0"},
        {"1 5", "0"},
        {"1e3", "0"},
        {"-", "0"},
        {".", "0"},
        {"12a", "0"},
        {"1234567890123456789", "0"},  // more than 18 digits
    };
    // The quotes in the message make blanks and line breaks of a failing text visible.
    for (const auto &caso : casos)
        EXPECT_EQ(LeQuantidade(caso.texto).toString().toStdString(), caso.lido) << '"' << caso.texto << '"';
}

TEST(QuantidadeTest, AmountsHaveTwoDecimalsAndAPoint) {
    // A value is its digits and its scale: {131025, 3} is 131.025 and rounds to 131.03. Halves go
    // away from zero, so {-5, 3}, which is -0.005, gives -0.01, while 19.9949 stays at 19.99.
    const struct {
        db::Decimal valor;
        const char *texto;
    } casos[] = {
        {{12345, 1}, "1234.50"}, {{131025, 3}, "131.03"}, {{0, 0}, "0.00"},
        {{-5, 3}, "-0.01"},      {{7, 0}, "7.00"},        {{199949, 4}, "19.99"},
    };
    for (const auto &caso : casos) EXPECT_EQ(FormataValor(caso.valor).toStdString(), caso.texto);
}

}  // namespace
}  // namespace qxs::collector
