// The find bar in the main window: the Edit menu's commands, keys in the
// bar, notes in the bar and the status bar instead of boxes, one undo step.
#include "AppFixture.h"

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "frame/FindBar.h"
#include "frame/StatusBar.h"
#include "frame/frmMain.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>

using namespace plinder;

namespace {

// Returns the editor of the active document, so that after CreateDocumentWindow the helpers read
// the new window.
RichTextBox *editorOf(test::AppFixture &app)
{
    return app.active()->rtfText;
}

QString selected(test::AppFixture &app)
{
    return editorOf(app)->textCursor().selectedText();
}

int selectionStart(test::AppFixture &app)
{
    return editorOf(app)->textCursor().selectionStart();
}

} // namespace

// Each test shows the frame and fills the active editor before opening the bar through an Edit
// menu command.
class tst_FindBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findMovesThroughTheDocument();
    void failuresShowInTheBar_data();
    void failuresShowInTheBar();
    void replaceAndReplaceAll();
    void textAndOptionsStayForTheSession();
    void escapeHidesTheBar();
};

void tst_FindBar::findMovesThroughTheDocument()
{
    test::AppFixture app;
    frmMain *m = app.main();
    m->show();
    // "alpha" occurs at 0, 11 and 23. Typing searches from the insertion point at 0, so the match
    // grows in place from "alph" to "alpha".
    editorOf(app)->setPlainText(QStringLiteral("alpha beta alpha gamma alpha"));
    FindBar *bar = m->fndFindBar;
    QVERIFY(!bar->isVisible());

    m->mnuEditFind->trigger();
    QVERIFY(bar->isVisible());
    QVERIFY(!bar->txtReplace->isVisible());
    // Typing finds as it goes, from the insertion point.
    QTest::keyClicks(bar->txtFind, QStringLiteral("alph"));
    QCOMPARE(selected(app), QStringLiteral("alph"));
    QCOMPARE(selectionStart(app), 0);
    QTest::keyClick(bar->txtFind, Qt::Key_A);
    QCOMPARE(selected(app), QStringLiteral("alpha"));
    QCOMPARE(selectionStart(app), 0);
    // Enter and F3 move on; Shift+Enter and Shift+F3 move back.
    QTest::keyClick(bar->txtFind, Qt::Key_Return);
    QCOMPARE(selectionStart(app), 11);
    m->mnuEditFindNext->trigger();
    QCOMPARE(selectionStart(app), 23);
    QVERIFY(bar->message().isEmpty());
    // From 23 there is no later match, so the search wraps to 0. The wrap is announced in status
    // panel 1 and is not counted as a failure.
    m->mnuEditFindNext->trigger();
    QCOMPARE(selectionStart(app), 0);
    QVERIFY2(m->sbStatusBar->panelText(1).contains(QLatin1String("wrapped")), qPrintable(m->sbStatusBar->panelText(1)));
    QVERIFY(!bar->failed());
    // From 0, Find Previous wraps back to the last match at 23.
    m->mnuEditFindPrevious->trigger();
    QCOMPARE(selectionStart(app), 23);
    QTest::keyClick(bar->txtFind, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(selectionStart(app), 11);
    QVERIFY(app.messages.shown.isEmpty());
}

void tst_FindBar::failuresShowInTheBar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("regex");
    QTest::addColumn<QString>("note");
    // The same "alpha(" fails as an invalid pattern when it is read as a regular expression, but
    // as plain text it is simply not found.
    QTest::newRow("not found") << "omega" << false << "Not found";
    QTest::newRow("invalid pattern") << "alpha(" << true << "Invalid regular expression";
    QTest::newRow("pattern as text") << "alpha(" << false << "Not found";
}

void tst_FindBar::failuresShowInTheBar()
{
    QFETCH(QString, text);
    QFETCH(bool, regex);
    QFETCH(QString, note);
    test::AppFixture app;
    frmMain *m = app.main();
    m->show();
    editorOf(app)->setPlainText(QStringLiteral("alpha beta"));
    FindBar *bar = m->fndFindBar;
    m->mnuEditFind->trigger();
    // The field's normal background is recorded so it can be checked to change on failure and to
    // come back after a later success.
    const QColor normal = bar->txtFind->palette().color(QPalette::Base);
    bar->chkRegularExpression->setChecked(regex);
    QTest::keyClicks(bar->txtFind, text);
    QVERIFY(bar->failed());
    QVERIFY2(bar->message().startsWith(note), qPrintable(bar->message()));
    QVERIFY(bar->txtFind->palette().color(QPalette::Base) != normal);
    // The selection stays on the last text that was found.
    QCOMPARE(selected(app), text.startsWith(QLatin1String("alpha")) ? QStringLiteral("alpha") : QString());
    QVERIFY(app.messages.shown.isEmpty());
    // Found again, the field looks as before.
    bar->txtFind->clear();
    QTest::keyClicks(bar->txtFind, QStringLiteral("beta"));
    QVERIFY(!bar->failed());
    QCOMPARE(bar->txtFind->palette().color(QPalette::Base), normal);
    QCOMPARE(selected(app), QStringLiteral("beta"));
}

void tst_FindBar::replaceAndReplaceAll()
{
    test::AppFixture app;
    frmMain *m = app.main();
    m->show();
    RichTextBox *editor = editorOf(app);
    editor->setPlainText(QStringLiteral("port=1 port=2 port=3"));
    // The content is marked unmodified so that undoing back to it can be checked to clear the
    // modified flag.
    editor->document()->setModified(false);
    FindBar *bar = m->fndFindBar;
    m->mnuEditReplace->trigger();
    QVERIFY(bar->txtReplace->isVisible());
    QTest::keyClicks(bar->txtFind, QStringLiteral("port"));
    bar->txtReplace->setText(QStringLiteral("host"));
    // Typing found the first; Replace replaces it and moves to the next.
    QTest::mouseClick(bar->cmdReplace, Qt::LeftButton);
    QCOMPARE(editor->toPlainText(), QStringLiteral("host=1 port=2 port=3"));
    QCOMPARE(selectionStart(app), 7);
    QTest::mouseClick(bar->cmdReplaceAll, Qt::LeftButton);
    QCOMPARE(editor->toPlainText(), QStringLiteral("host=1 host=2 host=3"));
    QVERIFY2(bar->message().contains(QLatin1String("2")), qPrintable(bar->message()));
    QVERIFY(editor->IsModified());
    // Replace All is one step of Undo, the single Replace another.
    m->mnuEditUndo->trigger();
    QCOMPARE(editor->toPlainText(), QStringLiteral("host=1 port=2 port=3"));
    m->mnuEditUndo->trigger();
    QCOMPARE(editor->toPlainText(), QStringLiteral("port=1 port=2 port=3"));
    QVERIFY(!editor->IsModified());
    QVERIFY(app.messages.shown.isEmpty());
}

void tst_FindBar::textAndOptionsStayForTheSession()
{
    test::AppFixture app;
    frmMain *m = app.main();
    m->show();
    editorOf(app)->setPlainText(QStringLiteral("Key key"));
    FindBar *bar = m->fndFindBar;
    m->mnuEditFind->trigger();
    // With case matching on, "key" skips "Key" at 0 and lands at 4. In the new document "KEY key",
    // Find Next also lands at 4 using the kept text and option.
    bar->chkMatchCase->setChecked(true);
    QTest::keyClicks(bar->txtFind, QStringLiteral("key"));
    QCOMPARE(selectionStart(app), 4);
    m->CreateDocumentWindow();
    editorOf(app)->setPlainText(QStringLiteral("KEY key"));
    // The other document is searched with the same text and options.
    m->mnuEditFindNext->trigger();
    QCOMPARE(selectionStart(app), 4);
    QCOMPARE(bar->txtFind->text(), QStringLiteral("key"));
    QVERIFY(bar->options().matchCase);
}

void tst_FindBar::escapeHidesTheBar()
{
    test::AppFixture app;
    frmMain *m = app.main();
    m->show();
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m));
    FindBar *bar = m->fndFindBar;
    m->mnuEditFind->trigger();
    QTRY_VERIFY(bar->txtFind->hasFocus());
    // Escape hides the bar and returns the focus to the editor. QTRY_VERIFY waits for the focus
    // change.
    QTest::keyClick(bar->txtFind, Qt::Key_Escape);
    QVERIFY(!bar->isVisible());
    QTRY_VERIFY(editorOf(app)->hasFocus());
    // Find with a selection in one line takes it as the text.
    editorOf(app)->setPlainText(QStringLiteral("one two"));
    QTextCursor cursor = editorOf(app)->textCursor();
    cursor.setPosition(4);
    // Positions 4-7 select "two" within one line, and Find takes that selection as its search
    // text.
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    editorOf(app)->setTextCursor(cursor);
    m->mnuEditFind->trigger();
    QCOMPARE(bar->txtFind->text(), QStringLiteral("two"));
}

QTEST_MAIN(tst_FindBar)
#include "tst_findbar.moc"
