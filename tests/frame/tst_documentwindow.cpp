// Document windows: numbering, layout in twips, the editor's selection
// attributes and the toolbar that follows them.
#include "AppFixture.h"
#include "EditorSetup.h"

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "platform/AppError.h"
#include "platform/Twips.h"
#include "frame/frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

using namespace plinder;
using namespace plinder::test;

namespace {

// Reads the Value of each named toolbar button in the order the keys are given. The result can
// then be compared as a whole against a row such as {Bold, Align Left, Center, Align Right}.
QList<int> values(frmMain *m, const QStringList &keys)
{
    QList<int> result;
    for (const QString &k : keys)
        result << m->tbToolBar->Buttons(k)->Value();
    return result;
}

} // namespace

// The class has no fields. Each test that needs the application builds its own AppFixture locally,
// so no window or counter passes from one test to the next through the test object.
class tst_DocumentWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void untitledCaptions_data();
    void untitledCaptions();
    void numberingNeverRepeats();
    void counterOverflowKeepsItsValue();
    void closeKeysCloseTheActiveDocument_data();
    void closeKeysCloseTheActiveDocument();
    void layoutKeepsMargins();
    void layoutRefusesNegativeSize();
    void selectionToToolbar_data();
    void selectionToToolbar();
    void attributesOverWholeSelection_data();
    void attributesOverWholeSelection();
    void writeWithoutSelectionAppliesToTyping();
    void writeMixedSetsWholeSelection();
    void alignmentWriteReadBack_data();
    void alignmentWriteReadBack();
    void selChangeOnEveryMove();
};

// The rows show that a caption counts as untitled when it begins with "Document", compared
// case-sensitively. "Documents/x.cfg" therefore counts, while "document 1", the shorter "Docum",
// the empty string, and a full path that only contains "Document 1" further in do not.
void tst_DocumentWindow::untitledCaptions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("untitled");
    QTest::newRow("Document 1") << "Document 1" << true;
    QTest::newRow("Document 10") << "Document 10" << true;
    QTest::newRow("exactly Document") << "Document" << true;
    QTest::newRow("Documents path") << "Documents/x.cfg" << true;
    QTest::newRow("lower case") << "document 1" << false;
    QTest::newRow("short") << "Docum" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("path") << "/home/u/Document 1.cfg" << false;
}

void tst_DocumentWindow::untitledCaptions()
{
    QFETCH(QString, caption);
    QFETCH(bool, untitled);
    QCOMPARE(IsUntitledCaption(caption), untitled);
}

// The fixture starts with "Document 1", and two more windows make "Document 3". Closing every
// window does not reset the numbering, so the next window is "Document 4" and a number is never
// handed out twice.
void tst_DocumentWindow::numberingNeverRepeats()
{
    test::AppFixture app;
    frmMain *m = app.main();
    QCOMPARE(m->ActiveForm()->Caption(), QStringLiteral("Document 1"));
    m->CreateDocumentWindow();
    m->CreateDocumentWindow();
    QCOMPARE(m->ActiveForm()->Caption(), QStringLiteral("Document 3"));
    m->mdiArea->closeAllSubWindows();
    // QTRY_VERIFY keeps processing events until the list is empty, so windows that leave the list
    // only after the event loop runs are also seen as gone.
    QTRY_VERIFY(m->documents().isEmpty());
    m->CreateDocumentWindow();
    QCOMPARE(m->ActiveForm()->Caption(), QStringLiteral("Document 4"));
    // Six more windows, numbered 5 to 10. The newest one is expected to open maximised.
    for (int i = 5; i <= 10; ++i)
        m->CreateDocumentWindow();
    QCOMPARE(m->ActiveForm()->Caption(), QStringLiteral("Document 10"));
    QVERIFY(m->mdiArea->activeSubWindow()->isMaximized());
}

// The counter is set one below the largest int. The next window takes 2147483647. One more
// creation must throw AppError without wrapping the counter or adding a window.
void tst_DocumentWindow::counterOverflowKeepsItsValue()
{
    test::AppFixture app;
    frmMain *m = app.main();
    m->setDocumentCount(2147483646);
    m->CreateDocumentWindow();
    QCOMPARE(m->ActiveForm()->Caption(), QStringLiteral("Document 2147483647"));
    const int before = int(m->documents().size());
    QVERIFY_THROWS_EXCEPTION(AppError, m->CreateDocumentWindow());
    QCOMPARE(m->documentCount(), 2147483647);
    QCOMPARE(int(m->documents().size()), before);

    // From a menu the failure is dropped; the program goes on.
    m->mnuFileNew->trigger();
    // Both menu commands run the same creation. The AppError is absorbed, so neither the document
    // count nor the counter moves.
    m->mnuWindowNewWindow->trigger();
    QCOMPARE(int(m->documents().size()), before);
    QCOMPARE(m->documentCount(), 2147483647);
}

void tst_DocumentWindow::closeKeysCloseTheActiveDocument_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("key");
    // Three layouts times two keys give six rows.
    for (const char *layout : {"maximised", "cascaded", "tiled"}) {
        QTest::addRow("Ctrl+F4, %s", layout) << layout << int(Qt::Key_F4);
        QTest::addRow("Ctrl+W, %s", layout) << layout << int(Qt::Key_W);
    }
}

// Among several document windows, Ctrl+F4 and Ctrl+W close the active one
// and only it, whatever the desktop's key scheme; its window menu names
// Ctrl+F4 for Close.
void tst_DocumentWindow::closeKeysCloseTheActiveDocument()
{
    QFETCH(QString, layout);
    QFETCH(int, key);
    AppFixture app;
    frmMain *m = app.main();
    m->CreateDocumentWindow();
    m->CreateDocumentWindow();
    if (layout == "cascaded")
        m->mnuWindowCascade->trigger();
    else if (layout == "tiled")
        m->mnuWindowTileHorizontal->trigger();
    // The frame is activated and awaited before any key is sent, so that shortcut keys reach its
    // actions.
    m->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m));
    // In creation order, index 1 is the second window, "Document 2". Closing it must leave
    // "Document 1" and "Document 3", which shows that neither the first nor the newest window was
    // closed.
    m->mdiArea->setActiveSubWindow(m->mdiArea->subWindowList(QMdiArea::CreationOrder)[1]);
    // The QPointer becomes null once the form is destroyed, which is what the isNull check relies
    // on.
    QPointer<frmDocument> target = app.active();
    QCOMPARE(target->Caption(), QStringLiteral("Document 2"));
    QCOMPARE(m->mdiArea->activeSubWindow()->isMaximized(), layout == "maximised");
    // The last entry of the sub-window's system menu is Close. Its primary key must be Ctrl+F4,
    // with Ctrl+W among its alternatives.
    const QList<QAction *> items = m->mdiArea->activeSubWindow()->systemMenu()->actions();
    QCOMPARE(items.constLast()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F4));
    QVERIFY(items.constLast()->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_W)));

    target->rtfText->setFocus();
    QTest::keyClick(target->rtfText, Qt::Key(key), Qt::ControlModifier);
    // Closing deletes the window through deleteLater. Flushing DeferredDelete events makes that
    // deletion happen before the QPointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(target.isNull());
    QStringList left;
    for (const frmDocument *document : m->documents())
        left << document->Caption();
    QCOMPARE(left, QStringList({QStringLiteral("Document 1"), QStringLiteral("Document 3")}));
}

// The sub-window is restored and resized so the form has a real size. QTRY_VERIFY waits for the
// layout to settle, and Form_Resize is then called directly so the check does not depend on when
// the resize event arrives.
void tst_DocumentWindow::layoutKeepsMargins()
{
    test::AppFixture app;
    frmDocument *doc = app.active();
    app.main()->mdiArea->activeSubWindow()->showNormal();
    app.main()->mdiArea->activeSubWindow()->resize(500, 400);
    QTRY_VERIFY(doc->width() > 300);
    doc->Form_Resize();

    const double tx = TwipsPerPixelX(doc), ty = TwipsPerPixelY(doc);
    // Expected layout: a 100-twip border on each side, so the editor is the client area minus 200
    // twips in each direction. Its right margin is the editor width minus 400 twips, and the wrap
    // width is that margin in pixels. For example, a 4000-twip editor at 15 twips per pixel has a
    // 3600-twip margin and wraps at 240 pixels.
    const QRect expected = TwipsRect(doc, 100, 100, doc->ScaleWidth() - 200, doc->ScaleHeight() - 200);
    QCOMPARE(doc->rtfText->geometry(), expected);
    QVERIFY(qAbs(doc->rtfText->RightMargin() - (doc->rtfText->Width() - 400)) < 0.5);
    QCOMPARE(doc->rtfText->lineWrapMode(), QTextEdit::FixedPixelWidth);
    QCOMPARE(doc->rtfText->lineWrapColumnOrWidth(), qRound(doc->rtfText->RightMargin() / tx));
    Q_UNUSED(ty);
}

// A client area too narrow for the 200 twips of border leaves the editor exactly where it was. The
// right margin still follows the editor's width.
void tst_DocumentWindow::layoutRefusesNegativeSize()
{
    test::AppFixture app;
    frmDocument *doc = app.active();
    QMdiSubWindow *sub = app.main()->mdiArea->activeSubWindow();
    sub->showNormal();
    sub->resize(400, 300);
    QTRY_VERIFY(doc->width() > 200);
    const QRect before = doc->rtfText->geometry();

    // A client area under 200 twips wide (here: 8 pixels = 120 twips).
    doc->setMinimumSize(0, 0);
    doc->resize(8, 200);
    QVERIFY(doc->ScaleWidth() < 200);
    doc->Form_Resize();
    QCOMPARE(doc->rtfText->geometry(), before);
    QVERIFY(qAbs(doc->rtfText->RightMargin() - (doc->rtfText->Width() - 400)) < 0.5);

    // Too low as well, and an editor narrower than 400 twips: the margin goes
    // negative, and the editor wraps at its own edge.
    doc->rtfText->Move(100, 100, 300, 300);
    doc->resize(5, 5);
    doc->Form_Resize();
    QVERIFY(doc->rtfText->RightMargin() < 0);
    QCOMPARE(doc->rtfText->lineWrapMode(), QTextEdit::WidgetWidth);
}

void tst_DocumentWindow::selectionToToolbar_data()
{
    // Text positions: "plain " is 0-5, "BOLD" is 6-9, the break is at 10, "centred" is 11-17, the
    // break is at 18 and "right" is 19-23. Range 3-13 spans a left and a centred paragraph, so no
    // alignment button is down. A caret at 8 follows the bold "O", so Bold is down.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QList<int>>("expected"); // Bold, Align Left, Center, Align Right

    // "plain " + "BOLD" in paragraph 0 (left), "centred" in paragraph 1.
    QTest::newRow("partly bold") << 2 << 8 << QList<int>{0, 1, 0, 0};
    QTest::newRow("caret inside bold") << 8 << 8 << QList<int>{1, 1, 0, 0};
    QTest::newRow("all bold") << 6 << 10 << QList<int>{1, 1, 0, 0};
    QTest::newRow("mixed alignment") << 3 << 13 << QList<int>{0, 0, 0, 0};
    QTest::newRow("centred caret") << 13 << 13 << QList<int>{0, 0, 1, 0};
    QTest::newRow("right caret") << 20 << 20 << QList<int>{0, 0, 0, 1};
}

void tst_DocumentWindow::selectionToToolbar()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QList<int>, expected);

    test::AppFixture app;
    frmMain *m = app.main();
    RichTextBox *editor = app.active()->rtfText;
    editor->clear();
    QTextCursor c(editor->document());
    c.insertText("plain ");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText("BOLD", bold);
    c.insertBlock();
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    // The explicit empty character format keeps "centred" plain instead of taking on a format at
    // the cursor.
    c.insertText("centred", QTextCharFormat());
    c.insertBlock();
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.setBlockFormat(right);
    c.insertText("right");

    // Start from the opposite state so each button must be set.
    for (const char *k : {"Bold", "Align Left", "Center", "Align Right"})
        m->tbToolBar->Buttons(k)->setValue(expected.value(0) ? 0 : 1);
    // For a caret row, the first character is selected first, so placing the caret is a real move
    // that updates the toolbar. For example, row "centred caret" goes to 0-1 and then to 13-13.
    SelectRange(editor, from == to ? 0 : from, from == to ? 1 : to); // force a change
    SelectRange(editor, from, to);
    QCOMPARE(values(m, {"Bold", "Align Left", "Center", "Align Right"}), expected);
    // None of the text is italic or underlined, so those buttons must read 0 whatever the range.
    QCOMPARE(m->tbToolBar->Buttons("Italic")->Value(), 0);
    QCOMPARE(m->tbToolBar->Buttons("Underline")->Value(), 0);
}

void tst_DocumentWindow::attributesOverWholeSelection_data()
{
    // "aaa" is 0-2, "BBB" is 3-5, the paragraph break is at 6 and "ccc" is 7-9. Range 4-10 covers
    // only bold text and the break between them, so it reads Set. A caret reads the character
    // before it, so 6 gives Set. A backwards range 6 to 3 reads like 3 to 6.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("expected"); // SelAttr
    // "aaa" plain, "BBB" bold, paragraph break, "ccc" bold
    QTest::newRow("plain only") << 0 << 3 << int(SelAttr::NotSet);
    QTest::newRow("bold only") << 3 << 6 << int(SelAttr::Set);
    QTest::newRow("starts plain") << 2 << 6 << int(SelAttr::Mixed);
    QTest::newRow("bold across paragraphs") << 4 << 10 << int(SelAttr::Set);
    QTest::newRow("whole text") << 0 << 10 << int(SelAttr::Mixed);
    QTest::newRow("caret after bold") << 6 << 6 << int(SelAttr::Set);
    QTest::newRow("caret in plain") << 1 << 1 << int(SelAttr::NotSet);
    QTest::newRow("backwards selection") << 6 << 3 << int(SelAttr::Set);
}

void tst_DocumentWindow::attributesOverWholeSelection()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, expected);
    test::AppFixture app;
    RichTextBox *editor = app.active()->rtfText;
    AppendText(editor, "aaa");
    AppendText(editor, "BBB\nccc", true);
    SelectRange(editor, from, to);
    QCOMPARE(int(editor->SelBold()), expected);
    QCOMPARE(int(editor->SelItalic()), int(SelAttr::NotSet));
    QCOMPARE(int(editor->SelUnderline()), int(SelAttr::NotSet));
}

// With only a caret, setting an attribute changes what is typed next. "ab" stays plain, "cd" is
// bold and underlined, and "ef" is only underlined because Bold was turned off before it was
// typed.
void tst_DocumentWindow::writeWithoutSelectionAppliesToTyping()
{
    test::AppFixture app;
    RichTextBox *editor = app.active()->rtfText;
    editor->setFocus();
    QTest::keyClicks(editor, "ab");
    editor->setSelBold(SelAttr::Set);
    editor->setSelUnderline(SelAttr::Set);
    QCOMPARE(editor->SelBold(), SelAttr::Set);
    QCOMPARE(editor->SelUnderline(), SelAttr::Set);
    QTest::keyClicks(editor, "cd");
    editor->setSelBold(SelAttr::NotSet);
    QTest::keyClicks(editor, "ef");

    SelectRange(editor, 0, 2);
    QCOMPARE(editor->SelBold(), SelAttr::NotSet);
    SelectRange(editor, 2, 4);
    QCOMPARE(editor->SelBold(), SelAttr::Set);
    QCOMPARE(editor->SelUnderline(), SelAttr::Set);
    SelectRange(editor, 4, 6);
    QCOMPARE(editor->SelBold(), SelAttr::NotSet);
    QCOMPARE(editor->SelUnderline(), SelAttr::Set);
}

void tst_DocumentWindow::writeMixedSetsWholeSelection()
{
    test::AppFixture app;
    RichTextBox *editor = app.active()->rtfText;
    FillEditor(editor, {{"plain", false, 0}, {"bold", true, 0}});
    SelectRange(editor, 0, 10);
    QCOMPARE(editor->SelBold(), SelAttr::Mixed);
    // Negating Mixed gives Set, so the whole selection becomes bold. Writing Mixed to Italic also
    // sets it across the whole selection.
    editor->setSelBold(Negate(editor->SelBold()));
    QCOMPARE(editor->SelBold(), SelAttr::Set);
    editor->setSelItalic(SelAttr::Mixed);
    QCOMPARE(editor->SelItalic(), SelAttr::Set);
    editor->setSelBold(SelAttr::NotSet);
    QCOMPARE(editor->SelBold(), SelAttr::NotSet);
}

void tst_DocumentWindow::alignmentWriteReadBack_data()
{
    QTest::addColumn<ParagraphAlignment>("alignment");
    QTest::newRow("left") << ParagraphAlignment::Left;
    QTest::newRow("right") << ParagraphAlignment::Right;
    QTest::newRow("center") << ParagraphAlignment::Center;
}

void tst_DocumentWindow::alignmentWriteReadBack()
{
    QFETCH(ParagraphAlignment, alignment);
    test::AppFixture app;
    RichTextBox *editor = app.active()->rtfText;
    // The selection 1-6 runs from "one" into "two", which start with different alignments.
    // SelAlignment therefore reports no single value.
    FillEditor(editor, {{"one", false, 2}, {"two", false, 1}, {"three", false, 0}});
    SelectRange(editor, 1, 6);
    QCOMPARE(editor->SelAlignment(), std::nullopt);
    editor->setSelAlignment(alignment);
    QCOMPARE(editor->SelAlignment(), alignment);
    // Only the paragraphs the selection touches.
    QCOMPARE(editor->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // Only the three alignments the editor reports can be set.
    QVERIFY_THROWS_EXCEPTION(AppError, editor->setSelAlignment(ParagraphAlignment::Justify));
    // Neither Justify nor the out-of-range value 7 is accepted. Both throw AppError and leave the
    // alignment that was just set in place.
    QVERIFY_THROWS_EXCEPTION(AppError, editor->setSelAlignment(ParagraphAlignment(7)));
    QCOMPARE(editor->SelAlignment(), alignment);
}

// SelChange must fire for a bare caret move as well as for an extended selection. Home gives a
// known starting point, and each later count is compared with the count before that key.
void tst_DocumentWindow::selChangeOnEveryMove()
{
    test::AppFixture app;
    RichTextBox *editor = app.active()->rtfText;
    FillEditor(editor, {{"hello world", false, 0}});
    int changes = 0;
    connect(editor, &RichTextBox::SelChange, editor, [&] { ++changes; });
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Home);
    const int afterHome = changes;
    QTest::keyClick(editor, Qt::Key_Right);
    QVERIFY(changes > afterHome);
    const int afterMove = changes;
    QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(changes > afterMove);
}

QTEST_MAIN(tst_DocumentWindow)
#include "tst_documentwindow.moc"
