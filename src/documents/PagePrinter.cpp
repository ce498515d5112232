#include "documents/PagePrinter.h"

#include "documents/KeptMarkers.h"
#include "documents/PicturePlaceholder.h"
#include "platform/AppError.h"
#include "rtf/RtfParagraphLook.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <memory>

namespace plinder {
namespace {

struct Sheet {
    QRectF body;           // one page of the laid-out document, in device pixels
    QPointF pageNumberPos; // bottom right of the page number, on a page
    bool numbered = true;
};

// The document's own unit: indents and margins are pixels of 1/96 inch
// (15 twips), as the screen shows them.
constexpr double DocumentDpi = 1440.0 / rtf::TwipsPerDocumentPixel;

// Qt sizes a block's left and right margins and first-line indent in the
// paint device's pixels, where it scales spacing, tabs, list indents and
// table widths from the document's: on a printer of 1200 dpi an indent would
// print at 1/12.5 of its size. The copy being printed gets them in the
// printer's pixels.
void scaleIndents(QTextDocument &doc, double scale)
{
    if (qFuzzyCompare(scale, 1.0))
        return;
    doc.setUndoRedoEnabled(false);
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        if (format.leftMargin() == 0 && format.rightMargin() == 0 && format.textIndent() == 0)
            continue;
        format.setLeftMargin(format.leftMargin() * scale);
        format.setRightMargin(format.rightMargin() * scale);
        format.setTextIndent(format.textIndent() * scale);
        cursor.setPosition(block.position());
        cursor.setBlockFormat(format);
    }
}

// A centred table wider than the text is centred on it all the same, out
// into both margins, as on paper where there is room for it; Qt would start
// it at the text's left edge.
void centreWideTables(QTextDocument &doc, double bodyWidth, double scale)
{
    for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table || !(table->format().alignment() & Qt::AlignHCenter))
            continue;
        QTextTableFormat format = table->format();
        double width = 0;
        for (const QTextLength &column : format.columnWidthConstraints()) {
            if (column.type() != QTextLength::FixedLength) {
                width = 0;
                break;
            }
            width += column.rawValue();
        }
        const double over = width * scale - bodyWidth;
        if (over <= 0)
            continue;
        format.setAlignment(Qt::AlignLeft);
        format.setLeftMargin(-over / 2 / scale);
        table->setFormat(format);
    }
}

// Lays a copy of `source` out on the printer's pages: the text fills the
// page inside the printer's margins (the ones Page Setup chose), but for a
// line at the foot that holds the page number.
Sheet layOut(QTextDocument &doc, QPainter &painter, const QPrinter &printer, PageNumbers numbers)
{
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    layout->setPaintDevice(painter.device());
    scaleIndents(doc, painter.device()->logicalDpiX() / DocumentDpi);
    QTextFrameFormat frame = doc.rootFrame()->frameFormat();
    frame.setBorder(0);
    frame.setPadding(0);
    frame.setMargin(0);
    doc.rootFrame()->setFrameFormat(frame);

    const QFontMetricsF number(doc.defaultFont(), painter.device());
    const double gap = 5 * printer.logicalDpiY() / 72.0;
    const QSizeF printable(printer.width(), printer.height());
    Sheet sheet;
    sheet.numbered = numbers == PageNumbers::Shown;
    const double foot = sheet.numbered ? number.height() + gap : 0;
    // At least one pixel of text a page, however little room the margins leave.
    sheet.body = QRectF(0, 0, printable.width(), std::max(1.0, printable.height() - foot));
    sheet.pageNumberPos = QPointF(printable.width(), printable.height() - number.descent());
    centreWideTables(doc, sheet.body.width(), painter.device()->logicalDpiX() / DocumentDpi);
    doc.setPageSize(sheet.body.size()); // the one layout, all formats set
    return sheet;
}

void printPage(int number, QPainter &painter, const QTextDocument &doc, const Sheet &sheet)
{
    painter.save();
    painter.translate(sheet.body.left(), sheet.body.top() - (number - 1) * sheet.body.height());
    // The page's lines only, but as wide as the paper: a table may stand out
    // into the margins.
    const QRectF view(-sheet.body.width(), (number - 1) * sheet.body.height(), 3 * sheet.body.width(),
                      sheet.body.height());
    QAbstractTextDocumentLayout::PaintContext context;
    painter.setClipRect(view);
    context.clip = view;
    // Black on paper, whatever the screen's text colour.
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&painter, context);

    if (!sheet.numbered) {
        painter.restore();
        return;
    }
    painter.setClipping(false);
    painter.setFont(doc.defaultFont());
    const QString text = QString::number(number);
    painter.drawText(QPointF(sheet.pageNumberPos.x() - painter.fontMetrics().horizontalAdvance(text),
                             sheet.pageNumberPos.y() + view.top()),
                     text);
    painter.restore();
}

} // namespace

void PrintPages(const QTextDocument &document, QPrinter &printer, PageNumbers numbers)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("The printer cannot be opened"));
    const std::unique_ptr<QTextDocument> doc(document.clone());
    // Laid out once, on the printer's page: on a null page, making the
    // layout and the marks' handlers lay nothing out.
    doc->setPageSize(QSizeF(0, 0));
    ShowPicturePlaceholders(*doc);
    ShowKeptMarkers(*doc);
    const Sheet sheet = layOut(*doc, painter, printer, numbers);

    QList<int> pages;
    const QPageRanges ranges = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    for (int page = 1; page <= doc->pageCount(); ++page) {
        if (ranges.isEmpty() || ranges.contains(page))
            pages << page;
    }
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    QList<int> sequence;
    if (printer.collateCopies()) {
        for (int copy = 0; copy < copies; ++copy)
            sequence << pages;
    } else {
        for (int page : pages)
            sequence << QList<int>(copies, page);
    }
    // The dialog's "reverse" order: the last sheet comes out first, each
    // copy's pages from last to first.
    if (printer.pageOrder() == QPrinter::LastPageFirst)
        std::reverse(sequence.begin(), sequence.end());
    for (qsizetype i = 0; i < sequence.size(); ++i) {
        if (i > 0 && !printer.newPage())
            throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("The printer refused a new page"));
        printPage(sequence[i], painter, *doc, sheet);
    }
}

QPageLayout PageLayoutOf(const rtf::PageTwips &page)
{
    const bool wide = page.width > page.height;
    const QSizeF points = QSizeF(wide ? page.height : page.width, wide ? page.width : page.height) / 20.0;
    const QMarginsF margins(page.left / 20.0, page.top / 20.0, page.right / 20.0, page.bottom / 20.0);
    return QPageLayout(QPageSize(points, QPageSize::Point), wide ? QPageLayout::Landscape : QPageLayout::Portrait,
                       margins, QPageLayout::Point);
}

std::optional<QPageLayout> DocumentPageLayout(const QTextDocument &document)
{
    const rtf::PageWords words = rtf::PageWordsOf(document);
    if (!words.any())
        return std::nullopt;
    return PageLayoutOf(rtf::ResolvePage(words));
}

void PrintRange(const QTextCursor &cursor, QPrinter &printer)
{
    const QTextDocument &document = *cursor.document();
    if (printer.printRange() != QPrinter::Selection || !cursor.hasSelection()) {
        PrintPages(document, printer);
        return;
    }
    // Print a copy trimmed to the selection: it keeps the document's fonts,
    // formats and margins.
    const std::unique_ptr<QTextDocument> copy(document.clone());
    QTextCursor trim(copy.get());
    trim.setPosition(cursor.selectionEnd());
    trim.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    trim.removeSelectedText();
    trim.setPosition(cursor.selectionStart());
    trim.movePosition(QTextCursor::Start, QTextCursor::KeepAnchor);
    trim.removeSelectedText();
    PrintPages(*copy, printer);
}

} // namespace plinder
