/*
 * Turns the program's arguments into one ProgramArguments. A parser is set up with help, version,
 * the positional files and Qt's own options hidden from help. The first of a parse failure, a help
 * request or a version request then decides the action and its text; otherwise the action stays
 * Run and the files become absolute, cleaned paths. FinishWithoutWindow prints that text for the
 * other actions and gives the exit code.
 */
#include "frame/ProgramArguments.h"

#include "platform/AppInfo.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace plinder {
namespace {

// The options QGuiApplication and QApplication take out of the arguments
// themselves. Known here so that they are not refused as unknown.
void addQtOptions(QCommandLineParser &parser)
{
    // Registered with a value name, these consume the following word, so in "-platform xcb" the
    // "xcb" is not taken for a file to open.
    static const char *const withValue[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                            "qwindowgeometry", "qwindowicon", "qwindowtitle", "display",
                                            "geometry", "style", "stylesheet", "session", "qmljsdebugger"};
    // Flags take no value, so they are given an empty value name.
    static const char *const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};
    const auto hidden = [&](const char *name, const QString &valueName) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), valueName);
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    };
    for (const char *name : withValue)
        hidden(name, QStringLiteral("value"));
    for (const char *name : flags)
        hidden(name, QString());
}

} // namespace

ProgramArguments ParseProgramArguments(const QStringList &arguments, const QString &workingDirectory)
{
    QCommandLineParser parser;
    // Qt's own options are written with one dash: "-platform xcb".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(ProgramArguments::tr("Edits configuration files."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"), ProgramArguments::tr("Files to open, each in its own document window."),
                                 ProgramArguments::tr("[FILE...]"));
    addQtOptions(parser);

    ProgramArguments result;
    // An unknown option such as "--frobnicate" ends here with the parser's message and a pointer
    // to --help, each ended by a newline.
    if (!parser.parse(arguments)) {
        result.action = ProgramArguments::Action::Fail;
        result.text = parser.errorText() + QLatin1Char('\n')
                      + ProgramArguments::tr("Try '%1 --help' for more information.").arg(ApplicationTitle()) + QLatin1Char('\n');
        return result;
    }
    // --help-all would list Qt's own options as well: the same help here.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.action = ProgramArguments::Action::ShowHelp;
        result.text = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.action = ProgramArguments::Action::ShowVersion;
        result.text = ApplicationTitle() + QLatin1Char(' ') + VersionText(ApplicationVersion()) + QLatin1Char('\n');
        return result;
    }
    // Relative names resolve against workingDirectory and cleanPath folds "." and "..": from
    // "/home/u", "../x.cfg" becomes "/home/x.cfg". Links are left unresolved.
    const QDir base(workingDirectory);
    for (const QString &file : parser.positionalArguments())
        result.files << QDir::cleanPath(base.absoluteFilePath(file));
    return result;
}

// Fail prints to standard error and exits with 1; help and version print to standard output and
// exit with 0. The text is flushed so it is out before the process ends.
int FinishWithoutWindow(const ProgramArguments &arguments)
{
    const bool failed = arguments.action == ProgramArguments::Action::Fail;
    std::fputs(arguments.text.toLocal8Bit().constData(), failed ? stderr : stdout);
    std::fflush(failed ? stderr : stdout);
    return failed ? 1 : 0;
}

} // namespace plinder
