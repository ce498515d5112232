// InsertRtf: pasted RTF goes into the document with its paragraphs, lists,
// tables, pictures, links and kept groups.
#include "rtf/RtfClipboard.h"

#include "rtf/RtfError.h"
#include "rtf/RtfKept.h"
#include "rtf/reader/RtfPicture.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QHash>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace plinder::rtf {
namespace {

// Clipboard text is Unicode; RTF is bytes. Characters beyond Latin-1 go in
// as \u escapes in a group of their own, so they are read whatever the
// text's \uc says.
QByteArray rtfBytes(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x100) {
            bytes.append(char(u));
        } else {
            bytes.append("{\\uc0\\u").append(QByteArray::number(int(std::int16_t(u)))).append('}');
        }
    }
    return bytes;
}

// Whether clipboard text is RTF markup, judged on the text itself: only its
// opening, up to the first control word, can make it RTF. A character beyond
// Latin-1 there ends the word, as any other non-letter does.
bool isRtfText(QStringView text)
{
    const auto skipSpace = [&](qsizetype i) {
        while (i < text.size() && QStringView(u" \t\r\n").contains(text[i]))
            ++i;
        return i;
    };
    const qsizetype brace = skipSpace(0);
    if (brace >= text.size() || text[brace] != u'{')
        return false;
    constexpr qsizetype LongestWord = 33;
    const qsizetype end = skipSpace(brace + 1) + 1 + LongestWord + 1; // backslash, word, what ends it
    return LooksLikeRtf(text.mid(brace, std::min(end, text.size()) - brace).toLatin1());
}

const QString ImagePrefix = QStringLiteral("rtf-image:");

// One piece of a frame's content, in order: a paragraph or a table.
struct Item {
    QTextBlock block;
    QTextTable *table = nullptr;
};

std::vector<Item> itemsOf(QTextFrame::iterator it)
{
    std::vector<Item> items;
    for (; !it.atEnd(); ++it) {
        QTextFrame *frame = it.currentFrame();
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            items.push_back({QTextBlock(), table});
        } else if (frame) {
            // The reader makes no other frames; their paragraphs still count.
            const std::vector<Item> inner = itemsOf(frame->begin());
            items.insert(items.end(), inner.begin(), inner.end());
        } else {
            items.push_back({it.currentBlock(), nullptr});
        }
    }
    return items;
}

// Copies a document read from the clipboard into another at a cursor.
class Paster {
public:
    Paster(const QTextDocument &from, QTextCursor &cursor) : m_from(from), m_cursor(cursor), m_to(*cursor.document())
    {
    }

    void paste()
    {
        const std::vector<Item> items = itemsOf(m_from.rootFrame()->begin());
        frame(m_cursor, items, false);
    }

private:
    // The items at `cursor`. Every paragraph but the last ends with its mark;
    // the last does too in a table cell, where the cell's end is its mark. A
    // paragraph before a table ends where the table starts.
    void frame(QTextCursor &cursor, const std::vector<Item> &items, bool lastHasMark)
    {
        const QTextBlockFormat landing = cursor.blockFormat();
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item &item = items[i];
            const bool last = i + 1 == items.size();
            if (item.table) {
                table(cursor, *item.table, landing);
                continue;
            }
            const bool tableNext = !last && items[i + 1].table;
            // Before a table in a table, whose cells go in as paragraphs.
            const bool cellsNext = tableNext && cursor.currentTable();
            // A document cannot begin with a table: the reader puts an empty
            // paragraph before one, which is no part of what was copied.
            if (i == 0 && tableNext && item.block.length() == 1) {
                if (cellsNext && cursor.positionInBlock() > 0)
                    cursor.insertBlock(landing);
                continue;
            }
            text(cursor, item.block);
            // A pasted paragraph mark brings its paragraph's alignment and
            // list; so does a last paragraph that fills its paragraph alone.
            if (!last || lastHasMark || cursor.block().length() == item.block.length())
                paragraph(cursor, item.block);
            if ((!last && !tableNext) || cellsNext)
                cursor.insertBlock(landing);
        }
    }

    void text(QTextCursor &cursor, const QTextBlock &block)
    {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                QTextImageFormat image = format.toImageFormat();
                image.setName(imageName(image.name()));
                format = image;
            }
            cursor.insertText(fragment.text(), format);
        }
    }

    void paragraph(QTextCursor &cursor, const QTextBlock &block)
    {
        QTextBlockFormat format = cursor.blockFormat();
        format.setAlignment(block.blockFormat().alignment());
        cursor.setBlockFormat(format);
        // The reader reads no lists in table cells: there a list item is a
        // plain paragraph, as it would be once saved and opened again.
        const QTextList *list = block.textList();
        if (!list || cursor.currentTable())
            return;
        if (QTextList *made = m_lists.value(list)) {
            made->add(cursor.block());
            return;
        }
        // The list's number named a definition of the pasted RTF, not of
        // this document: the writer makes a definition for it.
        QTextListFormat listFormat = list->format();
        listFormat.clearProperty(ListNumber);
        m_lists.insert(list, cursor.createList(listFormat));
    }

    // A table outside any table is made again; inside one its cells' text
    // goes in as paragraphs, as the writer keeps no table in a table.
    void table(QTextCursor &cursor, const QTextTable &from, const QTextBlockFormat &landing)
    {
        if (cursor.currentTable()) {
            forEachCell(from, [&](const QTextTableCell &cell) {
                for (const Item &item : itemsOf(cell.begin())) {
                    if (item.table)
                        continue; // the reader makes no table in a cell
                    text(cursor, item.block);
                    paragraph(cursor, item.block);
                    cursor.insertBlock(landing);
                }
            });
            return;
        }
        QTextTable *made = cursor.insertTable(from.rows(), from.columns(), from.format());
        forEachCell(from, [&](const QTextTableCell &cell) {
            if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                made->mergeCells(cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan());
            QTextTableCell to = made->cellAt(cell.row(), cell.column());
            to.setFormat(cell.format());
            QTextCursor at = to.firstCursorPosition();
            frame(at, itemsOf(cell.begin()), true);
        });
        cursor = made->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        cursor.setBlockFormat(landing);
    }

    template <typename F>
    static void forEachCell(const QTextTable &table, F f)
    {
        for (int r = 0; r < table.rows(); ++r) {
            for (int c = 0; c < table.columns(); ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                if (cell.row() == r && cell.column() == c) // not a part of a spanning cell
                    f(cell);
            }
        }
    }

    // A picture is drawn from a resource of its document: the pasted one's
    // resource goes into this document under a name not taken here.
    QString imageName(const QString &pasted)
    {
        const auto known = m_images.constFind(pasted);
        if (known != m_images.cend())
            return *known;
        if (m_taken.isEmpty()) {
            for (const QTextFormat &format : m_to.allFormats()) {
                if (format.isImageFormat())
                    m_taken.insert(format.toImageFormat().name());
            }
        }
        QString name;
        do {
            name = ImagePrefix + QString::number(++m_lastImage);
        } while (m_taken.contains(name) || m_to.resource(QTextDocument::ImageResource, QUrl(name)).isValid());
        m_taken.insert(name);
        m_to.addResource(QTextDocument::ImageResource, QUrl(name),
                         m_from.resource(QTextDocument::ImageResource, QUrl(pasted)));
        m_images.insert(pasted, name);
        return name;
    }

    const QTextDocument &m_from;
    QTextCursor &m_cursor;
    QTextDocument &m_to;
    QHash<const QTextList *, QTextList *> m_lists; // pasted: made here
    QHash<QString, QString> m_images;              // pasted name: name here
    QSet<QString> m_taken;
    int m_lastImage = 0;
};

} // namespace

void InsertRtf(QTextCursor &cursor, const QString &text)
{
    if (text.isEmpty())
        return;
    // A byte order mark before RTF is no part of it; plain text goes in whole.
    const QStringView content = QStringView(text).mid(text.startsWith(QChar(0xFEFF)) ? 1 : 0);
    if (!isRtfText(content)) {
        cursor.insertText(text);
        return;
    }
    const QByteArray bytes = rtfBytes(content);
    QTextDocument pasted;
    QString error;
    if (!ReadRtfFragment(bytes, pasted, &error, PictureBytesIn(*cursor.document())))
        throw Error(error);

    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (!pasted.isEmpty())
        Paster(pasted, cursor).paste();
    cursor.endEditBlock();
}

QByteArray SelectionToRtf(const QTextCursor &cursor)
{
    if (!cursor.document())
        return WriteRtf(QTextDocument());
    return WriteRtfRange(*cursor.document(), cursor.selectionStart(), cursor.selectionEnd());
}

} // namespace plinder::rtf
