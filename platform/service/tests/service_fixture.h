#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "service/service_state.h"
#include "testsupport/temp_dir.h"

namespace qxs::service {

struct SvcRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// A program folder holding a copy of the test service under a name of this test's own (so that killing by
// image name reaches nothing else on the machine) and qxs-svc beside it, as programs are installed.
class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Another program folder with a copy of the same program, serving under another service name.
    QString addCopy(const QString &folder, const QString &serviceName);

    // Runs qxs-svc with the arguments and waits for it.
    SvcRun svc(const QStringList &arguments) const;
    // Runs the service program itself (e.g. with /install) and waits for it.
    SvcRun program(const QString &path, const QStringList &arguments) const;

    ServiceStateFiles files() const { return ServiceStateFiles(name_); }
    QStringList events() const;
    // Waits (up to 20 s) for the condition.
    static bool eventually(const std::function<bool()> &condition);

    qxs::testing::TempDir dir_;
    QString name_;   // the service name and the program's file name
    QString image_;  // the program's path
};

}  // namespace qxs::service
