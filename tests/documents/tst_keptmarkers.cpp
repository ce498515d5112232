// Kept notes and comments show a mark where they stand, numbered in document
// order, with their text as a tip.
#include "documents/KeptMarkers.h"
#include "documents/RichTextBox.h"
#include "rtf/RtfKept.h"
#include "rtf/reader/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

using namespace plinder;

namespace {

// Two footnotes, an endnote and a comment, each after its text.
const QByteArray Notes = "{\\rtf1\\ansi\\pard One\\chftn{\\footnote\\pard\\plain{\\up6\\chftn} First note.}"
                         " Two\\chftn{\\footnote Second {\\b note}.}"
                         " Three{\\footnote\\ftnalt The end.}"
                         " Four{\\*\\atnauthor Ann}\\chatn{\\*\\annotation{\\*\\atnref 1}Look here}\\par}";

// Where the marks of `kind` stand, in order.
QList<int> marksOf(const QTextDocument &document, KeptNoteKind kind)
{
    // A cursor's charFormat is that of the character before it, so the cursor is placed at p + 1
    // to read the character at p. The loop stops before the last character, which is the
    // document's final paragraph separator.
    QList<int> positions;
    // QTextCursor needs a non-const document; this function only reads through it.
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    for (int p = 0; p + 1 < document.characterCount(); ++p) {
        cursor.setPosition(p + 1);
        if (KeptNoteKindOf(cursor.charFormat()) == kind)
            positions.append(p);
    }
    return positions;
}

QTextFormat formatAt(QTextDocument &document, int position)
{
    QTextCursor cursor(&document);
    // As in marksOf, position + 1 makes charFormat describe the character at position.
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

} // namespace

class tst_keptmarkers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void labels_data();
    void labels();
    void noteText();
    void marksShowAndTell();
    void renumberedAfterADeletion();
    void otherKeptGroupsTakeNoRoom();
    void marksTakeRoomInTheEditor();
};

void tst_keptmarkers::labels_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("label");
    // Footnotes are numbered in digits and endnotes in lower-case Roman numerals; at 4000 the
    // endnote label falls back to digits.
    QTest::newRow("footnote") << int(KeptNoteKind::Footnote) << 12 << "12";
    QTest::newRow("endnote 1") << int(KeptNoteKind::Endnote) << 1 << "i";
    QTest::newRow("endnote 4") << int(KeptNoteKind::Endnote) << 4 << "iv";
    QTest::newRow("endnote 1994") << int(KeptNoteKind::Endnote) << 1994 << "mcmxciv";
    QTest::newRow("endnote past roman") << int(KeptNoteKind::Endnote) << 4000 << "4000";
}

void tst_keptmarkers::labels()
{
    QFETCH(int, kind);
    QFETCH(int, number);
    QFETCH(QString, label);
    QCOMPARE(KeptNoteLabel(KeptNoteKind(kind), number), label);
}

void tst_keptmarkers::noteText()
{
    // The footnote's own reference group and the formatting are dropped. The paragraph break
    // leaves no line break, so the text reads as one line.
    QCOMPARE(KeptNoteText("{\\footnote\\pard\\plain{\\up6\\chftn} See {\\i this}\\par and that.}"),
             QStringLiteral("See this and that."));
    QCOMPARE(KeptNoteText("{\\*\\annotation{\\*\\atnref 7}Here is a comment}"), QStringLiteral("Here is a comment"));
    // With a limit of 300, the text is cut to exactly 300 characters, the last of which is the
    // ellipsis.
    const QString cut = KeptNoteText("{\\footnote " + QByteArray(1000, 'x') + '}', 300);
    QCOMPARE(cut.size(), 300);
    QVERIFY(cut.endsWith(QChar(0x2026)));
    QCOMPARE(KeptNoteText("{\\footnote}"), QString());
}

void tst_keptmarkers::marksShowAndTell()
{
    QTextDocument document;
    QVERIFY(rtf::ReadRtf(Notes, document));
    ShowKeptMarkers(document);
    const QList<int> footnotes = marksOf(document, KeptNoteKind::Footnote);
    const QList<int> endnotes = marksOf(document, KeptNoteKind::Endnote);
    const QList<int> comments = marksOf(document, KeptNoteKind::Comment);
    QCOMPARE(footnotes.size(), 2);
    QCOMPARE(endnotes.size(), 1);
    QCOMPARE(comments.size(), 1);

    // The tips are numbered in document order, the endnote in Roman numerals. A comment's tip
    // carries no number.
    QCOMPARE(KeptMarkerTip(document, footnotes[0]), QStringLiteral("Footnote 1: First note."));
    QCOMPARE(KeptMarkerTip(document, footnotes[1]), QStringLiteral("Footnote 2: Second note."));
    QCOMPARE(KeptMarkerTip(document, endnotes[0]), QStringLiteral("Endnote i: The end."));
    QCOMPARE(KeptMarkerTip(document, comments[0]), QStringLiteral("Comment: Look here"));
    QCOMPARE(KeptMarkerTip(document, 0), QString()); // plain text

    auto *handler = document.documentLayout()->handlerForObject(rtf::KeptObjectType);
    QVERIFY(handler);
    // Each kind of mark must have a size of at least 4 by 4. Drawn with a one-pixel margin onto a
    // white image, it must colour more than four pixels.
    for (const int p : {footnotes[0], endnotes[0], comments[0]}) {
        const QSizeF size = handler->intrinsicSize(&document, p, formatAt(document, p));
        QVERIFY2(size.width() >= 4 && size.height() >= 4, qPrintable(QString::number(p)));
        // It draws something.
        QImage image(size.toSize() + QSize(2, 2), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        handler->drawObject(&painter, QRectF(QPointF(1, 1), size), &document, p, formatAt(document, p));
        painter.end();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixel(x, y) != qRgb(255, 255, 255);
        QVERIFY(inked > 4);
    }
    // The mark takes room in the line laid out.
    QVERIFY(document.documentLayout()->documentSize().width() > 0);
}

void tst_keptmarkers::renumberedAfterADeletion()
{
    QTextDocument document;
    QVERIFY(rtf::ReadRtf(Notes, document));
    ShowKeptMarkers(document);
    QList<int> footnotes = marksOf(document, KeptNoteKind::Footnote);
    QCOMPARE(KeptMarkerTip(document, footnotes[1]), QStringLiteral("Footnote 2: Second note."));

    // Typing before the notes moves them, the numbers stay.
    QTextCursor cursor(&document);
    // Inserting at position 0 shifts every mark, so the positions are read again.
    cursor.insertText(QStringLiteral("Zero "));
    footnotes = marksOf(document, KeptNoteKind::Footnote);
    QCOMPARE(KeptMarkerTip(document, footnotes[1]), QStringLiteral("Footnote 2: Second note."));

    cursor.setPosition(footnotes[0]);
    // The first footnote's mark is deleted, and the remaining footnote is then numbered 1.
    cursor.deleteChar();
    footnotes = marksOf(document, KeptNoteKind::Footnote);
    QCOMPARE(footnotes.size(), 1);
    QCOMPARE(KeptMarkerTip(document, footnotes[0]), QStringLiteral("Footnote 1: Second note."));

    // Undone: the first is back, and first.
    document.undo();
    footnotes = marksOf(document, KeptNoteKind::Footnote);
    QCOMPARE(footnotes.size(), 2);
    QCOMPARE(KeptMarkerTip(document, footnotes[0]), QStringLiteral("Footnote 1: First note."));
    QCOMPARE(KeptMarkerTip(document, footnotes[1]), QStringLiteral("Footnote 2: Second note."));
}

void tst_keptmarkers::otherKeptGroupsTakeNoRoom()
{
    QTextDocument document;
    // A bookmark and an unknown destination are kept at positions 1 and 2, between A and B. Both
    // must have a zero size and no tip.
    QVERIFY(rtf::ReadRtf("{\\rtf1\\ansi\\pard A{\\*\\bkmkstart x}{\\*\\xyz 1}B\\par}", document));
    ShowKeptMarkers(document);
    auto *handler = document.documentLayout()->handlerForObject(rtf::KeptObjectType);
    for (const int p : {1, 2})
        QCOMPARE(handler->intrinsicSize(&document, p, formatAt(document, p)), QSizeF());
    QCOMPARE(KeptMarkerTip(document, 1), QString());
}

// A document handed to the editor is laid out once, at the editor's width;
// its marks must have their room from that first layout on.
void tst_keptmarkers::marksTakeRoomInTheEditor()
{
    auto document = std::make_unique<QTextDocument>();
    QVERIFY(rtf::ReadRtf(Notes, *document));
    // The positions are taken before the document moves into the editor, since the pointer is
    // empty afterwards. ShowKeptMarkers is never called here, so the editor's Restore must show
    // the marks itself.
    const QList<int> footnotes = marksOf(*document, KeptNoteKind::Footnote);
    const QList<int> comments = marksOf(*document, KeptNoteKind::Comment);
    RichTextBox editor;
    editor.resize(600, 300);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.Restore(std::move(document), QString(), {});
    for (const int p : {footnotes[0], footnotes[1], comments[0]}) {
        QTextCursor cursor(editor.document());
        cursor.setPosition(p);
        const int before = editor.cursorRect(cursor).left();
        cursor.setPosition(p + 1);
        // Moving the cursor across a mark must shift it at least 4 pixels to the right, which
        // shows the mark has room in the first layout.
        QVERIFY2(editor.cursorRect(cursor).left() - before >= 4, qPrintable(QString::number(p)));
    }
}

QTEST_MAIN(tst_keptmarkers)
#include "tst_keptmarkers.moc"
