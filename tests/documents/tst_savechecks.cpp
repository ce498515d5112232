// What the file commands check on disk: Save asks before it writes over a
// file another program changed or removed since the document read or wrote
// it, and Open says at once when a file it opened is too large to save.
#include "AppFixture.h"
#include "TestFiles.h"

#include "documents/DocumentFile.h"
#include "documents/FileCommands.h"
#include "documents/RichTextBox.h"
#include "documents/Workspace.h"
#include "documents/frmDocument.h"
#include "frame/ToolBar.h"
#include "frame/frmMain.h"
#include "platform/CommonDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <fcntl.h>
#include <sys/stat.h>

using namespace plinder;
using namespace plinder::test;

namespace {

const QString kUnsaved = QStringLiteral("unsaved text");
const QString kOwnFile = QStringLiteral("text of the own file");

QString fileText(const QString &path)
{
    return LoadDocument(path)->toPlainText();
}

QStringList entries(const QString &dir)
{
    QStringList list = QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    list.removeAll(QStringLiteral("config"));
    list.sort();
    return list;
}

// The whole text replaced as typing would: the document becomes modified.
void typeOver(frmDocument *document, const QString &text)
{
    QTextCursor all(document->rtfText->document());
    all.select(QTextCursor::Document);
    all.insertText(text);
}

// Another program's doings on a file the document has open.
void changeOnDisk(const QString &path, const QString &change)
{
    struct stat old {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &old), 0);
    if (change == QLatin1String("rewritten")) {
        // Same size, other bytes, a second later: only the time tells.
        QByteArray bytes = readFile(path);
        bytes[bytes.size() - 2] = bytes[bytes.size() - 2] == 'x' ? 'y' : 'x';
        QVERIFY(writeFile(path, bytes));
        struct timespec times[2] = {old.st_atim, old.st_mtim};
        times[1].tv_sec += 1;
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    } else if (change == QLatin1String("replaced")) {
        // A new file renamed over the name, with the old size and time.
        const QString other = path + QStringLiteral(".new");
        QVERIFY(writeFile(other, readFile(path)));
        const struct timespec times[2] = {old.st_atim, old.st_mtim};
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(other).constData(), times, 0), 0);
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
    } else if (change == QLatin1String("grown")) {
        QVERIFY(writeFile(path, readFile(path) + "more"));
    } else if (change == QLatin1String("removed")) {
        QVERIFY(QFile::remove(path));
    }
}

// The file commands over one document window, with limits of the test's
// choosing.
class OneDocument : public Workspace {
public:
    explicit OneDocument(const FileLimits &limits) : commands(*this, dialog, services.messages, limits) {}
    frmDocument *ActiveForm() const override { return document; }
    void CreateDocumentWindow() override {}
    void Activate(frmDocument *) override {}
    void ShowStatus(const QString &) override {}

    TestServices services;
    CommonDialog dialog{services.dialogs};
    frmDocument *document = new frmDocument; // deleted by the fixture below
    std::unique_ptr<frmDocument> owner{document};
    FileCommands commands;
};

} // namespace

class tst_savechecks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveAfterAChangeOnDisk_data();
    void saveAfterAChangeOnDisk();
    void openedButTooLargeToSave_data();
    void openedButTooLargeToSave();
};

void tst_savechecks::saveAfterAChangeOnDisk_data()
{
    QTest::addColumn<QString>("change"); // what another program did after the open
    QTest::addColumn<bool>("savedFirst"); // the document saved once before the change
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("question"); // "" for none; "%1" is the path
    QTest::addColumn<bool>("written");

    const QString changed =
        QStringLiteral("%1 has changed on disk since it was opened or last saved.\n\nOverwrite it with this document?");
    const QString removed =
        QStringLiteral("%1 has been deleted or moved since it was opened or last saved.\n\nSave it there again?");
    const QList<bool> yes{true}, no{false}, none;
    QTest::newRow("nothing changed") << "" << false << none << "" << true;
    QTest::newRow("our own save is no change") << "" << true << none << "" << true;
    QTest::newRow("rewritten, No") << "rewritten" << false << no << changed << false;
    QTest::newRow("rewritten, box closed") << "rewritten" << false << none << changed << false;
    QTest::newRow("rewritten, Yes") << "rewritten" << false << yes << changed << true;
    QTest::newRow("replaced with the same size and time") << "replaced" << false << no << changed << false;
    QTest::newRow("grown after our save, No") << "grown" << true << no << changed << false;
    QTest::newRow("removed, No") << "removed" << false << no << removed << false;
    QTest::newRow("removed, Yes") << "removed" << false << yes << removed << true;
}

void tst_savechecks::saveAfterAChangeOnDisk()
{
    QFETCH(QString, change);
    QFETCH(bool, savedFirst);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, question);
    QFETCH(bool, written);

    AppFixture app;
    const QString path = app.dir.filePath(QStringLiteral("own.cfg"));
    QVERIFY(writeFile(path, "{\\rtf1 the opened text}"));
    app.dialogs.fileAnswers << path;
    app.main()->mnuFileOpen->trigger();
    frmDocument *document = app.active();
    QCOMPARE(document->Caption(), path);
    if (savedFirst)
        app.main()->mnuFileSave->trigger();
    typeOver(document, kUnsaved);
    changeOnDisk(path, change);
    const QByteArray before = readFile(path);

    app.messages.confirmAnswers = answers;
    app.main()->tbToolBar->Buttons(QStringLiteral("Save"))->action()->trigger();

    QCOMPARE(app.messages.confirmations, question.isEmpty() ? QStringList() : QStringList{question.arg(path)});
    QVERIFY2(app.messages.shown.isEmpty(), qPrintable(app.messages.shown.join(u'\n')));
    if (written) {
        QCOMPARE(fileText(path), kUnsaved);
        QVERIFY(!document->rtfText->IsModified());
        // Saved over, the file is ours again: the next Save asks nothing.
        typeOver(document, kOwnFile);
        app.main()->mnuFileSave->trigger();
        QCOMPARE(app.messages.confirmations.size(), question.isEmpty() ? 0 : 1);
        QCOMPARE(fileText(path), kOwnFile);
    } else {
        QCOMPARE(readFile(path), before);
        QCOMPARE(QFileInfo::exists(path), change != QLatin1String("removed"));
        QVERIFY(document->rtfText->IsModified());
    }
    QCOMPARE(entries(app.dir.path()), QFileInfo::exists(path) ? QStringList{QStringLiteral("own.cfg")} : QStringList());
}

void tst_savechecks::openedButTooLargeToSave_data()
{
    // Limits scaled down from the real ones, which a plain CJK file of
    // 200 MB meets the same way: it opens, but its RTF (about 2.7 times the
    // bytes) would be larger than what opens.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal"); // "" when it may be saved
    QString cjk;
    for (int i = 0; i < 900; ++i)
        cjk += QChar(char16_t(0x4E00 + i));
    QTest::newRow("CJK") << cjk << "file too large to open again (7.4 kB as RTF; Plinder opens up to 6.0 kB)";
    QTest::newRow("NUL characters") << QString(1500, QChar(0))
                                    << "file too large to open again (6.2 kB as RTF; Plinder opens up to 6.0 kB)";
    QTest::newRow("ASCII") << QString(2900, u'a') << "";
}

void tst_savechecks::openedButTooLargeToSave()
{
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    OneDocument one(FileLimits{6000, 3000});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.cfg"));
    const QByteArray original = text.toUtf8();
    QVERIFY(original.size() <= 3000);
    QVERIFY(writeFile(path, original));

    one.commands.OpenFile(path);
    QCOMPARE(one.document->Caption(), path);
    QCOMPARE(one.document->rtfText->toPlainText(), text);
    if (refusal.isEmpty()) {
        QCOMPARE(one.services.messages.shown, QStringList());
        return;
    }
    // Said at once, before any edit.
    QCOMPARE(one.services.messages.shown,
             QStringList{QStringLiteral("%1 can be read but not saved as it is: %2. Shorten it, or copy what you "
                                        "need into a new document, before saving.")
                             .arg(path, refusal)});
    // Saving is refused as said, and the file stays.
    one.commands.Save(*one.document);
    QCOMPARE(one.services.messages.shown.size(), 2);
    QVERIFY2(one.services.messages.shown.last().contains(refusal), qPrintable(one.services.messages.shown.last()));
    QCOMPARE(readFile(path), original);
    // Shortened, it saves.
    one.document->rtfText->setPlainText(text.left(text.size() / 2));
    QVERIFY(one.commands.Save(*one.document));
    QCOMPARE(fileText(path), text.left(text.size() / 2));
}

QTEST_MAIN(tst_savechecks)
#include "tst_savechecks.moc"
