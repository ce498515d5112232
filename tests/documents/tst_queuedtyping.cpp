// Keys the window system had queued go into the editor together, with the
// same text, formats and undo steps as keys that arrive one at a time.
#include "documents/RichTextBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace plinder;

namespace {

// A key as the window system delivers it: with a scan code. In a script,
// "<" is Left, "|" Return, "#" Backspace; any other character (or surrogate
// pair) types itself.
void postKey(QWidget *to, const QString &c)
{
    const auto post = [&](int key, const QString &text) {
        const quint32 scanCode = 38;
        const Qt::KeyboardModifiers mods = c.front().isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, key, mods, scanCode, 0, 0, text));
        QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, key, mods, scanCode, 0, 0, text));
    };
    switch (c.front().unicode()) {
    case '<': post(Qt::Key_Left, QString()); break;
    case '|': post(Qt::Key_Return, QStringLiteral("\r")); break;
    case '#': post(Qt::Key_Backspace, QStringLiteral("\b")); break;
    default: post(c.size() == 1 ? c.front().toUpper().unicode() : int(Qt::Key_unknown), c); break;
    }
}

// Reads what is queued; the held keys go in at the next pass, posted while
// they were read.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

void postKeys(QWidget *to, const QString &script, bool processEach = false)
{
    for (qsizetype i = 0; i < script.size(); ++i) {
        const qsizetype n = script.at(i).isHighSurrogate() && i + 1 < script.size() ? 2 : 1;
        postKey(to, script.mid(i, n));
        i += n - 1;
        if (processEach)
            settle();
    }
}

struct Typed {
    QString html;
    QString afterUndo;
    int edits = 0;
};

// Types `script` into an editor holding "ab" bold and "cd" plain, with the
// text `selected` (from, to) selected; all keys queued at once, or each one
// read before the next arrives.
Typed type(const QString &script, std::pair<int, int> selected, bool overwrite, bool atOnce)
{
    RichTextBox editor;
    editor.setOverwriteMode(overwrite);
    editor.document()->setUndoRedoEnabled(false);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCursor c(editor.document());
    c.insertText(QStringLiteral("ab"), bold);
    c.insertText(QStringLiteral("cd"), QTextCharFormat());
    editor.document()->setUndoRedoEnabled(true);
    c.setPosition(selected.first);
    c.setPosition(selected.second, QTextCursor::KeepAnchor);
    editor.setTextCursor(c);
    editor.show();
    // Showing brings events of its own; the keys come after them.
    (void)QTest::qWaitForWindowExposed(&editor);
    QCoreApplication::processEvents();
    Typed t;
    const QMetaObject::Connection counting =
        QObject::connect(editor.document(), &QTextDocument::contentsChange, [&t] { ++t.edits; });
    postKeys(&editor, script, !atOnce);
    settle();
    t.html = editor.document()->toHtml();
    QObject::disconnect(counting);
    editor.document()->undo();
    t.afterUndo = editor.toPlainText();
    return t;
}

} // namespace

class tst_QueuedTyping : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void queuedKeysTypeAsSingleKeys_data();
    void queuedKeysTypeAsSingleKeys();
    void keysFromCodeGoInAtOnce();
    void clickAfterQueuedKeysSeesThem();
};

void tst_QueuedTyping::queuedKeysTypeAsSingleKeys_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<int>("edits"); // when all keys are queued at once; -1 as many as one at a time

    QTest::newRow("after bold text") << "Hello, world" << 2 << 2 << false << 1;
    QTest::newRow("at the start") << "xyz" << 0 << 0 << false << 1;
    QTest::newRow("over a selection") << "xyz" << 1 << 3 << false << 1;
    QTest::newRow("a key that moves between") << "ab<cd" << 4 << 4 << false << 2;
    QTest::newRow("a new paragraph between") << "ab|cd" << 4 << 4 << false << 3;
    QTest::newRow("backspace between") << "abc#d" << 4 << 4 << false << 3;
    // Overwrite takes one character a key: those keys go one by one.
    QTest::newRow("overwrite") << "xyz" << 1 << 1 << true << -1;
    QTest::newRow("non-Latin and a surrogate pair")
        << QStringLiteral("äß€ ") + QString::fromUcs4(U"\U0001F600") << 4 << 4 << false << 1;
}

void tst_QueuedTyping::queuedKeysTypeAsSingleKeys()
{
    QFETCH(QString, script);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, overwrite);
    QFETCH(int, edits);
    const Typed single = type(script, {from, to}, overwrite, false);
    const Typed queued = type(script, {from, to}, overwrite, true);
    QCOMPARE(queued.html, single.html);
    QCOMPARE(queued.afterUndo, single.afterUndo);
    QCOMPARE(queued.edits, edits < 0 ? single.edits : edits);
}

void tst_QueuedTyping::keysFromCodeGoInAtOnce()
{
    RichTextBox editor;
    editor.show();
    QTest::keyClicks(&editor, QStringLiteral("abc"));
    QCOMPARE(editor.toPlainText(), QStringLiteral("abc"));
}

// A click queued behind the keys finds them in the text, before the caret moves.
void tst_QueuedTyping::clickAfterQueuedKeysSeesThem()
{
    RichTextBox editor;
    editor.resize(300, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    postKeys(&editor, QStringLiteral("abc"));
    const QPoint start = editor.cursorRect(QTextCursor(editor.document())).center();
    QCoreApplication::postEvent(editor.viewport(), new QMouseEvent(QEvent::MouseButtonPress, start,
                                                                   editor.viewport()->mapToGlobal(start),
                                                                   Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(editor.viewport(), new QMouseEvent(QEvent::MouseButtonRelease, start,
                                                                   editor.viewport()->mapToGlobal(start),
                                                                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    postKeys(&editor, QStringLiteral("x"));
    settle();
    QCOMPARE(editor.toPlainText(), QStringLiteral("xabc"));
}

QTEST_MAIN(tst_QueuedTyping)
#include "tst_queuedtyping.moc"
