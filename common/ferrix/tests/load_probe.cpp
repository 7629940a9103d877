// A program that uses the collector's wrappers; it prints what the library answers.
#include <cstdio>

#include "common/ferrix_client.h"

int main() {
    const int virgulas = qxs::common::numStr(QStringLiteral("a,b,,c"), QLatin1Char(','));
    const bool numero = qxs::common::isNumber(QStringLiteral("1.234,56"));
    std::printf("%d %d\n", virgulas, numero ? 1 : 0);
    return virgulas == 3 && numero ? 0 : 1;
}
