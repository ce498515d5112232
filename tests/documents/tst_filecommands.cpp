// File > New, Open, Save and Save As against the real editor and codec, with
// the dialogs answered by a script.
#include "AppFixture.h"
#include "TestFiles.h"
#include "TestProcess.h"

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "documents/DocumentFile.h"
#include "frame/frmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMultiMap>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

#include <unistd.h>

using namespace plinder;
using namespace plinder::test;

namespace {

const QString kUnsaved = QStringLiteral("unsaved text");
const QString kOwnFile = QStringLiteral("text of the own file");
const QString kChosenFile = QStringLiteral("text of the chosen file");

// What our reader makes of a file, whatever format it was written in.
QString fileText(const QString &path)
{
    return LoadDocument(path)->toPlainText();
}

QString documentText(frmDocument *document)
{
    return document->rtfText->toPlainText();
}

// Runs a command the way the user does: its menu item, or its toolbar button.
void run(frmMain *main, const QString &command, const QString &via)
{
    // Looks the button up by the command's name and fires its action, as a click would. If there
    // is no such button, QVERIFY2 fails the test, names the command and returns at once.
    if (via == QLatin1String("toolbar")) {
        ToolbarButton *button = main->tbToolBar->Buttons(command);
        QVERIFY2(button, qPrintable(command));
        button->action()->trigger();
        return;
    }
    // Any command other than Open, Save and Save As falls through to the New menu item.
    QAction *item = command == QLatin1String("Open")      ? main->mnuFileOpen
                    : command == QLatin1String("Save")    ? main->mnuFileSave
                    : command == QLatin1String("Save As") ? main->mnuFileSaveAs
                                                          : main->mnuFileNew;
    item->trigger();
}

void closeAllDocuments(frmMain *main)
{
    // Closing only schedules the subwindows for deletion. Sending the posted DeferredDelete events
    // destroys them now, so documents() is already empty when the caller checks it.
    main->mdiArea->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The message names the file and says why.
void verifyFailureMessage(const QStringList &shown, const QString &path, const QString &reason)
{
    // Exactly one message must appear, and it must contain the path. The reason is a
    // case-insensitive regular expression, so alternatives such as "not found|no such file" accept
    // any of the wordings.
    QCOMPARE(shown.size(), 1);
    const QString &message = shown.first();
    QVERIFY2(message.contains(path), qPrintable(message));
    QVERIFY2(QRegularExpression(reason, QRegularExpression::CaseInsensitiveOption).match(message).hasMatch(),
             qPrintable(QStringLiteral("reason /%1/ not in: %2").arg(reason, message)));
}

// A path that cannot be read or written, even by root: "absent" (no such
// file), "missing" (its folder does not exist), "folder" (it is a folder) or "notdir" (a file
// stands where its folder should be).
QString failingPath(const QTemporaryDir &dir, const QString &kind)
{
    // Any kind not listed here is taken as "notdir". In that case a file named "plain" holding "x"
    // is written, and the path is made to run through it.
    if (kind == QLatin1String("absent"))
        return dir.filePath(QStringLiteral("absent.cfg"));
    if (kind == QLatin1String("missing"))
        return dir.filePath(QStringLiteral("gone/file.cfg"));
    if (kind == QLatin1String("folder")) {
        QDir(dir.path()).mkdir(QStringLiteral("folder.cfg"));
        return dir.filePath(QStringLiteral("folder.cfg"));
    }
    writeFile(dir.filePath(QStringLiteral("plain")), "x");
    return dir.filePath(QStringLiteral("plain/inner.cfg"));
}

QStringList entries(const QString &dir)
{
    // Hidden entries are included so that a leftover dot-file would show up. Any entry named
    // "config" is dropped. The list is sorted so that two listings compare equal whatever order
    // the directory gives.
    QStringList list = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    list.removeAll(QStringLiteral("config"));
    list.sort();
    return list;
}

// The half of a test that runs in a child process (as another user, or in a
// mount namespace of its own): one command on a prepared path, reporting
// what the user would have seen on stdout.
int runChildCase(const QString &command, const QString &path, int textLines)
{
    AppFixture app;
    frmDocument *document = app.active();
    // With textLines above zero, the text has that many lines, each kUnsaved repeated 8 times,
    // which is 96 characters. For 20,000 lines that is about 1.9 million characters.
    document->rtfText->setPlainText(textLines > 0 ? QStringList(textLines, kUnsaved.repeated(8)).join(QLatin1Char('\n'))
                                                  : kUnsaved);
    // A titled Save writes to the caption's path without asking. Every other command gets the path
    // as the scripted dialog's answer.
    if (command == QLatin1String("Save"))
        document->setCaption(path);
    else
        app.dialogs.fileAnswers << path;
    run(app.main(), command, QStringLiteral("menu"));
    QTextStream out(stdout);
    // Each report is one line of key, tab and value, which runChild parses back. The text is only
    // echoed for the small default text, and the child exits 0 even when the command failed, since
    // the parent judges the output.
    for (const QString &m : app.messages.shown)
        out << "message\t" << m << '\n';
    out << "caption\t" << app.active()->Caption() << '\n';
    if (textLines == 0)
        out << "text\t" << documentText(app.active()) << '\n';
    return 0;
}

// What a child run showed; lines other than its own report land in `other`.
struct ChildRun {
    // Stays -1 unless the process result provides a code.
    int exitCode = -1;
    QString output;
    QStringList shown;
    QString caption, text;
    // Holds each tab-separated line whose key is not message, caption or text, for example the
    // "after" and "entry" lines that the diskFull script prints. A key can appear more than once.
    QMultiMap<QString, QString> other;
};

ChildRun runChild(const QString &program, const QStringList &args, const QString &command, const QString &path,
                  int textLines = 0)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child reads these three variables in main() and takes the runChildCase branch instead of
    // running the tests.
    env.insert(QStringLiteral("PLINDER_CHILD_COMMAND"), command);
    env.insert(QStringLiteral("PLINDER_CHILD_PATH"), path);
    env.insert(QStringLiteral("PLINDER_CHILD_TEXT_LINES"), QString::number(textLines));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    ProcessOptions options;
    options.environment = env;
    options.workingDirectory = QDir::tempPath();
    const ProcessResult child = runProcess(program, args, options);
    ChildRun run;
    run.exitCode = child.exitCode;
    // Stdout, stderr and the process's failure text are kept together, so that a failed check can
    // print everything the child said.
    run.output = QString::fromUtf8(child.out + child.err) + child.failure;
    for (const QString &line : run.output.split(QLatin1Char('\n'))) {
        // The key is everything before the first tab, and the value is the whole rest, tabs
        // included. Lines without a tab are ignored. A second caption or text line overwrites the
        // first.
        const QString key = line.section(QLatin1Char('\t'), 0, 0), value = line.section(QLatin1Char('\t'), 1);
        if (key == QLatin1String("message"))
            run.shown << value;
        else if (key == QLatin1String("caption"))
            run.caption = value;
        else if (key == QLatin1String("text"))
            run.text = value;
        else if (line.contains(QLatin1Char('\t')))
            run.other.insert(key, value);
    }
    return run;
}

} // namespace

// Each *_data slot fills a table, and QtTest runs the slot of the same name once for each of its
// rows.
class TestFileCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stateTable_data();
    void stateTable();
    void openWithoutDocument_data();
    void openWithoutDocument();
    void saveWithoutDocument_data();
    void saveWithoutDocument();
    void plainConfigurationFile();
    void saveAddsTheExtension_data();
    void saveAddsTheExtension();
    void qtSaveDialogAddsTheExtension();
    void loadFailures_data();
    void loadFailures();
    void saveFailures_data();
    void saveFailures();
    void unprivileged_data();
    void unprivileged();
    void diskFull_data();
    void diskFull();
};

void TestFileCommands::stateTable_data()
{
    QTest::addColumn<QString>("start");   // "untitled", "titled" (own file) or a caption
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("via");     // "menu" or "toolbar"
    QTest::addColumn<bool>("answered");   // a file chosen, else the dialog is cancelled
    QTest::addColumn<QString>("dialog");  // title of the one dialog shown, "" for none
    QTest::addColumn<bool>("titledAfter"); // caption becomes the chosen path
    QTest::addColumn<QString>("written"); // "chosen", "own" or "" (nothing on disk changes)
    QTest::addColumn<bool>("loaded");     // content replaced by the chosen file's

    const QString m = QStringLiteral("menu"), t = QStringLiteral("toolbar");
    const QString untitled = QStringLiteral("untitled"), titled = QStringLiteral("titled");
    const QString open = QStringLiteral("Open"), save = QStringLiteral("Save"), saveAs = QStringLiteral("Save As");
    const QString chosen = QStringLiteral("chosen"), own = QStringLiteral("own"), none;

    // The row "untitled, Save" reads as follows. Save on an untitled document shows the Save
    // dialog and writes the chosen file, yet the caption stays as it was (titledAfter false),
    // unlike Save As.
    QTest::newRow("untitled, Save") << untitled << save << m << true << save << false << chosen << false;
    QTest::newRow("untitled, Save As") << untitled << saveAs << m << true << saveAs << true << chosen << false;
    QTest::newRow("untitled, Open") << untitled << open << m << true << open << true << none << true;
    QTest::newRow("titled, Open") << titled << open << m << true << open << true << none << true;
    // A titled Save asks nothing and writes over its own file.
    QTest::newRow("titled, Save") << titled << save << m << true << QString() << false << own << false;
    QTest::newRow("titled, Save As") << titled << saveAs << m << true << saveAs << true << chosen << false;
    QTest::newRow("untitled, Save cancelled") << untitled << save << m << false << save << false << none << false;
    QTest::newRow("untitled, Save As cancelled")
        << untitled << saveAs << m << false << saveAs << false << none << false;
    QTest::newRow("titled, Save As cancelled") << titled << saveAs << m << false << saveAs << false << none << false;
    QTest::newRow("titled, Open cancelled") << titled << open << m << false << open << false << none << false;
    // A caption that is neither a path from this test nor one of the two keywords is still treated
    // as untitled, so Save asks for a name.
    QTest::newRow("caption Documentary counts as untitled")
        << QStringLiteral("Documentary") << save << m << true << save << false << chosen << false;
    QTest::newRow("toolbar: untitled, Save") << untitled << save << t << true << save << false << chosen << false;
    QTest::newRow("toolbar: titled, Save") << titled << save << t << true << QString() << false << own << false;
    QTest::newRow("toolbar: titled, Open") << titled << open << t << true << open << true << none << true;
    QTest::newRow("toolbar: Open cancelled") << titled << open << t << false << open << false << none << false;
    QTest::newRow("toolbar: Save cancelled") << untitled << save << t << false << save << false << none << false;
}

void TestFileCommands::stateTable()
{
    QFETCH(QString, start);
    QFETCH(QString, command);
    QFETCH(QString, via);
    QFETCH(bool, answered);
    QFETCH(QString, dialog);
    QFETCH(bool, titledAfter);
    QFETCH(QString, written);
    QFETCH(bool, loaded);

    AppFixture app;
    frmDocument *document = app.active();
    QVERIFY(document);
    document->rtfText->setPlainText(kUnsaved);

    // The own file exists in every row, so each row can check whether it was left unchanged.
    const QString own = app.dir.filePath(QStringLiteral("own.cfg"));
    QVERIFY(writeFile(own, kOwnFile.toUtf8()));
    const QByteArray ownBefore = readFile(own);
    if (start == QLatin1String("titled"))
        document->setCaption(own);
    else if (start != QLatin1String("untitled"))
        document->setCaption(start);
    const QString captionBefore = document->Caption();

    // Open gets an existing file; the save commands a new name with no
    // extension, which gets ".cfg".
    const bool opening = command == QLatin1String("Open");
    // For the save commands, the typed name "chosen" has no extension, while the expected file is
    // chosen.cfg. For Open, both are the same existing file.
    const QString typed = app.dir.filePath(opening ? QStringLiteral("chosen.cfg") : QStringLiteral("chosen"));
    const QString chosen = app.dir.filePath(QStringLiteral("chosen.cfg"));
    if (opening)
        QVERIFY(writeFile(chosen, kChosenFile.toUtf8()));
    // Taken after chosen.cfg is written for Open, so an Open that leaves the disk alone matches
    // this list.
    const QStringList entriesBefore = entries(app.dir.path());
    // An empty answer stands for a cancelled dialog.
    app.dialogs.fileAnswers << (answered ? typed : QString());
    // A name left over from an earlier use must not pass for an answer.
    app.main()->dlgCommonDialog.FileName = QStringLiteral("/left/over.cfg");

    run(app.main(), command, via);

    QVERIFY2(app.messages.shown.isEmpty(), qPrintable(app.messages.shown.join(QLatin1Char('\n'))));
    // Open loads into the active document rather than opening a second window, so the same single
    // document is still there.
    QCOMPARE(app.main()->documents().size(), 1);
    QCOMPARE(app.active(), document);

    if (dialog.isEmpty()) {
        QVERIFY(app.dialogs.asked.isEmpty());
    } else {
        QCOMPARE(app.dialogs.asked.size(), 1);
        const ScriptedDialogs::Asked &asked = app.dialogs.asked.first();
        QCOMPARE(asked.kind, command == QLatin1String("Open") ? QStringLiteral("open") : QStringLiteral("save"));
        QCOMPARE(asked.request.title, dialog);
        // Open offers every file as well, configuration files first.
        QStringList filters{QStringLiteral("Configuration (*.cfg)")};
        if (opening)
            filters << QStringLiteral("All files (*)");
        QCOMPARE(asked.request.nameFilters, filters);
        // Only the save dialogs carry the "cfg" default suffix. Open offers the filter list
        // without one.
        QCOMPARE(asked.request.defaultSuffix, opening ? QString() : QStringLiteral("cfg"));
        QCOMPARE(app.main()->dlgCommonDialog.CancelError, false);
    }

    QCOMPARE(document->Caption(), titledAfter ? chosen : captionBefore);
    QCOMPARE(documentText(document), loaded ? kChosenFile : kUnsaved);

    // When the chosen file is written, it is the only new entry. A stray "chosen" without the
    // extension, or a temporary file, would make the final comparison fail.
    QStringList expectedEntries = entriesBefore;
    if (written == QLatin1String("chosen")) {
        expectedEntries << QFileInfo(chosen).fileName();
        expectedEntries.sort();
        QCOMPARE(fileText(chosen), kUnsaved);
        QCOMPARE(readFile(own), ownBefore);
    } else if (written == QLatin1String("own")) {
        QCOMPARE(fileText(own), kUnsaved);
    } else {
        QCOMPARE(readFile(own), ownBefore);
    }
    // Nothing else appears: no file without the extension, no temporary file left.
    QCOMPARE(entries(app.dir.path()), expectedEntries);
}

void TestFileCommands::openWithoutDocument_data()
{
    QTest::addColumn<bool>("answered");
    QTest::newRow("file chosen") << true;
    QTest::newRow("cancelled") << false;
}

void TestFileCommands::openWithoutDocument()
{
    QFETCH(bool, answered);
    AppFixture app;
    closeAllDocuments(app.main());
    QVERIFY(app.main()->documents().isEmpty());
    // The count before Open is needed because the new document's untitled caption is numbered
    // count + 1.
    const qint32 count = app.main()->documentCount();

    const QString path = app.dir.filePath(QStringLiteral("file.cfg"));
    QVERIFY(writeFile(path, kChosenFile.toUtf8()));
    // With no document open, Open creates one even when the dialog is cancelled. In that case the
    // document is empty and untitled, which is what the checks below expect.
    app.dialogs.fileAnswers << (answered ? path : QString());
    run(app.main(), QStringLiteral("Open"), QStringLiteral("menu"));

    QCOMPARE(app.dialogs.asked.size(), 1);
    QCOMPARE(app.main()->documentCount(), count + 1);
    QCOMPARE(app.main()->documents().size(), 1);
    frmDocument *document = app.active();
    QVERIFY(document);
    QCOMPARE(document->Caption(), answered ? path : UntitledCaption(count + 1));
    QCOMPARE(documentText(document), answered ? kChosenFile : QString());
}

void TestFileCommands::saveWithoutDocument_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Save") << QStringLiteral("Save");
    QTest::newRow("Save As") << QStringLiteral("Save As");
}

void TestFileCommands::saveWithoutDocument()
{
    QFETCH(QString, command);
    AppFixture app;
    closeAllDocuments(app.main());
    const qint32 count = app.main()->documentCount();
    // An answer is queued, but the checks expect no dialog at all, so it is never used and no
    // x.cfg appears.
    app.dialogs.fileAnswers << app.dir.filePath(QStringLiteral("x.cfg"));
    run(app.main(), command, QStringLiteral("menu"));
    QVERIFY(app.dialogs.asked.isEmpty());
    QVERIFY(app.messages.shown.isEmpty());
    QVERIFY(app.main()->documents().isEmpty());
    QCOMPARE(app.main()->documentCount(), count);
    QCOMPARE(entries(app.dir.path()), QStringList());
}

void TestFileCommands::saveAddsTheExtension_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    const QString save = QStringLiteral("Save"), saveAs = QStringLiteral("Save As");
    // ".cfg" is added only when the last path component has no dot. Other extensions, a leading
    // dot and a trailing dot are all kept as typed, while a dot in a folder name does not count.
    QTest::newRow("Save As, no extension") << saveAs << "first_save" << "first_save.cfg";
    QTest::newRow("untitled Save, no extension") << save << "first_save" << "first_save.cfg";
    QTest::newRow("already .cfg") << saveAs << "first_save.cfg" << "first_save.cfg";
    QTest::newRow("another extension is kept") << saveAs << "notes.txt" << "notes.txt";
    QTest::newRow("two extensions") << saveAs << "settings.tar.gz" << "settings.tar.gz";
    QTest::newRow("a dot in the folder only") << saveAs << "conf.d/first" << "conf.d/first.cfg";
    QTest::newRow("hidden file") << saveAs << ".profile" << ".profile";
    QTest::newRow("ends in a dot") << save << "name." << "name.";
    QTest::newRow("space, no extension") << save << "my settings" << "my settings.cfg";
}

// A name typed without an extension is saved as a .cfg file, which Open
// then lists among the configuration files.
void TestFileCommands::saveAddsTheExtension()
{
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    AppFixture app;
    // conf.d must exist before the row "a dot in the folder only" saves into it.
    QVERIFY(QDir(app.dir.path()).mkpath(QStringLiteral("conf.d")));
    app.active()->rtfText->setPlainText(kUnsaved);
    app.dialogs.fileAnswers << app.dir.filePath(typed);
    run(app.main(), command, QStringLiteral("menu"));
    QVERIFY2(app.messages.shown.isEmpty(), qPrintable(app.messages.shown.join(QLatin1Char('\n'))));

    const QString path = app.dir.filePath(written);
    QCOMPARE(fileText(path), kUnsaved);
    // Nothing may be written under the bare typed name as well as under the extended one.
    if (written != typed)
        QVERIFY(!QFileInfo::exists(app.dir.filePath(typed)));
    // The common dialog's FileName ends up holding the extended path, not the typed one.
    QCOMPARE(app.main()->dlgCommonDialog.FileName, path);
    // Only Save As renames the document; an untitled Save keeps its caption, as in stateTable.
    if (command == QLatin1String("Save As"))
        QCOMPARE(app.active()->Caption(), path);
    // A file with the .cfg extension must match the "*.cfg" pattern that Open's first filter uses.
    if (written.endsWith(QLatin1String(".cfg"))) {
        const QFileInfo file(path);
        QVERIFY(file.dir().entryList({QStringLiteral("*.cfg")}, QDir::Files).contains(file.fileName()));
    }
}

// Qt's own save dialog, a name typed without an extension: the path it
// answers ends in ".cfg".
void TestFileCommands::qtSaveDialogAddsTheExtension()
{
    QTemporaryDir dir;
    QWidget parent;
    QtDialogBackend qtDialogs;
    CommonDialog dialog(qtDialogs, &parent);
    dialog.DialogTitle = QStringLiteral("Save As");
    // The filter is a label, then "|", then its pattern.
    dialog.Filter = QStringLiteral("Configuration (*.cfg)|*.cfg");
    dialog.DefaultExt = QStringLiteral("cfg");
    bool typed = false;
    // The zero-delay timer fires only once ShowSave's modal loop is running, so the dialog is the
    // active modal widget by then. If it is not a QFileDialog, typed stays false and the check
    // after ShowSave fails.
    QTimer::singleShot(0, [&] {
        auto *files = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!files)
            return;
        files->setDirectory(dir.path());
        typed = true;
        files->selectFile(QStringLiteral("first_save"));
        static_cast<QDialog *>(files)->accept(); // QFileDialog::accept, which applies the suffix
    });
    // Blocks until the timer's accept closes the dialog.
    dialog.ShowSave();
    QVERIFY2(typed, "no file dialog appeared");
    QCOMPARE(dialog.FileName, QDir(dir.path()).filePath(QStringLiteral("first_save.cfg")));
}

void TestFileCommands::plainConfigurationFile()
{
    AppFixture app;
    const QString path = app.dir.filePath(QStringLiteral("settings.cfg"));
    // Backslashes, braces and a non-ASCII letter sit among the plain lines. The file is not RTF,
    // so it must come back character for character.
    const QString text = QStringLiteral("[section]\nkey=value\npath=C:\\path\\{x}\nname=caf\u00e9\n\n; end");
    // Written with CRLF line ends, but compared below against the LF text. The reader must turn
    // each "\r\n" into one line break.
    QVERIFY(writeFile(path, text.toUtf8().replace("\n", "\r\n")));
    app.dialogs.fileAnswers << path;
    run(app.main(), QStringLiteral("Open"), QStringLiteral("menu"));
    QVERIFY(app.messages.shown.isEmpty());
    QCOMPARE(app.active()->Caption(), path);
    QCOMPARE(documentText(app.active()), text);
}

void TestFileCommands::loadFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("via");
    QTest::addColumn<QString>("reason");
    // Three kinds of bad path, each reached through the menu and through the toolbar, make six
    // rows.
    for (const QString &via : {QStringLiteral("menu"), QStringLiteral("toolbar")}) {
        QTest::addRow("%s: missing file", qPrintable(via))
            << QStringLiteral("absent") << via << QStringLiteral("not found|no such file|does not exist");
        QTest::addRow("%s: a folder", qPrintable(via))
            << QStringLiteral("folder") << via << QStringLiteral("folder|directory");
        QTest::addRow("%s: a file where a folder should be", qPrintable(via))
            << QStringLiteral("notdir") << via << QStringLiteral("not a (folder|directory)|not found|no such file");
    }
}

void TestFileCommands::loadFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, via);
    QFETCH(QString, reason);
    AppFixture app;
    frmDocument *document = app.active();
    const QString own = app.dir.filePath(QStringLiteral("own.cfg"));
    document->setCaption(own);
    document->rtfText->setPlainText(kUnsaved);

    // The dialog answers with the failing path. After the failed load, the active document must
    // keep its caption and its unsaved text.
    const QString path = failingPath(app.dir, kind);
    app.dialogs.fileAnswers << path;
    run(app.main(), QStringLiteral("Open"), via);

    QCOMPARE(app.dialogs.asked.size(), 1);
    verifyFailureMessage(app.messages.shown, path, reason);
    QCOMPARE(app.active(), document);
    QCOMPARE(document->Caption(), own);
    QCOMPARE(documentText(document), kUnsaved);
}

void TestFileCommands::saveFailures_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("via");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    const QString missing = QStringLiteral("not found|no such file|does not exist");
    const QString folder = QStringLiteral("folder|directory");
    const QString notdir = QStringLiteral("not a (folder|directory)|not found|no such file");
    // Three bad paths times two commands through the menu, plus two toolbar rows, make eight rows.
    for (const QString &command : {QStringLiteral("Save"), QStringLiteral("Save As")}) {
        QTest::addRow("%s: folder missing", qPrintable(command)) << command << "menu" << "missing" << missing;
        QTest::addRow("%s: path is a folder", qPrintable(command)) << command << "menu" << "folder" << folder;
        QTest::addRow("%s: a file where a folder should be", qPrintable(command))
            << command << "menu" << "notdir" << notdir;
    }
    QTest::newRow("toolbar: Save, path is a folder")
        << QStringLiteral("Save") << QStringLiteral("toolbar") << QStringLiteral("folder") << folder;
    QTest::newRow("toolbar: Save, folder missing")
        << QStringLiteral("Save") << QStringLiteral("toolbar") << QStringLiteral("missing") << missing;
}

void TestFileCommands::saveFailures()
{
    QFETCH(QString, command);
    QFETCH(QString, via);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    AppFixture app;
    frmDocument *document = app.active();
    document->rtfText->setPlainText(kUnsaved);

    const QString path = failingPath(app.dir, kind);
    const QStringList entriesBefore = entries(app.dir.path());
    // For Save, the caption is set to the path on the next line, so that path is the caption that
    // must survive.
    const QString captionBefore = command == QLatin1String("Save") ? path : document->Caption();
    if (command == QLatin1String("Save"))
        document->setCaption(path); // titled: Save writes there without a dialog
    else
        app.dialogs.fileAnswers << path;

    run(app.main(), command, via);

    verifyFailureMessage(app.messages.shown, path, reason);
    QCOMPARE(documentText(document), kUnsaved);
    // Save As names the document before it writes; Save never renames.
    QCOMPARE(document->Caption(), command == QLatin1String("Save As") ? path : captionBefore);
    QCOMPARE(entries(app.dir.path()), entriesBefore);
    // Only the "notdir" kind creates the file "plain", and its "x" must be untouched. For the
    // other kinds, no such file is expected, so the read is expected to be empty.
    QCOMPARE(readFile(app.dir.filePath(QStringLiteral("plain"))), kind == QLatin1String("notdir") ? "x" : "");
    // Writing to a folder must neither replace it nor put anything inside it.
    if (kind == QLatin1String("folder"))
        QVERIFY(QFileInfo(path).isDir() && QDir(path).isEmpty());
}

void TestFileCommands::unprivileged_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("reason");
    const QString denied = QStringLiteral("access denied|permission denied|not writable|not readable");
    QTest::newRow("Save over a file in a read-only folder") << QStringLiteral("Save") << denied;
    QTest::newRow("Save As over a file in a read-only folder") << QStringLiteral("Save As") << denied;
    QTest::newRow("Open an unreadable file") << QStringLiteral("Open") << denied;
}

// Root ignores permissions, so the command runs in a child process as the
// unprivileged user "nobody"; as an ordinary user the modes alone suffice.
void TestFileCommands::unprivileged()
{
    QFETCH(QString, command);
    QFETCH(QString, reason);
    // As root, permissions alone cannot make the command fail, so the command has to run as
    // another user through setpriv. Without setpriv, the test is skipped.
    const bool root = geteuid() == 0;
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (root && setpriv.isEmpty())
        QSKIP("running as root without setpriv: cannot make a permission failure");

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/existing.cfg");
    const QByteArray before = "{\\rtf1\\ansi the old content\\par}\r\n";
    QVERIFY(writeFile(path, before));
    // Readable and passable for others, writable only by the owner; as an
    // ordinary user take away the owner's rights as well.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                          QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const QFile::Permissions readAndPass = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                           QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup;
    // As root, the owner keeps write access while the child, being another user, cannot write. As
    // an ordinary user, the test runs as the owner, so the owner loses write access too.
    const QFile::Permissions folderMode = readAndPass | (root ? QFile::WriteOwner : QFile::Permissions());
    QVERIFY(QFile::setPermissions(folder, folderMode));
    // For Open, the file is 0600 under root, which the other user cannot read, and has no rights
    // at all otherwise. For the save commands, it is read-only for everyone.
    QVERIFY(QFile::setPermissions(path, command == QLatin1String("Open")
                                            ? (root ? QFile::ReadOwner | QFile::WriteOwner : QFile::Permissions())
                                            : QFile::ReadOwner | QFile::ReadOther | QFile::ReadGroup));

    const QString self = QCoreApplication::applicationFilePath();
    // As root, setpriv re-runs this binary with user and group 65534 and no supplementary groups.
    // Otherwise the binary is simply run again as the same user. In both cases, main() sees the
    // child variables.
    const ChildRun run = root ? runChild(setpriv,
                                         {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                          QStringLiteral("--clear-groups"), QStringLiteral("--"), self},
                                         command, path)
                              : runChild(self, {}, command, path);
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    verifyFailureMessage(run.shown, path, reason);
    // The old bytes must survive, and the folder must hold no file besides existing.cfg, so no
    // temporary or partial file is left behind.
    QCOMPARE(readFile(path), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("existing.cfg")});
    if (command == QLatin1String("Open")) {
        // A failed Open leaves the child's document untitled with its text as it was.
        QVERIFY2(IsUntitledCaption(run.caption), qPrintable(run.caption));
        QCOMPARE(run.text, kUnsaved);
    }
    // Gives the owner back read, write and search rights, so the temporary folder can be removed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

void TestFileCommands::diskFull_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Save") << QStringLiteral("Save");
    QTest::newRow("Save As") << QStringLiteral("Save As");
}

// A full disk, made real with a 64 KiB file system mounted in a mount
// namespace of the child's own, so nothing outlives the child.
void TestFileCommands::diskFull()
{
    QFETCH(QString, command);
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    // Mounting needs root, and unshare gives the child a mount namespace of its own.
    if (geteuid() != 0 || unshare.isEmpty())
        QSKIP("mounting a small file system needs root and unshare");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("existing.cfg"));
    const QString before = QStringLiteral("{\\rtf1\\ansi the old content\\par}");
    // In the script, $1 is the folder, $2 this binary and $3 the old content. It exits 77 if the
    // mount fails and 78 if the old file cannot be written. It then runs the binary and reports
    // the file's content afterwards and every entry, hidden ones included; the [ -e ] test drops a
    // glob that matched nothing. Finally it exits with the binary's status.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=64k plinder-full \"$1\" || exit 77\n"
        "printf '%s' \"$3\" > \"$1/existing.cfg\" || exit 78\n"
        "\"$2\"; rc=$?\n"
        "printf 'after\\t%s\\n' \"$(cat \"$1/existing.cfg\")\"\n"
        "for f in \"$1\"/* \"$1\"/.[!.]*; do [ -e \"$f\" ] && printf 'entry\\t%s\\n' \"${f##*/}\"; done\n"
        "exit $rc\n");
    // 20,000 lines of 96 characters: well over the room there is.
    const ChildRun run = runChild(unshare,
                                  {QStringLiteral("--mount"), QStringLiteral("--propagation"),
                                   QStringLiteral("private"), QStringLiteral("--"), QStringLiteral("sh"),
                                   QStringLiteral("-c"), script, QStringLiteral("sh"), dir.path(),
                                   QCoreApplication::applicationFilePath(), before},
                                  command, path, 20000);
    // Exit code 77 comes from the script's failed mount.
    if (run.exitCode == 77)
        QSKIP("this machine does not let the test mount a small file system");
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    verifyFailureMessage(run.shown, path, QStringLiteral("no space|disk full"));
    // The old file must keep its content, and no other entry may appear, so a failed save leaves
    // neither a truncated file nor a temporary one.
    QCOMPARE(run.other.value(QStringLiteral("after")), before);
    QCOMPARE(run.other.values(QStringLiteral("entry")), QStringList{QStringLiteral("existing.cfg")});
    // The caption is the path for both commands: Save started titled with it, and Save As names
    // the document before writing.
    QCOMPARE(run.caption, path);
}

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    // The same binary serves as the test runner and as the child. The QApplication exists before
    // either branch, and a missing line count reads as 0.
    const QString command = qEnvironmentVariable("PLINDER_CHILD_COMMAND");
    if (!command.isEmpty())
        return runChildCase(command, qEnvironmentVariable("PLINDER_CHILD_PATH"),
                            qEnvironmentVariableIntValue("PLINDER_CHILD_TEXT_LINES"));
    TestFileCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filecommands.moc"
