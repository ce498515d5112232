// The main window as the user meets it: start-up, menus, toolbar, status bar,
// View and Window commands, and the shared common dialog.
#include "AppFixture.h"

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "platform/AppError.h"
#include "platform/CommonDialog.h"
#include "frame/Module1.h"
#include "frame/StatusBar.h"
#include "frame/frmMain.h"
#include "tips/frmTip.h"
#include "platform/Twips.h"
#include "frame/frmSplash.h"

#include <QLabel>
#include <QRegularExpression>

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

using namespace plinder;

// Each private slot is one Qt Test function, and each _data slot supplies the rows that QFETCH
// reads in the function of the same name, which then runs once per row. Most functions build their
// own test::AppFixture as a local, so the main window they inspect lives only for that function.
class tst_MainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startApplication();
    void splashWindow_data();
    void splashWindow();
    void menuBar_data();
    void menuBar();
    void menuOrderHasNoSeparators();
    void toolbarButtons();
    void pushButtonsDoNotStayDown();
    void alignmentGroupIsExclusive();
    void statusBarPanels();
    void viewCommandsToggleBars();
    void windowMenuListsDocuments();
    void windowMenuShowsCaptionsExactly_data();
    void windowMenuShowsCaptionsExactly();
    void documentWindowsHaveAUsableNormalSize_data();
    void documentWindowsHaveAUsableNormalSize();
    void formattingKeysWorkLikeTheButtons_data();
    void formattingKeysWorkLikeTheButtons();
    void arrangeTiles_data();
    void arrangeTiles();
    void normalSizeComesBack_data();
    void normalSizeComesBack();
    void arrangeWithoutDocumentsChangesNothing();
    void newWindowIsANewUntitledDocument();
    void exitClosesEverythingWithoutAsking();
    void qtFilters_data();
    void qtFilters();
    void commonDialogPropertiesPersist();
    void commonDialogCancel_data();
    void commonDialogCancel();
};

void tst_MainWindow::startApplication()
{
    // Module1::mainWindow must still be null, so this function has to run before anything else in
    // the process sets it; Qt Test runs slots in declaration order, which puts this one first.
    QVERIFY(!Module1::mainWindow);
    // No fixture owns what StartApplication builds here, so the window and the tip form are torn
    // down by hand at the end while these services are still in scope.
    test::TestServices services;
    Module1::StartApplication(services.services());
    frmMain *main = Module1::mainWindow;
    QVERIFY(main);
    QVERIFY(main->isVisible());
    QVERIFY(main->isMaximized() || main->windowState().testFlag(Qt::WindowMaximized));
    // A maximised document adds its caption in brackets, as MDI frames do;
    // the title the desktop shows has no mark while it is unmodified.
    QCOMPARE(main->windowHandle()->title(), QStringLiteral("Plinder - [Document 1]"));
    // Start-up must have unloaded the splash by the time it returns.
    QVERIFY(!frmSplash::isLoaded());

    QCOMPARE(main->documents().size(), 1);
    frmDocument *doc = main->ActiveForm();
    QVERIFY(doc);
    QCOMPARE(doc->Caption(), QStringLiteral("Document 1"));
    QVERIFY(main->mdiArea->activeSubWindow()->isMaximized());

    // Exactly one main window among the top-level windows.
    int mains = 0;
    // qobject_cast gives null for every top-level widget that is not an frmMain, so only main
    // windows add to the count.
    for (QWidget *w : QApplication::topLevelWidgets())
        mains += qobject_cast<frmMain *>(w) ? 1 : 0;
    QCOMPARE(mains, 1);

    // Clearing the global after the delete lets later functions, whose fixtures expect no main
    // window, start from null; the tip form is deleted only if start-up loaded it.
    main->close();
    delete main;
    Module1::mainWindow = nullptr;
    if (frmTip::isLoaded())
        delete frmTip::instance(services.services());
}

// Each row names a splash label and gives its text, its laid-out box in twips, whether it is sized
// to its text, and its bold point size; the last two rows expect the exact box and the window's
// own, unbolded font.
void tst_MainWindow::splashWindow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("twips"); // left, top, width, height as laid out
    QTest::addColumn<bool>("fitsText");
    QTest::addColumn<double>("boldPoints"); // 0: the window's default font
    QTest::newRow("lblCompanyProduct") << "lblCompanyProduct" << "Brenlow" << QRect(2505, 765, 3435, 435) << true << 18.0;
    QTest::newRow("lblProductName") << "lblProductName" << "Plinder" << QRect(2670, 1200, 2325, 720) << true << 29.25;
    QTest::newRow("lblPlatform") << "lblPlatform" << "9x+" << QRect(6480, 2400, 525, 360) << true << 13.5;
    QTest::newRow("lblVersion") << "lblVersion" << "1.0.0" << QRect(6390, 2760, 615, 300) << true << 12.0;
    QTest::newRow("lblCompany") << "lblCompany" << "Quillmoor programming" << QRect(4710, 3330, 2415, 255) << false
                                << 0.0;
    QTest::newRow("lblWarning")
        << "lblWarning"
        << "Warning: this program is for advanced programmers...if a file is damaged its your own fault!"
        << QRect(300, 3720, 6855, 195) << false << 0.0;
}

void tst_MainWindow::splashWindow()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, twips);
    QFETCH(bool, fitsText);
    QFETCH(double, boldPoints);

    // Every row ends with Unload, so each row's call here starts from an unloaded splash.
    frmSplash *splash = frmSplash::instance();
    QVERIFY(splash->windowFlags().testFlag(Qt::SplashScreen)); // no caption, no task bar button
    QVERIFY(splash->windowTitle().isEmpty());
    // 7455 by 4710 twips is converted through TwipsRect at this widget's resolution, so the pixel
    // size depends on the screen.
    QCOMPARE(splash->size(), TwipsRect(splash, 0, 0, 7455, 4710).size());
    auto *label = splash->findChild<QLabel *>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    const QRect laidOut = TwipsRect(splash, twips.x(), twips.y(), twips.width(), twips.height());
    // A label sized to its text cannot match the whole laid-out box, so only one edge is checked:
    // the right edge for right-aligned labels, whose text grows leftward, otherwise the top-left
    // corner; for example a right-aligned box from 6480 twips with width 525 must end where 7005
    // twips converts to.
    if (fitsText) {
        QCOMPARE(label->size(), label->sizeHint());
        // Right-aligned labels keep their right edge, the others their left.
        if (label->alignment() & Qt::AlignRight)
            QCOMPARE(label->geometry().right(), laidOut.right());
        else
            QCOMPARE(label->pos(), laidOut.topLeft());
    } else {
        // Labels not sized to their text keep exactly the laid-out box instead of their size hint.
        QCOMPARE(label->geometry(), laidOut);
    }
    // Bold rows must keep the window's font family and change only size and weight.
    if (boldPoints > 0) {
        QCOMPARE(label->font().pointSizeF(), boldPoints);
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().family(), splash->font().family());
    } else {
        QVERIFY(!label->font().bold());
        QVERIFY(label->font().pointSizeF() <= splash->font().pointSizeF()); // set smaller only where it would be cut
    }
    QVERIFY(splash->lblCopyright->text().contains(QRegularExpression("\\b(19|20)\\d\\d\\b")));
    QVERIFY(!splash->picLogo->pixmap().isNull());

    frmSplash::Unload();
    QVERIFY(!frmSplash::isLoaded());
}

// Rows give the menu's object name, the action's object name, its text with the & mnemonic, and
// its shortcut; rows using none expect an empty QKeySequence, that is, no shortcut at all.
void tst_MainWindow::menuBar_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QKeySequence>("shortcut");

    const QKeySequence none;
    const struct {
        const char *menu, *item, *caption;
        QKeySequence shortcut;
    } rows[] = {
        {"mnuFile", "mnuFileNew", "&New", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {"mnuFile", "mnuFileOpen", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"mnuFile", "mnuFileSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"mnuFile", "mnuFileSaveAs", "Save &As...", none},
        {"mnuFile", "mnuFilePageSetup", "Page Set&up...", none},
        {"mnuFile", "mnuFilePrint", "&Print...", QKeySequence(Qt::CTRL | Qt::Key_P)},
        {"mnuFile", "mnuFileExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"mnuEdit", "mnuEditUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"mnuEdit", "mnuEditCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"mnuEdit", "mnuEditCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"mnuEdit", "mnuEditPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"mnuEdit", "mnuEditRedo", "&Redo", QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {"mnuEdit", "mnuEditSelectAll", "Select &All", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"mnuEdit", "mnuEditFind", "&Find...", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"mnuEdit", "mnuEditFindNext", "Find &Next", QKeySequence(Qt::Key_F3)},
        {"mnuEdit", "mnuEditFindPrevious", "Find Pre&vious", QKeySequence(Qt::SHIFT | Qt::Key_F3)},
        {"mnuEdit", "mnuEditReplace", "R&eplace...", QKeySequence(Qt::CTRL | Qt::Key_H)},
        {"mnuView", "mnuViewToolbar", "&Toolbar", none},
        {"mnuView", "mnuViewStatusBar", "Status &Bar", none},
        {"mnuWindow", "mnuWindowNewWindow", "&New Window", none},
        {"mnuWindow", "mnuWindowCascade", "&Cascade", none},
        {"mnuWindow", "mnuWindowTileHorizontal", "Tile &Horizontal", none},
        {"mnuWindow", "mnuWindowTileVertical", "Tile &Vertical", none},
        {"mnuWindow", "mnuWindowArrangeIcons", "&Arrange Icons", none},
        {"mnuHelp", "mnuHelpAbout", "&About", none},
    };
    // The action's object name is the row name, so it has to be unique across the table.
    for (const auto &r : rows)
        QTest::newRow(r.item) << r.menu << r.item << r.caption << r.shortcut;
}

void tst_MainWindow::menuBar()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, caption);
    QFETCH(QKeySequence, shortcut);

    test::AppFixture app;
    // The menu is found anywhere under the window, but the action only among that menu's own
    // actions, so an item moved into a submenu would fail the QVERIFY2 below.
    auto *m = app.main()->findChild<QMenu *>(menu);
    QVERIFY(m);
    QAction *action = nullptr;
    for (QAction *a : m->actions()) {
        if (a->objectName() == item)
            action = a;
    }
    QVERIFY2(action, qPrintable(item + " not in " + menu));
    QCOMPARE(action->text(), caption);
    QCOMPARE(action->shortcut(), shortcut);
    // Redo waits for something to redo.
    QCOMPARE(action->isEnabled(), item != "mnuEditRedo");
    QVERIFY(action->isVisible());
}

void tst_MainWindow::menuOrderHasNoSeparators()
{
    test::AppFixture app;
    QStringList titles;
    for (QAction *a : app.main()->menuBar()->actions())
        titles << a->text();
    // Titles are compared with their mnemonic marks and in left-to-right order.
    QCOMPARE(titles, (QStringList{"&File", "&Edit", "&View", "&Window", "&Help"}));

    // The recent files come before Exit, as a submenu of their own.
    const QStringList fileItems{"mnuFileNew",   "mnuFileOpen",   "mnuFileSave", "mnuFileSaveAs", "mnuFilePageSetup",
                                "mnuFilePrint", "mnuFileRecent", "mnuFileExit"};
    QStringList seen;
    // The recent files sit in the File menu as one submenu action, mnuFileRecent, and no File
    // action may be a separator.
    for (QAction *a : app.main()->mnuFile->actions()) {
        QVERIFY(!a->isSeparator());
        seen << a->objectName();
    }
    QCOMPARE(seen, fileItems);
    QStringList editItems;
    for (QAction *a : app.main()->mnuEdit->actions())
        editItems << a->objectName();
    QCOMPARE(editItems, (QStringList{"mnuEditUndo", "mnuEditCut", "mnuEditCopy", "mnuEditPaste", "mnuEditRedo",
                                     "mnuEditSelectAll", "mnuEditFind", "mnuEditFindNext", "mnuEditFindPrevious",
                                     "mnuEditReplace"}));
    // Edit, View and Help are checked for separators here; File was checked while its names were
    // collected.
    for (QMenu *menu : {app.main()->mnuEdit, app.main()->mnuView, app.main()->mnuHelp}) {
        for (QAction *a : menu->actions())
            QVERIFY(!a->isSeparator());
    }
    // Both View items start checked, matching bars that are shown at start-up.
    QVERIFY(app.main()->mnuViewToolbar->isChecked());
    QVERIFY(app.main()->mnuViewStatusBar->isChecked());
}

void tst_MainWindow::toolbarButtons()
{
    test::AppFixture app;
    ToolBar *tb = app.main()->tbToolBar;
    const QStringList keys{"New",  "Open", "Save",      "Print",      "Cut",    "Copy",       "Paste",
                           "Bold", "Italic", "Underline", "Align Left", "Center", "Align Right"};
    // Thirteen buttons and nothing else, so a separator or extra button anywhere changes the
    // count.
    QCOMPARE(tb->actions().size(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        QAction *a = tb->actions().at(i);
        QVERIFY(!a->isSeparator());
        QCOMPARE(a->toolTip(), keys[i]);
        QVERIFY2(!a->icon().isNull(), qPrintable(keys[i]));
        // A non-null icon is not enough; it must also render a pixmap at toolbar size 16 by 16.
        QVERIFY(!a->icon().pixmap(16, 16).isNull());
        QVERIFY(a->isEnabled());
        QCOMPARE(tb->Buttons(keys[i])->Key(), keys[i]);
        // Each key must also name an image in the main window's image list.
        QCOMPARE(app.main()->imlToolbarIcons.ListImages(keys[i]).isNull(), false);
    }
    // Lookup by key is case-sensitive and yields null, not an error, for a key that is not there.
    QVERIFY(!tb->Buttons("bold"));
    QVERIFY(!tb->Buttons("Unknown"));
}

// The toolbar is built on a local ImageList with no main window, so only the button logic runs.
void tst_MainWindow::pushButtonsDoNotStayDown()
{
    ImageList images;
    ToolBar tb(images);
    QList<QString> clicked;
    // Each trigger must emit ButtonClick exactly once; four keys triggered twice each give the
    // eight entries compared at the end.
    connect(&tb, &ToolBar::ButtonClick, &tb, [&](ToolbarButton *b) { clicked << b->Key(); });
    // Nothing sets Value here, so a click alone must leave each button as the
    // program last set it.
    for (const char *key : {"Bold", "Italic", "Underline", "New"}) {
        ToolbarButton *b = tb.Buttons(key);
        // Triggering a checkable action flips its check state, so the button has to put it back to
        // match Value: 0 stays unchecked, 1 stays checked.
        b->setValue(0);
        b->action()->trigger();
        QCOMPARE(b->Value(), 0);
        QVERIFY(!b->action()->isChecked());
        b->setValue(1);
        b->action()->trigger();
        QCOMPARE(b->Value(), 1);
        QVERIFY(b->action()->isChecked());
    }
    QCOMPARE(clicked, (QList<QString>{"Bold", "Bold", "Italic", "Italic", "Underline", "Underline", "New", "New"}));
}

void tst_MainWindow::alignmentGroupIsExclusive()
{
    ImageList images;
    ToolBar tb(images);
    // The three alignment buttons act as a group in which pressing one releases the others.
    ToolbarButton *left = tb.Buttons("Align Left"), *center = tb.Buttons("Center"), *right = tb.Buttons("Align Right");
    left->setValue(1);
    center->action()->trigger();
    QCOMPARE(left->Value(), 0);
    QCOMPARE(center->Value(), 1);
    QCOMPARE(right->Value(), 0);
    right->action()->trigger();
    QCOMPARE(center->Value(), 0);
    QCOMPARE(right->Value(), 1);
    // Clicking the pressed one keeps it pressed.
    right->action()->trigger();
    QCOMPARE(right->Value(), 1);
    // The program may release all three (a mixed selection).
    for (ToolbarButton *b : {left, center, right})
        b->setValue(0);
    // After the program releases all three, none shows as checked.
    for (ToolbarButton *b : {left, center, right}) {
        QCOMPARE(b->Value(), 0);
        QVERIFY(!b->action()->isChecked());
    }
}

void tst_MainWindow::statusBarPanels()
{
    test::AppFixture app;
    StatusBar *sb = app.main()->sbStatusBar;
    // Panel 1 holds the fixed text; panel 2 the date and panel 3 the time, both in the system
    // locale's short format.
    QCOMPARE(sb->panelText(1), QStringLiteral("Status"));
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    // Allow for a minute or day turning over between the two reads.
    QVERIFY(sb->panelText(2) == locale.toString(now.date(), QLocale::ShortFormat) ||
            sb->panelText(2) == locale.toString(now.addSecs(-60).date(), QLocale::ShortFormat));
    QVERIFY(!sb->panelText(3).isEmpty());
    // The comparison is retried for up to 3000 ms, so if the minute changes after the panel was
    // filled, the panel must refresh on its own before the timeout.
    QTRY_COMPARE_WITH_TIMEOUT(sb->panelText(3), locale.toString(QTime::currentTime(), QLocale::ShortFormat), 3000);
}

void tst_MainWindow::viewCommandsToggleBars()
{
    test::AppFixture app;
    frmMain *m = app.main();
    m->mnuViewToolbar->trigger();
    QVERIFY(!m->mnuViewToolbar->isChecked());
    QVERIFY(!m->tbToolBar->isVisible());
    m->mnuViewStatusBar->trigger();
    QVERIFY(!m->mnuViewStatusBar->isChecked());
    QVERIFY(!m->sbStatusBar->isVisible());
    // Both hidden: the workspace takes their place.
    QTRY_COMPARE(m->mdiArea->geometry().bottom(), m->centralWidget()->parentWidget()->rect().bottom());

    m->mnuViewToolbar->trigger();
    m->mnuViewStatusBar->trigger();
    QVERIFY(m->mnuViewToolbar->isChecked());
    QVERIFY(m->tbToolBar->isVisible());
    QVERIFY(m->mnuViewStatusBar->isChecked());
    QVERIFY(m->sbStatusBar->isVisible());
}

void tst_MainWindow::windowMenuListsDocuments()
{
    test::AppFixture app;
    frmMain *m = app.main();
    m->CreateDocumentWindow();
    m->CreateDocumentWindow();
    // One document exists at start-up, so this caption goes on the third, which is active.
    m->ActiveForm()->setCaption("/tmp/settings.cfg");
    // The menu is never opened here, so aboutToShow is emitted by hand to make the menu build its
    // window list.
    Q_EMIT m->mnuWindow->aboutToShow();

    QStringList listed;
    QString checked;
    const QList<QAction *> actions = m->mnuWindow->actions();
    // The first five actions are the fixed Window commands; the document entries begin at index 5,
    // in creation order.
    for (qsizetype i = 5; i < actions.size(); ++i) {
        listed << actions[i]->text();
        if (actions[i]->isChecked())
            checked = actions[i]->text();
    }
    QCOMPARE(listed, (QStringList{"Document 1", "Document 2", "/tmp/settings.cfg"}));
    // Only the active document's entry is checked.
    QCOMPARE(checked, QStringLiteral("/tmp/settings.cfg"));

    // Picking an entry activates that document; the list is rebuilt, not grown.
    actions[5]->trigger();
    QCOMPARE(m->ActiveForm()->Caption(), QStringLiteral("Document 1"));
    Q_EMIT m->mnuWindow->aboutToShow();
    // Five commands plus three documents make 8, so the second aboutToShow replaced the entries
    // instead of appending to them.
    QCOMPARE(m->mnuWindow->actions().size(), 8);
}

void tst_MainWindow::windowMenuShowsCaptionsExactly_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("plain path") << "/tmp/settings.cfg";
    QTest::newRow("an ampersand") << "/home/me/a&b.cfg";
    QTest::newRow("ampersands at the ends and doubled") << "&/home/me/x&&y.cfg&";
}

// What the menu shows is its text less the mnemonic marks: that is the
// caption itself.
void tst_MainWindow::windowMenuShowsCaptionsExactly()
{
    QFETCH(QString, caption);
    test::AppFixture app;
    frmMain *m = app.main();
    m->ActiveForm()->setCaption(caption);
    Q_EMIT m->mnuWindow->aboutToShow();
    const QList<QAction *> actions = m->mnuWindow->actions();
    // Five fixed commands plus the single document's entry.
    QCOMPARE(actions.size(), 6);
    // iconText drops mnemonic marks, so this matches only if every ampersand in the caption was
    // doubled in the entry's text, for example a&b.cfg held as a&&b.cfg.
    QCOMPARE(actions[5]->iconText(), caption);
    // Setting the caption must not change it.
    QCOMPARE(m->ActiveForm()->Caption(), caption);
}

void tst_MainWindow::documentWindowsHaveAUsableNormalSize_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("restore a maximised document") << "restore";
    QTest::newRow("Window > Cascade") << "cascade";
    QTest::newRow("Arrange Icons, then restore") << "icons";
}

// However a document comes back to its normal state, its window covers at
// least half the workspace each way and its editor shows several lines.
void tst_MainWindow::documentWindowsHaveAUsableNormalSize()
{
    QFETCH(QString, how);
    test::AppFixture app;
    frmMain *m = app.main();
    // A known window size gives a workspace large enough for the half-size rule to mean something.
    m->resize(1000, 760);
    m->show();
    QVERIFY(QTest::qWaitForWindowExposed(m));
    m->CreateDocumentWindow();
    m->CreateDocumentWindow();
    const QList<QMdiSubWindow *> subs = m->mdiArea->subWindowList(QMdiArea::CreationOrder);
    QCOMPARE(subs.size(), 3);
    QMdiSubWindow *active = m->mdiArea->activeSubWindow();
    QVERIFY(active->isMaximized());

    // Only the active window is checked after a restore; Cascade places all three, so all are
    // checked.
    QList<QMdiSubWindow *> checked{active};
    if (how == "restore") {
        active->showNormal();
    } else if (how == "cascade") {
        m->mnuWindowCascade->trigger();
        checked = subs;
    } else {
        // Every window is minimised before Arrange Icons, and only the active one is restored
        // afterwards.
        for (QMdiSubWindow *sub : subs)
            sub->showMinimized();
        m->mnuWindowArrangeIcons->trigger();
        active->showNormal();
    }
    const QSize area = m->mdiArea->viewport()->size();
    for (QMdiSubWindow *sub : checked) {
        QVERIFY(!sub->isMaximized() && !sub->isMinimized());
        auto *doc = qobject_cast<frmDocument *>(sub->widget());
        // Four lines of the editor's font spacing is the least editor height allowed.
        const int lines = 4 * doc->rtfText->fontMetrics().lineSpacing();
        // Retried until the layout settles; for example a workspace of 980 by 600 pixels needs the
        // window to reach at least 490 by 300.
        QTRY_VERIFY2(sub->width() >= area.width() / 2 && sub->height() >= area.height() / 2
                         && doc->rtfText->viewport()->height() >= lines,
                     qPrintable(QStringLiteral("%1x%2 in %3x%4, editor %5 high")
                                    .arg(sub->width()).arg(sub->height()).arg(area.width()).arg(area.height())
                                    .arg(doc->rtfText->viewport()->height())));
        // The window must overlap the visible workspace at least in part.
        QVERIFY(QRect(QPoint(), area).intersects(sub->geometry()));
    }
}

void tst_MainWindow::formattingKeysWorkLikeTheButtons_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("toolbarShown");
    QTest::newRow("Ctrl+B") << int(Qt::Key_B) << "Bold" << true;
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << "Italic" << true;
    QTest::newRow("Ctrl+U") << int(Qt::Key_U) << "Underline" << true;
    // The last row hides the toolbar first, so the key must still format and set the button's
    // state while the bar is not visible.
    QTest::newRow("Ctrl+B, toolbar hidden") << int(Qt::Key_B) << "Bold" << false;
}

// A key press in the editor formats the selection as a click on the button
// does, and the button shows the result; a second press takes it off again.
void tst_MainWindow::formattingKeysWorkLikeTheButtons()
{
    QFETCH(int, key);
    QFETCH(QString, button);
    QFETCH(bool, toolbarShown);
    test::AppFixture app;
    frmMain *m = app.main();
    m->show();
    // The window has to be shown and active for key presses to reach the editor's shortcuts.
    QApplication::setActiveWindow(m);
    QVERIFY(QTest::qWaitForWindowActive(m));
    if (!toolbarShown)
        m->mnuViewToolbar->trigger();
    QCOMPARE(m->tbToolBar->isVisible(), toolbarShown);
    RichTextBox *editor = m->ActiveForm()->rtfText;
    editor->setFocus();
    // Typing "one two" and then selecting positions 4 to 7 selects "two".
    QTest::keyClicks(editor, "one two");
    QTextCursor c = editor->textCursor();
    c.setPosition(4);
    c.setPosition(7, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
    // read returns the selection attribute that belongs to the button under test.
    const auto read = [&] {
        if (button == "Bold")
            return editor->SelBold();
        if (button == "Italic")
            return editor->SelItalic();
        return editor->SelUnderline();
    };
    ToolbarButton *b = m->tbToolBar->Buttons(button);
    QCOMPARE(read(), SelAttr::NotSet);

    QTest::keyClick(editor, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(read(), SelAttr::Set);
    QCOMPARE(b->Value(), 1);
    QVERIFY(b->action()->isChecked());
    // The shortcut must not type any character into the text.
    QCOMPARE(editor->toPlainText(), QStringLiteral("one two"));

    QTest::keyClick(editor, Qt::Key(key), Qt::ControlModifier);
    QCOMPARE(read(), SelAttr::NotSet);
    QCOMPARE(b->Value(), 0);
    QVERIFY(!b->action()->isChecked());

    // The toolbar's own click does the same from there.
    b->action()->trigger();
    QCOMPARE(read(), SelAttr::Set);
    QCOMPARE(b->Value(), 1);
}

namespace {

// Runs what the window system and the sub-windows have queued, so a test
// reads the geometry the user would end up with.
void settle()
{
    // Handling one batch of events can post more, such as a resize after a state change, so three
    // rounds are run.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The document windows that are not minimised, by position.
QList<QRect> shownWindows(const frmMain &m)
{
    QList<QRect> rects;
    for (QMdiSubWindow *sub : m.mdiArea->subWindowList()) {
        if (!sub->isMinimized())
            rects << sub->geometry();
    }
    // Sorting by top and then left puts the rectangles in reading order, whatever the window list
    // order, so they line up with the expected tiles.
    std::sort(rects.begin(), rects.end(),
              [](const QRect &a, const QRect &b) { return std::pair(a.top(), a.left()) < std::pair(b.top(), b.left()); });
    return rects;
}

} // namespace

void tst_MainWindow::arrangeTiles_data()
{
    // Code 1 stacks the windows in rows and code 2 places them side by side; each character of
    // from is one document, in creation order.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("from"); // the documents' states before the command: M maximised, m minimised, . normal
    QTest::newRow("horizontal, from maximised") << 1 << "..M";
    QTest::newRow("vertical, from maximised") << 2 << "..M";
    QTest::newRow("horizontal, one minimised") << 1 << "m.M";
    QTest::newRow("vertical, one minimised") << 2 << "m.M";
    QTest::newRow("vertical, from normal") << 2 << "...";
    QTest::newRow("horizontal, the only one maximised") << 1 << "M";
}

// The windows that are not minimised share the workspace exactly, and keep
// sharing it once everything queued has run.
void tst_MainWindow::arrangeTiles()
{
    QFETCH(int, code);
    QFETCH(QString, from);
    test::AppFixture app;
    frmMain *m = app.main();
    m->resize(900, 700);
    QVERIFY(QTest::qWaitForWindowExposed(m));
    // One document already exists, so from.size() minus one more are made.
    for (qsizetype i = 1; i < from.size(); ++i)
        m->CreateDocumentWindow(); // each opens maximised, as the user's Ctrl+N does
    settle();
    const QList<QMdiSubWindow *> subs = m->mdiArea->subWindowList(QMdiArea::CreationOrder);
    // As the user would: each window made active, then its state set.
    for (QChar state : {u'.', u'm', u'M'}) {
        for (qsizetype i = 0; i < from.size(); ++i) {
            if (from[i] != state)
                continue;
            m->mdiArea->setActiveSubWindow(subs[i]);
            state == u'm' ? subs[i]->showMinimized() : state == u'M' ? subs[i]->showMaximized() : subs[i]->showNormal();
            settle();
        }
    }
    // Confirms the starting states took hold before the command runs.
    for (qsizetype i = 0; i < from.size(); ++i) {
        QCOMPARE(subs[i]->isMinimized(), from[i] == u'm');
        QCOMPARE(subs[i]->isMaximized(), from[i] == u'M');
    }

    m->Arrange(Arrangement(code));
    settle();

    const QRect area = m->mdiArea->viewport()->rect();
    // Only windows that are not minimised share the workspace.
    const int n = int(from.size() - from.count(u'm'));
    QList<QRect> expected;
    // Edges are computed by integer division and each size is the difference of two edges, so
    // rounding is spread without gaps; for example a height of 601 with 3 windows gives edges 0,
    // 200, 400 and 601, heights 200, 200 and 201.
    for (int i = 0; i < n; ++i) {
        if (code == 1)
            expected << QRect(0, area.height() * i / n, area.width(), area.height() * (i + 1) / n - area.height() * i / n);
        else
            expected << QRect(area.width() * i / n, 0, area.width() * (i + 1) / n - area.width() * i / n, area.height());
    }
    QCOMPARE(shownWindows(*m), expected);
    // Minimised windows stay minimised and the command leaves none maximised.
    for (qsizetype i = 0; i < from.size(); ++i) {
        QCOMPARE(subs[i]->isMinimized(), from[i] == u'm');
        QVERIFY(!subs[i]->isMaximized());
    }
}

void tst_MainWindow::normalSizeComesBack_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("away"); // maximised or minimised in between
    // Four placements times two ways away make eight rows.
    for (const char *away : {"maximised", "minimised"}) {
        QTest::addRow("sized smaller than usable, %s", away) << "small" << away;
        QTest::addRow("sized larger, %s", away) << "large" << away;
        QTest::addRow("tiled, %s", away) << "tiled" << away;
        QTest::addRow("cascaded, %s", away) << "cascaded" << away;
    }
}

// A document window that has had a normal size comes back to exactly that
// size and place after being maximised or minimised.
void tst_MainWindow::normalSizeComesBack()
{
    QFETCH(QString, how);
    QFETCH(QString, away);
    test::AppFixture app;
    frmMain *m = app.main();
    m->resize(900, 700);
    QVERIFY(QTest::qWaitForWindowExposed(m));
    m->CreateDocumentWindow();
    settle();
    QMdiSubWindow *sub = m->mdiArea->activeSubWindow();
    // A new document opens maximised.
    QVERIFY(sub->isMaximized());

    if (how == "tiled") {
        m->mnuWindowTileVertical->trigger();
    } else if (how == "cascaded") {
        m->mnuWindowCascade->trigger();
    } else {
        sub->showNormal();
        settle();
        // As the user drags its edges.
        sub->setGeometry(how == "small" ? QRect(40, 30, 260, 150) : QRect(20, 10, 700, 520));
    }
    settle();
    const QRect normal = sub->geometry();
    if (how == "tiled")
        QCOMPARE(normal.width(), m->mdiArea->viewport()->width() / 2);

    away == "maximised" ? sub->showMaximized() : sub->showMinimized();
    settle();
    sub->showNormal();
    settle();
    // After maximising or minimising and restoring, the geometry must match exactly, place and
    // size.
    QCOMPARE(sub->geometry(), normal);
}

void tst_MainWindow::arrangeWithoutDocumentsChangesNothing()
{
    test::AppFixture app;
    frmMain *m = app.main();
    m->mdiArea->closeAllSubWindows();
    // Closing sub-windows may not take effect at once, so the check is retried until the document
    // list is empty.
    QTRY_VERIFY(m->documents().isEmpty());
    // Every code from 0 to 3 is run with no documents; none may open a document or make one
    // active.
    for (int code = 0; code < 4; ++code)
        m->Arrange(Arrangement(code));
    QVERIFY(m->documents().isEmpty());
    QVERIFY(!m->ActiveForm());
}

void tst_MainWindow::newWindowIsANewUntitledDocument()
{
    test::AppFixture app;
    frmMain *m = app.main();
    m->CreateDocumentWindow();
    m->CreateDocumentWindow();
    // The start-up document plus two more make Document 3, so New Window must continue the
    // numbering at 4.
    QCOMPARE(m->ActiveForm()->Caption(), QStringLiteral("Document 3"));
    m->mnuWindowNewWindow->trigger();
    frmDocument *doc = m->ActiveForm();
    QCOMPARE(doc->Caption(), QStringLiteral("Document 4"));
    QVERIFY(doc->rtfText->document()->isEmpty());
    QVERIFY(m->mdiArea->activeSubWindow()->isMaximized());
}

void tst_MainWindow::exitClosesEverythingWithoutAsking()
{
    test::AppFixture app;
    frmMain *m = app.main();
    m->CreateDocumentWindow();
    // The document holds unsaved text, yet Exit must close it without any message box or dialog.
    m->ActiveForm()->rtfText->setPlainText("unsaved edits");
    m->mnuFileExit->trigger();
    QVERIFY(!m->isVisible());
    QTRY_VERIFY(m->documents().isEmpty());
    QVERIFY(app.messages.shown.isEmpty());
    QVERIFY(app.dialogs.asked.isEmpty());
}

void tst_MainWindow::qtFilters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");
    // A filter is pairs of description and pattern separated by |; a description already showing
    // its pattern is kept as it is, otherwise the pattern is added in brackets, with ; turned into
    // spaces.
    QTest::newRow("configuration") << "Configuration (*.cfg)|*.cfg" << QStringList{"Configuration (*.cfg)"};
    QTest::newRow("pattern added") << "Text|*.txt" << QStringList{"Text (*.txt)"};
    QTest::newRow("two entries, several patterns")
        << "Configuration (*.cfg)|*.cfg|Settings|*.ini;*.conf"
        << QStringList{"Configuration (*.cfg)", "Settings (*.ini *.conf)"};
    QTest::newRow("empty") << "" << QStringList{};
    // A trailing description without a pattern is dropped; an empty filter gives an empty list.
    QTest::newRow("odd part ignored") << "All|*.*|Dangling" << QStringList{"All (*.*)"};
}

void tst_MainWindow::qtFilters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);
    QCOMPARE(QtNameFilters(filter), expected);
}

// One CommonDialog serves three requests in turn; each caller sets its own properties, and what it
// leaves unset, such as Flags, carries into the next request.
void tst_MainWindow::commonDialogPropertiesPersist()
{
    test::ScriptedDialogs dialogs;
    CommonDialog dlg(dialogs);
    dlg.DialogTitle = "Print";
    dlg.CancelError = true;
    dlg.Flags = 265;
    // The scripted printer answer accepts the dialog, so ShowPrinter must fill hDC.
    dialogs.printerAnswers = {true};
    dlg.ShowPrinter();
    QVERIFY(dlg.hDC != 0);

    // The next user sets only its own properties; Flags stay.
    dlg.DialogTitle = "Open";
    dlg.CancelError = false;
    dlg.Filter = "Configuration (*.cfg)|*.cfg";
    dialogs.fileAnswers = {"/tmp/a.cfg"};
    dlg.ShowOpen();
    QCOMPARE(dlg.FileName, QStringLiteral("/tmp/a.cfg"));
    // asked.last() is the most recent request the scripted dialogs recorded.
    QCOMPARE(dialogs.asked.last().request.flags, 265);
    QCOMPARE(dialogs.asked.last().request.title, QStringLiteral("Open"));
    QCOMPARE(dialogs.asked.last().request.nameFilters, QStringList{"Configuration (*.cfg)"});

    dlg.DialogTitle = "Page Setup";
    dlg.CancelError = true;
    dialogs.pageSetupAnswers = {true};
    dlg.ShowPageSetup();
    QCOMPARE(dialogs.asked.last().request.flags, 265);
    // The Filter property keeps its raw pipe-separated text; only the request gets the converted
    // name filters.
    QCOMPARE(dlg.Filter, QStringLiteral("Configuration (*.cfg)"
                                        "|*.cfg"));
}

void tst_MainWindow::commonDialogCancel_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("cancelError");
    // Four operations, each with CancelError on and off, make eight rows.
    for (const char *op : {"open", "save", "printer", "page setup"}) {
        QTest::newRow(QByteArray(op) + " raises") << QString(op) << true;
        QTest::newRow(QByteArray(op) + " returns") << QString(op) << false;
    }
}

void tst_MainWindow::commonDialogCancel()
{
    QFETCH(QString, operation);
    QFETCH(bool, cancelError);
    test::ScriptedDialogs dialogs; // no answers: every question is cancelled
    CommonDialog dlg(dialogs);
    // A file name left from an earlier use must be cleared by a cancelled open or save.
    dlg.FileName = "/left/over/by/an/earlier/use.cfg";
    dlg.CancelError = cancelError;

    // Stays 0 unless the cancelled call throws an AppError.
    int number = 0;
    try {
        if (operation == "open")
            dlg.ShowOpen();
        else if (operation == "save")
            dlg.ShowSave();
        else if (operation == "printer")
            dlg.ShowPrinter();
        else
            dlg.ShowPageSetup();
    } catch (const AppError &e) {
        number = e.number();
    }
    // With CancelError set a cancel throws AppError number 32755; without it the call returns
    // normally.
    QCOMPARE(number, cancelError ? 32755 : 0);
    if (operation == "open" || operation == "save")
        QCOMPARE(dlg.FileName, QString());
    // Each operation asks exactly one question, even when it then throws.
    QCOMPARE(dialogs.asked.size(), 1);
}

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
