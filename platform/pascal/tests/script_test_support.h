#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <vector>

#include "pascal/program.h"

namespace qxs::pascal::testing {

// A unit of the given declarations, written as the callers write theirs.
inline QString unitText(const QString &declarations) {
    return QStringLiteral("Unit QxCQorvPascal;\r\n\r\n") + declarations + QStringLiteral("\r\n\r\nend.\r\n");
}

inline Program compileUnit(const QString &declarations, const Limits &limits = {}) {
    return Program::compile(unitText(declarations), limits);
}

inline std::vector<Value> textArgs(const QStringList &args) {
    return std::vector<Value>(args.cbegin(), args.cend());
}

// One row of a conformance table: a unit, the function to call with text arguments and the result as text.
struct CallCase {
    const char *title;
    const char *declarations;
    const char *function;
    QStringList args;
    const char *expected;
};

inline void runCases(const std::vector<CallCase> &cases) {
    for (const CallCase &c : cases) {
        SCOPED_TRACE(c.title);
        try {
            Program p = compileUnit(QString::fromUtf8(c.declarations));
            EXPECT_EQ(p.call(QString::fromLatin1(c.function), textArgs(c.args)).toString(),
                      QString::fromUtf8(c.expected));
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// One row of a table of calls that must fail with the error class.
struct ErrorCase {
    const char *title;
    const char *declarations;
    const char *function;
    QStringList args;
    const char *errorClass;
};

inline void runErrorCases(const std::vector<ErrorCase> &cases) {
    for (const ErrorCase &c : cases) {
        SCOPED_TRACE(c.title);
        Program p = compileUnit(QString::fromUtf8(c.declarations));
        try {
            Value v = p.call(QString::fromLatin1(c.function), textArgs(c.args));
            ADD_FAILURE() << "no error, result " << v.toString().toStdString();
        } catch (const RuntimeError &e) {
            EXPECT_EQ(e.className(), QString::fromLatin1(c.errorClass)) << e.what();
        }
    }
}

}  // namespace qxs::pascal::testing
