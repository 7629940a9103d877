#include <gtest/gtest.h>

#include "rtl/text.h"

using namespace qxs::rtl;

TEST(TextTest, PosIsOneBasedAndZeroForEmptyPattern) {
    EXPECT_EQ(pos(QStringLiteral("b"), QStringLiteral("abc")), 2);
    EXPECT_EQ(pos(QString(), QStringLiteral("abc")), 0);
}
