/*
 * Runs a program with no shell and waits for it, turning each way it can end into a ProcessResult.
 * A start failure, a timeout or a crash leaves exitCode at -1 and explains itself in failure,
 * while a normal exit records the code. Both channels are read after the wait unless the program
 * never started.
 */
#include "TestProcess.h"

#include <QProcess>

namespace plinder::test {

ProcessResult runProcess(const QString &program, const QStringList &args, const ProcessOptions &options)
{
    QProcess p;
    if (options.environment)
        p.setProcessEnvironment(*options.environment);
    if (!options.workingDirectory.isEmpty())
        p.setWorkingDirectory(options.workingDirectory);
    if (options.mergeChannels)
        p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);

    ProcessResult result;
    if (!p.waitForFinished(options.timeoutMs)) {
        // waitForFinished also returns false when the program never started; NotRunning tells that
        // apart from a timeout.
        if (p.state() == QProcess::NotRunning) {
            result.failure = QStringLiteral("%1 did not start: %2").arg(program, p.errorString());
            return result;
        }
        // Never left behind to outlive the test.
        p.kill();
        // Bounded wait so the killed process is reaped before its output is read.
        p.waitForFinished(5000);
        result.failure = QStringLiteral("%1 did not finish within %2 ms").arg(program).arg(options.timeoutMs);
    } else if (p.exitStatus() != QProcess::NormalExit) {
        result.failure = QStringLiteral("%1 crashed").arg(program);
    } else {
        result.exitCode = p.exitCode();
    }
    result.out = p.readAllStandardOutput();
    result.err = p.readAllStandardError();
    return result;
}

} // namespace plinder::test
