/*
 * Turns a command line into a program with its arguments and starts it detached, opens links
 * through the desktop, quotes a program path into a command line, and tells ordinary files from
 * hidden or system ones.
 */
#include "platform/Launcher.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace plinder {

std::optional<CommandLine> SplitCommandLine(const QString &commandLine)
{
    // A path with spaces and no quotes (as installers often register it)
    // still names one program when the whole text is a file.
    if (QFileInfo(commandLine).isFile())
        return CommandLine{commandLine, {}};
    // Split the way QProcess does it: double quotes group words and three double quotes give one
    // literal quote; text of only spaces gives an empty list.
    QStringList arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty())
        return std::nullopt;
    const QString program = arguments.takeFirst();
    return CommandLine{program, arguments};
}

bool DetachedLauncher::Start(const QString &commandLine)
{
    const std::optional<CommandLine> command = SplitCommandLine(commandLine);
    return command && QProcess::startDetached(command->program, command->arguments);
}

bool DesktopUrlOpener::OpenUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QString QuotedCommandLine(const QString &program)
{
    QString quoted = program;
    // Each quote becomes three, the form SplitCommandLine reads back as one, so the whole path
    // stays a single program.
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool IsOrdinaryFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.isHidden())
        return false;
#ifdef Q_OS_WIN
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t *>(path.utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
        return false;
#endif
    return true;
}

} // namespace plinder
