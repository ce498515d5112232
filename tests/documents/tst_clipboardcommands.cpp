// Edit > Undo, Cut, Copy and Paste: the clipboard's plain-text format carries
// the selection's RTF markup, and its RTF formats the same markup.
#include "AppFixture.h"
#include "DocumentText.h"
#include "EditorSetup.h"

#include "platform/Clipboard.h"
#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "platform/AppError.h"
#include "frame/frmMain.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

using namespace plinder;
using namespace plinder::test;

namespace {

// A clipboard that will not take text: it either fails loudly or drops the
// text without a word (as a clipboard owned by a misbehaving program may).
class RefusingClipboard : public ClipboardService {
public:
    // Throws makes each refused write raise an AppError. Drops returns quietly, so the write is
    // lost and the caller is not told.
    enum Mode { Throws, Drops };
    // Stands in for the system clipboard in `slot` for its lifetime.
    RefusingClipboard(ClipboardSwitch &slot, Mode mode, const QString &content) : m_slot(slot), m_mode(mode)
    {
        // m_content is what text() and mimeData() report, and no write ever changes it, so a test
        // can check that the clipboard still holds its earlier text after a refused Cut or Copy.
        m_content.setText(content);
        // From here until the destructor hands nullptr back to the slot, the code under test that
        // goes through `slot` reaches this object instead of the system clipboard. The slot must
        // therefore outlive this object.
        m_slot.use(this);
    }
    ~RefusingClipboard() override { m_slot.use(nullptr); }
    void setText(const QString &) override { refuse(); }
    QString text() const override { return m_content.text(); }
    // The data is deleted before refuse() runs. In Throws mode the throw would otherwise leave the
    // object that setMimeData was handed undeleted.
    void setMimeData(QMimeData *data) override
    {
        delete data;
        refuse();
    }
    const QMimeData &mimeData() const override { return m_content; }

private:
    void refuse()
    {
        if (m_mode == Throws)
            throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("The clipboard is busy."));
    }

    ClipboardSwitch &m_slot;
    Mode m_mode;
    QMimeData m_content;
};

// Reads the real system clipboard directly and bypasses app.clipboard. It is used only where no
// RefusingClipboard is installed.
QString systemClipboardText()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

// A first paragraph centred with bold, italic and underlined words, a
// second one right-aligned and plain.
void fillFormatted(RichTextBox *editor)
{
    // The editor is cleared first so the cursor's block format lands on the only, empty block and
    // becomes the first paragraph's alignment.
    editor->clear();
    QTextCursor c(editor->document());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    QTextCharFormat plain, bold, italic, underline;
    bold.setFontWeight(QFont::Bold);
    italic.setFontItalic(true);
    underline.setFontUnderline(true);
    c.insertText(QStringLiteral("Bold"), bold);
    c.insertText(QStringLiteral(" and "), plain);
    c.insertText(QStringLiteral("italic"), italic);
    c.insertText(QStringLiteral(" and "), plain);
    c.insertText(QStringLiteral("underlined"), underline);
    QTextBlockFormat right;
    // AlignAbsolute keeps "right" meaning the right edge whatever the layout direction, so the
    // round trips below can compare it exactly.
    right.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    // The new block is given the plain character format so the second paragraph does not carry on
    // the underline of the last run.
    c.insertBlock(right, plain);
    c.insertText(QStringLiteral("right aligned"), plain);
}

// Lifts QTextEdit's protected transfer hooks into public view. Tests can then call the
// drag-and-drop and selection paths directly, with no real drag or X11 selection.
class ExposedEditor : public RichTextBox {
public:
    using RichTextBox::canInsertFromMimeData;
    using RichTextBox::createMimeDataFromSelection;
    using RichTextBox::insertFromMimeData;
};

// Put on the clipboard before a command runs, so a row can tell a command that left the clipboard
// alone from one that wrote to it.
const QString kPrevious = QStringLiteral("what another program left");

} // namespace

class TestClipboardCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void edgeCases_data();
    void edgeCases();
    void formattingTravelsBetweenDocuments_data();
    void formattingTravelsBetweenDocuments();
    void shortcutsRunTheCommandsInTheText();
    void contextMenuRunsTheCommands();
    void editorTransfersCarryOnlyOurText();
    void pasteRoundTrip_data();
    void pasteRoundTrip();
};

// Each row names one menu command, the starting state, the clipboard the editor should see and
// what the editor holds afterwards. The placeholder "<selection>" stands for SelRTF() of the
// selection taken before the command.
void TestClipboardCommands::edgeCases_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("document");  // a document is open
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selEnd");
    QTest::addColumn<QString>("clipboardBefore");
    QTest::addColumn<int>("refusing");   // -1 system clipboard, else RefusingClipboard::Mode
    QTest::addColumn<QString>("clipboardAfter"); // "<selection>" for the selection's markup
    QTest::addColumn<QString>("textAfter");
    QTest::addColumn<int>("selLengthAfter");

    const QString text = QStringLiteral("Hello world");
    const QString sel = QStringLiteral("<selection>");
    // "Hello world": "world" is 6..11.
    QTest::newRow("Copy, with selection") << "Copy" << true << 6 << 11 << kPrevious << -1 << sel << text << 5;
    // With an empty selection Copy still writes, putting the markup of the empty selection in
    // place of kPrevious.
    QTest::newRow("Copy, nothing selected") << "Copy" << true << 3 << 3 << kPrevious << -1 << sel << text << 0;
    // With no document open every command is a no-op: the clipboard keeps kPrevious and the text
    // columns go unchecked.
    QTest::newRow("Copy, no document") << "Copy" << false << 0 << 0 << kPrevious << -1 << kPrevious << "" << 0;
    // Cut removes "world" (6..11) and leaves "Hello " with no selection.
    QTest::newRow("Cut, with selection") << "Cut" << true << 6 << 11 << kPrevious << -1 << sel << "Hello " << 0;
    QTest::newRow("Cut, nothing selected") << "Cut" << true << 3 << 3 << kPrevious << -1 << sel << text << 0;
    QTest::newRow("Cut, no document") << "Cut" << false << 0 << 0 << kPrevious << -1 << kPrevious << "" << 0;
    // If the clipboard refuses the text, loudly or silently, Cut keeps the document and the
    // 5-character selection as they were, so nothing is lost.
    QTest::newRow("Cut, clipboard fails") << "Cut" << true << 6 << 11 << kPrevious << int(RefusingClipboard::Throws)
                                          << kPrevious << text << 5;
    QTest::newRow("Cut, clipboard drops the text") << "Cut" << true << 6 << 11 << kPrevious
                                                   << int(RefusingClipboard::Drops) << kPrevious << text << 5;
    QTest::newRow("Copy, clipboard fails") << "Copy" << true << 6 << 11 << kPrevious
                                           << int(RefusingClipboard::Throws) << kPrevious << text << 5;
    // The pasted text has braces and a backslash but does not start as RTF. It replaces "world"
    // character for character, and the caret is left with no selection.
    QTest::newRow("Paste, text from another program")
        << "Paste" << true << 6 << 11 << "there, {you}\\" << -1 << "there, {you}\\" << "Hello there, {you}\\" << 0;
    // An empty clipboard pastes nothing: the text stays and "world" stays selected.
    QTest::newRow("Paste, empty clipboard") << "Paste" << true << 6 << 11 << "" << -1 << "" << text << 5;
    QTest::newRow("Paste, no document") << "Paste" << false << 0 << 0 << kPrevious << -1 << kPrevious << "" << 0;
}

void TestClipboardCommands::edgeCases()
{
    QFETCH(QString, command);
    QFETCH(bool, document);
    QFETCH(int, selStart);
    QFETCH(int, selEnd);
    QFETCH(QString, clipboardBefore);
    QFETCH(int, refusing);
    QFETCH(QString, clipboardAfter);
    QFETCH(QString, textAfter);
    QFETCH(int, selLengthAfter);

    // A fresh fixture for each row, so one row's documents, messages and clipboard switch cannot
    // leak into the next.
    AppFixture app;
    // This is set before any RefusingClipboard is installed, so the system clipboard also holds
    // the row's starting text.
    QGuiApplication::clipboard()->setText(clipboardBefore);
    QString selectionMarkup;
    RichTextBox *editor = nullptr;
    if (document) {
        editor = app.active()->rtfText;
        editor->setPlainText(QStringLiteral("Hello world"));
        SelectRange(editor, selStart, selEnd);
        // The markup is taken before the command runs, because Cut removes the selection it
        // describes.
        selectionMarkup = editor->SelRTF();
    } else {
        app.main()->mdiArea->closeAllSubWindows();
        // Closed subwindows are deleted through posted DeferredDelete events. Delivering those
        // events now makes active() report that no document is left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!app.active());
    }
    std::unique_ptr<RefusingClipboard> refusingClipboard;
    if (refusing >= 0)
        refusingClipboard = std::make_unique<RefusingClipboard>(app.clipboard, RefusingClipboard::Mode(refusing), clipboardBefore);

    // Any command other than "Cut" or "Copy" is taken to be Paste.
    QAction *item = command == QLatin1String("Cut")    ? app.main()->mnuEditCut
                    : command == QLatin1String("Copy") ? app.main()->mnuEditCopy
                                                       : app.main()->mnuEditPaste;
    item->trigger();

    // With a refusing clipboard installed, app.clipboard answers from that object, so its
    // unchanged content proves the write never landed.
    const QString clipboardNow = refusingClipboard ? app.clipboard.text() : systemClipboardText();
    QCOMPARE(clipboardNow, clipboardAfter == QLatin1String("<selection>") ? selectionMarkup : clipboardAfter);
    if (clipboardAfter == QLatin1String("<selection>")) {
        // Another program pasting its text gets the markup itself; programs
        // that take RTF find the same markup as RTF. No HTML is offered.
        QVERIFY2(clipboardNow.startsWith(QLatin1String("{\\rtf")), qPrintable(clipboardNow));
        // This is reached only in rows using the system clipboard, so it checks every format that
        // the real clipboard was offered, in order.
        const QMimeData *offered = QGuiApplication::clipboard()->mimeData();
        QCOMPARE(offered->formats(), (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/rtf"),
                                                  QStringLiteral("text/richtext")}));
        // RTF markup is compared as Latin-1 bytes, the encoding the clipboard formats are checked
        // against here.
        QCOMPARE(offered->data(QStringLiteral("text/rtf")), selectionMarkup.toLatin1());
        QCOMPARE(offered->data(QStringLiteral("text/richtext")), selectionMarkup.toLatin1());
    }
    // No row, not even a throwing clipboard, may show the user a message.
    QVERIFY(app.messages.shown.isEmpty());
    if (editor) {
        QCOMPARE(editor->toPlainText(), textAfter);
        QCOMPARE(editor->SelLength(), selLengthAfter);
    } else {
        // A command run with no document must not open one.
        QVERIFY(app.main()->documents().isEmpty());
    }
}

void TestClipboardCommands::formattingTravelsBetweenDocuments_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("Copy, Paste") << false;
    QTest::newRow("Cut, Paste") << true;
}

void TestClipboardCommands::formattingTravelsBetweenDocuments()
{
    QFETCH(bool, cut);
    AppFixture app;
    RichTextBox *source = app.active()->rtfText;
    fillFormatted(source);
    // The description is taken before Cut empties the source, so it records the full formatting
    // that must arrive.
    const QString expected = describe(*source->document());
    source->selectAll();
    (cut ? app.main()->mnuEditCut : app.main()->mnuEditCopy)->trigger();
    // Copy leaves both paragraphs in place, with the paragraph break shown as "\n". Cut of a
    // selection covering everything leaves nothing.
    QCOMPARE(source->toPlainText(), cut ? QString() : QStringLiteral("Bold and italic and underlined\nright aligned"));

    // The new document becomes the active one, so Paste goes there and not back into the source.
    app.main()->mnuFileNew->trigger();
    RichTextBox *target = app.active()->rtfText;
    QVERIFY(target != source);
    app.main()->mnuEditPaste->trigger();
    // describe covers alignment and bold, italic and underline, so this checks that the formatting
    // came through and not just the words.
    QCOMPARE(describe(*target->document()), expected);
}

void TestClipboardCommands::shortcutsRunTheCommandsInTheText()
{
    AppFixture app;
    app.main()->activateWindow();
    // Shortcuts only reach a window that is really active, and activation arrives through events,
    // so the test waits for it.
    QVERIFY(QTest::qWaitForWindowActive(app.main()));
    RichTextBox *editor = app.active()->rtfText;
    editor->setFocus();
    // Focus also arrives asynchronously, so the test retries until the editor has it.
    QTRY_VERIFY(editor->hasFocus());
    editor->setPlainText(QStringLiteral("Hello world"));
    SelectRange(editor, 6, 11);
    const QString markup = editor->SelRTF();

    // Resetting the clipboard first makes the comparison below prove that Ctrl+C wrote, rather
    // than an earlier step.
    QGuiApplication::clipboard()->setText(kPrevious);
    QTest::keyClick(editor, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(systemClipboardText(), markup);

    // Ctrl+C left "world" selected, so Ctrl+X cuts that same selection and puts the same markup on
    // the clipboard.
    QTest::keyClick(editor, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(systemClipboardText(), markup);
    QCOMPARE(editor->toPlainText(), QStringLiteral("Hello "));

    QGuiApplication::clipboard()->setText(QStringLiteral("again"));
    // The caret sits after "Hello " after the cut, so the clipboard's plain text lands there.
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(editor->toPlainText(), QStringLiteral("Hello again"));

    // Ctrl+Z stays the editor's own key: it undoes, with no message.
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    // A single undo removes just the pasted "again".
    QCOMPARE(editor->toPlainText(), QStringLiteral("Hello "));
    QVERIFY(app.messages.shown.isEmpty());

    // The desktop's other clipboard keys run the same commands.
    editor->setPlainText(QStringLiteral("Hello world"));
    SelectRange(editor, 6, 11);
    QGuiApplication::clipboard()->setText(kPrevious);
    // Ctrl+Insert copies, Shift+Delete cuts and Shift+Insert pastes. The final paste brings back
    // RTF markup, which arrives as the word "world", not as markup.
    QTest::keyClick(editor, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(systemClipboardText(), markup);
    QTest::keyClick(editor, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(editor->toPlainText(), QStringLiteral("Hello "));
    QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(editor->toPlainText(), QStringLiteral("Hello world"));
}

void TestClipboardCommands::contextMenuRunsTheCommands()
{
    AppFixture app;
    RichTextBox *editor = app.active()->rtfText;
    editor->setPlainText(QStringLiteral("Hello world"));
    SelectRange(editor, 6, 11);
    const QString markup = editor->SelRTF();

    // Resets the clipboard, then queues a zero-delay timer. The timer fires inside the context
    // menu's own event loop and triggers the action whose object name is `name`.
    const auto chooseFromContextMenu = [&](const char *name) {
        QGuiApplication::clipboard()->setText(kPrevious);
        bool chosen = false;
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            if (QAction *action = menu->findChild<QAction *>(QLatin1String(name))) {
                // The popup is closed before the action runs so the command does not act while the
                // menu still holds input. The second close covers a missing action, so that
                // sendEvent always returns.
                menu->close();
                action->trigger();
                chosen = true;
            }
            menu->close();
        });
        const QPoint pos = editor->viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, editor->viewport()->mapToGlobal(pos));
        // sendEvent opens the menu and returns only once it closes, so by the next line the timer
        // has already set `chosen` or given up.
        QApplication::sendEvent(editor->viewport(), &event);
        // Fails with the action's name when the menu did not open or had no such action.
        QVERIFY2(chosen, name);
    };

    chooseFromContextMenu("edit-copy");
    QCOMPARE(systemClipboardText(), markup);
    // The context menu's Copy offers the same markup as RTF, just as the Edit menu's Copy does.
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/rtf")), markup.toLatin1());

    chooseFromContextMenu("edit-cut");
    QCOMPARE(systemClipboardText(), markup);
    QCOMPARE(editor->toPlainText(), QStringLiteral("Hello "));

    // Paste goes through the command too: a refusing clipboard's text
    // arrives although the system clipboard holds something else.
    RefusingClipboard other(app.clipboard, RefusingClipboard::Drops, QStringLiteral("from the command"));
    chooseFromContextMenu("edit-paste");
    QCOMPARE(editor->toPlainText(), QStringLiteral("Hello from the command"));
}

// Drag and drop and the mouse selection (the X11 primary selection) use
// the editor's own transfers: their text is the selection's plain text, its
// RTF goes beside it as RTF.
void TestClipboardCommands::editorTransfersCarryOnlyOurText()
{
    ExposedEditor editor;
    fillFormatted(&editor);
    const QString formatted = describe(*editor.document());
    editor.selectAll();
    // createMimeDataFromSelection hands back a new object that the caller owns, so unique_ptr
    // deletes it.
    const std::unique_ptr<QMimeData> data(editor.createMimeDataFromSelection());
    QCOMPARE(data->formats(), (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/rtf"),
                                           QStringLiteral("text/richtext")}));
    // Unlike the Edit commands, the editor's own transfer puts the selection's plain text in
    // text/plain, with the paragraph break as "\n".
    QCOMPARE(data->text(), QStringLiteral("Bold and italic and underlined\nright aligned"));
    QCOMPARE(data->data(QStringLiteral("text/rtf")), editor.SelRTF().toLatin1());
    // In "Bold and italic..." positions 5..15 cover "and italic", a selection that starts in a
    // plain run and ends inside an italic one.
    SelectRange(&editor, 5, 15);
    const std::unique_ptr<QMimeData> part(editor.createMimeDataFromSelection());
    QCOMPARE(part->text(), QStringLiteral("and italic"));

    // A drop of our own selection brings the formatting along.
    ExposedEditor target;
    // The data carries text/rtf beside the plain text, and reading it reproduces the source's
    // alignment and character formatting exactly.
    target.insertFromMimeData(data.get());
    QCOMPARE(describe(*target.document()), formatted);
}

void TestClipboardCommands::pasteRoundTrip_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected"); // what arrives; "" when the clipboard text itself

    QString large;
    // Each line mixes non-Latin-1 letters, an emoji outside the BMP and RTF-looking braces and a
    // backslash, so every hazard repeats throughout the large text.
    const QString line = QStringLiteral("€ line of 😀, „Grüße“ {\\b not bold} Привет 日本語\n");
    // reserve avoids repeated reallocation. The loop stops at the first length of at least
    // 1024*1024 UTF-16 units, so the text ends on a whole line.
    large.reserve(1024 * 1024 + line.size());
    while (large.size() < 1024 * 1024)
        large += line;

    QTest::newRow("ASCII") << QStringLiteral("Hello, world: a=1; b={x}") << "";
    QTest::newRow("Latin-1") << QStringLiteral("Grüße, café à la carte ± ½") << "";
    QTest::newRow("quotes") << QStringLiteral("“Hello,” she said — twice.") << "";
    QTest::newRow("euro") << QStringLiteral("€ 5 per month") << "";
    QTest::newRow("Cyrillic") << QStringLiteral("Привет мир, hello world") << "";
    QTest::newRow("CJK") << QStringLiteral("日本語のテキスト and 中文") << "";
    QTest::newRow("emoji first") << QStringLiteral("😀 smile first") << "";
    QTest::newRow("emoji in the middle") << QStringLiteral("smile 😀 in the middle") << "";
    QTest::newRow("lines and tabs") << QStringLiteral("key\tvalue\n\nnext = 2\n") << "";
    // The text has "{\rtf1" but not at its start, so it must not be taken for RTF.
    QTest::newRow("braces after a wide first character")
        << QStringLiteral("€{\\rtf1 not a document}") << "";
    // Starting with "{\" without "rtf" does not make text RTF; the path is pasted as it stands.
    QTest::newRow("begins with {\\ but is not RTF") << QStringLiteral("{\\Users\\me} is a path, € too") << "";
    QTest::newRow("{\\ and a wide character") << QStringLiteral("{\\€uro}") << "";
    QTest::newRow("RTF") << QStringLiteral("{\\rtf1\\ansi {\\b bold} and \\u8364? plain\\par next}")
                         << QStringLiteral("bold and € plain\nnext");
    // RTF whose non-ASCII characters are written literally, not escaped, still reads as RTF and
    // keeps those characters.
    QTest::newRow("RTF with wide characters as text")
        << QStringLiteral("{\\rtf1 Привет 😀 “x”}") << QStringLiteral("Привет 😀 “x”");
    QTest::newRow("1 MB") << large << "";
}

// Whatever the clipboard's text is, Paste and a paste through the editor's
// own transfers (the middle button, a drop) put all of it at the insertion
// point: only RTF markup turns into formatted text.
void TestClipboardCommands::pasteRoundTrip()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    if (expected.isEmpty())
        expected = clipboard;

    // Puts the caret between "[" and "]", runs the paste and returns the whole text. The brackets
    // show that everything arrived at the caret and nothing beside it was lost.
    const auto pastedAt = [](RichTextBox *editor, const auto &paste) {
        editor->setPlainText(QStringLiteral("[]"));
        SelectRange(editor, 1, 1);
        paste();
        return editor->toPlainText();
    };
    AppFixture app;
    QGuiApplication::clipboard()->setText(clipboard);
    // The Edit menu's Paste reads the system clipboard just set above.
    QCOMPARE(pastedAt(app.active()->rtfText, [&] { app.main()->mnuEditPaste->trigger(); }), u'[' + expected + u']');
    QVERIFY(app.messages.shown.isEmpty());

    ExposedEditor editor;
    // The data holds only text/plain, so the RTF rows arrive formatted only if the editor
    // recognises RTF from the text itself.
    QMimeData data;
    data.setText(clipboard);
    QCOMPARE(pastedAt(&editor, [&] { editor.insertFromMimeData(&data); }), u'[' + expected + u']');
}

QTEST_MAIN(TestClipboardCommands)
#include "tst_clipboardcommands.moc"
