// A change over much of a large document is laid out as an open is: what
// shows first, the rest later. Once done, the layout is the one a fresh
// layout of the same text gives, and the view stays where it was.
#include "documents/RichTextBox.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <memory>

using namespace plinder;

namespace {

using Change = std::function<void(RichTextBox &)>;

// Wraps the inserts in one edit block, so the whole fill is a single undo step.
void fill(RichTextBox &editor, int paragraphs)
{
    QTextCursor c(editor.document());
    c.beginEditBlock();
    for (int i = 0; i < paragraphs; ++i) {
        // The first text goes into the block the document starts with, so n paragraphs make
        // exactly n blocks, 3000 here.
        if (i > 0)
            c.insertBlock();
        c.insertText(QStringLiteral("Paragraph %1: host, port and the timeout to wait for it.").arg(i));
    }
    c.endEditBlock();
}

void selectAll(RichTextBox &editor)
{
    editor.selectAll();
}

// The first paragraph the view shows.
int firstShown(const RichTextBox &editor)
{
    // cursorForPosition takes viewport coordinates, and a point 4 pixels in from the top left
    // falls on the topmost line drawn, so its block is the first paragraph in view.
    return editor.cursorForPosition(QPoint(4, 4)).block().blockNumber();
}

} // namespace

// Registering the function type lets QTest carry each change as a data column and QFETCH read it
// back.
Q_DECLARE_METATYPE(Change)

class tst_largechanges : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void laidOutAsAfresh_data();
    void laidOutAsAfresh();
};

void tst_largechanges::laidOutAsAfresh_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("viewStays"); // else the view follows the cursor
    QTest::newRow("Bold on all") << Change([](RichTextBox &e) {
        selectAll(e);
        e.setSelBold(SelAttr::Set);
    }) << true;
    QTest::newRow("all centred") << Change([](RichTextBox &e) {
        selectAll(e);
        e.setSelAlignment(ParagraphAlignment::Center);
    }) << true;
    QTest::newRow("Bold on all, undone") << Change([](RichTextBox &e) {
        selectAll(e);
        e.setSelBold(SelAttr::Set);
        QCoreApplication::processEvents();
        e.undo();
    }) << false;
    // Each line ends in a newline, which adds 8000 blocks after the last paragraph, 11000 in all.
    // The cursor at the end takes the view there, so the view is not checked.
    QTest::newRow("a long paste at the end") << Change([](RichTextBox &e) {
        e.moveCursor(QTextCursor::End);
        e.insertPlainText(QStringLiteral("pasted words that wrap\n").repeated(8000));
    }) << false;
    QTest::newRow("one paragraph bold") << Change([](RichTextBox &e) {
        // Paragraph 1000 lies above the view, which starts past 1000, so this change reflows text
        // above what is shown.
        QTextCursor c(e.document()->findBlockByNumber(1000));
        c.select(QTextCursor::BlockUnderCursor);
        e.setTextCursor(c);
        e.setSelBold(SelAttr::Set);
    }) << false;
}

void tst_largechanges::laidOutAsAfresh()
{
    QFETCH(Change, change);
    QFETCH(bool, viewStays);
    RichTextBox editor;
    editor.resize(500, 400);
    fill(editor, 3000);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QScrollBar *bar = editor.verticalScrollBar();
    // Half way down the view is far from both ends, so a view thrown back to the start would show
    // in the check below.
    bar->setValue(bar->maximum() / 2);
    const int shownBefore = firstShown(editor);
    QVERIFY(shownBefore > 1000);

    change(editor);
    QTest::qWait(50);
    // QTRY_VERIFY keeps handling events and retrying until the document has a page size, up to
    // QTest's default timeout.
    QTRY_VERIFY(!editor.document()->pageSize().isNull());

    // The view has not gone back to the start.
    if (viewStays) {
        // A drift of under 300 paragraphs passes. If paragraph 1500 was first before, any first
        // paragraph from 1201 to 1799 is accepted.
        QVERIFY2(std::abs(firstShown(editor) - shownBefore) < 300,
                 qPrintable(QStringLiteral("%1 -> %2").arg(shownBefore).arg(firstShown(editor))));
    }

    // Every paragraph stands where a fresh layout of the same text puts it.
    QTextDocument *doc = editor.document();
    // The clone has the same text and formats. Giving it the editor's paint device and page size
    // makes it lay out at the same width and with the same font metrics.
    const std::unique_ptr<QTextDocument> fresh(doc->clone());
    fresh->documentLayout()->setPaintDevice(doc->documentLayout()->paintDevice());
    fresh->setPageSize(doc->pageSize());
    QCOMPARE(fresh->blockCount(), doc->blockCount());
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    QAbstractTextDocumentLayout *freshLayout = fresh->documentLayout();
    // Every 97th paragraph is compared: 31 of 3000, from 0 to 2910, or 114 once the paste has made
    // 11000.
    for (int n = 0; n < doc->blockCount(); n += 97) {
        const QRectF shown = layout->blockBoundingRect(doc->findBlockByNumber(n));
        const QRectF afresh = freshLayout->blockBoundingRect(fresh->findBlockByNumber(n));
        QVERIFY2(shown == afresh, qPrintable(QStringLiteral("paragraph %1: %2,%3 %4x%5 against %6,%7 %8x%9")
                                                 .arg(n)
                                                 .arg(shown.x())
                                                 .arg(shown.y())
                                                 .arg(shown.width())
                                                 .arg(shown.height())
                                                 .arg(afresh.x())
                                                 .arg(afresh.y())
                                                 .arg(afresh.width())
                                                 .arg(afresh.height())));
    }
    // Comparing the total sizes also catches a height that differs only in paragraphs the loop
    // skips, as long as it changes the total.
    QCOMPARE(layout->documentSize(), freshLayout->documentSize());
}

QTEST_MAIN(tst_largechanges)
#include "tst_largechanges.moc"
