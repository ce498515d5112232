#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <optional>

namespace plinder::test {

// How to run a program of the test's own choosing.
struct ProcessOptions {
    std::optional<QProcessEnvironment> environment; // the test's own when unset
    QString workingDirectory;                         // the test's own when empty
    int timeoutMs = 60000;                            // then it is killed
    bool mergeChannels = false;                       // stderr into out
};

// What it did.
struct ProcessResult {
    int exitCode = -1; // -1 when it did not start, crashed or ran out of time
    QByteArray out;
    QByteArray err;
    QString failure; // why it did not run to its end; empty when it did

    bool succeeded() const { return exitCode == 0; }
};

// Runs the program with exactly these arguments (no shell) and waits for it.
ProcessResult runProcess(const QString &program, const QStringList &args, const ProcessOptions &options = {});

} // namespace plinder::test
