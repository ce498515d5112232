// The recent-files list: its order and bounds, what counts as the same file,
// its place in the settings store, and the File menu built from it.
#include "AppFixture.h"
#include "TestFiles.h"

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "frame/RecentFiles.h"
#include "frame/frmMain.h"
#include "platform/AppInfo.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace plinder;

namespace {

const QString kApp = QStringLiteral("Plinder");

// A settings folder and a folder of files a.cfg ... i.cfg, a subfolder "sub"
// and a link "link.cfg" to a.cfg.
struct Fixture {
    QTemporaryDir config, files;
    SettingsStore store{config.path()};

    Fixture()
    {
        for (char c = 'a'; c <= 'i'; ++c)
            test::writeFile(path(QString(QLatin1Char(c))), "{\\rtf1 x}");
        QDir(files.path()).mkdir(QStringLiteral("sub"));
        QFile::link(path(QStringLiteral("a")), files.filePath(QStringLiteral("link.cfg")));
    }
    // "a" is a.cfg; a name with a slash or a dot is taken as it is.
    QString path(const QString &name) const
    {
        return files.filePath(name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('.')) ? name
                                                                                                   : name + ".cfg");
    }
    QStringList names(const QStringList &paths) const
    {
        QStringList result;
        for (const QString &p : paths)
            result << QFileInfo(p).completeBaseName();
        return result;
    }
    QString iniFile() const { return config.filePath(QStringLiteral("Plinder/Plinder.ini")); }
};

} // namespace

class tst_RecentFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listFollowsUse_data();
    void listFollowsUse();
    void handEditedStoreIsRead();
    void missingFileIsTakenOffAndReported();
    void otherSettingsAreUntouched();
    void menuTextKeepsAmpersands();
    void windowCountsEveryOpenAndSave();
    void menuShowsAndReopensFiles();
};

void tst_RecentFiles::listFollowsUse_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    // "a" adds a.cfg, "-a" removes it, "clear" empties the list.
    QTest::newRow("newest first") << QStringList{"a", "b", "c"} << QStringList{"c", "b", "a"};
    QTest::newRow("at most eight") << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i"}
                                   << QStringList{"i", "h", "g", "f", "e", "d", "c", "b"};
    QTest::newRow("again moves to the top") << QStringList{"a", "b", "c", "a"} << QStringList{"a", "c", "b"};
    QTest::newRow("the top again changes nothing") << QStringList{"a", "b", "b"} << QStringList{"b", "a"};
    QTest::newRow("a full list takes one back without losing another")
        << QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "a"}
        << QStringList{"a", "h", "g", "f", "e", "d", "c", "b"};
    QTest::newRow("another spelling of the same file") << QStringList{"a", "b", "sub/../a.cfg"} << QStringList{"a", "b"};
    QTest::newRow("a link to the same file") << QStringList{"a", "b", "link.cfg"} << QStringList{"a", "b"};
    QTest::newRow("removed") << QStringList{"a", "b", "c", "-b"} << QStringList{"c", "a"};
    QTest::newRow("removing what is not there") << QStringList{"a", "-c"} << QStringList{"a"};
    QTest::newRow("cleared") << QStringList{"a", "b", "clear"} << QStringList{};
    QTest::newRow("cleared, then used again") << QStringList{"a", "b", "clear", "c"} << QStringList{"c"};
}

// Every step through one RecentFiles, then the list as a new one over the
// same settings file reads it: what a restart sees.
void tst_RecentFiles::listFollowsUse()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    Fixture f;
    {
        RecentFiles recent(f.store, kApp);
        for (const QString &step : steps) {
            if (step == "clear")
                recent.clear();
            else if (step.startsWith('-'))
                recent.remove(f.path(step.mid(1)));
            else
                recent.add(f.path(step));
        }
        QCOMPARE(f.names(recent.files()), expected);
    }
    RecentFiles restarted(f.store, kApp);
    QCOMPARE(f.names(restarted.files()), expected);
    // Stored as canonical paths, whatever spelling was used.
    for (const QString &p : restarted.files())
        QCOMPARE(p, QFileInfo(p).canonicalFilePath());
}

// Gaps, repeats and overlong texts written by hand are passed over; a path
// of a file that is gone still shows until it is chosen.
void tst_RecentFiles::handEditedStoreIsRead()
{
    Fixture f;
    const QString section = RecentFiles::kSection;
    f.store.SaveSetting(kApp, section, "File1", f.path("b"));
    f.store.SaveSetting(kApp, section, "File2", "");
    f.store.SaveSetting(kApp, section, "File3", f.path("b"));
    f.store.SaveSetting(kApp, section, "File4", QString(RecentFiles::kMaxPathLength + 1, 'x'));
    f.store.SaveSetting(kApp, section, "File5", f.path("gone"));
    f.store.SaveSetting(kApp, section, "File6", f.path("a"));
    f.store.SaveSetting(kApp, section, "File9", f.path("c")); // beyond the list
    RecentFiles recent(f.store, kApp);
    QCOMPARE(f.names(recent.files()), (QStringList{"b", "gone", "a"}));
    recent.add(f.path("d"));
    QCOMPARE(f.names(recent.files()), (QStringList{"d", "b", "gone", "a"}));
}

void tst_RecentFiles::missingFileIsTakenOffAndReported()
{
    Fixture f;
    RecentFiles recent(f.store, kApp);
    recent.add(f.path("a"));
    recent.add(f.path("b"));
    QVERIFY(QFile::remove(f.path("b")));
    test::RecordingMessageBox messages;
    QStringList opened;
    const auto open = [&](const QString &p) { opened << p; };

    QVERIFY(!recent.reopen(f.path("b"), messages, open));
    QVERIFY(opened.isEmpty());
    QCOMPARE(messages.shown.size(), 1);
    QVERIFY2(messages.shown[0].contains(f.path("b")), qPrintable(messages.shown[0]));
    QCOMPARE(f.names(RecentFiles(f.store, kApp).files()), QStringList{"a"});

    QVERIFY(recent.reopen(f.path("a"), messages, open));
    QCOMPARE(opened, QStringList{f.path("a")});
    QCOMPARE(messages.shown.size(), 1);
}

// The list has a section of its own; the placement keys, another section
// and another application's file keep what they held.
void tst_RecentFiles::otherSettingsAreUntouched()
{
    Fixture f;
    f.store.SaveSetting(kApp, "Settings", "MainLeft", "1234");
    f.store.SaveSetting(kApp, "Settings", "MainWidth", "6500");
    f.store.SaveSetting("plinder-tips", "Options", "Show Tips at Startup", "0");
    RecentFiles recent(f.store, kApp);
    for (const char *name : {"a", "b", "c"})
        recent.add(f.path(name));
    recent.remove(f.path("b"));
    recent.clear();
    recent.add(f.path("d"));

    QCOMPARE(f.store.GetSetting(kApp, "Settings", "MainLeft", "x"), "1234");
    QCOMPARE(f.store.GetSetting(kApp, "Settings", "MainWidth", "x"), "6500");
    QCOMPARE(f.store.GetSetting("plinder-tips", "Options", "Show Tips at Startup", "x"), "0");
    QSettings ini(f.iniFile(), QSettings::IniFormat);
    QCOMPARE(ini.childGroups(), (QStringList{"RecentFiles", "Settings"}));
    ini.beginGroup("Settings");
    QCOMPARE(ini.childKeys(), (QStringList{"MainLeft", "MainWidth"}));
    ini.endGroup();
    QCOMPARE(ini.value("RecentFiles/File1").toString(), f.path("d"));
    QVERIFY(!QFile::exists(f.config.filePath("Plinder/plinder-tips.ini")) ||
            QSettings(f.config.filePath("Plinder/plinder-tips.ini"), QSettings::IniFormat).childGroups() ==
                QStringList{"Options"});
}

void tst_RecentFiles::menuTextKeepsAmpersands()
{
    QCOMPARE(RecentFiles::menuText(0, "/tmp/x/a.cfg"), "&1 a.cfg");
    QCOMPARE(RecentFiles::menuText(7, "/tmp/R&D/b&c.cfg"), "&8 b&&c.cfg");
}

// Open, Save, Save As, the command line and dropping count; a file that
// fails to open does not.
void tst_RecentFiles::windowCountsEveryOpenAndSave()
{
    test::AppFixture app;
    frmMain *m = app.main();
    Fixture f;
    const auto listed = [&] { return f.names(RecentFiles(app.settings, ApplicationTitle()).files()); };

    m->OpenFiles({f.path("a"), f.path("b"), f.path("missing")});
    QCOMPARE(listed(), (QStringList{"b", "a"}));
    m->OpenDroppedFiles({f.path("c"), f.path("missing2")});
    QCOMPARE(listed(), (QStringList{"c", "b", "a"}));

    app.dialogs.fileAnswers = {f.path("d")};
    m->mnuFileOpen->trigger();
    QCOMPARE(listed(), (QStringList{"d", "c", "b", "a"}));

    m->mnuFileNew->trigger();
    app.dialogs.fileAnswers = {f.path("new")};
    m->mnuFileSave->trigger(); // untitled: asks for a name
    QCOMPARE(listed(), (QStringList{"new", "d", "c", "b", "a"}));
    app.dialogs.fileAnswers = {f.path("saved as")};
    m->mnuFileSaveAs->trigger();
    QCOMPARE(listed(), (QStringList{"saved as", "new", "d", "c", "b", "a"}));
    m->ActiveForm()->rtfText->insertPlainText("more");
    m->mnuFileSave->trigger(); // titled: no question
    QCOMPARE(listed().first(), "saved as");
    QCOMPARE(app.dialogs.asked.size(), 3);

    // A save that fails leaves the list as it was.
    app.dialogs.fileAnswers = {f.files.filePath("no such folder/x.cfg")};
    m->mnuFileSaveAs->trigger();
    QCOMPARE(listed().first(), "saved as");
}

void tst_RecentFiles::menuShowsAndReopensFiles()
{
    test::AppFixture app;
    frmMain *m = app.main();
    Fixture f;
    QAction *recent = m->mnuFileRecent->menuAction();
    // Between Print and Exit, and of no use while empty.
    const QList<QAction *> items = m->mnuFile->actions();
    QCOMPARE(items.indexOf(recent), items.indexOf(m->mnuFilePrint) + 1);
    QCOMPARE(items.indexOf(m->mnuFileExit), items.indexOf(recent) + 1);
    QVERIFY(!recent->isEnabled());

    m->OpenFiles({f.path("a"), f.path("b")});
    QFile::remove(f.path("a"));
    Q_EMIT m->mnuFile->aboutToShow();
    QVERIFY(recent->isEnabled());
    QList<QAction *> shown = m->mnuFileRecent->actions();
    QCOMPARE(shown.size(), 4); // b, a, separator, Clear List
    QCOMPARE(shown[0]->text(), "&1 b.cfg");
    QCOMPARE(shown[0]->toolTip(), f.path("b"));
    QCOMPARE(shown[1]->text(), "&2 a.cfg");
    QVERIFY(shown[2]->isSeparator());
    QCOMPARE(shown[3], m->mnuFileRecentClear);

    // A file gone from disk: taken off, the user told, the document kept.
    const QString caption = m->ActiveForm()->Caption();
    shown[1]->trigger();
    QCOMPARE(app.messages.shown.size(), 1);
    QVERIFY(app.messages.shown[0].contains(f.path("a")));
    QCOMPARE(m->ActiveForm()->Caption(), caption);
    QCOMPARE(m->mnuFileRecent->actions().size(), 3);

    // A file that is there opens into the active document, as Open does.
    m->mnuFileNew->trigger();
    m->mnuFileRecent->actions().first()->trigger();
    QCOMPARE(m->ActiveForm()->Caption(), f.path("b"));
    QCOMPARE(app.messages.shown.size(), 1);

    m->mnuFileRecentClear->trigger();
    QCOMPARE(m->mnuFileRecent->actions().size(), 2);
    QVERIFY(!recent->isEnabled());
    QVERIFY(RecentFiles(app.settings, ApplicationTitle()).files().isEmpty());
}

QTEST_MAIN(tst_RecentFiles)
#include "tst_recentfiles.moc"
