// The command table: the menus, the toolbar and the keys built from it.
#include "AppFixture.h"

#include "frame/Commands.h"
#include "frame/StatusBar.h"
#include "frame/ToolBar.h"
#include "frame/frmMain.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace plinder;

class tst_Commands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menuItemsFollowTheTable();
    void toolbarFollowsTheTable();
    void noKeyRunsTwoCommands();
    void platformKeysReachTheirCommands_data();
    void platformKeysReachTheirCommands();
    void checkableItemsToggleOnce_data();
    void checkableItemsToggleOnce();
    void toolbarKeysCompareExactly_data();
    void toolbarKeysCompareExactly();
};

void tst_Commands::menuItemsFollowTheTable()
{
    test::AppFixture app;
    frmMain *m = app.main();
    QSet<QString> names;
    // Entries with no menu item are skipped here; each remaining entry must be a uniquely named
    // action that sits in its menu.
    for (const Command &c : Commands()) {
        if (!c.item)
            continue;
        const QString name = QLatin1String(c.name);
        QVERIFY2(!names.contains(name), qPrintable(name));
        names << name;
        // `item` and `menu` are pointers to members of frmMain, so the table names the main
        // window's own action and menu.
        QAction *action = m->*c.item;
        QVERIFY2(action, qPrintable(name));
        QCOMPARE(action->objectName(), name);
        QVERIFY2((m->*c.menu)->actions().contains(action), qPrintable(name));
        QCOMPARE(action->isCheckable(), c.checkable);
        // Key_unknown marks an entry with no key; any other key must be the action's first
        // shortcut, the one the menu shows.
        if (c.key.key() != Qt::Key_unknown)
            QCOMPARE(action->shortcuts().value(0), QKeySequence(c.key));
    }
}

void tst_Commands::toolbarFollowsTheTable()
{
    test::AppFixture app;
    const ToolBar *tb = app.main()->tbToolBar;
    QStringList keys;
    for (const Command &c : Commands()) {
        // Only entries with a toolbar key belong on the toolbar; the rest are skipped.
        if (!c.toolbarKey)
            continue;
        keys << QLatin1String(c.toolbarKey);
        // A picture the build did not compile in would show an empty button.
        QVERIFY2(QFile::exists(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(c.icon))), c.icon);
        QVERIFY2(!app.main()->imlToolbarIcons.ListImages(keys.last()).isNull(), c.toolbarKey);
        // A button runs a command either way, never both.
        QVERIFY2(!c.click != !c.format, c.toolbarKey);
    }
    QStringList buttonKeys;
    for (const ToolbarButton *b : tb->allButtons())
        buttonKeys << b->Key();
    // The buttons must appear in the same order as their entries in the table.
    QCOMPARE(buttonKeys, keys);
    // A set no smaller than the list means no toolbar key appears twice.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
}

void tst_Commands::noKeyRunsTwoCommands()
{
    test::AppFixture app;
    QHash<QKeySequence, QString> owner;
    // Every shortcut of every action under the main window is collected; a second owner fails the
    // check, and the message names the key and both actions.
    for (const QAction *a : app.main()->findChildren<QAction *>()) {
        for (const QKeySequence &k : a->shortcuts()) {
            QVERIFY2(!owner.contains(k), qPrintable(k.toString() + ": " + owner.value(k) + ", " + a->objectName()));
            owner.insert(k, a->objectName());
        }
    }
    // Confirms that the loop actually saw the shortcuts, since an empty table would pass the
    // uniqueness check trivially.
    QVERIFY(owner.contains(QKeySequence(Qt::CTRL | Qt::Key_B)));
}

void tst_Commands::platformKeysReachTheirCommands_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QKeySequence>("shown");
    QTest::addColumn<int>("platformKeys");
    const struct {
        const char *item;
        QKeyCombination shown;
        QKeySequence::StandardKey platform;
    } rows[] = {
        {"mnuFileOpen", Qt::CTRL | Qt::Key_O, QKeySequence::Open},
        {"mnuFileSave", Qt::CTRL | Qt::Key_S, QKeySequence::Save},
        {"mnuFilePrint", Qt::CTRL | Qt::Key_P, QKeySequence::Print},
        {"mnuFileExit", Qt::CTRL | Qt::Key_Q, QKeySequence::Quit},
        {"mnuEditUndo", Qt::CTRL | Qt::Key_Z, QKeySequence::Undo},
        {"mnuEditRedo", Qt::CTRL | Qt::Key_Y, QKeySequence::Redo},
        {"mnuEditSelectAll", Qt::CTRL | Qt::Key_A, QKeySequence::SelectAll},
    };
    // The StandardKey is carried as an int in the data column and converted back when the row
    // runs.
    for (const auto &r : rows)
        QTest::newRow(r.item) << r.item << QKeySequence(r.shown) << int(r.platform);
}

// The menu shows the usual key; the platform's own keys for the same job
// (Ctrl+Shift+Z for Redo...) run it too.
void tst_Commands::platformKeysReachTheirCommands()
{
    QFETCH(QString, item);
    QFETCH(QKeySequence, shown);
    QFETCH(int, platformKeys);
    test::AppFixture app;
    auto *action = app.main()->findChild<QAction *>(item);
    QVERIFY(action);
    QCOMPARE(action->shortcut(), shown);
    // keyBindings lists the platform's own keys for the job, and every one of them must be
    // attached to the action.
    for (const QKeySequence &k : QKeySequence::keyBindings(QKeySequence::StandardKey(platformKeys)))
        QVERIFY2(action->shortcuts().contains(k), qPrintable(k.toString()));
    if (item == "mnuEditRedo")
        QVERIFY(action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
}

void tst_Commands::checkableItemsToggleOnce_data()
{
    QTest::addColumn<QString>("item");
    QTest::newRow("toolbar") << "mnuViewToolbar";
    QTest::newRow("status bar") << "mnuViewStatusBar";
}

void tst_Commands::checkableItemsToggleOnce()
{
    QFETCH(QString, item);
    test::AppFixture app;
    frmMain *m = app.main();
    // The main window is shown so a bar can become visible at all; a widget inside a hidden window
    // never reads as visible.
    m->show();
    QAction *action = m->findChild<QAction *>(item);
    QWidget *bar = item == QLatin1String("mnuViewToolbar") ? static_cast<QWidget *>(m->tbToolBar) : m->sbStatusBar;
    QSignalSpy toggled(action, &QAction::toggled);
    action->trigger();
    // Exactly one toggled signal per trigger; a second signal would mean the item flipped twice
    // and ended where it started.
    QCOMPARE(toggled.size(), 1);
    QVERIFY(!action->isChecked());
    QVERIFY(!bar->isVisible());
    action->trigger();
    QCOMPARE(toggled.size(), 2);
    QVERIFY(action->isChecked());
    QVERIFY(bar->isVisible());
}

void tst_Commands::toolbarKeysCompareExactly_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::newRow("Bold") << "Bold" << true;
    QTest::newRow("Align Right") << "Align Right" << true;
    // The lookup must match exactly: different case, a trailing blank, a menu action's name or an
    // empty key all find nothing.
    QTest::newRow("lower case") << "bold" << false;
    QTest::newRow("trailing blank") << "Center " << false;
    QTest::newRow("menu name") << "mnuFileOpen" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_Commands::toolbarKeysCompareExactly()
{
    QFETCH(QString, key);
    QFETCH(bool, found);
    // CommandForToolbarKey returns null when no entry matches; a match must carry exactly the key
    // that was asked for.
    const Command *c = CommandForToolbarKey(key);
    QCOMPARE(c != nullptr, found);
    if (c)
        QCOMPARE(QLatin1String(c->toolbarKey), key);
}

QTEST_MAIN(tst_Commands)
#include "tst_commands.moc"
