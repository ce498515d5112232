// Recovery copies: when they are due, what their record keeps, what a scan
// of the folder offers (and what it skips, drops or calls damaged), and the
// copies of a watched document from the first change to its save or close.
#include "TestFiles.h"
#include "TestProcess.h"

#include "documents/DocumentFile.h"
#include "documents/RecoveryCopies.h"
#include "documents/RecoveryFolder.h"
#include "documents/RecoverySchedule.h"
#include "documents/RichTextBox.h"
#include "documents/Workspace.h"
#include "documents/frmDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <sys/stat.h>
#include <unistd.h>

using namespace plinder;
using namespace plinder::test;

namespace {

// Reads the permission bits, including the set-id and sticky bits, with lstat so a link is looked
// at itself rather than its target; a path that can't be read gives 0, which matches none of the
// modes the tests expect.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// A clock the test moves by hand.
struct FakeClock {
    // Starts at 1000 and moves only when a test sets or adds to it; the schedule test overwrites
    // it at each step.
    qint64 now = 1000;
    RecoverySchedule::Clock clock()
    {
        // The lambda reads now on every call, so hand moves are seen at once, but it holds this:
        // the FakeClock must outlive any schedule or copies given the clock.
        return [this] { return now; };
    }
};

// Copies made by an instance that has ended: its folder object is gone, its
// lock released.
QStringList writeAsGoneInstance(const QString &folder, const QList<QPair<QByteArray, RecoveryRecord>> &copies)
{
    // A local folder object, so its lock goes when this returns; the copies it wrote are then
    // those of an instance that has ended, which a later scan may offer.
    RecoveryFolder gone(folder);
    QString reason;
    // Writing needs both steps in this order; if either fails the list comes back empty, and
    // callers that compare its size or index it fail there.
    if (!gone.prepare(&reason) || !gone.lockInstance(&reason))
        return {};
    QStringList ids;
    for (const auto &[rtf, record] : copies) {
        // One fresh id per copy, and the RTF and its record are written under the same id; the ids
        // come back in the order of the copies given, which later tests index by.
        ids << gone.newCopyId();
        gone.write(ids.last(), rtf, record);
    }
    return ids;
}

// Written defaults to the moment of the call in UTC; callers pass earlier times to set which copy
// counts as older.
RecoveryRecord untitledRecord(int number, const QDateTime &written = QDateTime::currentDateTimeUtc())
{
    RecoveryRecord r;
    r.caption = QStringLiteral("Document %1").arg(number);
    r.untitled = number;
    r.written = written;
    return r;
}

// A small RTF body for every copy whose content the test doesn't look at.
const QByteArray kRtf = "{\\rtf1\\ansi some text\\par}";

// Holds the documents a restore makes.
class Documents : public Workspace {
public:
    // Each form made is owned here and deleted with the workspace, so restored documents need no
    // cleanup in the tests.
    ~Documents() override { qDeleteAll(made); }
    // Gives the newest form, or null before any is made.
    frmDocument *ActiveForm() const override { return made.isEmpty() ? nullptr : made.last(); }
    void CreateDocumentWindow() override
    {
        made << new frmDocument;
        // Captions are numbered by the count after the append, so the first form made gets
        // UntitledCaption(1).
        made.last()->setCaption(UntitledCaption(qint32(made.size())));
    }
    void Activate(frmDocument *) override {}
    void ShowStatus(const QString &) override {}
    QList<frmDocument *> made;
};

} // namespace

class tst_Recovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void schedule_data();
    void schedule();
    void recordRoundTrip();
    void damagedRecord_data();
    void damagedRecord();
    void folderIsPrivate();
    void folderRefused();
    void scanOffersOnlyGoneInstances();
    void scanTakesStaleLockOver();
    void scanListsDamagedAndSkipsLinks();
    void scanDropsOldestPastBound();
    void copyFollowsTheDocument();
    void copyGoesWhenDocumentCloses();
    void copyMadeInStepsStartsAgainAfterAChange();
    void restoredAndSavedBeforeItsCopyIsMadeLeavesNone();
    void restoreBringsDocumentBack();
    void restoreOfUnreadableCopyFails();
};

// Each step: "c" a change at that time, "u" an undo back to unmodified,
// "t" the timer fires; the expected times at which copies were taken.
void tst_Recovery::schedule_data()
{
    // Steps are run in order, each setting the clock to its number before it acts.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<qint64>>("copies");
    // With a 3000 ms pause: the last change is at 1000, so the copy is due at 4000; the timer at
    // 3999 is too early and gives nothing.
    QTest::newRow("pause after typing") << QStringList{"c0", "c1000", "t3999", "t4000"} << QList<qint64>{4000};
    // Changes every 2000 ms never leave a 3000 ms pause, so only the 30000 ms bound from the first
    // change at 0 gives a copy at 30000; the change at 30500 then starts over and is due at 33500.
    QTest::newRow("typing without pause: at most 30 s")
        << QStringList{"c0", "c2000", "c4000", "c6000", "c8000", "c10000", "c12000", "c14000", "c16000",
                       "c18000", "c20000", "c22000", "c24000", "c26000", "c28000", "t30000", "c30500", "t33500"}
        << QList<qint64>{30000, 33500};
    // Going back to unmodified at 500 clears what was due, so the timer at 3000 finds nothing.
    QTest::newRow("undone before due: no copy") << QStringList{"c0", "u500", "t3000"} << QList<qint64>{};
    QTest::newRow("timer alone: no copy") << QStringList{"t5000"} << QList<qint64>{};
    // The change at 2500 moves the due time to 5500, so the timers at 3000 and 5499 pass without a
    // copy.
    QTest::newRow("early timer waits on") << QStringList{"c0", "c2500", "t3000", "t5499", "t5500"}
                                          << QList<qint64>{5500};
}

void tst_Recovery::schedule()
{
    QFETCH(QStringList, steps);
    QFETCH(QList<qint64>, copies);
    FakeClock clock;
    // The two delays the rows bear out: a copy after 3000 ms without a change, and at most 30000
    // ms after the first change.
    RecoverySchedule schedule({3000, 30000}, clock.clock());
    QList<qint64> taken;
    // Records the clock at the moment the signal is emitted, which is the time of the step that
    // caused it.
    connect(&schedule, &RecoverySchedule::CopyDue, this, [&] { taken << clock.now; });
    for (const QString &step : steps) {
        // The number after the step letter is the time in milliseconds.
        clock.now = step.mid(1).toLongLong();
        switch (step.at(0).unicode()) {
        case 'c': schedule.changed(true); break;
        case 'u': schedule.changed(false); break;
        case 't': schedule.timeout(); break;
        }
    }
    QCOMPARE(taken, copies);
}

void tst_Recovery::recordRoundTrip()
{
    RecoveryRecord r;
    // Non-ASCII text, brackets and quotes, so escaping in the encoded record must round trip.
    r.caption = QStringLiteral("/home/me/ü [*] \"quoted\".cfg");
    r.path = r.caption;
    // Milliseconds must survive the round trip, not only whole seconds.
    r.written = QDateTime::fromMSecsSinceEpoch(1765870000123, Qt::UTC);
    // Past what a JSON number holds exactly.
    r.stamp = DiskStamp{true, 12345, 1765870000123456789, 0xfd01, 0xffffffffffffff01ull};
    const std::optional<RecoveryRecord> back = DecodeRecord(EncodeRecord(r));
    QVERIFY(back);
    QCOMPARE(back->caption, r.caption);
    QCOMPARE(back->path, r.path);
    QCOMPARE(back->written, r.written);
    QVERIFY(back->stamp == r.stamp);
    // The untitled number comes back too, on a record with no path.
    QCOMPARE(DecodeRecord(EncodeRecord(untitledRecord(7)))->untitled, 7);
}

void tst_Recovery::damagedRecord_data()
{
    QTest::addColumn<QByteArray>("text");
    // Most rows below are made by text replacement on this encoding, so they rely on its exact
    // layout, spaces after colons included; if the layout changes, a replace matches nothing, the
    // row stays valid and the test fails.
    const QByteArray whole = EncodeRecord(untitledRecord(1));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << whole.left(whole.size() / 2);
    // Built with an explicit length so the leading NUL byte is kept.
    QTest::newRow("not JSON") << QByteArray("\x00\xff garbage", 10);
    QTest::newRow("other format") << QByteArray(whole).replace("\"format\": 1", "\"format\": 2");
    // Empties the caption, leaving the rest of the record well formed.
    QTest::newRow("no caption") << QByteArray(whole).replace("Document 1", "");
    QTest::newRow("bad time") << QByteArray(whole).replace("\"written\": \"", "\"written\": \"x");
    // The untitled record's stamp size is encoded as the string "0"; a string that is no number
    // must be refused.
    QTest::newRow("bad stamp") << QByteArray(whole).replace("\"size\": \"0\"", "\"size\": \"lots\"");
    // Trailing spaces keep it valid JSON, so refusing it must come from a size limit below about
    // 70 KiB.
    QTest::newRow("too large") << whole + QByteArray(70 * 1024, ' ');
}

void tst_Recovery::damagedRecord()
{
    QFETCH(QByteArray, text);
    // Every row must decode to an empty optional rather than a record with defaults.
    QVERIFY(!DecodeRecord(text));
}

void tst_Recovery::folderIsPrivate()
{
    QTemporaryDir dir;
    // Made with the parents it needs.
    const QString fresh = dir.filePath(QStringLiteral("a/b/recovery"));
    QString reason;
    // The parents a/b are missing too, and prepare must make them.
    QVERIFY2(RecoveryFolder(fresh).prepare(&reason), qPrintable(reason));
    // Exactly 0700: any group or other bit, or a set-id bit, fails this.
    QCOMPARE(modeOf(fresh), mode_t(0700));
    // One there already, looser: tightened.
    const QString loose = dir.filePath(QStringLiteral("loose"));
    QVERIFY(QDir().mkdir(loose));
    ::chmod(QFile::encodeName(loose).constData(), 0777);
    // Preparing a folder that exists tightens its mode instead of refusing it.
    QVERIFY(RecoveryFolder(loose).prepare(&reason));
    QCOMPARE(modeOf(loose), mode_t(0700));
    // Its copies are the user's alone too.
    RecoveryFolder folder(loose);
    // Writing copies needs the instance lock first.
    QVERIFY(folder.lockInstance(&reason));
    const QString id = folder.newCopyId();
    folder.write(id, kRtf, untitledRecord(1));
    // Both files of a copy, the RTF and its record, must be 0600.
    QCOMPARE(modeOf(folder.rtfPathOf(id)), mode_t(0600));
    QCOMPARE(modeOf(folder.recordPathOf(id)), mode_t(0600));
}

void tst_Recovery::folderRefused()
{
    QTemporaryDir dir;
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkdir(elsewhere));
    ::chmod(QFile::encodeName(elsewhere).constData(), 0755);
    const QString link = dir.filePath(QStringLiteral("link"));
    // A link to a real folder must be refused, not followed.
    QVERIFY(QFile::link(elsewhere, link));
    const QString file = dir.filePath(QStringLiteral("file"));
    // A plain file where the folder should be is refused as well.
    QVERIFY(writeFile(file, "x"));
    for (const QString &path : {link, file}) {
        QString reason;
        QVERIFY2(!RecoveryFolder(path).prepare(&reason), qPrintable(path));
        // Each refusal names the path it was about.
        QVERIFY(reason.contains(path));
    }
    // The link's target was left alone.
    QCOMPARE(modeOf(elsewhere), mode_t(0755));
    // Giving a folder to another owner takes root, so this case runs only when the test runs as
    // root; uid and gid 65534 just need to differ from root's.
    if (::geteuid() == 0) {
        const QString foreign = dir.filePath(QStringLiteral("foreign"));
        QVERIFY(QDir().mkdir(foreign));
        QVERIFY(::chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0);
        QString reason;
        QVERIFY(!RecoveryFolder(foreign).prepare(&reason));
        QVERIFY(reason.contains(QStringLiteral("another user")));
    }
}

void tst_Recovery::scanOffersOnlyGoneInstances()
{
    QTemporaryDir dir;
    QString reason;
    // One copy from an ended instance, the only one the scan below may offer.
    const QStringList gone = writeAsGoneInstance(dir.path(), {{kRtf, untitledRecord(1)}});
    QCOMPARE(gone.size(), 1);

    // A running instance with a copy of its own.
    RecoveryFolder running(dir.path());
    // This instance stays alive and locked, so its copy must not be offered.
    QVERIFY(running.prepare(&reason) && running.lockInstance(&reason));
    running.write(running.newCopyId(), kRtf, untitledRecord(2));

    RecoveryFolder me(dir.path());
    QVERIFY(me.prepare(&reason) && me.lockInstance(&reason));
    me.write(me.newCopyId(), kRtf, untitledRecord(3));
    // Scans after taking its own lock, so its own copy is skipped as well.
    const RecoveryScan scan = me.scan();
    QCOMPARE(scan.entries.size(), 1);
    QCOMPARE(scan.entries[0].id, gone[0]);
    QCOMPARE(scan.entries[0].record.caption, QStringLiteral("Document 1"));
    // A copy whose RTF and record both read well comes back Ready.
    QCOMPARE(int(scan.entries[0].state), int(RecoveryEntry::State::Ready));

    // Taken over: a third instance starting now is not offered it.
    RecoveryFolder third(dir.path());
    // This folder object was neither prepared nor locked, yet a scan on it still finds nothing,
    // since the copy now belongs to the instance that took it over.
    QVERIFY(third.scan().entries.isEmpty());
}

void tst_Recovery::scanTakesStaleLockOver()
{
    QTemporaryDir dir;
    const QStringList ids = writeAsGoneInstance(dir.path(), {{kRtf, untitledRecord(1)}});
    // The instance was killed: its lock file is still there, naming a
    // process that has ended.
    QProcess ended;
    // Runs a process that ends at once so its pid names no running process.
    ended.start(QStringLiteral("true"));
    QVERIFY(ended.waitForFinished());
    // After the process has finished its pid may read 0; the fallback is a high pid taken to name
    // no running process.
    const qint64 deadPid = ended.processId() ? ended.processId() : 999999;
    // The lock file is named by the copy id's first 32 characters; the scan must tie the copy to
    // this lock.
    const QString lock = dir.filePath(ids[0].left(32) + QStringLiteral(".lock"));
    // Laid out as QLockFile writes its lock files: pid, application name, host name; the same host
    // name means the pid check applies and shows the lock as stale.
    QVERIFY(writeFile(lock, QByteArray::number(deadPid) + "\nPlinder\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
    RecoveryFolder me(dir.path());
    const RecoveryScan scan = me.scan();
    QCOMPARE(scan.entries.size(), 1);
    QCOMPARE(scan.entries[0].id, ids[0]);
}

void tst_Recovery::scanListsDamagedAndSkipsLinks()
{
    QTemporaryDir dir;
    QTemporaryDir outside;
    const QDateTime t = QDateTime::currentDateTimeUtc();
    // Ages of 4, 3, 2 and 1 seconds; the third has a 4096-byte body.
    const QStringList ids = writeAsGoneInstance(
        dir.path(), {{kRtf, untitledRecord(1, t.addSecs(-4))},
                     {kRtf, untitledRecord(2, t.addSecs(-3))},
                     {QByteArray(4096, 'x'), untitledRecord(3, t.addSecs(-2))},
                     {kRtf, untitledRecord(4, t.addSecs(-1))}});
    // A per-copy limit of 1024 bytes makes the 4096-byte copy too large, while the 1 GiB total
    // lets nothing be dropped.
    RecoveryFolder probe(dir.path(), {1024, qint64(1) << 30});
    // Copy 1: a record that no longer decodes.
    QVERIFY(writeFile(probe.recordPathOf(ids[0]), "{ not a record"));
    // Copy 2: the record stays good but its RTF is gone; it is damaged, yet its caption is still
    // read.
    QVERIFY(QFile::remove(probe.rtfPathOf(ids[1])));
    // A link named like a copy, to a file outside: never read or removed.
    const QString target = outside.filePath(QStringLiteral("secret"));
    QVERIFY(writeFile(target, EncodeRecord(untitledRecord(9))));
    // Copy 4: its record swapped for a link to a good record outside the folder.
    QVERIFY(QFile::remove(probe.recordPathOf(ids[3])));
    QVERIFY(QFile::link(target, probe.recordPathOf(ids[3])));

    const RecoveryScan scan = probe.scan();
    QCOMPARE(scan.entries.size(), 4);
    QMap<QString, RecoveryEntry> byId;
    for (const RecoveryEntry &e : scan.entries)
        byId[e.id] = e;
    QCOMPARE(int(byId[ids[0]].state), int(RecoveryEntry::State::Damaged));
    QCOMPARE(int(byId[ids[1]].state), int(RecoveryEntry::State::Damaged));
    QCOMPARE(byId[ids[1]].record.caption, QStringLiteral("Document 2"));
    QCOMPARE(int(byId[ids[2]].state), int(RecoveryEntry::State::TooLarge));
    // The record behind the link is not taken: damaged, its record missing.
    QCOMPARE(int(byId[ids[3]].state), int(RecoveryEntry::State::Damaged));
    QVERIFY(byId[ids[3]].record.caption.isEmpty());
    // Every entry that is not Ready, too large ones included, carries a problem text.
    for (const RecoveryEntry &e : scan.entries)
        QVERIFY2(!e.problem.isEmpty(), qPrintable(e.id));

    // Discarding works from a copies object built over the same folder, without a start.
    RecoveryCopies copies(probe);
    for (const RecoveryEntry &e : scan.entries)
        copies.discard(e);
    // Discarding removed the link but not the file it points at.
    QVERIFY(QFile::exists(target));
    // QDir::System makes broken links show up too, so no leftover file or link of either kind may
    // remain.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*.rtf"), QStringLiteral("*.json")}, QDir::Files | QDir::System),
             QStringList());
}

void tst_Recovery::scanDropsOldestPastBound()
{
    QTemporaryDir dir;
    const QDateTime t = QDateTime::currentDateTimeUtc();
    const QByteArray body(1000, 'x');
    // Ages of 30, 10 and 20 seconds, so the first copy is the oldest.
    const QStringList ids = writeAsGoneInstance(dir.path(), {{body, untitledRecord(1, t.addSecs(-30))},
                                                             {body, untitledRecord(2, t.addSecs(-10))},
                                                             {body, untitledRecord(3, t.addSecs(-20))}});
    // The record size is measured on disk, since the bound must count record files as well as RTF
    // bodies.
    const qint64 recordSize = QFileInfo(RecoveryFolder(dir.path()).recordPathOf(ids[0])).size();
    // Room for two copies and a bit.
    RecoveryFolder me(dir.path(), {1 << 20, 2 * (1000 + recordSize) + 100});
    const RecoveryScan scan = me.scan();
    // Only the oldest, ids[0] at 30 seconds, is dropped; the 10- and 20-second copies stay.
    QCOMPARE(scan.dropped, 1);
    QCOMPARE(scan.entries.size(), 2);
    QCOMPARE(scan.entries[0].id, ids[1]); // newest first
    QCOMPARE(scan.entries[1].id, ids[2]);
    // A dropped copy loses both files on disk, not just its place in the list.
    QVERIFY(!QFile::exists(me.rtfPathOf(ids[0])));
    QVERIFY(!QFile::exists(me.recordPathOf(ids[0])));
}

void tst_Recovery::copyFollowsTheDocument()
{
    QTemporaryDir dir;
    // A folder that doesn't exist yet; start must make it.
    const QString recovery = dir.filePath(QStringLiteral("recovery"));
    RecoveryFolder folder(recovery);
    FakeClock clock;
    RecoveryCopies copies(folder, {3000, 30000}, clock.clock());
    QString reason;
    QVERIFY(copies.start(&reason));
    const QString file = dir.filePath(QStringLiteral("file.cfg"));
    QVERIFY(writeFile(file, "{\\rtf1\\ansi opened\\par}"));

    frmDocument document;
    // Loaded before it is watched, so the opened text counts as unmodified.
    document.rtfText->LoadFile(file);
    document.setCaption(file);
    copies.watch(&document);
    // Watching gives the document a schedule as a child, which the test drives by hand.
    auto *schedule = document.findChild<RecoverySchedule *>();
    QVERIFY(schedule);
    const auto copyFiles = [&] {
        return QDir(recovery).entryList({QStringLiteral("*.rtf"), QStringLiteral("*.json")}, QDir::Files);
    };

    // Unmodified: nothing is due.
    QVERIFY(!schedule->dueAt());
    document.rtfText->moveCursor(QTextCursor::End);
    document.rtfText->insertPlainText(QStringLiteral(" typed ünïcode"));
    // The first change makes a copy due 3000 ms on.
    QCOMPARE(*schedule->dueAt(), clock.now + 3000);
    clock.now += 3000;
    schedule->timeout();
    // The copy is written asynchronously: the write is waited for and queued events handled before
    // the folder is listed.
    copies.waitForWrites();
    QCoreApplication::processEvents();
    // One copy is two files, an RTF and a record sharing the same id.
    QCOMPARE(copyFiles().size(), 2);
    // The id is the file name before its first dot.
    const QString id = copyFiles()[0].section(QLatin1Char('.'), 0, 0);
    const std::optional<RecoveryRecord> record = DecodeRecord(readFile(folder.recordPathOf(id)));
    QVERIFY(record);
    QCOMPARE(record->path, file);
    // The record keeps the disk stamp of the file as it stood, so a later Save can tell whether
    // another program changed it.
    QVERIFY(record->stamp == StampOf(file));
    const std::unique_ptr<QTextDocument> back = LoadDocument(folder.rtfPathOf(id));
    // The copy's text must match the document's, non-ASCII typing included.
    QCOMPARE(back->toPlainText(), document.rtfText->toPlainText());

    // Saved: the copy goes.
    document.rtfText->SaveFile(file);
    copies.waitForWrites();
    QCOMPARE(copyFiles(), QStringList());
    // Saving also clears what was due.
    QVERIFY(!schedule->dueAt());

    // Changed again, then undone back to the saved text: no copy stays.
    document.rtfText->insertPlainText(QStringLiteral("x"));
    clock.now += 3000;
    schedule->timeout();
    copies.waitForWrites();
    QCoreApplication::processEvents();
    QCOMPARE(copyFiles().size(), 2);
    document.rtfText->undo();
    // Undoing back to the saved text leaves the document unmodified, which removes its copy.
    QVERIFY(!document.rtfText->IsModified());
    copies.waitForWrites();
    QCOMPARE(copyFiles(), QStringList());
}

void tst_Recovery::copyGoesWhenDocumentCloses()
{
    QTemporaryDir dir;
    RecoveryFolder folder(dir.path());
    FakeClock clock;
    RecoveryCopies copies(folder, {3000, 30000}, clock.clock());
    QString reason;
    QVERIFY(copies.start(&reason));
    const auto copyCount = [&] { return QDir(dir.path()).entryList({QStringLiteral("*.rtf")}, QDir::Files).size(); };

    // Closed with its changes let go (the question answered Discard).
    auto *discarded = new frmDocument;
    discarded->setCaption(UntitledCaption(1));
    copies.watch(discarded);
    discarded->rtfText->insertPlainText(QStringLiteral("let go"));
    clock.now += 3000;
    discarded->findChild<RecoverySchedule *>()->timeout();
    copies.waitForWrites();
    QCoreApplication::processEvents();
    QCOMPARE(copyCount(), 1);
    // Closing the window removes its copy.
    delete discarded;
    copies.waitForWrites();
    QCOMPARE(copyCount(), 0);

    // Still open at a normal end: finish removes it, and the lock goes.
    frmDocument kept;
    kept.setCaption(UntitledCaption(2));
    copies.watch(&kept);
    kept.rtfText->insertPlainText(QStringLiteral("kept"));
    clock.now += 3000;
    kept.findChild<RecoverySchedule *>()->timeout();
    copies.waitForWrites();
    QCoreApplication::processEvents();
    QCOMPARE(copyCount(), 1);
    // Removes the copy of a document that is still open.
    copies.finish();
    QCOMPARE(copyCount(), 0);
}

// The RTF is made a paragraph a step here; typing between two steps gives
// that copy up, and the copy made after the pause holds what was typed.
void tst_Recovery::copyMadeInStepsStartsAgainAfterAChange()
{
    QTemporaryDir dir;
    RecoveryFolder folder(dir.path());
    FakeClock clock;
    RecoveryDelays delays;
    // Zero delays let the next step, or a retry, run as soon as events are handled.
    delays.retry = 0;
    delays.step = 0;
    RecoveryCopies copies(folder, delays, clock.clock());
    QString reason;
    QVERIFY(copies.start(&reason));
    const auto copyIds = [&] {
        QStringList ids = QDir(dir.path()).entryList({QStringLiteral("*.rtf")}, QDir::Files);
        for (QString &id : ids)
            id = id.section(QLatin1Char('.'), 0, 0);
        return ids;
    };

    frmDocument document;
    document.setCaption(UntitledCaption(1));
    copies.watch(&document);
    QStringList lines;
    // Forty paragraphs, so making the RTF takes more than one step.
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("paragraph %1").arg(i);
    document.rtfText->insertPlainText(lines.join(QLatin1Char('\n')));
    clock.now += 3000;
    document.findChild<RecoverySchedule *>()->timeout();
    // One step made; the rest wait for the events to be handled.
    QCOMPARE(copyIds(), QStringList());

    document.rtfText->moveCursor(QTextCursor::Start);
    // Typing at the start between two steps gives up the copy being made.
    document.rtfText->insertPlainText(QStringLiteral("typed between steps "));
    // Spins the event loop until the new copy is written.
    QTRY_COMPARE(copyIds().size(), 1);
    copies.waitForWrites();
    const std::unique_ptr<QTextDocument> back = LoadDocument(folder.rtfPathOf(copyIds()[0]));
    QCOMPARE(back->toPlainText(), document.rtfText->toPlainText());
    // The copy holds what was typed between steps, not the text of the first step.
    QVERIFY(back->toPlainText().startsWith(QStringLiteral("typed between steps paragraph 0")));

    // Saved while its copy is being made: no copy is written after all.
    document.rtfText->insertPlainText(QStringLiteral("more "));
    clock.now += 3000;
    document.findChild<RecoverySchedule *>()->timeout();
    // Saved while the copy is still being made; the wait lets its remaining steps run, and none
    // may write.
    document.rtfText->SaveFile(dir.filePath(QStringLiteral("saved.cfg")));
    QTest::qWait(50);
    copies.waitForWrites();
    QCOMPARE(copyIds(), QStringList());
}

// The old copy goes once the restored document's own copy is written; saved
// before that, both go.
void tst_Recovery::restoredAndSavedBeforeItsCopyIsMadeLeavesNone()
{
    QTemporaryDir dir;
    const QString recovery = dir.filePath(QStringLiteral("recovery"));
    // Three paragraphs, so making its RTF takes steps.
    writeAsGoneInstance(recovery, {{"{\\rtf1\\ansi one\\par two\\par three\\par}", untitledRecord(1)}});
    RecoveryFolder folder(recovery);
    RecoveryDelays delays;
    delays.step = 0;
    // No clock given, so the real time is used.
    RecoveryCopies copies(folder, delays);
    QString reason;
    std::optional<RecoveryScan> scan = copies.start(&reason);
    QVERIFY(scan);
    QCOMPARE(scan->entries.size(), 1);
    Documents workspace;
    QString problem;
    QVERIFY2(copies.restore(scan->entries[0], workspace, &problem), qPrintable(problem));
    // The workspace was empty, so the restored document is the only form.
    frmDocument *restored = workspace.ActiveForm();
    // Saved before the restored document's own copy is written, so the old copy must go at the
    // save instead of when the new copy is written.
    restored->rtfText->SaveFile(dir.filePath(QStringLiteral("saved.cfg")));
    QTest::qWait(20);
    copies.waitForWrites();
    QCOMPARE(QDir(recovery).entryList({QStringLiteral("*.rtf"), QStringLiteral("*.json")}, QDir::Files),
             QStringList());
}

void tst_Recovery::restoreBringsDocumentBack()
{
    QTemporaryDir dir;
    const QString recovery = dir.filePath(QStringLiteral("recovery"));
    const QString file = dir.filePath(QStringLiteral("file.cfg"));
    QVERIFY(writeFile(file, "{\\rtf1\\ansi on disk\\par}"));
    RecoveryRecord titled;
    // Path and stamp of the file as it is now, so the copy finds the file unchanged.
    titled.caption = titled.path = file;
    titled.stamp = StampOf(file);
    titled.written = QDateTime::currentDateTimeUtc();
    // The untitled record's time is taken after the titled one's, so it is the same or newer.
    const QStringList ids = writeAsGoneInstance(recovery, {{"{\\rtf1\\ansi typed \\b bold\\b0\\par}", titled},
                                                           {"{\\rtf1\\ansi never saved\\par}", untitledRecord(1)}});

    RecoveryFolder folder(recovery);
    RecoveryCopies copies(folder);
    QString reason;
    std::optional<RecoveryScan> scan = copies.start(&reason);
    QVERIFY(scan);
    QCOMPARE(scan->entries.size(), 2);
    QCOMPARE(int(scan->entries[0].fileChange), int(DiskChange::None));

    Documents workspace;
    // With this form and two restores, only two forms end up made: one copy went into this
    // unmodified form rather than a new window.
    workspace.CreateDocumentWindow(); // the pristine first document
    for (const RecoveryEntry &e : scan->entries) {
        QString problem;
        QVERIFY2(copies.restore(e, workspace, &problem), qPrintable(problem));
    }
    QCOMPARE(workspace.made.size(), 2);
    frmDocument *first = workspace.made[0];
    frmDocument *second = workspace.made[1];
    // Newest first: the untitled one went into the first document.
    const bool untitledFirst = IsUntitledCaption(first->Caption());
    frmDocument *opened = untitledFirst ? second : first;
    frmDocument *untitled = untitledFirst ? first : second;
    QCOMPARE(opened->Caption(), file);
    // Plain text only, so the bold formatting doesn't show here.
    QCOMPARE(opened->rtfText->toPlainText(), QStringLiteral("typed bold"));
    // A restored document counts as modified, so its text still has to be saved.
    QVERIFY(opened->rtfText->IsModified());
    QCOMPARE(untitled->rtfText->toPlainText(), QStringLiteral("never saved"));
    QVERIFY(untitled->rtfText->IsModified());
    QVERIFY(untitled->isWindowModified());

    // This run keeps its own copies of them now; the old ones are gone.
    copies.waitForWrites();
    for (const QString &id : ids)
        QVERIFY(!QFile::exists(folder.rtfPathOf(id)));
    // The two restored documents already have copies of this run, under new ids.
    QCOMPARE(QDir(recovery).entryList({QStringLiteral("*.rtf")}, QDir::Files).size(), 2);
    // These belong to the running instance, so a scan offers none of them.
    QVERIFY(folder.scan().entries.isEmpty());

    // The file as the copy knew it: Save goes ahead; changed since, it asks.
    QCOMPARE(int(opened->rtfText->ChangeOnDisk(file)), int(DiskChange::None));
    // The wait makes the rewrite's time differ; the longer text changes the size too.
    QTest::qWait(20);
    QVERIFY(writeFile(file, "{\\rtf1\\ansi changed elsewhere, longer\\par}"));
    QCOMPARE(int(opened->rtfText->ChangeOnDisk(file)), int(DiskChange::Changed));
}

void tst_Recovery::restoreOfUnreadableCopyFails()
{
    QTemporaryDir dir;
    const QStringList ids = writeAsGoneInstance(dir.path(), {{kRtf, untitledRecord(1)}});
    RecoveryFolder folder(dir.path());
    RecoveryCopies copies(folder);
    QString reason;
    const std::optional<RecoveryScan> scan = copies.start(&reason);
    QVERIFY(scan && scan->entries.size() == 1);
    // Gone between the scan and the restore, then a link in its place.
    QVERIFY(QFile::remove(folder.rtfPathOf(ids[0])));
    Documents workspace;
    QString problem;
    QVERIFY(!copies.restore(scan->entries[0], workspace, &problem));
    QVERIFY(!problem.isEmpty());
    QTemporaryDir outside;
    const QString elsewhere = outside.filePath(QStringLiteral("elsewhere.rtf"));
    QVERIFY(writeFile(elsewhere, kRtf));
    // A link to a readable RTF outside the folder takes the place of the removed file.
    QVERIFY(QFile::link(elsewhere, folder.rtfPathOf(ids[0])));
    problem.clear();
    QVERIFY(!copies.restore(scan->entries[0], workspace, &problem));
    // Refused as a link even though its target reads well.
    QVERIFY(problem.contains(QStringLiteral("link")));
    // Neither failed restore made a form.
    QVERIFY(workspace.made.isEmpty());
}

// Runs every private slot in the order declared, each _data slot feeding the rows of its test.
QTEST_MAIN(tst_Recovery)
#include "tst_recovery.moc"
