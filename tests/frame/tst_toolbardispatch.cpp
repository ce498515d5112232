// The toolbar's dispatch: every key, with and without an open document.
#include "AppFixture.h"
#include "EditorSetup.h"

#include "documents/RichTextBox.h"
#include "documents/SelectionFormat.h"
#include "documents/frmDocument.h"
#include "frame/frmMain.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMdiArea>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace plinder;

namespace {

// An alignment as the editor numbers it; "-" when mixed.
QString alignmentCode(std::optional<ParagraphAlignment> a)
{
    // Left is 0, Right 1 and Center 2, as the rows show with "a0", "a1" and "a2". An empty
    // optional means mixed alignment.
    return a ? QString::number(int(*a)) : QStringLiteral("-");
}

// Placed on the clipboard before each click. If it is still there afterwards, nothing was cut or
// copied; Paste puts exactly this text in.
const QString kSentinel = QStringLiteral("clipboard before");

struct Outcome {
    int documents = 0;
    QString caption;      // active document's caption, "" for none
    QString text;         // active document's plain text
    QString asked;        // dialogs asked, comma separated
    bool clipboardKept = true;
    // For example "Ba0": the first word is bold and its paragraph left-aligned.
    QString attributes;   // "B", "I", "U" set on the first word, plus "a0|a1|a2" alignment
};

Outcome observe(test::AppFixture &app)
{
    Outcome o;
    frmMain *m = app.main();
    o.documents = int(m->documents().size());
    // With no active document, caption, text and attributes stay empty, as the rows with no
    // document expect.
    if (frmDocument *doc = m->ActiveForm()) {
        o.caption = doc->Caption();
        o.text = doc->rtfText->toPlainText();
        RichTextBox *e = doc->rtfText;
        // Reading the first word's formatting moves the selection, so the caret is put back
        // afterwards to leave the editor as the click left it.
        const QTextCursor saved = e->textCursor();
        QTextCursor word(e->document());
        // From position 0 to the end of the first word: in "hello world" that is 0 to 5.
        word.movePosition(QTextCursor::EndOfWord);
        test::SelectRange(e, 0, word.position());
        o.attributes = QString(e->SelBold() == SelAttr::Set ? "B" : "") + (e->SelItalic() == SelAttr::Set ? "I" : "") +
                       (e->SelUnderline() == SelAttr::Set ? "U" : "") + "a" + alignmentCode(e->SelAlignment());
        e->setTextCursor(saved);
    }
    QStringList asked;
    for (const auto &a : app.dialogs.asked)
        asked << a.kind;
    o.asked = asked.join(',');
    // False after Cut or Copy, which put "hello" on the clipboard.
    o.clipboardKept = QGuiApplication::clipboard()->text() == kSentinel;
    return o;
}

} // namespace

class tst_ToolbarDispatch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keys_data();
    void keys();
    void toggleEdgeCases_data();
    void toggleEdgeCases();
    void boldWithoutSelectionAppliesToTyping();
    void alignmentButtonsFollowNextSelectionChange();
    void alignmentClicksThatChangeNothing_data();
    void alignmentClicksThatChangeNothing();
    void buttonsFollowTheCaretAfterTyping();
    void formatClickReadsTheSelectionOnce_data();
    void formatClickReadsTheSelectionOnce();
};

void tst_ToolbarDispatch::keys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("withDocument");
    QTest::addColumn<int>("documents");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("clipboardKept");
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<int>("buttonValue"); // the clicked button's Value afterwards, -1: not checked

    const QString text = QStringLiteral("hello world");
    // With "Document 1" open, "hello" selected, plain and left-aligned.
    QTest::newRow("New") << "New" << true << 2 << "Document 2" << "" << "" << true << "a0" << -1;
    QTest::newRow("Open") << "Open" << true << 1 << "Document 1" << text << "open" << true << "a0" << -1;
    QTest::newRow("Save") << "Save" << true << 1 << "Document 1" << text << "save" << true << "a0" << -1;
    QTest::newRow("Print") << "Print" << true << 1 << "Document 1" << text << "printer" << true << "a0" << -1;
    // Cut removes the selected "hello", leaving " world", and changes the clipboard.
    QTest::newRow("Cut") << "Cut" << true << 1 << "Document 1" << " world" << "" << false << "a0" << -1;
    QTest::newRow("Copy") << "Copy" << true << 1 << "Document 1" << text << "" << false << "a0" << -1;
    // Paste replaces the selected "hello" with the clipboard text.
    QTest::newRow("Paste") << "Paste" << true << 1 << "Document 1" << kSentinel + " world" << "" << true << "a0" << -1;
    QTest::newRow("Bold") << "Bold" << true << 1 << "Document 1" << text << "" << true << "Ba0" << 1;
    QTest::newRow("Italic") << "Italic" << true << 1 << "Document 1" << text << "" << true << "Ia0" << 1;
    QTest::newRow("Underline") << "Underline" << true << 1 << "Document 1" << text << "" << true << "Ua0" << 1;
    QTest::newRow("Align Left") << "Align Left" << true << 1 << "Document 1" << text << "" << true << "a0" << -1;
    QTest::newRow("Center") << "Center" << true << 1 << "Document 1" << text << "" << true << "a2" << -1;
    QTest::newRow("Align Right") << "Align Right" << true << 1 << "Document 1" << text << "" << true << "a1" << -1;
    // Keys must match exactly, in case and without blanks, so each of these four rows changes
    // nothing.
    QTest::newRow("wrong case") << "bold" << true << 1 << "Document 1" << text << "" << true << "a0" << -1;
    QTest::newRow("trailing blank") << "Center " << true << 1 << "Document 1" << text << "" << true << "a0" << -1;
    QTest::newRow("unknown") << "Redo" << true << 1 << "Document 1" << text << "" << true << "a0" << -1;
    QTest::newRow("empty key") << "" << true << 1 << "Document 1" << text << "" << true << "a0" << -1;

    // With no document open. The formatting buttons start pressed and stay so.
    QTest::newRow("none: New") << "New" << false << 1 << "Document 2" << "" << "" << true << "a0" << -1;
    QTest::newRow("none: Open") << "Open" << false << 1 << "Document 2" << "" << "open" << true << "a0" << -1;
    // Keys that act on a document do nothing when none is open: no document, no dialog, clipboard
    // kept.
    for (const char *key : {"Save", "Print", "Cut", "Copy", "Paste"})
        QTest::newRow(qPrintable(QStringLiteral("none: ") + key)) << key << false << 0 << "" << "" << "" << true << "" << -1;
    // The formatting buttons were pressed (Value 1) before the click and stay pressed.
    for (const char *key : {"Bold", "Italic", "Underline"})
        QTest::newRow(qPrintable(QStringLiteral("none: ") + key)) << key << false << 0 << "" << "" << "" << true << "" << 1;
    for (const char *key : {"Align Left", "Center", "Align Right", "italic"})
        QTest::newRow(qPrintable(QStringLiteral("none: ") + key)) << key << false << 0 << "" << "" << "" << true << "" << -1;
}

void tst_ToolbarDispatch::keys()
{
    QFETCH(QString, key);
    QFETCH(bool, withDocument);
    QFETCH(int, documents);
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, asked);
    QFETCH(bool, clipboardKept);
    QFETCH(QString, attributes);
    QFETCH(int, buttonValue);

    test::AppFixture app;
    frmMain *m = app.main();
    QGuiApplication::clipboard()->setText(kSentinel);
    if (withDocument) {
        RichTextBox *e = app.active()->rtfText;
        e->setPlainText("hello world");
        test::SelectRange(e, 0, 5);
    } else {
        // Closing may finish only through later events, so QTRY_VERIFY waits until the list is
        // empty.
        m->mdiArea->closeAllSubWindows();
        QTRY_VERIFY(m->documents().isEmpty());
    }
    // A known Value on every button, 0 with a document and 1 without, so buttonValue shows what
    // the click did.
    for (ToolbarButton *b : m->tbToolBar->allButtons())
        b->setValue(withDocument ? 0 : 1);

    // A button whose key is the one under test, wrong-case and unknown keys included.
    ImageList noImages;
    ToolBar other(noImages);
    ToolbarButton probe(key, new QAction(&other), &other);
    // Buttons() gives null for a key no toolbar button has. The probe, on a separate toolbar, then
    // carries that key so the handler still receives a button with it.
    ToolbarButton *button = m->tbToolBar->Buttons(key);
    m->tbToolBar_ButtonClick(button ? button : &probe);

    const Outcome o = observe(app);
    QCOMPARE(o.documents, documents);
    QCOMPARE(o.caption, caption);
    QCOMPARE(o.text, text);
    QCOMPARE(o.asked, asked);
    QCOMPARE(o.clipboardKept, clipboardKept);
    QCOMPARE(o.attributes, attributes);
    // -1 skips the check; the rows giving a value use keys the toolbar has, so button is not null.
    if (buttonValue >= 0)
        QCOMPARE(button->Value(), buttonValue);
    // No row may show a message box.
    QVERIFY(app.messages.shown.isEmpty());
}

void tst_ToolbarDispatch::toggleEdgeCases_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("boldAfter");  // SelAttr
    QTest::addColumn<int>("valueAfter");
    // "plain BOLD": 0..5 plain, 6..10 bold
    QTest::newRow("entirely bold") << 6 << 10 << int(SelAttr::NotSet) << 0;
    QTest::newRow("entirely plain") << 0 << 5 << int(SelAttr::Set) << 1;
    QTest::newRow("mixed becomes bold") << 3 << 8 << int(SelAttr::Set) << 1;
}

void tst_ToolbarDispatch::toggleEdgeCases()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, boldAfter);
    QFETCH(int, valueAfter);
    test::AppFixture app;
    RichTextBox *e = app.active()->rtfText;
    test::AppendText(e, "plain ");
    test::AppendText(e, "BOLD", true);
    test::SelectRange(e, from, to);

    ToolbarButton *button = app.main()->tbToolBar->Buttons("Bold");
    // Triggering the action goes through the toolbar's signal, not by calling the handler
    // directly.
    button->action()->trigger(); // through the real toolbar signal
    QCOMPARE(int(e->SelBold()), boldAfter);
    QCOMPARE(button->Value(), valueAfter);
    // The action's checked state must agree with the button's Value.
    QCOMPARE(button->action()->isChecked(), valueAfter == 1);
}

void tst_ToolbarDispatch::boldWithoutSelectionAppliesToTyping()
{
    test::AppFixture app;
    RichTextBox *e = app.active()->rtfText;
    e->setFocus();
    QTest::keyClicks(e, "ab");
    ToolbarButton *button = app.main()->tbToolBar->Buttons("Bold");
    // With no selection, bold applies to what is typed next: "cd" is bold, while "ab" before it
    // and "ef" after the second click are plain.
    button->action()->trigger();
    QCOMPARE(button->Value(), 1);
    QTest::keyClicks(e, "cd");
    button->action()->trigger();
    QCOMPARE(button->Value(), 0);
    QTest::keyClicks(e, "ef");

    // Selects the two characters starting at from and reads their bold state.
    const auto boldAt = [&](int from) {
        test::SelectRange(e, from, from + 2);
        return e->SelBold();
    };
    QCOMPARE(boldAt(0), SelAttr::NotSet);
    QCOMPARE(boldAt(2), SelAttr::Set);
    QCOMPARE(boldAt(4), SelAttr::NotSet);
}

void tst_ToolbarDispatch::alignmentButtonsFollowNextSelectionChange()
{
    test::AppFixture app;
    frmMain *m = app.main();
    RichTextBox *e = app.active()->rtfText;
    e->setPlainText("first\nsecond");
    e->moveCursor(QTextCursor::Start);

    // The caret sits in the first paragraph with nothing selected, so Center applies to that
    // paragraph.
    m->tbToolBar->Buttons("Center")->action()->trigger();
    QCOMPARE(e->SelAlignment(), ParagraphAlignment::Center);
    // The group pressed "Center"; the handler set no alignment Value itself.
    QCOMPARE(m->tbToolBar->Buttons("Center")->Value(), 1);
    QCOMPARE(m->tbToolBar->Buttons("Align Left")->Value(), 0);

    // Moving the caret is a selection change, and the alignment buttons follow the paragraph it
    // lands in.
    e->moveCursor(QTextCursor::End); // into the left-aligned second paragraph
    QCOMPARE(m->tbToolBar->Buttons("Align Left")->Value(), 1);
    QCOMPARE(m->tbToolBar->Buttons("Center")->Value(), 0);
    QCOMPARE(m->tbToolBar->Buttons("Align Right")->Value(), 0);
    e->moveCursor(QTextCursor::Start);
    QCOMPARE(m->tbToolBar->Buttons("Center")->Value(), 1);

    m->tbToolBar->Buttons("Align Right")->action()->trigger();
    QCOMPARE(e->SelAlignment(), ParagraphAlignment::Right);
}

void tst_ToolbarDispatch::alignmentClicksThatChangeNothing_data()
{
    QTest::addColumn<QString>("start");  // "file": a plain .cfg opened; "typed": an untitled document typed into
    QTest::addColumn<QString>("clicks"); // L, C, R on paragraph 1, 2 or * (both); t types at the end
    QTest::addColumn<QString>("aligned"); // each paragraph's alignment afterwards
    QTest::addColumn<int>("undoSteps"); // Undo clicks back to the start

    QTest::newRow("Left on a left paragraph") << "file" << "L1" << "00" << 0;
    QTest::newRow("Left on both") << "file" << "L*" << "00" << 0;
    // Center then Left returns paragraph 1 to its starting alignment, so nothing changed and no
    // undo step remains.
    QTest::newRow("Center then Left") << "file" << "C1 L1" << "00" << 0;
    QTest::newRow("Right, Center, Left") << "file" << "R2 C2 L2" << "00" << 0;
    QTest::newRow("Center then Left on both") << "file" << "C* L*" << "00" << 0;
    QTest::newRow("Center") << "file" << "C1" << "20" << 1;
    QTest::newRow("Center twice") << "file" << "C1 C1" << "20" << 1;
    // Clicks in a row on the same paragraph merge into one undo step.
    QTest::newRow("Right then Center, one step") << "file" << "R1 C1" << "20" << 1;
    // Clicks on different paragraphs are separate steps.
    QTest::newRow("other paragraphs, own steps") << "file" << "C1 R2" << "21" << 2;
    QTest::newRow("one paragraph, then both") << "file" << "C1 L*" << "00" << 0;
    QTest::newRow("one paragraph, then both, one step") << "file" << "C1 R*" << "11" << 1;
    // All centred, then paragraph 1 back to left, gives "02" in two steps.
    QTest::newRow("both, then one paragraph") << "file" << "C* L1" << "02" << 2;
    // Center, typing "x", then Left: three steps, and Undo needs three clicks to reach the start.
    QTest::newRow("typing between") << "file" << "C1 t L1" << "00" << 3;
    QTest::newRow("typed, Center then Left") << "typed" << "C1 L1" << "00" << 0;
}

// A click that leaves every paragraph as it was is no edit: the document
// stays unmodified and Undo has nothing more to take back. Clicks in a row
// on the same paragraphs are one step, so one Undo goes back to the start.
void tst_ToolbarDispatch::alignmentClicksThatChangeNothing()
{
    QFETCH(QString, start);
    QFETCH(QString, clicks);
    QFETCH(QString, aligned);
    QFETCH(int, undoSteps);
    test::AppFixture app;
    frmMain *m = app.main();
    // Two paragraphs; the newline is at index 12.
    const QString original = QStringLiteral("name=plinder\ncolour=blue");
    if (start == "file") {
        const QString path = app.dir.filePath(QStringLiteral("plain.cfg"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(original.toUtf8());
        file.close();
        m->OpenFiles({path});
    } else {
        app.active()->rtfText->setFocus();
        QTest::keyClicks(app.active()->rtfText, QStringLiteral("name=plinder"));
        QTest::keyClick(app.active()->rtfText, Qt::Key_Return);
        QTest::keyClicks(app.active()->rtfText, QStringLiteral("colour=blue"));
    }
    RichTextBox *e = app.active()->rtfText;
    QCOMPARE(e->toPlainText(), original);
    const bool modifiedAtStart = e->IsModified();
    const int stepsAtStart = e->document()->availableUndoSteps();

    // 12 + 1 = 13, where "colour" starts.
    const int secondStart = int(original.indexOf(u'\n')) + 1;
    for (const QString &click : clicks.split(u' ')) {
        if (click == "t") {
            e->moveCursor(QTextCursor::End);
            QTest::keyClicks(e, QStringLiteral("x"));
            continue;
        }
        const QChar where = click[1];
        // Paragraph 1 selects 1..3, paragraph 2 selects 14..16, and * selects 1..16, across both.
        test::SelectRange(e, where == u'2' ? secondStart + 1 : 1, where == u'1' ? 3 : secondStart + 3);
        const char *key = click[0] == u'L' ? "Align Left" : click[0] == u'C' ? "Center" : "Align Right";
        m->tbToolBar->Buttons(key)->action()->trigger();
    }

    // One digit per paragraph; for example "20" means the first is centred and the second left.
    const auto codes = [&] {
        QString list;
        for (QTextBlock b = e->document()->begin(); b.isValid(); b = b.next())
            list += QString::number(int(AlignmentOf(b.blockFormat().alignment())));
        return list;
    };
    QCOMPARE(codes(), aligned);
    // Any change leaves more undo steps than at the start; no change leaves the count as it was.
    QCOMPARE(e->document()->availableUndoSteps() == stepsAtStart, undoSteps == 0);
    QCOMPARE(e->IsModified(), modifiedAtStart || undoSteps > 0);
    QCOMPARE(app.active()->isWindowModified(), e->IsModified());

    // Undo takes the steps back, one click each, to the document as it started.
    int undos = 0;
    // Undo until text and alignment match the start, capped at 10 so an Undo that changes nothing
    // cannot loop forever.
    while ((e->toPlainText() != original || codes() != "00") && undos < 10) {
        m->mnuEditUndo->trigger();
        ++undos;
    }
    QCOMPARE(undos, undoSteps);
    QCOMPARE(e->IsModified(), modifiedAtStart);

    // Exit asks only about a document that was changed.
    m->mnuFileExit->trigger();
    QCOMPARE(app.messages.asked.size(), modifiedAtStart ? 1 : 0);
}

void tst_ToolbarDispatch::buttonsFollowTheCaretAfterTyping()
{
    test::AppFixture app;
    ToolBar *tb = app.main()->tbToolBar;
    RichTextBox *e = app.active()->rtfText;
    e->setFocus();
    QTest::keyClicks(e, "[display]");
    // Shift+Home selects "[display]", so bold and underline apply to it.
    QTest::keyClick(e, Qt::Key_Home, Qt::ShiftModifier);
    tb->Buttons("Bold")->action()->trigger();
    tb->Buttons("Underline")->action()->trigger();
    QTest::keyClick(e, Qt::Key_End);
    QTest::keyClick(e, Qt::Key_Return);
    // Switched off for what is typed next.
    tb->Buttons("Bold")->action()->trigger();
    tb->Buttons("Underline")->action()->trigger();
    QCOMPARE(tb->Buttons("Underline")->Value(), 0);
    QTest::keyClicks(e, "theme = light");
    QTest::keyClick(e, Qt::Key_Return);
    QTest::keyClicks(e, "font size = 10");
    // Up from "font size = 10" lands in the plain "theme = light", and the buttons follow the
    // caret to 0.
    QTest::keyClick(e, Qt::Key_Up);
    QCOMPARE(e->SelUnderline(), SelAttr::NotSet);
    QCOMPARE(tb->Buttons("Underline")->Value(), 0);
    QCOMPARE(tb->Buttons("Bold")->Value(), 0);
    // Up again reaches "[display]", and both buttons read its formatting as 1.
    QTest::keyClick(e, Qt::Key_Up);
    QCOMPARE(tb->Buttons("Underline")->Value(), 1);
    QCOMPARE(tb->Buttons("Bold")->Value(), 1);
}

void tst_ToolbarDispatch::formatClickReadsTheSelectionOnce_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("Bold") << "Bold";
    QTest::newRow("Italic") << "Italic";
    QTest::newRow("Underline") << "Underline";
}

// The reading before the write is the one the selection change made; only
// the text after the write is read anew, once, for both the button and the
// selection change it may raise.
void tst_ToolbarDispatch::formatClickReadsTheSelectionOnce()
{
    QFETCH(QString, key);
    test::AppFixture app;
    RichTextBox *e = app.active()->rtfText;
    // Alternating plain and bold runs make the selection's formatting mixed, so reading it needs a
    // walk through the text.
    for (int i = 0; i < 20; ++i) {
        test::AppendText(e, "key = ");
        test::AppendText(e, "value\n", true);
    }
    app.main()->mnuEditSelectAll->trigger();
    const SelectionFormatReader &reader = SelectionFormatReader::of(*e->document());
    ToolbarButton *button = app.main()->tbToolBar->Buttons(key);
    // On mixed text the first click sets the format (pressed, 1), and the second clears it (0).
    for (const int pressed : {1, 0}) {
        const int walks = reader.walks();
        button->action()->trigger();
        // Exactly one new walk per click, shared by the button update and the selection change the
        // write may raise.
        QCOMPARE(reader.walks(), walks + 1);
        QCOMPARE(button->Value(), pressed);
    }
}

QTEST_MAIN(tst_ToolbarDispatch)
#include "tst_toolbardispatch.moc"
