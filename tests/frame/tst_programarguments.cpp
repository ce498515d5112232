// The command line: what the parser makes of the arguments, what the real
// program prints without a display, and the files it names opening at
// start-up as File > Open opens them.
#include "AppFixture.h"
#include "TestFiles.h"
#include "TestProcess.h"

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "frame/ProgramArguments.h"
#include "frame/frmMain.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>

using namespace plinder;
using namespace plinder::test;

namespace {
// Working directory handed to the parser; relative names are resolved against it as text, e.g.
// "b.cfg" becomes "/work/dir/b.cfg" and "../c.cfg" is folded to "/work/c.cfg".
const QString kWorkDir = QStringLiteral("/work/dir");
} // namespace

// Each test slot has a _data partner whose rows it runs once apiece, reading the columns back with
// QFETCH in the order they were added.
class tst_ProgramArguments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void programWithoutDisplay_data();
    void programWithoutDisplay();
    void openFiles_data();
    void openFiles();
};

void tst_ProgramArguments::parse_data()
{
    using Action = ProgramArguments::Action;
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("no files") << QStringList{} << Action::Run << QStringList{};
    QTest::newRow("relative, absolute and parent paths in order")
        << QStringList{QStringLiteral("b.cfg"), QStringLiteral("/etc/app.cfg"), QStringLiteral("../c.cfg")} << Action::Run
        << QStringList{QStringLiteral("/work/dir/b.cfg"), QStringLiteral("/etc/app.cfg"), QStringLiteral("/work/c.cfg")};
    // Qt's options, with their values ("-platform xcb", "-style fusion") and the flag "-reverse",
    // must be neither files nor a failure; only "a.cfg" is left as a file.
    QTest::newRow("Qt's own options are left to Qt")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("-style"), QStringLiteral("fusion"),
                       QStringLiteral("a.cfg"), QStringLiteral("-reverse")}
        << Action::Run << QStringList{QStringLiteral("/work/dir/a.cfg")};
    // "--" ends option parsing, so "-odd.cfg" is taken as a file name rather than an unknown short
    // option.
    QTest::newRow("a file named like an option, after --")
        << QStringList{QStringLiteral("--"), QStringLiteral("-odd.cfg")} << Action::Run
        << QStringList{QStringLiteral("/work/dir/-odd.cfg")};
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << Action::ShowHelp << QStringList{};
    // Help wins over any files given beside it, and the file list comes back empty.
    QTest::newRow("-h beside a file") << QStringList{QStringLiteral("a.cfg"), QStringLiteral("-h")} << Action::ShowHelp
                                      << QStringList{};
    QTest::newRow("--help-all") << QStringList{QStringLiteral("--help-all")} << Action::ShowHelp << QStringList{};
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << Action::ShowVersion << QStringList{};
    QTest::newRow("-v") << QStringList{QStringLiteral("-v")} << Action::ShowVersion << QStringList{};
    // An unknown option fails the whole command line; a file after it is dropped too.
    QTest::newRow("unknown long option") << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("a.cfg")}
                                         << Action::Fail << QStringList{};
    QTest::newRow("unknown short option") << QStringList{QStringLiteral("-x")} << Action::Fail << QStringList{};
    // A Qt option that takes a value fails when the value is absent, instead of being passed over.
    QTest::newRow("Qt option without its value") << QStringList{QStringLiteral("-platform")} << Action::Fail
                                                 << QStringList{};
}

void tst_ProgramArguments::parse()
{
    QFETCH(QStringList, arguments);
    QFETCH(ProgramArguments::Action, action);
    QFETCH(QStringList, files);

    // The parser expects the program name first, as in argv, so it is put in front of the row's
    // arguments.
    const ProgramArguments result = ParseProgramArguments(QStringList{QStringLiteral("Plinder")} + arguments, kWorkDir);
    QCOMPARE(result.action, action);
    QCOMPARE(result.files, files);
    switch (action) {
    case ProgramArguments::Action::Run: QVERIFY(result.text.isEmpty()); break;
    case ProgramArguments::Action::ShowVersion: QCOMPARE(result.text, QStringLiteral("Plinder 1.0.0\n")); break;
    case ProgramArguments::Action::ShowHelp:
        QVERIFY2(result.text.contains(QLatin1String("--version")), qPrintable(result.text));
        QVERIFY2(result.text.contains(QLatin1String("[FILE...]")), qPrintable(result.text));
        // Help lists the program's own options but must not show Qt's, such as -platform.
        QVERIFY2(!result.text.contains(QLatin1String("platform")), qPrintable(result.text));
        break;
    // Each Fail row puts the bad option first, and the check strips its leading dashes:
    // "--frobnicate" has its last '-' at index 1, so "frobnicate" is looked for; "-platform" gives
    // "platform"; "-x" gives "x".
    case ProgramArguments::Action::Fail:
        // The message names the offending option.
        QVERIFY2(result.text.contains(arguments.first().mid(arguments.first().lastIndexOf(QLatin1Char('-')) + 1)),
                 qPrintable(result.text));
        break;
    }
}

void tst_ProgramArguments::programWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // a regular expression
    QTest::addColumn<QString>("err");

    // Anchored at both ends, so the version line must be the whole of standard output.
    QTest::newRow("--version") << QStringList{QStringLiteral("--version")} << QStringLiteral("C.UTF-8") << 0
                               << QStringLiteral("^Plinder 1\\.0\\.0\\n$") << QStringLiteral("^$");
    QTest::newRow("--help") << QStringList{QStringLiteral("--help")} << QStringLiteral("C.UTF-8") << 0
                            << QStringLiteral("Usage: .*Plinder.*\\[FILE\\.\\.\\.\\].*--version")
                            << QStringLiteral("^$");
    // LANG alone, with the overriding variables removed below, picks the German help text.
    QTest::newRow("--help in German") << QStringList{QStringLiteral("--help")} << QStringLiteral("de_DE.UTF-8") << 0
                                      << QStringLiteral("Bearbeitet Konfigurationsdateien\\.") << QStringLiteral("^$");
    // An unknown option exits with 1, prints nothing on standard output and names the option on
    // standard error.
    QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << QStringLiteral("C.UTF-8") << 1
                                    << QStringLiteral("^$") << QStringLiteral("frobnicate");
}

// The real program, with no display to open a window on: it must answer and
// end, not fail to reach a window system.
void tst_ProgramArguments::programWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, lang);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);

    // The built program is located through PLINDER_PROGRAM; without it the test fails at once
    // instead of running something else.
    const QString program = qEnvironmentVariable("PLINDER_PROGRAM");
    QVERIFY2(QFile::exists(program), "PLINDER_PROGRAM names no program");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing the display variables leaves Qt no window system to reach; LANGUAGE, LC_ALL and
    // LC_MESSAGES are removed because they would take precedence over LANG.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("LANG"), lang);
    ProcessOptions options;
    options.environment = env;
    const ProcessResult run = runProcess(program, arguments, options);
    QVERIFY2(run.failure.isEmpty(), qPrintable(run.failure));
    const QString stdOut = QString::fromUtf8(run.out);
    const QString stdErr = QString::fromUtf8(run.err);
    QCOMPARE(run.exitCode, exitCode);
    // DotMatchesEverythingOption lets ".*" in the help pattern cross line breaks.
    QVERIFY2(QRegularExpression(out, QRegularExpression::DotMatchesEverythingOption).match(stdOut).hasMatch(),
             qPrintable(stdOut));
    QVERIFY2(QRegularExpression(err, QRegularExpression::DotMatchesEverythingOption).match(stdErr).hasMatch(),
             qPrintable(stdErr));
}

// Captions list the windows in order; a failed open leaves its window untitled, so it keeps
// "Document N" with N its position, e.g. "missing" second gives "Document 2".
void tst_ProgramArguments::openFiles_data()
{
    // Files by name: "rtf" and "plain" exist, "missing" does not, "folder"
    // is a folder. Captions: a file's name stands for its path.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("failed");

    // The first file fills the window that already exists instead of opening a second one.
    QTest::newRow("one file into Document 1") << QStringList{QStringLiteral("plain")}
                                              << QStringList{QStringLiteral("plain")} << QStringList{};
    QTest::newRow("each next one into a new window, in order")
        << QStringList{QStringLiteral("rtf"), QStringLiteral("plain")} << QStringList{QStringLiteral("rtf"), QStringLiteral("plain")}
        << QStringList{};
    QTest::newRow("a missing file in the middle")
        << QStringList{QStringLiteral("plain"), QStringLiteral("missing"), QStringLiteral("rtf")}
        << QStringList{QStringLiteral("plain"), QStringLiteral("Document 2"), QStringLiteral("rtf")}
        << QStringList{QStringLiteral("missing: not found")};
    // A failed first open still takes Document 1, so "plain" goes into a new second window.
    QTest::newRow("the first one missing")
        << QStringList{QStringLiteral("missing"), QStringLiteral("plain")}
        << QStringList{QStringLiteral("Document 1"), QStringLiteral("plain")} << QStringList{QStringLiteral("missing: not found")};
    QTest::newRow("a folder and a missing file")
        << QStringList{QStringLiteral("folder"), QStringLiteral("missing")}
        << QStringList{QStringLiteral("Document 1"), QStringLiteral("Document 2")}
        << QStringList{QStringLiteral("folder: is a folder"), QStringLiteral("missing: not found")};
}

void tst_ProgramArguments::openFiles()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, failed);

    AppFixture app;
    const QDir dir(app.dir.path());
    // The RTF file must come out as its plain text "bold text" (see texts), showing it is read as
    // RTF, not as raw markup.
    QVERIFY(test::writeFile(dir.filePath(QStringLiteral("rtf")), "{\\rtf1\\ansi {\\b bold} text\\par}"));
    QVERIFY(test::writeFile(dir.filePath(QStringLiteral("plain")), "key=value\n"));
    QVERIFY(dir.mkdir(QStringLiteral("folder")));
    const QMap<QString, QString> texts{{QStringLiteral("rtf"), QStringLiteral("bold text")},
                                       {QStringLiteral("plain"), QStringLiteral("key=value\n")}};

    QStringList paths;
    for (const QString &name : names)
        paths << dir.filePath(name);
    app.main()->OpenFiles(paths);

    const QList<frmDocument *> documents = app.main()->documents();
    QCOMPARE(documents.size(), captions.size());
    for (qsizetype i = 0; i < captions.size(); ++i) {
        // Only names that are keys in texts are files; a "Document N" caption is compared as it
        // stands.
        const bool isFile = texts.contains(captions[i]);
        QCOMPARE(documents[i]->Caption(), isFile ? dir.filePath(captions[i]) : captions[i]);
        if (isFile)
            QCOMPARE(documents[i]->rtfText->toPlainText(), texts[captions[i]]);
    }
    // The last window is active afterwards, even when its own open failed, as in the
    // folder-and-missing row.
    QCOMPARE(app.active(), documents.last());

    // One message per failure, as File > Open words it.
    QStringList expected;
    // Each failed entry is appended to the folder path as one string, e.g. "missing: not found"
    // expects "Cannot open <dir>/missing: not found".
    for (const QString &f : failed)
        expected << QStringLiteral("Cannot open ") + dir.filePath(f);
    QCOMPARE(app.messages.shown, expected);
    // Opening a missing file must not create it on disk.
    QVERIFY2(!QFile::exists(dir.filePath(QStringLiteral("missing"))), "a missing file was created");
}

// The .moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(tst_ProgramArguments)
#include "tst_programarguments.moc"
