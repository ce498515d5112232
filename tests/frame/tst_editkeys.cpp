// The keys of the File and Edit menus pressed in the window: each runs its
// command once, whether the editor or the frame has the focus, and Redo and
// Select All are offered as the active document allows.
#include "AppFixture.h"

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "frame/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>

using namespace plinder;

namespace {

// The main window active, its first document holding "two one" made in two
// steps that undo one at a time: "one", then "two " in front of it.
RichTextBox *twoSteps(frmMain *m)
{
    m->show();
    QApplication::setActiveWindow(m);
    if (!QTest::qWaitForWindowActive(m))
        return nullptr;
    RichTextBox *editor = m->ActiveForm()->rtfText;
    editor->setFocus();
    QTextCursor c = editor->textCursor();
    c.insertText("one");
    c.setPosition(0);
    c.insertText("two ");
    editor->setTextCursor(c);
    return editor;
}

} // namespace

class tst_EditKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void editKeysRunOnce_data();
    void editKeysRunOnce();
    void redoAndSelectAllFollowTheActiveDocument();
    void fileKeysRunTheirCommands_data();
    void fileKeysRunTheirCommands();
    void quitKeyAsksAboutUnsavedWork();
    void f10OpensTheFirstMenu();
};

void tst_EditKeys::init()
{
    // Two actions on one key would make Qt run neither.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("Ambiguous shortcut")));
}

void tst_EditKeys::editKeysRunOnce_data()
{
    QTest::addColumn<bool>("inEditor");
    QTest::addColumn<int>("undosBefore");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    const struct {
        const char *name;
        int undosBefore;
        QKeyCombination key;
        const char *text, *selected;
    } rows[] = {
        {"Ctrl+Z", 0, Qt::CTRL | Qt::Key_Z, "one", ""},
        {"Ctrl+Y", 2, Qt::CTRL | Qt::Key_Y, "one", ""},
        {"Ctrl+Shift+Z", 2, Qt::CTRL | Qt::SHIFT | Qt::Key_Z, "one", ""},
        {"Ctrl+A", 0, Qt::CTRL | Qt::Key_A, "two one", "two one"},
    };
    for (bool inEditor : {true, false}) {
        for (const auto &r : rows) {
            QTest::addRow("%s, %s", r.name, inEditor ? "in the editor" : "in the frame")
                << inEditor << r.undosBefore << r.key << QString(r.text) << QString(r.selected);
        }
    }
}

// One press, one step: a key that both the editor and the menu ran would
// undo or redo two.
void tst_EditKeys::editKeysRunOnce()
{
    QFETCH(bool, inEditor);
    QFETCH(int, undosBefore);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    test::AppFixture app;
    frmMain *m = app.main();
    RichTextBox *editor = twoSteps(m);
    QVERIFY(editor);
    for (int i = 0; i < undosBefore; ++i)
        editor->undo();
    QWidget *target = inEditor ? static_cast<QWidget *>(editor) : m->tbToolBar;
    if (!inEditor) {
        target->setFocusPolicy(Qt::StrongFocus);
        target->setFocus();
    }
    QTest::keyClick(target, key.key(), key.keyboardModifiers());
    QCOMPARE(editor->toPlainText(), text);
    QCOMPARE(editor->textCursor().selectedText(), selected);
    QVERIFY(app.messages.shown.isEmpty());
}

void tst_EditKeys::redoAndSelectAllFollowTheActiveDocument()
{
    test::AppFixture app;
    frmMain *m = app.main();
    RichTextBox *first = twoSteps(m);
    QVERIFY(first);
    QVERIFY(!m->mnuEditRedo->isEnabled());
    QVERIFY(m->mnuEditSelectAll->isEnabled());

    m->mnuEditUndo->trigger();
    QVERIFY(m->mnuEditRedo->isEnabled());
    m->mnuEditRedo->trigger();
    QCOMPARE(first->toPlainText(), "two one");
    QVERIFY(!m->mnuEditRedo->isEnabled());
    m->mnuEditUndo->trigger();

    // Another document has nothing to redo; coming back, the first has.
    m->mnuFileNew->trigger();
    QVERIFY(!m->mnuEditRedo->isEnabled());
    QMdiSubWindow *second = m->mdiArea->activeSubWindow();
    m->mdiArea->activatePreviousSubWindow();
    QCOMPARE(m->ActiveForm()->rtfText, first);
    QVERIFY(m->mnuEditRedo->isEnabled());

    // Typing ends what there was to redo.
    QTest::keyClicks(first, "x");
    QVERIFY(!m->mnuEditRedo->isEnabled());

    m->mnuEditSelectAll->trigger();
    QCOMPARE(first->textCursor().selectedText(), first->toPlainText());

    // Without documents neither has anything to act on; Undo stays offered.
    second->close();
    m->mdiArea->closeAllSubWindows();
    QTRY_VERIFY(m->documents().isEmpty());
    QVERIFY(!m->mnuEditRedo->isEnabled());
    QVERIFY(!m->mnuEditSelectAll->isEnabled());
    QVERIFY(m->mnuEditUndo->isEnabled());
}

void tst_EditKeys::fileKeysRunTheirCommands_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("title");
    QTest::newRow("Ctrl+S on an untitled document") << (Qt::CTRL | Qt::Key_S) << "save" << "Save";
    QTest::newRow("Ctrl+O") << (Qt::CTRL | Qt::Key_O) << "open" << "Open";
    QTest::newRow("Ctrl+P") << (Qt::CTRL | Qt::Key_P) << "printer" << "";
}

// The key runs the menu's command with all of its rules: an untitled
// document asks for a name. Each dialog is cancelled.
void tst_EditKeys::fileKeysRunTheirCommands()
{
    QFETCH(QKeyCombination, key);
    QFETCH(QString, dialog);
    QFETCH(QString, title);
    test::AppFixture app;
    frmMain *m = app.main();
    RichTextBox *editor = twoSteps(m);
    QVERIFY(editor);
    app.dialogs.fileAnswers = {""};
    app.dialogs.printerAnswers = {false};
    QTest::keyClick(editor, key.key(), key.keyboardModifiers());
    QCOMPARE(app.dialogs.asked.size(), 1);
    QCOMPARE(app.dialogs.asked[0].kind, dialog);
    if (!title.isEmpty())
        QCOMPARE(app.dialogs.asked[0].request.title, title);
    QCOMPARE(m->ActiveForm()->Caption(), "Document 1");
    QCOMPARE(editor->toPlainText(), "two one");
}

void tst_EditKeys::quitKeyAsksAboutUnsavedWork()
{
    test::AppFixture app;
    frmMain *m = app.main();
    RichTextBox *editor = twoSteps(m);
    QVERIFY(editor);
    app.messages.answers = {SaveAnswer::Cancel, SaveAnswer::Discard};
    QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(app.messages.asked.size(), 1);
    QVERIFY(m->isVisible());
    QTest::keyClick(editor, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(app.messages.asked.size(), 2);
    QVERIFY(!m->isVisible());
}

void tst_EditKeys::f10OpensTheFirstMenu()
{
    test::AppFixture app;
    frmMain *m = app.main();
    RichTextBox *editor = twoSteps(m);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_F10);
    QCOMPARE(m->menuBar()->activeAction(), m->mnuFile->menuAction());
    QTRY_VERIFY(m->mnuFile->isVisible());
    m->mnuFile->close();
    QCOMPARE(editor->toPlainText(), "two one");
}

QTEST_MAIN(tst_EditKeys)
#include "tst_editkeys.moc"
