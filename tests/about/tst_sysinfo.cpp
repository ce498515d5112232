/*
 * Tests the About form's system-information button: lookups read a hive file named by
 * PLINDER_REGISTRY_HIVE, filled from a fixture whose @DIR@ placeholders point at a temporary
 * folder of recorder scripts. startSysInfo swaps in recording doubles for the launcher and
 * registry, then checks the keys opened, the programs started and the message shown. realStart
 * keeps the launcher from TestServices and reads back what the started script wrote. The remaining
 * tests check GetKeyValue and the QuotedCommandLine and SplitCommandLine helpers. init and cleanup
 * run around every row, so each row gets a fresh folder and hive path and a newly made form.
 */
#include "SysInfoDoubles.h"
#include "TestFiles.h"
#include "TestServices.h"

#include "about/frmAbout.h"
#include "platform/registry/KeyValue.h"
#include "platform/AppError.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace plinder;
using plinder::test::readFile;
using plinder::test::writeFile;

namespace {

// Each row compares the recorded messages to this exact text, so a change in wording fails every
// row that expects a message.
const QString kUnavailable = QStringLiteral("System Information Is Unavailable At This Time");
// Opened first on every click; rows that list only this key show that its value settled the
// outcome without the second key being tried.
const QString kPathKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
// Opened second, only after the first key gave nothing usable; its value is treated as a folder
// expected to hold MSINFO32.EXE.
const QString kLocationKey = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location");

// A program that writes its own path and its arguments, one a line, to a
// file "started" beside itself.
const QByteArray kRecorderScript = "#!/bin/sh\n"
                                   "out=\"$(dirname \"$0\")/started\"\n"
                                   "printf '%s\\n' \"$0\" \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n";

} // namespace

// init and cleanup run around every row, so no test sees another's folder, hive or form instance.
class tst_sysinfo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void startSysInfo_data();
    void startSysInfo();
    void realStart_data();
    void realStart();
    void getKeyValue();
    void quotedCommandLine_data();
    void quotedCommandLine();
    void splitCommandLine_data();
    void splitCommandLine();

private:
    // Works on a copy, so the argument stays as it was; data rows use @DIR@ because the folder
    // does not exist when the rows are built.
    QString dir(const QString &text) const { QString t = text; return t.replace(QLatin1String("@DIR@"), m_dir->path()); }
    void useFixture(const QString &fixture, bool readOnly = false);
    // The hive file lives inside the temporary folder, so deleting the folder in cleanup removes
    // it too.
    QString hivePath() const { return m_dir->filePath(QStringLiteral("machine.reg")); }

    // Held by pointer so init can make a new folder for each row and cleanup can delete it before
    // the next row.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The caller's value of PLINDER_REGISTRY_HIVE; a null array means it was unset, which cleanup
    // treats differently from an empty value.
    QByteArray m_savedHive;
};

void tst_sysinfo::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    const QDir d(m_dir->path());
    // "empty" holds no program, "hidden" only a dot-prefixed one, "folder/MSINFO32.EXE" is a
    // directory named like the program, and "my tools" has a space in its name.
    for (const char *sub : {"bin", "msinfo", "empty", "hidden", "folder/MSINFO32.EXE", "my tools"})
        QVERIFY(d.mkpath(QLatin1String(sub)));
    // Each gets the recorder script, so a real start leaves a "started" file beside it;
    // bin/missing, which a fixture names, is deliberately never created.
    for (const char *program : {"bin/sysinfo", "msinfo/MSINFO32.EXE", "hidden/.MSINFO32.EXE", "my tools/sysinfo",
                                "my tools/MSINFO32.EXE"}) {
        const QString path = d.filePath(QLatin1String(program));
        QVERIFY(writeFile(path, kRecorderScript));
        // Adds execute bits to the mode writeFile gave, so the real launcher can run the scripts.
        QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeUser));
    }

    // Saved before it is overwritten, so cleanup can restore the caller's environment.
    m_savedHive = qgetenv("PLINDER_REGISTRY_HIVE");
    // The hive file does not exist yet; useFixture writes it, and a row with no fixture leaves it
    // absent.
    qputenv("PLINDER_REGISTRY_HIVE", hivePath().toLocal8Bit());
}

void tst_sysinfo::cleanup()
{
    // Drops the single form, so the next row's frmAbout::instance call builds a new one with that
    // row's services.
    frmAbout::Unload();
    // A null saved value means the variable was unset before, so it is removed rather than set to
    // empty.
    m_savedHive.isNull() ? qunsetenv("PLINDER_REGISTRY_HIVE") : qputenv("PLINDER_REGISTRY_HIVE", m_savedHive);
    m_dir.reset();
}

void tst_sysinfo::useFixture(const QString &fixture, bool readOnly)
{
    if (fixture.isEmpty())
        return; // no hive file at all
    // If PLINDER_SOURCE_DIR is unset, the path starts at the filesystem root, the read reports an
    // error and the row fails.
    const QString path = qEnvironmentVariable("PLINDER_SOURCE_DIR") + QStringLiteral("/tests/about/fixtures/") + fixture;
    QString error;
    const QByteArray hive = readFile(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Placeholders in the fixture become this row's folder path, so hive values name the scripts
    // that init made.
    QVERIFY(writeFile(hivePath(), dir(QString::fromUtf8(hive)).toUtf8()));
    // No write bit for anyone; with both.reg, which otherwise launches, the row expects both keys
    // opened, nothing started and the message shown.
    if (readOnly)
        QVERIFY(QFile::setPermissions(hivePath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
}

void tst_sysinfo::startSysInfo_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QStringList>("keys");     // the keys opened, in order
    QTest::addColumn<QList<QStringList>>("launched"); // per start: the program, then its arguments
    QTest::addColumn<bool>("message");

    // The key lists match the keys column, which records the keys opened in order.
    const QStringList path{kPathKey};
    const QStringList both{kPathKey, kLocationKey};
    // The folder value is joined to the program name with the native separator, so the expected
    // path is built with QDir::separator rather than a slash.
    const QString sep = QDir::separator();
    const QStringList msinfoProgram{QStringLiteral("@DIR@/msinfo") + sep + QStringLiteral("MSINFO32.EXE")};
    using Starts = QList<QStringList>;

    // A PATH value that is a command line is split into the program and its arguments before it is
    // started.
    QTest::newRow("both values") << "both.reg" << false << path << Starts{{"@DIR@/bin/sysinfo", "--report"}} << false;
    // The missing program is still handed to the launcher and the message appears, but the folder
    // key is not tried afterwards.
    QTest::newRow("PATH names a missing file") << "path-missing-file.reg" << false << path
                                               << Starts{{"@DIR@/bin/missing"}} << true;
    QTest::newRow("MSINFO only") << "location-only.reg" << false << both << Starts{msinfoProgram} << false;
    QTest::newRow("MSINFO folder without the program") << "location-without-program.reg" << false << both
                                                       << Starts() << true;
    QTest::newRow("MSINFO folder with the program hidden") << "location-hidden-program.reg" << false << both
                                                           << Starts() << true;
    QTest::newRow("MSINFO32.EXE is a folder") << "location-program-is-folder.reg" << false << both << Starts()
                                              << true;
    QTest::newRow("MSINFO names a missing folder") << "location-missing-folder.reg" << false << both << Starts()
                                                   << true;
    QTest::newRow("neither value") << "neither.reg" << false << both << Starts() << true;
    QTest::newRow("no hive file") << "" << false << both << Starts() << true;
    // A single empty word list means a start was attempted with no program; a DWORD value is
    // started as its decimal text.
    QTest::newRow("PATH of another type") << "path-expand-sz.reg" << false << path << Starts{QStringList()} << true;
    QTest::newRow("PATH empty") << "path-empty-sz.reg" << false << path << Starts{QStringList()} << true;
    QTest::newRow("PATH a number") << "path-dword.reg" << false << path << Starts{{"1"}} << true;
    // A zero-byte PATH ends the lookup with the message without opening the folder key;
    // getKeyValue shows that such a value throws.
    QTest::newRow("PATH of no bytes") << "path-no-bytes.reg" << false << path << Starts() << true;
    QTest::newRow("MSINFO of no bytes") << "location-no-bytes.reg" << false << both << Starts() << true;
    QTest::newRow("MSINFO a number") << "location-dword.reg" << false << both << Starts() << true;
    // Over the 1024-byte buffer every lookup asks for, PATH is passed over and the folder value is
    // used instead.
    QTest::newRow("PATH over 1024 bytes") << "path-too-long.reg" << false << both << Starts{msinfoProgram}
                                          << false;
    QTest::newRow("read-only hive") << "both.reg" << true << both << Starts() << true;
}

void tst_sysinfo::startSysInfo()
{
    // TestServices provides the recording message box; its launcher and registry pointers are
    // replaced below, before the form is made.
    test::TestServices services;
    QFETCH(QString, fixture);
    QFETCH(bool, readOnly);
    QFETCH(QStringList, keys);
    QFETCH(QList<QStringList>, launched);
    QFETCH(bool, message);
    useFixture(fixture, readOnly);

    const test::RecordingMessageBox &messages = services.messages;
    test::RecordingLauncher launcher;
    // Wraps the system registry reader, so values come from the hive file while the double records
    // each key, mask, option and buffer size.
    test::RecordingRegistry registry(registry::SystemRegistry());
    services.launcher = &launcher;
    services.registry = &registry;
    // Called after both pointers are set, so the form receives the recording doubles.
    frmAbout *about = frmAbout::instance(services.services());
    about->show();

    // The records are checked right after the click, with no waiting.
    about->cmdSysInfo->click();

    QCOMPARE(registry.opened, keys);
    // Expected launches are written with placeholders and are resolved here against this row's
    // folder.
    for (QStringList &words : launched)
        for (QString &word : words)
            word = dir(word);
    QCOMPARE(launcher.started, launched);
    QCOMPARE(messages.shown, message ? QStringList{kUnavailable} : QStringList());
    // Every lookup asks for the same rights and buffer, and closes its key.
    for (registry::DWORD mask : registry.masks)
        QCOMPARE(mask, registry::DWORD(0x2003F));
    for (registry::DWORD options : registry.optionsSeen)
        QCOMPARE(options, registry::DWORD(0));
    for (registry::DWORD size : registry.bufferSizes)
        QCOMPARE(size, registry::DWORD(1024));
    // An empty set of open keys means every key that was opened was closed again.
    QVERIFY(registry.open.empty());
    // The window stays as it was; the user may try again.
    QVERIFY(frmAbout::isLoaded());
    QVERIFY(about->isVisible());
}

// The real launcher: the program runs with the arguments as written, and
// nothing in the value reaches a shell.
void tst_sysinfo::realStart_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("message");

    QTest::newRow("PATH with quotes and shell text")
        << "quoted.reg" << "@DIR@/my tools/started"
        << QStringList{"@DIR@/my tools/sysinfo", "--report", "two words", ";touch", "@DIR@/pwned", "$(touch",
                       "@DIR@/pwned2)"}
        << false;
    QTest::newRow("PATH a whole path with a space, unquoted")
        << "path-unquoted-space.reg" << "@DIR@/my tools/started" << QStringList{"@DIR@/my tools/sysinfo"} << false;
    QTest::newRow("MSINFO folder with a space")
        << "location-with-space.reg" << "@DIR@/my tools/started"
        << QStringList{"@DIR@/my tools" + QString(QDir::separator()) + "MSINFO32.EXE"} << false;
    QTest::newRow("PATH names a missing file") << "path-missing-file.reg" << "" << QStringList() << true;
}

void tst_sysinfo::realStart()
{
    test::TestServices services;
    QFETCH(QString, fixture);
    QFETCH(QString, marker);
    QFETCH(QStringList, arguments);
    QFETCH(bool, message);
    useFixture(fixture);

    const test::RecordingMessageBox &messages = services.messages;
    // Calls StartSysInfo directly, with the launcher TestServices provides rather than a recording
    // one.
    frmAbout::instance(services.services())->StartSysInfo();
    QCOMPARE(messages.shown, message ? QStringList{kUnavailable} : QStringList());
    // A row with no marker expects only the message, with nothing started.
    if (marker.isEmpty())
        return;

    const QString started = dir(marker);
    // The script writes a temporary file and renames it, so the marker appears only when complete;
    // the wait allows up to twenty seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 20000);
    QString error;
    const QByteArray recorded = readFile(started, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QStringList expected;
    for (const QString &a : arguments)
        expected << dir(a);
    // One line per word, program path first, as the script writes $0 and then its arguments;
    // SkipEmptyParts drops the empty piece after the final newline.
    QCOMPARE(QString::fromUtf8(recorded).split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    // Shell syntax in the value stayed plain arguments: neither file named by the touch words was
    // created.
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("pwned"))));
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("pwned2"))));
}

void tst_sysinfo::getKeyValue()
{
    test::TestServices services;
    useFixture(QStringLiteral("location-dword.reg"));
    frmAbout *about = frmAbout::instance(services.services());
    // All four are plain variables, so the test can check afterwards which of them GetKeyValue
    // changed.
    quint32 root = registry::HKeyLocalMachine;
    QString key = kLocationKey, name = QStringLiteral("MSINFO"), value = QStringLiteral("before");
    QVERIFY(about->GetKeyValue(root, key, name, value));
    // A DWORD value comes back as its decimal text.
    QCOMPARE(value, QStringLiteral("2561"));

    name = QStringLiteral("Absent");
    QVERIFY(!about->GetKeyValue(root, key, name, value));
    // A missing value returns false and empties the output, so "before" is gone.
    QCOMPARE(value, QString());
    // Only KeyVal changes.
    QCOMPARE(root, registry::HKeyLocalMachine);
    QCOMPARE(key, kLocationKey);
    QCOMPARE(name, QStringLiteral("Absent"));

    // A value of no bytes is a failure of its own, not false.
    useFixture(QStringLiteral("location-no-bytes.reg"));
    name = QStringLiteral("MSINFO");
    value = QStringLiteral("kept");
    // A zero-byte value throws AppError and leaves the output unchanged.
    QVERIFY_THROWS_EXCEPTION(AppError, about->GetKeyValue(root, key, name, value));
    QCOMPARE(value, QStringLiteral("kept"));
}

void tst_sysinfo::quotedCommandLine_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("plain") << "/opt/sysinfo";
    QTest::newRow("spaces") << "/opt/my tools/MSINFO32.EXE";
    QTest::newRow("quote inside") << "/opt/a \"b\"/MSINFO32.EXE";
    QTest::newRow("quote at the end") << "/opt/a\"";
}

// Quoting and then splitting must give the path back as exactly one word, even with embedded
// spaces, quotes or a trailing quote.
void tst_sysinfo::quotedCommandLine()
{
    QFETCH(QString, program);
    QCOMPARE(test::Words(SplitCommandLine(QuotedCommandLine(program))), QStringList{program});
}

// What the launcher makes of a command line before it starts anything.
void tst_sysinfo::splitCommandLine_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QStringList>("words"); // the program, then its arguments; none when nothing runs

    QTest::newRow("empty") << "" << QStringList();
    // Blank characters alone, tabs included, give no words, so nothing is started.
    QTest::newRow("blanks") << "  \t " << QStringList();
    QTest::newRow("arguments") << "@DIR@/bin/sysinfo --report  x" << QStringList{"@DIR@/bin/sysinfo", "--report", "x"};
    // Inside quotes a doubled quote stands for a literal one, so """q""" becomes "q" with its
    // quotes.
    QTest::newRow("quoted words") << "\"@DIR@/my tools/sysinfo\" \"two words\" \"\"\"q\"\"\""
                                  << QStringList{"@DIR@/my tools/sysinfo", "two words", "\"q\""};
    // An unquoted line that names an existing file as a whole stays one word; a folder or missing
    // path splits at the space.
    QTest::newRow("whole path of a file, unquoted") << "@DIR@/my tools/sysinfo" << QStringList{"@DIR@/my tools/sysinfo"};
    QTest::newRow("whole path of a folder, unquoted") << "@DIR@/my tools" << QStringList{"@DIR@/my", "tools"};
    QTest::newRow("unquoted path of no file") << "@DIR@/my tools/missing" << QStringList{"@DIR@/my", "tools/missing"};
    // Semicolons and $( ) have no special meaning: words break only at blanks.
    QTest::newRow("shell text stays words") << "@DIR@/bin/sysinfo;touch x $(y)"
                                            << QStringList{"@DIR@/bin/sysinfo;touch", "x", "$(y)"};
}

void tst_sysinfo::splitCommandLine()
{
    QFETCH(QString, commandLine);
    QFETCH(QStringList, words);
    for (QString &word : words)
        word = dir(word);

    // Both the line and the expected words are resolved, so the unquoted-path rows are checked
    // against files init created.
    QCOMPARE(test::Words(SplitCommandLine(dir(commandLine))), words);
}

QTEST_MAIN(tst_sysinfo)
#include "tst_sysinfo.moc"
