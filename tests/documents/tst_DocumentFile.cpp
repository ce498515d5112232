// Files and the editor: LoadFile, SaveFile and SelRTF over the RTF codec.
#include "DocumentText.h"
#include "TestFiles.h"
#include "TestProcess.h"

#include "documents/RichTextBox.h"
#include "documents/DocumentFile.h"
#include "rtf/reader/RtfReader.h"
#include "platform/AppError.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using plinder::AppError;
using plinder::RichTextBox;
using plinder::test::describe;
using plinder::test::describeFull;
using plinder::test::readFile;
using plinder::test::writeFile;
namespace ErrorNumber = plinder::ErrorNumber;

namespace {

// Runs a shell command line of the test's own making (never user input).
struct Run {
    // The shell's exit status, with its standard output and error decoded as UTF-8.
    int exitCode;
    QString out;
    QString err;
};
// Runs the script through /bin/sh -c with runProcess and returns the status and both streams.
Run shell(const QString &script)
{
    const plinder::test::ProcessResult r =
        plinder::test::runProcess(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
    return {r.exitCode, QString::fromUtf8(r.out), QString::fromUtf8(r.err)};
}

// Loads and saves a file as the program does: rtf_text --convert IN OUT.
QString documentTool()
{
    // Path of the rtf_text helper; it is empty when the variable is unset, and the tests that need
    // the helper then skip.
    return qEnvironmentVariable("PLINDER_DOCUMENT_TOOL");
}

// Lines of CJK text, `chars` characters in all: UTF-8 takes three bytes for
// each, RTF eight, so the RTF is far larger than the text file.
QString cjkText(int chars)
{
    QString text;
    for (int i = 0; i < chars; ++i)
        text += (i % 40 == 39) ? QChar(u'\n') : QChar(char16_t(0x4E00 + i % 2000));
    return text;
}

mode_t modeOf(const QString &path)
{
    struct stat st {};
    // Keeps only the permission bits, including setuid, setgid and sticky; a failed stat gives 0.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

struct stat statOf(const QString &path)
{
    // If stat fails, the zero-filled struct is returned, so a missing file reads as inode 0.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st;
}

QByteArray bigRtf()
{
    // 20000 repeats of a 17-byte run, about 340 kB, far more than the file-size limit and the
    // small disk used below allow.
    return "{\\rtf1 " + QByteArray("lots of text\\par ").repeated(20000) + "}";
}

} // namespace

class tst_DocumentFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadFailures_data();
    void loadFailures();
    void failedLoadKeepsTheEditorContent();
    void loadIsOutsideTheUndoHistory();
    void saveAndLoadKeepTheDocument();
    void saveFailures_data();
    void saveFailures();
    void saveReplacesTheFileWhole();
    void failedWriteKeepsTheOldFile_data();
    void failedWriteKeepsTheOldFile();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void accessDeniedForAnUnprivilegedUser();
    void whatIsSavedOpensAgain_data();
    void whatIsSavedOpensAgain();
    void plainTextIsBoundByItsBytes();
    void saveKeepsTheFileMode_data();
    void saveKeepsTheFileMode();
    void saveKeepsOwnerAndGroup_data();
    void saveKeepsOwnerAndGroup();
    void anotherUsersSaveKeepsTheOwner();
    void hardLinkedFileIsWrittenInPlace();
    void changesOnDisk_data();
    void changesOnDisk();
    void saveSizeRefusal_data();
    void saveSizeRefusal();

    void selectionAsRtf();
    void emptySelectionIsAnEmptyDocument();
    void writingSelRtf_data();
    void writingSelRtf();
    void copyAndPasteKeepFormatting();
    void pasteIsOneUndoStep();

private:
    // Shared by all tests; the tests that need a tree of their own make another QTemporaryDir, and
    // files with shared names are removed when a test is done.
    QTemporaryDir m_dir;
};

void tst_DocumentFile::loadFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("number");
    const QString dir = m_dir.path();
    // The reason is what the error description adds after the path and ": ".
    QTest::newRow("missing") << dir + "/missing.cfg" << "not found" << ErrorNumber::FileNotFound;
    QTest::newRow("missing folder") << dir + "/none/x.cfg" << "not found" << ErrorNumber::FileNotFound;
    QTest::newRow("folder") << dir << "is a folder" << ErrorNumber::PathFileAccess;
    // /dev/zero exists but is a character device, not a regular file.
    QTest::newRow("device") << "/dev/zero" << "is not a file" << ErrorNumber::PathFileAccess;
    // The test body makes this file one byte over MaxInputSize; it is refused by its size with
    // OutOfMemory.
    QTest::newRow("too large") << dir + "/huge.cfg" << "file too large" << ErrorNumber::OutOfMemory;
}

void tst_DocumentFile::loadFailures()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QFETCH(int, number);
    // Only this row creates its file; resize extends it without writing any data.
    if (path.endsWith(QLatin1String("huge.cfg"))) {
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(plinder::rtf::MaxInputSize + 1)); // sparse: costs no disk
    }
    try {
        plinder::LoadDocument(path);
        QFAIL("loaded");
    } catch (const AppError &e) {
        QCOMPARE(e.description(), path + QStringLiteral(": ") + reason);
        QCOMPARE(e.number(), number);
    }
    QFile::remove(m_dir.path() + "/huge.cfg");
}

void tst_DocumentFile::failedLoadKeepsTheEditorContent()
{
    RichTextBox box;
    box.setPlainText(QStringLiteral("keep me"));
    // LoadFile throws on the missing file, and the box still holds its earlier text.
    QVERIFY_THROWS_EXCEPTION(AppError, box.LoadFile(m_dir.path() + "/missing.cfg"));
    QCOMPARE(box.toPlainText(), QStringLiteral("keep me"));
}

void tst_DocumentFile::loadIsOutsideTheUndoHistory()
{
    const QString path = m_dir.path() + "/undo.cfg";
    // \qc centres the paragraph and \b makes a bold run; describe writes these as <c> and [b].
    QVERIFY(writeFile(path, R"({\rtf1\qc loaded {\b text}\par})"));
    RichTextBox box;
    box.setPlainText(QStringLiteral("before"));
    box.LoadFile(path);
    QCOMPARE(describe(*box.document()), QStringLiteral("<c>loaded [b]text"));
    // The load leaves nothing to undo, so the user cannot undo back to "before".
    QVERIFY(!box.document()->isUndoAvailable());
    // Editing after the load is undone back to the loaded text, not before.
    box.textCursor().insertText(QStringLiteral("x"));
    QVERIFY(box.document()->isUndoAvailable());
    // Undo stops at the loaded text.
    box.undo();
    QCOMPARE(box.toPlainText(), QStringLiteral("loaded text"));
}

void tst_DocumentFile::saveAndLoadKeepTheDocument()
{
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red9\green8\blue7;})"
                                  R"(\qc\f0\fs30\cf1 A\b b\par\pard\qr\i\u20013?\par})",
                                  document));
    const QString path = m_dir.path() + "/saved.cfg";
    plinder::SaveDocument(document, path);
    const std::unique_ptr<QTextDocument> loaded = plinder::LoadDocument(path);
    QCOMPARE(describeFull(*loaded), describeFull(document));
    // A document from LoadDocument has undo and redo disabled.
    QVERIFY(!loaded->isUndoRedoEnabled());

    // And through the editor.
    RichTextBox box;
    box.LoadFile(path);
    const QString again = m_dir.path() + "/again.cfg";
    box.SaveFile(again);
    // Saving what the editor loaded gives the same bytes as the first save.
    QCOMPARE(readFile(again), readFile(path));
}

void tst_DocumentFile::saveFailures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("number");
    const QString dir = m_dir.path();
    QTest::newRow("folder") << dir << "is a folder" << ErrorNumber::PathFileAccess;
    QTest::newRow("missing folder") << dir + "/none/x.cfg" << "folder not found" << ErrorNumber::PathNotFound;
    // plain.txt is a regular file, written by the test body, so a path through it has no folder.
    QTest::newRow("file where the folder should be") << dir + "/plain.txt/x.cfg" << "folder not found"
                                                     << ErrorNumber::PathNotFound;
    // Saving must never replace a device node with a file.
    QTest::newRow("device") << "/dev/full" << "is not a file" << ErrorNumber::PathFileAccess;
}

void tst_DocumentFile::saveFailures()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QFETCH(int, number);
    QVERIFY(writeFile(m_dir.path() + "/plain.txt", "plain"));
    QTextDocument document(QStringLiteral("text"));
    try {
        plinder::SaveDocument(document, path);
        QFAIL("saved");
    } catch (const AppError &e) {
        QCOMPARE(e.description(), path + QStringLiteral(": ") + reason);
        QCOMPARE(e.number(), number);
    }
    // The device row must leave /dev/full in place, and no row may touch plain.txt.
    QVERIFY(QFileInfo(QStringLiteral("/dev/full")).exists());
    QCOMPARE(readFile(m_dir.path() + "/plain.txt"), QByteArray("plain"));
}

void tst_DocumentFile::saveReplacesTheFileWhole()
{
    const QString path = m_dir.path() + "/replace.cfg";
    // 100000 bytes of 'x', far longer than the RTF saved over it.
    QVERIFY(writeFile(path, QByteArray(100000, 'x')));
    QTextDocument document(QStringLiteral("short"));
    plinder::SaveDocument(document, path);
    const QByteArray saved = readFile(path);
    QVERIFY(saved.startsWith("{\\rtf1"));
    // No run of eleven x's is left, so no tail of the longer old content survives past the new
    // text.
    QVERIFY(!saved.contains('x' + QByteArray(10, 'x')));
    // Hidden files are counted too, so exactly one match means no temporary or backup was left
    // beside the file.
    QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("replace.cfg*")}, QDir::Files | QDir::Hidden).size(), 1);
}

void tst_DocumentFile::failedWriteKeepsTheOldFile_data()
{
    // A file of two names is written in place: the old content comes back
    // from the copy made before.
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("one name") << false;
    QTest::newRow("two names") << true;
}

void tst_DocumentFile::failedWriteKeepsTheOldFile()
{
    QFETCH(bool, hardLinked);
    if (documentTool().isEmpty())
        QSKIP("PLINDER_DOCUMENT_TOOL is not set");
    // A file-size limit makes the write fail part way, as a quota would.
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.path() + "/big.rtf", bigRtf()));
    QVERIFY(writeFile(dir.path() + "/out.cfg", "old content"));
    // A second name for the same file, so the two-names row writes in place.
    if (hardLinked)
        QVERIFY(::link(QFile::encodeName(dir.path() + "/out.cfg").constData(),
                       QFile::encodeName(dir.path() + "/link.cfg").constData()) == 0);
    // Recorded so the test can show that the same file is there after the failed write.
    const ino_t inode = statOf(dir.path() + "/out.cfg").st_ino;
    // trap '' XFSZ ignores the signal, so the write fails with an error rather than killing the
    // process; exec makes the tool's exit status the shell's.
    const Run r = shell(QStringLiteral("cd '%1' && trap '' XFSZ && ulimit -f 16 && exec '%2' --convert big.rtf out.cfg")
                            .arg(dir.path(), documentTool()));
    QVERIFY2(r.exitCode != 0, qPrintable(r.err));
    // The message names the output path as given on the command line.
    QCOMPARE(r.err.trimmed(), QStringLiteral("rtf_text: out.cfg: file too large"));
    QCOMPARE(readFile(dir.path() + "/out.cfg"), QByteArray("old content"));
    // The inode is unchanged, so the old content was restored into the same file rather than a new
    // file taking its name.
    QCOMPARE(statOf(dir.path() + "/out.cfg").st_ino, inode);
    // No temporary or copy left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), hardLinked ? 3 : 2);
    if (hardLinked)
        QCOMPARE(readFile(dir.path() + "/link.cfg"), QByteArray("old content"));
}

void tst_DocumentFile::fullDiskKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("hardLinked");
    QTest::newRow("one name") << false;
    QTest::newRow("two names") << true;
}

void tst_DocumentFile::fullDiskKeepsTheOldFile()
{
    QFETCH(bool, hardLinked);
    if (documentTool().isEmpty())
        QSKIP("PLINDER_DOCUMENT_TOOL is not set");
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.path() + "/big.rtf", bigRtf()));
    QDir(dir.path()).mkdir(QStringLiteral("disk"));
    // A small disk of our own, in a mount namespace of our own.
    const QString link = hardLinked ? QStringLiteral("ln disk/out.cfg disk/link.cfg; ") : QString();
    // unshare -m gives a mount namespace of the shell's own, so the 64k tmpfs on disk is seen only
    // there; \$? is escaped so the inner shell expands it to the tool's status.
    const Run r = shell(QStringLiteral("cd '%1' && unshare -m sh -c \"mount -t tmpfs -o size=64k none disk || exit 99; "
                                       "printf 'old content' > disk/out.cfg; %3'%2' --convert big.rtf disk/out.cfg; "
                                       "echo rc=\\$?; cat disk/out.cfg; echo; ls -A disk\"")
                            .arg(dir.path(), documentTool(), link));
    // Status 99 means the mount failed, and an error naming unshare means no namespace could be
    // made; either way the row skips.
    if (r.exitCode == 99 || r.err.contains(QLatin1String("unshare")))
        QSKIP("this machine cannot mount a small file system for the test");
    QCOMPARE(r.err.trimmed(), QStringLiteral("rtf_text: disk/out.cfg: no space left"));
    // Status 1 is the tool's AppError exit, the old content is intact, and ls -A lists no leftover
    // files.
    QCOMPARE(r.out, hardLinked ? QStringLiteral("rc=1\nold content\nlink.cfg\nout.cfg\n")
                               : QStringLiteral("rc=1\nold content\nout.cfg\n"));
}

void tst_DocumentFile::accessDeniedForAnUnprivilegedUser()
{
    if (documentTool().isEmpty())
        QSKIP("PLINDER_DOCUMENT_TOOL is not set");
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("setpriv is not installed");
    // Root reads anything: the check runs as nobody, in a folder nobody can
    // reach through but not write to.
    QTemporaryDir dir;
    // The folder becomes 0705: others may reach files in it by name and list it, but not create
    // files there.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                          | QFileDevice::ReadOther | QFileDevice::ExeOther);
    QVERIFY(writeFile(dir.path() + "/secret.cfg", "{\\rtf1 secret}"));
    // 0600, so nobody cannot read secret.cfg.
    QFile::setPermissions(dir.path() + "/secret.cfg", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QVERIFY(writeFile(dir.path() + "/open.cfg", "{\\rtf1 open}"));
    // 0604: nobody may read open.cfg but not write it.
    QFile::setPermissions(dir.path() + "/open.cfg", QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ReadOther);
    // setpriv runs the tool as uid and gid 65534 with no supplementary groups; the trailing space
    // lets arguments be appended.
    const QString asNobody = QStringLiteral("cd '%1' && setpriv --reuid=65534 --regid=65534 --clear-groups '%2' ")
                                 .arg(dir.path(), documentTool());
    if (QFileInfo(dir.path()).absolutePath() != QDir::tempPath() && !QFileInfo(dir.path()).isReadable())
        QSKIP("the temporary folder is not reachable for an unprivileged user");
    const Run read = shell(asNobody + QStringLiteral("secret.cfg"));
    // An error naming setpriv means the switch of user failed, not the tool.
    if (read.err.contains(QLatin1String("setpriv")))
        QSKIP("setpriv cannot change user here");
    QCOMPARE(read.err.trimmed(), QStringLiteral("rtf_text: secret.cfg: access denied"));

    // Converting open.cfg onto itself reads it and is then refused on the write, and the file
    // keeps its bytes.
    const Run write = shell(asNobody + QStringLiteral("--convert open.cfg open.cfg"));
    QCOMPARE(write.err.trimmed(), QStringLiteral("rtf_text: open.cfg: access denied"));
    QCOMPARE(readFile(dir.path() + "/open.cfg"), QByteArray("{\\rtf1 open}"));
}

void tst_DocumentFile::whatIsSavedOpensAgain_data()
{
    // A CJK configuration file opens and is saved under limits scaled down
    // from the real ones: either the RTF opens again under the same limits,
    // or the save is refused and the old file stays.
    QTest::addColumn<int>("chars");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<qsizetype>("maxText");
    QTest::addColumn<QString>("refusal");
    // 975 CJK characters and 25 newlines make about 2.9 kB of UTF-8, while the RTF takes 8.2 kB:
    // that fits a 9000-byte limit but not 6000.
    QTest::newRow("RTF larger than the text file opens again") << 1000 << qint64(9000) << qsizetype(1000) << "";
    QTest::newRow("RTF over the byte limit is not saved")
        << 1000 << qint64(6000) << qsizetype(1000)
        << "file too large to open again (8.2 kB as RTF; Plinder opens up to 6.0 kB)";
    // The text is 1000 characters with its newlines, one over a limit of 999.
    QTest::newRow("text over the text limit is not saved")
        << 1000 << qint64(9000) << qsizetype(999)
        << "file too large to open again (1000 characters; Plinder opens up to 999 characters)";
}

void tst_DocumentFile::whatIsSavedOpensAgain()
{
    QFETCH(int, chars);
    QFETCH(qint64, maxBytes);
    QFETCH(qsizetype, maxText);
    QFETCH(QString, refusal);
    // The byte limit first, then the text-length limit.
    const plinder::FileLimits limits{maxBytes, maxText};
    const QString path = m_dir.path() + "/cjk.cfg";
    const QString text = cjkText(chars);
    // The UTF-8 bytes a refused save must leave untouched.
    const QByteArray original = text.toUtf8();
    QVERIFY(writeFile(path, original));
    QTextDocument document;
    document.setPlainText(text);
    try {
        plinder::SaveDocument(document, path, limits);
        // A row that expects a refusal fails if the save succeeds.
        QVERIFY2(refusal.isEmpty(), "saved");
    } catch (const AppError &e) {
        QCOMPARE(e.description(), path + QStringLiteral(": ") + refusal);
        QCOMPARE(readFile(path), original);
        // Only cjk.cfg itself matches, so no temporary file was left behind.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("cjk.cfg*")}, QDir::Files | QDir::Hidden).size(), 1);
        return;
    }
    // The RTF is more than twice the size of the text file and still opens under the same limits.
    QVERIFY(QFileInfo(path).size() > 2 * original.size());
    const std::unique_ptr<QTextDocument> loaded = plinder::LoadDocument(path, limits);
    QCOMPARE(loaded->toPlainText(), text);
}

void tst_DocumentFile::plainTextIsBoundByItsBytes()
{
    // Plain text decodes whole: a file of more bytes than the text limit is
    // refused, while RTF holding less text than that opens at any size up
    // to the byte limit.
    const plinder::FileLimits limits{1000, 100};
    const QString path = m_dir.path() + "/limit.cfg";
    QVERIFY(writeFile(path, QByteArray(100, 'x')));
    QCOMPARE(plinder::LoadDocument(path, limits)->toPlainText(), QString(100, u'x'));
    QVERIFY(writeFile(path, QByteArray(101, 'x')));
    // 101 bytes of plain text exceed the 100-character text limit, because plain text is counted
    // by its bytes.
    QVERIFY_THROWS_EXCEPTION(AppError, plinder::LoadDocument(path, limits));
    QVERIFY(writeFile(path, "{\\rtf1 " + QByteArray("\\u20013?").repeated(100) + "}"));
    QCOMPARE(plinder::LoadDocument(path, limits)->toPlainText().size(), 100);
    // 101 escapes are still under 1000 bytes, so this is refused only by its 101 characters.
    QVERIFY(writeFile(path, "{\\rtf1 " + QByteArray("\\u20013?").repeated(101) + "}"));
    try {
        plinder::LoadDocument(path, limits);
        QFAIL("loaded");
    } catch (const AppError &e) {
        QCOMPARE(e.description(), path + QStringLiteral(": file too large"));
    }
}

void tst_DocumentFile::saveKeepsTheFileMode_data()
{
    QTest::addColumn<int>("mode");
    // 0444 has no owner write bit, and 0602 lets only others write.
    QTest::newRow("read-only") << 0444;
    QTest::newRow("private") << 0600;
    QTest::newRow("group readable") << 0640;
    QTest::newRow("executable") << 0755;
    QTest::newRow("writable by others only") << 0602;
}

void tst_DocumentFile::saveKeepsTheFileMode()
{
    QFETCH(int, mode);
    // Without the owner write bit, only root can save over the file.
    if (!(mode & 0200) && ::geteuid() != 0)
        QSKIP("only root may save over a read-only file");
    const QString path = m_dir.path() + "/mode.cfg";
    QFile::remove(path);
    QVERIFY(writeFile(path, "old"));
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    // The saved file must keep the exact permission bits it had, not take new ones.
    plinder::SaveDocument(QTextDocument(QStringLiteral("new")), path);
    QCOMPARE(int(modeOf(path)), mode);
    QVERIFY(readFile(path).contains("new"));
    QFile::remove(path);
}

void tst_DocumentFile::saveKeepsOwnerAndGroup_data()
{
    QTest::addColumn<uint>("owner");
    QTest::addColumn<uint>("group");
    QTest::addColumn<int>("mode");
    QTest::newRow("nobody:adm 0640") << 65534u << 4u << 0640;
    QTest::newRow("nobody:nogroup 0600") << 65534u << 65534u << 0600;
    QTest::newRow("root:adm 0664") << 0u << 4u << 0664;
}

void tst_DocumentFile::saveKeepsOwnerAndGroup()
{
    QFETCH(uint, owner);
    QFETCH(uint, group);
    QFETCH(int, mode);
    // Changing a file's owner needs root.
    if (::geteuid() != 0)
        QSKIP("only root may give a file to another user");
    const QString path = m_dir.path() + "/owned.cfg";
    QFile::remove(path);
    QVERIFY(writeFile(path, "old"));
    QCOMPARE(::chown(QFile::encodeName(path).constData(), owner, group), 0);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
    plinder::SaveDocument(QTextDocument(QStringLiteral("new")), path);
    const struct stat st = statOf(path);
    QCOMPARE(uint(st.st_uid), owner);
    QCOMPARE(uint(st.st_gid), group);
    QCOMPARE(int(st.st_mode & 07777), mode);
    QVERIFY(readFile(path).contains("new"));
    QFile::remove(path);
}

void tst_DocumentFile::anotherUsersSaveKeepsTheOwner()
{
    if (documentTool().isEmpty())
        QSKIP("PLINDER_DOCUMENT_TOOL is not set");
    if (::geteuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("needs root and setpriv to save as another user");
    // Root's file, which nobody may write, in a folder nobody may write to:
    // a new file there would be nobody's, so the old one is written over.
    QTemporaryDir dir;
    // The folder is opened to everyone, and the file is given mode 0666 below.
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0777) == 0);
    const QString path = dir.path() + "/shared.cfg";
    QVERIFY(writeFile(path, "{\\rtf1 old}"));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0666) == 0);
    QVERIFY(writeFile(dir.path() + "/new.rtf", "{\\rtf1 by nobody}"));
    const ino_t inode = statOf(path).st_ino;
    const Run r = shell(QStringLiteral("cd '%1' && setpriv --reuid=65534 --regid=65534 --clear-groups '%2' "
                                       "--convert new.rtf shared.cfg")
                            .arg(dir.path(), documentTool()));
    // An error naming new.rtf means nobody could not read the input, so the row skips rather than
    // fails.
    if (r.err.contains(QLatin1String("setpriv")) || r.err.contains(QLatin1String("new.rtf")))
        QSKIP("setpriv cannot change user here, or the folder is out of nobody's reach");
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const struct stat st = statOf(path);
    QCOMPARE(uint(st.st_uid), 0u);
    QCOMPARE(uint(st.st_gid), 0u);
    QCOMPARE(int(st.st_mode & 07777), 0666);
    // Owner, group, mode and inode are all unchanged, so the existing file was written over in
    // place.
    QCOMPARE(st.st_ino, inode);
    QCOMPARE(plinder::LoadDocument(path)->toPlainText(), QStringLiteral("by nobody"));
    // Only shared.cfg and new.rtf remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void tst_DocumentFile::hardLinkedFileIsWrittenInPlace()
{
    // Every name of the file sees the saved text; the file stays one.
    QTemporaryDir dir;
    // The second name has a space in it.
    const QString path = dir.path() + "/settings.cfg", other = dir.path() + "/other name.cfg";
    QVERIFY(writeFile(path, QByteArray(100000, 'x')));
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(other).constData()), 0);
    // Set after linking, so the mode belongs to the one file that both names share.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const ino_t inode = statOf(path).st_ino;
    plinder::SaveDocument(QTextDocument(QStringLiteral("short")), path);
    QCOMPARE(plinder::LoadDocument(other)->toPlainText(), QStringLiteral("short"));
    QCOMPARE(readFile(other), readFile(path));
    const struct stat st = statOf(path);
    QCOMPARE(st.st_ino, inode);
    // A link count of 2 shows both names still point at the one file.
    QCOMPARE(int(st.st_nlink), 2);
    QCOMPARE(int(st.st_mode & 07777), 0640);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void tst_DocumentFile::changesOnDisk_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("expected");
    // The enum values are stored as int for the data column and compared as int.
    const int none = int(plinder::DiskChange::None), changed = int(plinder::DiskChange::Changed),
              removed = int(plinder::DiskChange::Removed);
    QTest::newRow("untouched") << "" << none;
    // Reading changes at most the access time, which does not count as a change.
    QTest::newRow("read") << "read" << none;
    QTest::newRow("same size, a second later") << "rewritten" << changed;
    // The old times are restored after writing, so only the size differs.
    QTest::newRow("another size, same time") << "resized" << changed;
    // Same size and same times, but rename puts a different file under the name.
    QTest::newRow("another file, same size and time") << "replaced" << changed;
    QTest::newRow("removed") << "removed" << removed;
    // The stamp is taken when no file exists; creating one afterwards still reports None.
    QTest::newRow("no file when stamped") << "absent" << none;
}

void tst_DocumentFile::changesOnDisk()
{
    QFETCH(QString, change);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString path = dir.path() + "/stamped.cfg";
    const QByteArray encoded = QFile::encodeName(path);
    if (change != QLatin1String("absent"))
        QVERIFY(writeFile(path, "0123456789"));
    const plinder::DiskStamp then = plinder::StampOf(path);
    const struct stat old = statOf(path);
    // Each change keeps whatever it does not mean to change.
    struct timespec times[2] = {old.st_atim, old.st_mtim};
    if (change == QLatin1String("read")) {
        QCOMPARE(readFile(path), QByteArray("0123456789"));
    } else if (change == QLatin1String("rewritten")) {
        QVERIFY(writeFile(path, "9876543210"));
        // Moves the modification time one second later, with the size unchanged.
        times[1].tv_sec += 1;
        QCOMPARE(::utimensat(AT_FDCWD, encoded.constData(), times, 0), 0);
    } else if (change == QLatin1String("resized")) {
        QVERIFY(writeFile(path, "01234"));
        QCOMPARE(::utimensat(AT_FDCWD, encoded.constData(), times, 0), 0);
    } else if (change == QLatin1String("replaced")) {
        QVERIFY(writeFile(path + ".new", "0123456789"));
        // The new file gets the old file's times before it is renamed over it.
        QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path + ".new").constData(), times, 0), 0);
        QCOMPARE(::rename(QFile::encodeName(path + ".new").constData(), encoded.constData()), 0);
    } else if (change == QLatin1String("removed")) {
        QVERIFY(QFile::remove(path));
    } else if (change == QLatin1String("absent")) {
        QVERIFY(writeFile(path, "made later"));
    }
    QCOMPARE(int(plinder::ChangeSince(then, path)), expected);
}

void tst_DocumentFile::saveSizeRefusal_data()
{
    // Plain text grows on its way to RTF: CJK about 2.7 times its UTF-8,
    // NUL characters fourfold.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("refusal");
    QString cjk;
    for (int i = 0; i < 900; ++i)
        cjk += QChar(char16_t(0x4E00 + i));
    // 900 CJK characters become 7.4 kB of RTF, over the 6000-byte limit.
    QTest::newRow("CJK") << cjk << "file too large to open again (7.4 kB as RTF; Plinder opens up to 6.0 kB)";
    // 1500 NUL characters become 6.2 kB, about four bytes each.
    QTest::newRow("NUL") << QString(1500, QChar(0))
                         << "file too large to open again (6.2 kB as RTF; Plinder opens up to 6.0 kB)";
    QTest::newRow("too many characters") << QString(3001, u'a')
                                         << "file too large to open again (3001 characters; Plinder opens up to "
                                            "3000 characters)";
    // 2900 ASCII characters fit both limits, so the refusal is empty.
    QTest::newRow("ASCII within both") << QString(2900, u'a') << "";
}

void tst_DocumentFile::saveSizeRefusal()
{
    QFETCH(QString, text);
    QFETCH(QString, refusal);
    QTextDocument document;
    document.setPlainText(text);
    // An empty string means the document may be saved; otherwise it is the reason for refusing the
    // save.
    QCOMPARE(plinder::SaveSizeRefusal(document, plinder::FileLimits{6000, 3000}), refusal);
}

void tst_DocumentFile::selectionAsRtf()
{
    RichTextBox box;
    // Two paragraphs, "abcd" and a centred "ef": positions 1 to 6 cover b, c, d, the paragraph
    // break and e.
    QVERIFY(plinder::rtf::ReadRtf(R"({\rtf1 a{\b bc}d\par\qc ef\par})", *box.document()));
    QTextCursor c = box.textCursor();
    c.setPosition(1);
    c.setPosition(6, QTextCursor::KeepAnchor); // "bcd¶e"
    box.setTextCursor(c);
    const QString rtf = box.SelRTF();
    QVERIFY2(rtf.startsWith(QLatin1String("{\\rtf1")), qPrintable(rtf));
    QTextDocument back;
    // The selection's RTF reads back as a fragment, keeping the bold run and the centring of the
    // second paragraph.
    QVERIFY(plinder::rtf::ReadRtfFragment(rtf.toLatin1(), back));
    QCOMPARE(describe(back), QStringLiteral("[b]bc[]d\n<c>e"));
}

void tst_DocumentFile::emptySelectionIsAnEmptyDocument()
{
    RichTextBox box;
    box.setPlainText(QStringLiteral("text"));
    // With no selection the result is a complete, empty RTF document, not an empty string.
    const QString rtf = box.SelRTF();
    QVERIFY(rtf.startsWith(QLatin1String("{\\rtf1")));
    QVERIFY(rtf.trimmed().endsWith(u'}'));
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(rtf.toLatin1(), back));
    QVERIFY(back.isEmpty());
}

void tst_DocumentFile::writingSelRtf_data()
{
    QTest::addColumn<QByteArray>("initial");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A trailing \par inserts a paragraph break as well as the text, while without one the
    // paragraph formatting still applies in an empty document.
    QTest::newRow("paragraph with its mark") << QByteArray() << 0 << 0 << R"({\rtf1\qc x\par})" << "<c>x\n";
    QTest::newRow("paragraph alone") << QByteArray() << 0 << 0 << R"({\rtf1\qr x})" << "<r>x";
    // Inserted inline, the text takes on the surrounding paragraph, so its own \qc is dropped.
    QTest::newRow("inline keeps the paragraph") << QByteArray("ab") << 1 << 1 << R"({\rtf1\qc x})" << "axb";
    // The first RTF paragraph's alignment goes to the paragraph it is inserted into, and the last
    // piece joins the rest of the line.
    QTest::newRow("paragraphs in the middle") << QByteArray("ab") << 1 << 1 << R"({\rtf1\qc X\par\qr Y})"
                                              << "<c>aX\nYb";
    QTest::newRow("replaces the selection") << QByteArray("hello world") << 0 << 5 << R"({\rtf1{\b HI}})"
                                            << "[b]HI[] world";
    QTest::newRow("formatting kept") << QByteArray() << 0 << 0 << R"({\rtf1 a{\b b}{\i\ul c}})" << "a[b]b[iu]c";
    // Without the {\rtf header the text goes in as plain characters, braces and backslashes
    // included.
    QTest::newRow("plain text") << QByteArray("ab") << 1 << 1 << "x\ny{\\b z}" << "ax\ny{\\b z}b";
    // Empty text leaves the document alone, even with a selection.
    QTest::newRow("empty text changes nothing") << QByteArray("abc") << 0 << 3 << "" << "abc";
    QTest::newRow("unicode characters in the markup") << QByteArray() << 0 << 0 << QString::fromUtf8("{\\rtf1 中é😀}")
                                                      << QString::fromUtf8("中é😀");
    // RTF with no text still replaces the selection, deleting "b".
    QTest::newRow("rtf without text deletes the selection") << QByteArray("abc") << 1 << 2 << "{\\rtf1 }" << "ac";
}

void tst_DocumentFile::writingSelRtf()
{
    QFETCH(QByteArray, initial);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    RichTextBox box;
    box.setPlainText(QString::fromUtf8(initial));
    QTextCursor c = box.textCursor();
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    box.setTextCursor(c);
    // Replaces the current selection, or inserts at the cursor when nothing is selected.
    box.setSelRTF(text);
    QCOMPARE(describe(*box.document()), expected);
}

void tst_DocumentFile::copyAndPasteKeepFormatting()
{
    RichTextBox from;
    QVERIFY(plinder::rtf::ReadRtf(R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red200\green0\blue0;})"
                                  R"(\qc\f0\fs28 one {\b\cf1 two}\par\pard\qr{\i three}\line four\par\pard last})",
                                  *from.document()));
    from.selectAll();
    RichTextBox to;
    // Copying all of one box as RTF into an empty box reproduces everything describeFull reports.
    to.setSelRTF(from.SelRTF());
    QCOMPARE(describeFull(*to.document()), describeFull(*from.document()));
}

void tst_DocumentFile::pasteIsOneUndoStep()
{
    RichTextBox box;
    box.setPlainText(QStringLiteral("abc"));
    // Cleared so the paste is the only step on the undo stack.
    box.document()->clearUndoRedoStacks();
    QTextCursor c = box.textCursor();
    c.setPosition(1);
    c.setPosition(2, QTextCursor::KeepAnchor);
    box.setTextCursor(c);
    // Replaces "b" with three paragraphs, "aX", "Y" and "Zc", all undone by a single undo.
    box.setSelRTF(QStringLiteral(R"({\rtf1 X\par\qc Y\par Z})"));
    QCOMPARE(box.document()->blockCount(), 3);
    box.undo();
    QCOMPARE(box.toPlainText(), QStringLiteral("abc"));
}

QTEST_MAIN(tst_DocumentFile)
#include "tst_DocumentFile.moc"
