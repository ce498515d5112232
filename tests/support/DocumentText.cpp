/*
 * Turns a QTextDocument into short strings that tests compare against expected text, and reads RTF
 * into documents for those tests. The describe functions walk the blocks in order and build one
 * line per paragraph from its alignment, format markers and fragment text. The paragraph walk in
 * describe carries the last table, row and column from block to block so that the cells of a row
 * join into one line. describeTables walks frames instead, going into each cell and recursing into
 * nested tables. The read helpers report failures through QTest::qFail and still return a
 * document.
 */
#include "DocumentText.h"
#include "TestFiles.h"

#include "rtf/RtfKept.h"
#include "rtf/RtfParagraphLook.h"
#include "rtf/reader/RtfReader.h"

#include <QBrush>
#include <QTextFrame>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <algorithm>

namespace plinder::test {
namespace {

QString alignmentPrefix(Qt::Alignment a)
{
    // Only the horizontal bits count. Justify is tested first, so it wins over centre when both
    // are set; left, leading and absolute left all give no prefix.
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignJustify)
        return QStringLiteral("<j>");
    if (h & Qt::AlignHCenter)
        return QStringLiteral("<c>");
    if (h & (Qt::AlignRight | Qt::AlignTrailing))
        return QStringLiteral("<r>");
    return QString();
}

// A kept RTF group where it stands in the text.
QString keptMark(const QByteArray &kept)
{
    return u'{' + rtf::KeptKind(kept) + u'}';
}

QString listStyle(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDisc: return QStringLiteral("disc");
    case QTextListFormat::ListCircle: return QStringLiteral("circle");
    case QTextListFormat::ListDecimal: return QStringLiteral("decimal");
    case QTextListFormat::ListLowerAlpha: return QStringLiteral("alpha");
    case QTextListFormat::ListUpperRoman: return QStringLiteral("ROMAN");
    // Any other style shows as its enum number.
    default: return QString::number(int(style));
    }
}

QString colorOf(const QTextCharFormat &f, QTextFormat::Property p)
{
    // A brush that is unset and a brush with NoBrush both give the empty string, so the two
    // compare equal.
    if (!f.hasProperty(p) || f.brushProperty(p).style() == Qt::NoBrush)
        return QString();
    return f.brushProperty(p).color().name();
}

QString marker(const QTextCharFormat &f, bool full)
{
    QString m;
    // Any weight above Medium counts as bold: DemiBold (600) marks "b" and Medium (500) does not.
    if (f.fontWeight() > QFont::Medium)
        m += u'b';
    if (f.fontItalic())
        m += u'i';
    if (f.fontUnderline() || f.underlineStyle() != QTextCharFormat::NoUnderline)
        m += u'u';
    if (full) {
        const QStringList families = f.property(QTextFormat::FontFamilies).toStringList();
        // value(0) gives an empty family when none is set, so the field stays in place.
        m += u'|' + families.value(0);
        // fontPointSize() returns 0 when the size is unset, so hasProperty keeps "unset" apart
        // from a real size.
        m += u'|' + (f.hasProperty(QTextFormat::FontPointSize) ? QString::number(f.fontPointSize()) : QString());
        m += u'|' + colorOf(f, QTextFormat::ForegroundBrush);
        m += u'|' + colorOf(f, QTextFormat::BackgroundBrush);
    }
    return u'[' + m + u']';
}

// Trace for a table with rows a,b and c,d followed by paragraph x. At "a" a new table starts the
// line "|a". At "b" the column changes and gives "|a|b". At "c" the row changes, closing the line
// as "|a|b|" and starting "|c", which becomes "|c|d". At "x" the table ends, the line closes as
// "|c|d|" and "x" gets a line of its own.
QString describe(const QTextDocument &document, bool full)
{
    QStringList paragraphs;
    // A table row is one line, "|cell|cell|", paragraphs in a cell joined by "¶".
    const QTextTable *table = nullptr;
    int row = -1;
    int column = -1;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextTable *inTable = QTextCursor(block).currentTable();
        if (inTable) {
            const QTextTableCell cell = inTable->cellAt(block.position());
            // A different table or a new row closes the open line and starts a new one; resetting
            // column to -1 keeps a "|" from coming before the first cell.
            if (inTable != table || cell.row() != row) {
                if (table)
                    paragraphs.last() += u'|';
                paragraphs.append(QStringLiteral("|"));
                column = -1;
            }
            if (cell.column() != column && column >= 0)
                paragraphs.last() += u'|';
            else if (cell.column() == column)
                paragraphs.last() += QStringLiteral("\u00b6");
            row = cell.row();
            column = cell.column();
        } else if (table) {
            paragraphs.last() += u'|';
        }
        table = inTable;
        QString text = alignmentPrefix(block.blockFormat().alignment());
        // The comparison starts from the marker of a default format, so plain text at the start of
        // a paragraph carries no marker and only a change is shown.
        QString current = marker(QTextCharFormat(), full);
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString m = marker(fragment.charFormat(), full);
            if (m != current) {
                text += m;
                current = m;
            }
            const QByteArray kept = rtf::KeptRtfOf(fragment.charFormat());
            if (kept.isEmpty())
                text += fragment.text();
            else
                text += keptMark(kept).repeated(fragment.length());
        }
        // Cell text goes onto the row's open line rather than a line of its own.
        if (inTable)
            paragraphs.last() += text;
        else
            paragraphs.append(text);
    }
    // A document that ends inside a table still gets its last row closed.
    if (table)
        paragraphs.last() += u'|';
    return paragraphs.join(u'\n');
}

QString describeTable(const QTextTable &table);

// Walks a cell's frame: plain blocks add their text, nested tables add their bracketed form where
// they stand, and other child frames add nothing. The parts are joined by "¶".
QString describeFrameContent(QTextFrame::iterator it)
{
    QStringList parts;
    for (; !it.atEnd(); ++it) {
        if (const auto *table = qobject_cast<const QTextTable *>(it.currentFrame()))
            parts.append(describeTable(*table));
        else if (!it.currentFrame())
            parts.append(it.currentBlock().text());
    }
    return parts.join(QStringLiteral("\u00b6"));
}

QString describeTable(const QTextTable &table)
{
    QStringList rows;
    for (int r = 0; r < table.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            // For a position covered by a merged cell, cellAt returns the cell at that merge's
            // top-left corner, so the check lists each merged cell only once.
            if (cell.row() != r || cell.column() != c)
                continue;
            QString span;
            if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                span = QStringLiteral("(%1x%2)").arg(cell.rowSpan()).arg(cell.columnSpan());
            cells.append(span + describeFrameContent(cell.begin()));
        }
        rows.append(cells.join(u'|'));
    }
    return u'[' + rows.join(u'/') + u']';
}

} // namespace

QString describeTables(const QTextDocument &document)
{
    QStringList tables;
    // Only direct children of the root frame are walked, so a table inside a cell shows within its
    // outer table's line and not on a line of its own.
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        if (const auto *table = qobject_cast<const QTextTable *>(frame))
            tables.append(describeTable(*table));
    }
    return tables.join(u'\n');
}

QString describe(const QTextDocument &document)
{
    return describe(document, false);
}

QString describeFull(const QTextDocument &document)
{
    return describe(document, true);
}

QString describeText(const QTextDocument &document)
{
    QStringList paragraphs;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        QString text;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
            // Fragments that carry kept RTF are left out entirely, not replaced by a mark.
            if (rtf::KeptRtfOf(it.fragment().charFormat()).isEmpty())
                text += it.fragment().text();
        }
        paragraphs.append(text);
    }
    return paragraphs.join(u'\n');
}

QString describeStructure(const QTextDocument &document)
{
    QStringList lines;
    // Lists are numbered in the order they are first met, so the first list seen is L1 whatever
    // its style.
    QList<const QTextList *> lists;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString line;
        if (const QTextTable *table = QTextCursor(block).currentTable()) {
            const QTextTableCell cell = table->cellAt(block.position());
            line += QStringLiteral("|%1,%2|").arg(cell.row()).arg(cell.column());
            // Only a column span is shown here; a row span leaves no mark.
            if (cell.columnSpan() > 1)
                line += QStringLiteral("span%1|").arg(cell.columnSpan());
        }
        if (const QTextList *list = block.textList()) {
            if (!lists.contains(list))
                lists.append(list);
            line += QStringLiteral("<L%1 %2 %3>")
                        .arg(lists.indexOf(list) + 1)
                        .arg(listStyle(list->format().style()))
                        .arg(listDepth(list->format()));
        }
        line += alignmentPrefix(block.blockFormat().alignment());
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            QString text = fragment.text();
            if (format.isImageFormat()) {
                // The picture is looked up by its format's name. The top-left pixel's colour
                // stands for the picture, and "none" is shown when no image resource exists.
                const QImage image = document.resource(QTextDocument::ImageResource,
                                                       QUrl(format.toImageFormat().name())).value<QImage>();
                text = QStringLiteral("{picture %1}").arg(image.isNull() ? QStringLiteral("none")
                                                                        : image.pixelColor(0, 0).name());
            } else if (const QByteArray kept = rtf::KeptRtfOf(format); !kept.isEmpty()) {
                text = keptMark(kept);
            }
            // The link wraps the text after any picture or kept mark has replaced it, so a linked
            // picture shows as "[href|{picture #rrggbb}]".
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                text = u'[' + format.anchorHref() + u'|' + text + u']';
            line += text;
        }
        lines.append(line);
    }
    return lines.join(u'\n');
}

// Each table around a block's innermost frame adds one, and the root frame is not a table. A
// paragraph in a table inside a table counts 2, and a document without tables gives 0.
int deepestTables(const QTextDocument &document)
{
    int deepest = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        int depth = 0;
        for (const QTextFrame *f = QTextCursor(block).currentFrame(); f; f = f->parentFrame())
            depth += qobject_cast<const QTextTable *>(f) != nullptr;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

QString readAndDescribe(const QByteArray &rtf)
{
    QTextDocument document;
    // This helper passes no error string, and a failed read becomes "<failed>" in the result
    // instead of failing the test.
    if (!rtf::ReadRtf(rtf, document))
        return QStringLiteral("<failed>");
    return describe(document);
}

std::unique_ptr<QTextDocument> readRtfFile(const QString &path)
{
    auto document = std::make_unique<QTextDocument>();
    QString error;
    const QByteArray rtf = readFile(path, &error);
    // qFail only records the failure. The function still returns the empty document, so callers
    // always get a document to work with.
    if (!error.isEmpty()) {
        QTest::qFail(qPrintable(error), __FILE__, __LINE__);
        return document;
    }
    if (!rtf::ReadRtf(rtf, *document, &error))
        QTest::qFail(qPrintable(path + QStringLiteral(": ") + error), __FILE__, __LINE__);
    return document;
}

std::unique_ptr<QTextDocument> readRtf(const QByteArray &rtf)
{
    auto document = std::make_unique<QTextDocument>();
    QString error;
    if (!rtf::ReadRtf(rtf, *document, &error))
        QTest::qFail(qPrintable(QStringLiteral("not read: ") + error), __FILE__, __LINE__);
    return document;
}

QByteArray pngOf(const QColor &color, QSize size)
{
    // RGB32 has no alpha channel, so every pixel is exactly the given colour; the default size is
    // 2x2.
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

int listDepth(const QTextListFormat &format)
{
    // A list with a level number counts from it: level 0 gives 1 and level 2 gives 3. Without one,
    // the indent is the depth: an indent of 1 gives 1.
    return format.hasProperty(rtf::ListLevelNumber) ? format.intProperty(rtf::ListLevelNumber) + 1 : format.indent();
}

} // namespace plinder::test
