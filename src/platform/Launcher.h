#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace plinder {

// Starts another program from a command line and forgets it.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // False when the command names no program that can be run.
    virtual bool Start(const QString &commandLine) = 0;
};

// Opens a link with the desktop's handler for its kind: the browser, the
// mail program, the file's own program.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False when nothing could open it.
    virtual bool OpenUrl(const QUrl &url) = 0;
};

// The real one: QDesktopServices.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool OpenUrl(const QUrl &url) override;
};

// A command line taken apart: what to run and what to hand it.
struct CommandLine {
    QString program;
    QStringList arguments;
};

// A command line that is as a whole the path of a file is that file with no
// arguments; any other is split into the program and its arguments (double
// quotes group words; three double quotes stand for one). Nothing when it
// names no program at all.
std::optional<CommandLine> SplitCommandLine(const QString &commandLine);

// The real one: starts what SplitCommandLine makes of the text as a detached
// process with exactly those arguments. No shell ever sees the text, so
// whatever a registry value holds cannot make more of it than one program
// run with arguments.
class DetachedLauncher final : public ProcessLauncher {
public:
    bool Start(const QString &commandLine) override;
};

// The command line that runs `program` with no arguments, quoted so that
// spaces in the path stay part of it.
QString QuotedCommandLine(const QString &program);

// True when `path` names an ordinary file: a regular file (or a link to one),
// not a folder, not hidden (a name beginning with "." on Unix; the hidden or
// system attribute on Windows).
bool IsOrdinaryFile(const QString &path);

} // namespace plinder
