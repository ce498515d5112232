/*
 * Shows footnotes, endnotes and annotations kept as RTF groups as small markers in the text, and
 * numbers the notes. KeptNoteKindOf reads a kept object's stored RTF to tell its kind.
 * KeptNoteIndex holds the sorted positions of footnote and endnote characters, shifting them on
 * each contents change and rebuilding them on the next lookup when a change may have brought notes
 * in. KeptMarkers, registered on the layout by ShowKeptMarkers, sizes and paints each marker from
 * its kind and number; KeptMarkerTip builds tooltip text from the same pieces.
 */
#include "documents/KeptMarkers.h"

#include "documents/LaidOut.h"

#include "rtf/RtfKept.h"
#include "rtf/RtfLexer.h"
#include "rtf/reader/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

#include <algorithm>

namespace plinder {
namespace {

constexpr char16_t ObjectCharacter = 0xFFFC;

// The group's own text: what lies between its words ({\footnote\ftnalt,
// {\*\annotation) and its closing brace.
QByteArray noteBody(const QByteArray &rtf)
{
    rtf::Lexer lexer(rtf);
    rtf::Token token;
    if (!lexer.nextWord(token))
        return {};
    const unsigned char *body = token.end;
    // For an endnote the body starts after \ftnalt rather than after \footnote.
    if (lexer.next(token) && token.type == rtf::Token::Type::ControlWord && token.word == "ftnalt")
        body = token.end;
    const auto *begin = reinterpret_cast<const unsigned char *>(rtf.constData());
    const qsizetype from = body - begin;
    // The last closing brace is the group's own; with none past the body there is no text.
    const qsizetype close = rtf.lastIndexOf('}');
    return close > from ? rtf.mid(from, close - from) : QByteArray();
}

} // namespace

KeptNoteKind KeptNoteKindOf(const QTextFormat &format)
{
    if (format.objectType() != rtf::KeptObjectType)
        return KeptNoteKind::None;
    const QByteArray rtf = format.property(rtf::KeptRtf).toByteArray();
    rtf::Lexer lexer(rtf);
    rtf::Token token;
    if (!lexer.nextWord(token))
        return KeptNoteKind::None;
    if (token.word == "annotation")
        return KeptNoteKind::Comment;
    if (token.word != "footnote")
        return KeptNoteKind::None;
    return lexer.next(token) && token.type == rtf::Token::Type::ControlWord && token.word == "ftnalt"
        ? KeptNoteKind::Endnote
        : KeptNoteKind::Footnote;
}

QString KeptNoteText(const QByteArray &rtf, qsizetype max)
{
    QTextDocument scratch;
    // The body is wrapped in a minimal RTF header so the reader takes it as a document of its own;
    // a failed read gives an empty tip text.
    if (!rtf::ReadRtf("{\\rtf1\\ansi " + noteBody(rtf) + '}', scratch))
        return {};
    QString text = scratch.toPlainText();
    text.remove(QChar(ObjectCharacter)); // its own mark and what it keeps
    // simplified joins the note's paragraphs and runs of space into single spaces.
    text = text.simplified();
    // With max 5, "abcdefg" becomes "abcd" and an ellipsis: five characters in all.
    if (text.size() > max)
        text = text.left(max - 1) + QChar(0x2026);
    return text;
}

QString KeptNoteLabel(KeptNoteKind kind, int number)
{
    // Only endnotes numbered 1 to 3999 get Roman numerals; everything else, 0 included, is a
    // decimal number.
    if (kind != KeptNoteKind::Endnote || number <= 0 || number >= 4000)
        return QString::number(number);
    static constexpr struct {
        int value;
        const char *letters;
    } numerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                    {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},   {4, "iv"},   {1, "i"}};
    QString roman;
    for (const auto &n : numerals) {
        // Each value is taken as often as it fits, largest first: 14 gives "x", then "iv", so
        // "xiv".
        for (; number >= n.value; number -= n.value)
            roman += QLatin1StringView(n.letters);
    }
    return roman;
}

KeptNoteIndex::KeptNoteIndex(QTextDocument &document, QObject *parent) : QObject(parent), m_document(document)
{
    connect(&document, &QTextDocument::contentsChange, this, &KeptNoteIndex::contentsChanged);
}

int KeptNoteIndex::numberAt(int position, KeptNoteKind kind)
{
    // Comments are not numbered and get 0.
    if (kind != KeptNoteKind::Footnote && kind != KeptNoteKind::Endnote)
        return 0;
    if (m_dirty)
        rebuild();
    const std::vector<int> &positions = positionsOf(kind);
    const auto it = std::lower_bound(positions.begin(), positions.end(), position);
    // Numbers count from one in document order: with footnotes at {4, 9, 20}, position 9 is
    // footnote 2; a position not in the list gives 0.
    return it != positions.end() && *it == position ? int(it - positions.begin()) + 1 : 0;
}

// Typing moves the notes after it; only text that may bring notes in (a
// paste, an undo, a format change) has them all looked up again.
void KeptNoteIndex::contentsChanged(int position, int removed, int added)
{
    // A pending rebuild will look everything up again anyway.
    if (m_dirty)
        return;
    bool renumbered = false;
    for (std::vector<int> *positions : {&m_footnotes, &m_endnotes}) {
        const auto first = std::lower_bound(positions->begin(), positions->end(), position);
        // Notes in [position, position + removed) were deleted; those after it move by added -
        // removed, so removing 2 and adding 5 shifts them by 3.
        const auto last = std::lower_bound(first, positions->end(), position + removed);
        renumbered |= first != last;
        const auto kept = positions->erase(first, last);
        for (auto it = kept; it != positions->end(); ++it)
            *it += added - removed;
    }
    // Object characters among those added may be notes.
    QTextBlock block = m_document.findBlock(position);
    for (int end = position + added; block.isValid() && block.position() < end; block = block.next()) {
        const int from = std::max(position - block.position(), 0);
        if (block.text().mid(from, end - block.position() - from).contains(QChar(ObjectCharacter))) {
            m_dirty = true;
            break;
        }
    }
    // A removed note changes the numbers of those after it, so the layout is told to repaint them.
    if (renumbered && !m_dirty) {
        // The notes after those removed show other numbers now.
        if (QAbstractTextDocumentLayout *layout = m_document.documentLayout())
            Q_EMIT layout->update();
    }
}

void KeptNoteIndex::rebuild()
{
    const std::size_t before = m_footnotes.size() + m_endnotes.size();
    m_footnotes.clear();
    m_endnotes.clear();
    // Kinds are cached by format index so each shared format's RTF is lexed once per rebuild.
    QHash<int, KeptNoteKind> kinds; // by format index: many notes share few formats
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int index = fragment.charFormatIndex();
            auto kind = kinds.constFind(index);
            if (kind == kinds.cend())
                kind = kinds.insert(index, KeptNoteKindOf(fragment.charFormat()));
            if (*kind != KeptNoteKind::Footnote && *kind != KeptNoteKind::Endnote)
                continue;
            std::vector<int> &positions = positionsOf(*kind);
            // Every character of a note fragment is a note of its own, so each gets a position.
            for (int i = 0; i < fragment.length(); ++i)
                positions.push_back(fragment.position() + i);
        }
    }
    m_dirty = false;
    // Repaints only when the count changed and there were notes before.
    if (before != 0 && before != m_footnotes.size() + m_endnotes.size()) {
        if (QAbstractTextDocumentLayout *layout = m_document.documentLayout())
            Q_EMIT layout->update();
    }
}

// The layout's handler for kept objects: footnote and endnote markers are as wide as their label
// in the small font, comments a balloon; other kept groups take no room and draw nothing.
class KeptMarkers : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    KeptMarkers(QTextDocument &document, QObject *parent) : QObject(parent), m_index(document) {}

    KeptNoteIndex &index() { return m_index; }

    QSizeF intrinsicSize(QTextDocument *document, int position, const QTextFormat &format) override
    {
        const KeptNoteKind kind = KeptNoteKindOf(format);
        if (kind == KeptNoteKind::None)
            return {}; // other kept groups take no room, as before
        const QFont font = format.toCharFormat().font();
        const QPaintDevice *device = document->documentLayout()->paintDevice();
        // Metrics for the layout's paint device when it has one, so the size agrees with what is
        // drawn there.
        const QFontMetricsF metrics = device ? QFontMetricsF(font, device) : QFontMetricsF(font);
        if (kind == KeptNoteKind::Comment)
            return {metrics.ascent() * 0.9 + 2, metrics.ascent()};
        const QFont small = smallFont(font);
        const QFontMetricsF smallMetrics = device ? QFontMetricsF(small, device) : QFontMetricsF(small);
        // A note not yet in the index is measured as number 1 so it still gets room for a label.
        const QString label = KeptNoteLabel(kind, std::max(m_index.numberAt(position, kind), 1));
        return {smallMetrics.horizontalAdvance(label) + 3, metrics.ascent()};
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int position,
                    const QTextFormat &format) override
    {
        const KeptNoteKind kind = KeptNoteKindOf(format);
        if (kind == KeptNoteKind::None)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (kind == KeptNoteKind::Comment) {
            // A speech balloon: a rounded box with a tail down to the text.
            const QRectF box(rect.left() + 1, rect.top() + rect.height() * 0.1, rect.width() - 2, rect.height() * 0.6);
            QPainterPath balloon;
            balloon.addRoundedRect(box, box.height() / 4, box.height() / 4);
            QPainterPath tail;
            tail.moveTo(box.left() + box.width() * 0.25, box.bottom() - 1);
            tail.lineTo(box.left() + box.width() * 0.2, rect.bottom() - rect.height() * 0.05);
            tail.lineTo(box.left() + box.width() * 0.55, box.bottom() - 1);
            tail.closeSubpath();
            painter->setPen(QPen(QColor(176, 128, 0), 0));
            painter->setBrush(QColor(255, 230, 128));
            painter->drawPath(balloon.united(tail));
        } else {
            // A note missing from the index shows as "0".
            const QString label = KeptNoteLabel(kind, m_index.numberAt(position, kind));
            const QFont small = smallFont(format.toCharFormat().font());
            painter->setFont(small);
            const QFontMetricsF metrics(small, painter->device());
            const QRectF box(rect.left(), rect.top(), rect.width(), metrics.height());
            painter->fillRect(box, QColor(221, 232, 245));
            painter->setPen(QColor(0, 70, 160));
            painter->drawText(box, Qt::AlignCenter, label);
        }
        painter->restore();
    }

private:
    static QFont smallFont(QFont font)
    {
        // 70% of the point size, or of the pixel size when the font has only that; a pixel size
        // never drops below 1.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 0.7);
        else if (font.pixelSize() > 0)
            font.setPixelSize(std::max(1, font.pixelSize() * 7 / 10));
        return font;
    }

    KeptNoteIndex m_index;
};

void ShowKeptMarkers(QTextDocument &document)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    // Calling this again for the same document changes nothing.
    if (layout->handlerForObject(rtf::KeptObjectType))
        return;
    // The layout is the handler's parent and owns it.
    layout->registerHandler(rtf::KeptObjectType, new KeptMarkers(document, layout));
    // Text already laid out has its objects measured again with the new handler.
    if (!document.isEmpty() && IsLaidOut(document))
        document.markContentsDirty(0, document.characterCount());
}

QString KeptMarkerTip(const QTextDocument &document, int position)
{
    // position + 1 must stay before the final paragraph separator.
    if (position < 0 || position + 1 >= document.characterCount())
        return {};
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(position + 1); // its format is that of the character before
    const QTextCharFormat format = cursor.charFormat();
    const KeptNoteKind kind = KeptNoteKindOf(format);
    if (kind == KeptNoteKind::None)
        return {};
    const QString text = KeptNoteText(format.property(rtf::KeptRtf).toByteArray());
    if (kind == KeptNoteKind::Comment)
        return QCoreApplication::translate("plinder::KeptMarkers", "Comment: %1").arg(text);
    int number = 0;
    // Without a KeptMarkers handler there is no index, and the note is labelled 0.
    if (auto *markers = dynamic_cast<KeptMarkers *>(document.documentLayout()->handlerForObject(rtf::KeptObjectType)))
        number = markers->index().numberAt(position, kind);
    const QString label = KeptNoteLabel(kind, number);
    return kind == KeptNoteKind::Endnote ? QCoreApplication::translate("plinder::KeptMarkers", "Endnote %1: %2").arg(label, text)
                                         : QCoreApplication::translate("plinder::KeptMarkers", "Footnote %1: %2").arg(label, text);
}

} // namespace plinder

#include "KeptMarkers.moc"
