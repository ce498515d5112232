#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QStringList>

namespace plinder {

// What the program's arguments ask for: run and open files, or print help,
// the version or an error and end without a window.
struct ProgramArguments {
    Q_DECLARE_TR_FUNCTIONS(plinder::ProgramArguments)
public:
    enum class Action { Run, ShowHelp, ShowVersion, Fail };
    Action action = Action::Run;
    // The files to open, in order, as absolute paths.
    QStringList files;
    // What to print: help and version go to standard output, an error to
    // standard error.
    QString text;
};

// Reads the arguments (the program first). Qt's own window-system options,
// such as -platform, are accepted and left to the application object.
// Needs a QCoreApplication for the help text's program name.
ProgramArguments ParseProgramArguments(const QStringList &arguments, const QString &workingDirectory = QDir::currentPath());

// Prints what the arguments asked to print and returns the exit code.
int FinishWithoutWindow(const ProgramArguments &arguments);

} // namespace plinder
