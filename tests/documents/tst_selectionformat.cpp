// Reading the selection's format straight from a document, with no editor.
#include "documents/SelectionFormat.h"

#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <functional>

using namespace plinder;

namespace {

// "B", "I", "U" for attributes that are set, lower case for mixed; then the
// alignment as the editor numbers it, "-" when there is none to show.
QString code(const SelectionFormat &f)
{
    QString s;
    const auto add = [&](SelAttr a, char c) {
        if (a == SelAttr::Set)
            s += QLatin1Char(c);
        else if (a == SelAttr::Mixed)
            s += QChar(c).toLower();
    };
    add(f.bold, 'B');
    add(f.italic, 'I');
    add(f.underline, 'U');
    return s + (f.alignment ? QString::number(int(*f.alignment)) : QStringLiteral("-"));
}

std::optional<ParagraphAlignment> shown(const QTextBlock &block)
{
    const ParagraphAlignment a = AlignmentOf(block.blockFormat().alignment());
    return a == ParagraphAlignment::Justify ? std::nullopt : std::optional(a);
}

// The reading done the plain way: every character of the selection but the
// paragraph marks, one at a time, and every paragraph it touches.
SelectionFormat referenceReading(QTextDocument &document, int start, int end, const QTextCharFormat &here)
{
    std::optional<bool> first[3];
    bool mixed[3] = {};
    for (int p = start; p < end; ++p) {
        const QTextBlock block = document.findBlock(p);
        // A paragraph mark sits at block.position() + block.length() - 1: in
        // "<p>abcd</p><p>efgh</p>" the first block starts at 0 with length 5, so position 4 is
        // skipped and only a to d and e to h are read.
        if (p == block.position() + block.length() - 1)
            continue;
        QTextCursor at(&document);
        // A cursor's charFormat() is the format of the character before it, so the cursor is put
        // at p + 1 to read the character at p.
        at.setPosition(p + 1);
        const QTextCharFormat f = at.charFormat();
        const bool values[3] = {IsBold(f), IsItalic(f), IsUnderlined(f)};
        for (int i = 0; i < 3; ++i) {
            // The first character read sets each attribute's value, and any later character that
            // differs marks that attribute mixed for good.
            if (!first[i])
                first[i] = values[i];
            else if (*first[i] != values[i])
                mixed[i] = true;
        }
    }
    // These values stand when no character was read, as with a caret or a selection of paragraph
    // marks only.
    const bool fallback[3] = {IsBold(here), IsItalic(here), IsUnderlined(here)};
    SelAttr attrs[3];
    for (int i = 0; i < 3; ++i)
        attrs[i] = mixed[i] ? SelAttr::Mixed : first[i].value_or(fallback[i]) ? SelAttr::Set : SelAttr::NotSet;
    // The alignment starts as that of the first block, and any block that shows something else
    // clears it below.
    SelectionFormat r{attrs[0], attrs[1], attrs[2], shown(document.findBlock(start))};
    // Using <= end also takes in a block that starts exactly at end. Once the alignment is
    // cleared, only a justified block would match it again, and that changes nothing.
    for (QTextBlock b = document.findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
        if (shown(b) != r.alignment)
            r.alignment.reset();
    }
    return r;
}

QTextCursor selection(QTextDocument &document, int anchor, int position)
{
    QTextCursor c(&document);
    // The anchor may lie after the position, as in the "paragraph mark only" row (3 to 2), which
    // gives a selection read backwards.
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    return c;
}

// Every selection of the document (every few on a long one), compared with
// the plain reading; the whole document last, as a toolbar reads it after
// Select All.
void compareAllSelections(QTextDocument &document, const char *when)
{
    // characterCount() counts the last paragraph mark too, so last is the final cursor position.
    const int last = document.characterCount() - 1;
    // A step of 7 keeps long documents to about a fiftieth of the pairs. From and to both move on
    // that grid, so the end position may never be reached.
    const int step = last > 60 ? 7 : 1;
    for (int from = 0; from <= last; from += step) {
        for (int to = from + 1; to <= last; to += step) {
            const QTextCursor c = selection(document, from, to);
            const SelectionFormat fast = ReadSelectionFormat(c, QTextCharFormat());
            // A selection into a table from outside takes in the whole table.
            const SelectionFormat reference =
                referenceReading(document, c.selectionStart(), c.selectionEnd(), c.charFormat());
            if (fast != reference)
                QFAIL(qPrintable(QStringLiteral("%1: %2..%3 read %4, the plain reading %5")
                                     .arg(QLatin1String(when))
                                     .arg(from)
                                     .arg(to)
                                     .arg(code(fast), code(reference))));
        }
    }
    // This runs even when the step skips the end. With last 61 and step 7, to stops at 57 in the
    // first row, so 0..61 would otherwise go untested.
    const QTextCursor all = selection(document, 0, last);
    QCOMPARE(code(ReadSelectionFormat(all, QTextCharFormat())),
             code(referenceReading(document, 0, last, all.charFormat())));
}

QTextCharFormat boldFormat()
{
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    return f;
}

// Builds a document, or changes one.
using DocumentStep = std::function<void(QTextDocument &)>;

// Merges `format` into the characters from `from` to `to`.
void mergeRange(QTextDocument &document, int from, int to, const QTextCharFormat &format)
{
    // mergeCharFormat keeps the properties that `format` leaves unset, so italic or underline
    // survive a bold merge.
    selection(document, from, to).mergeCharFormat(format);
}

} // namespace

// This lets DocumentStep be a QTest data column.
Q_DECLARE_METATYPE(DocumentStep)

class tst_SelectionFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void formatsNoLongerUsedDoNotCount();
    void typingFormatCountsWithoutSelection();
    void keptReadingsFollowEveryChange_data();
    void keptReadingsFollowEveryChange();
    void readingAgainWithoutChangeLooksAtNothing();
};

void tst_SelectionFormat::read_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("expected");

    // Positions: "<p>abcd</p><p>efgh</p>" has a at 0, the mark at 4, e at 5.
    QTest::newRow("caret in bold") << "<p><b>ab</b>cd</p>" << 1 << 1 << "B0";
    // At 3 the character before the caret is "c", which is plain. At 1 it is "a", which is bold.
    QTest::newRow("caret after bold") << "<p><b>ab</b>cd</p>" << 3 << 3 << "0";
    QTest::newRow("all bold") << "<p><b>ab</b>cd</p>" << 0 << 2 << "B0";
    // Positions 1 to 3 cover "b" (bold) and "c" (plain), so bold reads as mixed.
    QTest::newRow("part bold") << "<p><b>ab</b>cd</p>" << 1 << 3 << "b0";
    QTest::newRow("plain") << "<p><b>ab</b>cd</p>" << 2 << 4 << "0";
    QTest::newRow("each attribute") << "<p><b><i><u>ab</u></i></b>cd</p>" << 0 << 2 << "BIU0";
    QTest::newRow("mixed italic, bold set") << "<p><b><i>ab</i>cd</b></p>" << 0 << 4 << "Bi0";
    QTest::newRow("uniform document") << "<p>abcd</p><p>efgh</p>" << 1 << 7 << "0";
    // Position 6 reaches "f" in the second paragraph, so both centred paragraphs are read.
    QTest::newRow("centred") << "<p align=center>abcd</p><p align=center>ef</p>" << 1 << 6 << "2";
    QTest::newRow("right") << "<p align=right>abcd</p>" << 1 << 2 << "1";
    // Position 6 reaches "f" in the second paragraph, whose alignment is not centred, so no
    // alignment is shown.
    QTest::newRow("alignments differ") << "<p align=center>abcd</p><p>efgh</p>" << 1 << 6 << "-";
    QTest::newRow("justified shows none") << "<p align=justify>abcd</p>" << 1 << 2 << "-";
    QTest::newRow("caret in justified") << "<p align=justify>abcd</p>" << 1 << 1 << "-";
    QTest::newRow("bold over paragraphs") << "<p><b>abcd</b></p><p><b>efgh</b></p>" << 0 << 9 << "B0";
    QTest::newRow("bold then plain paragraph") << "<p><b>abcd</b></p><p>efgh</p>" << 0 << 9 << "b0";
    // Nothing but paragraph marks: the format at the insertion point (after "b").
    QTest::newRow("paragraph mark only") << "<p><b>ab</b></p><p>cd</p>" << 3 << 2 << "B0";
}

void tst_SelectionFormat::read()
{
    QFETCH(QString, html);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, expected);
    QTextDocument document;
    document.setHtml(html);
    QTextCursor cursor(&document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    // The cursor's own format is passed as the typing format, so a caret reads the character
    // before it.
    QCOMPARE(code(ReadSelectionFormat(cursor, cursor.charFormat())), expected);
}

// The document keeps a format it no longer uses; the text, not the format
// collection, answers.
void tst_SelectionFormat::formatsNoLongerUsedDoNotCount()
{
    QTextDocument document;
    document.setHtml(QStringLiteral("<p>ab<b>cd</b></p><p align=center>ef</p>"));
    QTextCursor cursor(&document);
    // After "ab" (plain) everything is removed, including the bold "cd" and the centred paragraph,
    // which leaves one plain paragraph.
    cursor.setPosition(2);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.select(QTextCursor::Document);
    QCOMPARE(code(ReadSelectionFormat(cursor, cursor.charFormat())), QStringLiteral("0"));
}

void tst_SelectionFormat::typingFormatCountsWithoutSelection()
{
    QTextDocument document(QStringLiteral("abcd"));
    QTextCursor cursor(&document);
    cursor.setPosition(2);
    QTextCharFormat typing;
    typing.setFontWeight(QFont::Bold);
    typing.setFontUnderline(true);
    // With no selection, the typing format alone decides: bold and underline give "BU", followed
    // by the alignment.
    QCOMPARE(code(ReadSelectionFormat(cursor, typing)), QStringLiteral("BU0"));
    // A selection reads its own characters only.
    cursor.setPosition(0, QTextCursor::KeepAnchor);
    QCOMPARE(code(ReadSelectionFormat(cursor, typing)), QStringLiteral("0"));
}

void tst_SelectionFormat::keptReadingsFollowEveryChange_data()
{
    QTest::addColumn<DocumentStep>("build");
    QTest::addColumn<DocumentStep>("edit");

    // Each document is crossed with each of the 12 edits below.
    const QList<std::pair<const char *, DocumentStep>> documents = {
        {"mixed runs and empty paragraphs",
         [](QTextDocument &d) {
             d.setHtml(QStringLiteral("<p>ab<b>cd</b><i>ef</i></p><p></p><p align=center><u>gh</u>ij</p><p></p>"
                                      "<p><b>kl</b></p><p align=right><b><i>mn</i></b></p><p>op</p>"));
         }},
        {"bold paragraphs in a row",
         [](QTextDocument &d) {
             QTextCursor c(&d);
             for (int i = 0; i < 12; ++i) {
                 // A block is inserted only between lines, so the document does not start with an
                 // empty paragraph.
                 if (i)
                     c.insertBlock();
                 c.insertText(QStringLiteral("line%1").arg(i), boldFormat());
             }
         }},
        {"table",
         [](QTextDocument &d) {
             QTextCursor c(&d);
             c.insertText(QStringLiteral("before"));
             QTextTable *table = c.insertTable(2, 3);
             for (int cell = 0; cell < 6; ++cell) {
                 // Cell numbers run row by row: cell 4 is row 1, column 1. Odd cells are bold.
                 QTextCursor in = table->cellAt(cell / 3, cell % 3).firstCursorPosition();
                 in.insertText(QStringLiteral("c%1").arg(cell), cell % 2 ? boldFormat() : QTextCharFormat());
             }
             c.movePosition(QTextCursor::End);
             c.insertText(QStringLiteral("after"), boldFormat());
         }},
        {"list and picture",
         [](QTextDocument &d) {
             QTextCursor c(&d);
             c.insertText(QStringLiteral("head"), boldFormat());
             c.insertBlock();
             c.createList(QTextListFormat::ListDisc);
             c.insertText(QStringLiteral("one"));
             c.insertBlock();
             c.insertText(QStringLiteral("two"), boldFormat());
             // An empty block format takes the new paragraph out of the list.
             c.insertBlock(QTextBlockFormat());
             QImage image(4, 4, QImage::Format_RGB32);
             image.fill(Qt::red);
             // The image is registered under the name the image format uses, so the picture
             // character has a resource behind it.
             d.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic")), image);
             QTextImageFormat picture;
             picture.setName(QStringLiteral("pic"));
             c.insertText(QStringLiteral("x"), boldFormat());
             c.insertImage(picture);
             c.insertText(QStringLiteral("y"), boldFormat());
         }},
    };
    const QList<std::pair<const char *, DocumentStep>> edits = {
        {"no change", [](QTextDocument &) {}},
        {"bold everything", [](QTextDocument &d) { mergeRange(d, 0, d.characterCount() - 1, boldFormat()); }},
        {"bold everything, undone",
         [](QTextDocument &d) {
             mergeRange(d, 0, d.characterCount() - 1, boldFormat());
             d.undo();
         }},
        {"bold everything, undone and redone",
         [](QTextDocument &d) {
             mergeRange(d, 0, d.characterCount() - 1, boldFormat());
             d.undo();
             d.redo();
         }},
        {"italic in the middle",
         [](QTextDocument &d) {
             QTextCharFormat f;
             f.setFontItalic(true);
             // This leaves the first five and the last four characters as they were.
             mergeRange(d, 5, d.characterCount() - 5, f);
         }},
        {"characters replaced by plain ones",
         [](QTextDocument &d) {
             const int mid = d.characterCount() / 2;
             // This takes the six characters around the middle of the document.
             QTextCursor c = selection(d, mid - 3, mid + 3);
             c.setCharFormat(QTextCharFormat());
         }},
        {"typed into the middle",
         [](QTextDocument &d) { selection(d, d.characterCount() / 2, d.characterCount() / 2).insertText("zz"); }},
        {"paragraph split and joined elsewhere",
         [](QTextDocument &d) {
             QTextCursor c = selection(d, 3, 3);
             c.insertBlock();
             c.movePosition(QTextCursor::End);
             // End, then the previous block and its end, puts the cursor on that block's paragraph
             // mark, so deleteChar joins it with the last paragraph.
             c.movePosition(QTextCursor::PreviousBlock);
             c.movePosition(QTextCursor::EndOfBlock);
             c.deleteChar();
         }},
        {"removed across paragraphs, undone",
         [](QTextDocument &d) {
             selection(d, 2, d.characterCount() - 4).removeSelectedText();
             d.undo();
         }},
        {"removed across paragraphs",
         [](QTextDocument &d) { selection(d, 2, d.characterCount() / 2).removeSelectedText(); }},
        {"centred, undone and redone",
         [](QTextDocument &d) {
             QTextBlockFormat f;
             f.setAlignment(Qt::AlignHCenter);
             selection(d, 0, d.characterCount() / 2).mergeBlockFormat(f);
             d.undo();
             d.redo();
         }},
        {"right in one edit with a bold",
         [](QTextDocument &d) {
             QTextCursor c = selection(d, 1, d.characterCount() - 2);
             // The alignment and the bold are grouped as one edit, so the readings must follow
             // both changes made together.
             c.beginEditBlock();
             QTextBlockFormat f;
             f.setAlignment(Qt::AlignRight);
             c.mergeBlockFormat(f);
             c.mergeCharFormat(boldFormat());
             c.endEditBlock();
         }},
    };
    for (const auto &[documentName, build] : documents) {
        // Each row is named after the document and the edit, as in "table, typed into the middle".
        for (const auto &[editName, edit] : edits)
            QTest::addRow("%s, %s", documentName, editName) << build << edit;
    }
}

// Readings kept from before a change (on the paragraphs and for whole
// selections) never answer for the text after it.
void tst_SelectionFormat::keptReadingsFollowEveryChange()
{
    QFETCH(DocumentStep, build);
    QFETCH(DocumentStep, edit);
    QTextDocument document;
    build(document);
    compareAllSelections(document, "before");
    // QFAIL and QCOMPARE return only from compareAllSelections, so this check stops the test
    // before the edit when the first comparison failed.
    if (QTest::currentTestFailed())
        return;
    edit(document);
    compareAllSelections(document, "after");
}

void tst_SelectionFormat::readingAgainWithoutChangeLooksAtNothing()
{
    QTextDocument document;
    QTextCursor c(&document);
    for (int i = 0; i < 50; ++i) {
        c.insertText(QStringLiteral("plain "));
        c.insertText(QStringLiteral("bold"), boldFormat());
        c.insertBlock();
    }
    // walks() is read before and after each reading. A second reading of an unchanged document
    // must leave it where it was.
    const SelectionFormatReader &reader = SelectionFormatReader::of(document);
    c.select(QTextCursor::Document);
    // Fifty paragraphs of plain "plain " and bold "bold" give mixed bold.
    QCOMPARE(code(ReadSelectionFormat(c, QTextCharFormat())), QStringLiteral("b0"));
    const int walks = reader.walks();
    QCOMPARE(code(ReadSelectionFormat(c, QTextCharFormat())), QStringLiteral("b0"));
    QCOMPARE(reader.walks(), walks);
    // A format change anywhere is a change.
    c.mergeCharFormat(boldFormat());
    QCOMPARE(code(ReadSelectionFormat(c, QTextCharFormat())), QStringLiteral("B0"));
    QCOMPARE(reader.walks(), walks + 1);
}

QTEST_MAIN(tst_SelectionFormat)
#include "tst_selectionformat.moc"
