#include "documents/SelectionFormat.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <array>

namespace plinder {
namespace {

// Justified is none of the three alignments the toolbar shows.
std::optional<ParagraphAlignment> shownAlignment(Qt::Alignment a)
{
    const ParagraphAlignment p = AlignmentOf(a);
    return p == ParagraphAlignment::Justify ? std::nullopt : std::optional(p);
}

// Values seen of one attribute: bit 0 unset, bit 1 set.
enum Seen : quint8 { SeenUnset = 1, SeenSet = 2, SeenBoth = 3 };

quint8 seenOf(bool value)
{
    return value ? SeenSet : SeenUnset;
}

// Bold, italic and underline, in that order.
using SeenAttributes = std::array<quint8, 3>;

void addFormat(SeenAttributes &seen, const QTextCharFormat &f)
{
    seen[0] |= seenOf(IsBold(f));
    seen[1] |= seenOf(IsItalic(f));
    seen[2] |= seenOf(IsUnderlined(f));
}

bool allMixed(const SeenAttributes &seen)
{
    return seen[0] == SeenBoth && seen[1] == SeenBoth && seen[2] == SeenBoth;
}

SelAttr resultOf(quint8 seen, bool fallback)
{
    switch (seen) {
    case SeenBoth: return SelAttr::Mixed;
    case SeenSet: return SelAttr::Set;
    case SeenUnset: return SelAttr::NotSet;
    default: return fallback ? SelAttr::Set : SelAttr::NotSet;
    }
}

// The three attributes of each character format met in one walk, by format
// index: a format is read once however many runs use it.
class FormatMemo {
public:
    void add(SeenAttributes &seen, const QTextFragment &fragment)
    {
        const int index = fragment.charFormatIndex();
        if (index < 0)
            return;
        if (std::size_t(index) >= m_values.size())
            m_values.resize(std::size_t(index) + 1, 0);
        quint8 &values = m_values[std::size_t(index)];
        if (!values) {
            const QTextCharFormat f = fragment.charFormat();
            values = kKnown | (IsBold(f) ? 1 : 0) | (IsItalic(f) ? 2 : 0) | (IsUnderlined(f) ? 4 : 0);
        }
        for (std::size_t i = 0; i < seen.size(); ++i)
            seen[i] |= seenOf(values & (1 << i));
    }

private:
    static constexpr quint8 kKnown = 0x80;
    std::vector<quint8> m_values; // per format index: kKnown and a bit per attribute, 0 not read yet
};

// What a paragraph's characters hold, kept on the paragraph until a change
// reaches it.
struct ParagraphSummary : QTextBlockUserData {
    bool valid = false;
    SeenAttributes seen{};
};

// All characters of `block`. Positions cost a search each: none is asked.
void addParagraph(SeenAttributes &seen, FormatMemo &memo, const QTextBlock &block)
{
    for (QTextBlock::iterator it = block.begin(); !it.atEnd() && !allMixed(seen); ++it)
        memo.add(seen, it.fragment());
}

// The characters of `block` from `from` to `to` (document positions).
void addCharacters(SeenAttributes &seen, FormatMemo &memo, const QTextBlock &block, int from, int to)
{
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() + fragment.length() <= from)
            continue;
        if (fragment.position() >= to)
            break;
        memo.add(seen, fragment);
        if (allMixed(seen))
            break;
    }
}

// What the document's format collection alone tells: an attribute that none
// of the character formats it has ever held carries cannot be set anywhere,
// nor unset where all carry it. Unused formats stay in the collection, so a
// mixed reading only means "look at the text".
struct CollectionReading {
    SeenAttributes seen{};
    std::optional<ParagraphAlignment> alignment;
    bool alignmentSeen = false;
    bool alignmentMixed = false;

    bool answers() const
    {
        return seen[0] != 0 && seen[0] != SeenBoth && seen[1] != SeenBoth && seen[2] != SeenBoth &&
               !alignmentMixed;
    }
};

CollectionReading readCollection(const QTextDocument &doc)
{
    CollectionReading r;
    for (const QTextFormat &format : doc.allFormats()) {
        if (format.isBlockFormat()) {
            const std::optional<ParagraphAlignment> a = shownAlignment(format.toBlockFormat().alignment());
            if (!r.alignmentSeen) {
                r.alignment = a;
                r.alignmentSeen = true;
            } else if (r.alignment != a) {
                r.alignmentMixed = true;
            }
        } else if (format.isCharFormat()) {
            addFormat(r.seen, format.toCharFormat());
        }
    }
    return r;
}

} // namespace

// Summaries live on the paragraphs, so a paragraph's is gone with it and a
// new one (a split, an undo) starts without. One reader per document.
SelectionFormatReader &SelectionFormatReader::of(QTextDocument &document)
{
    auto *reader = document.findChild<SelectionFormatReader *>(QString(), Qt::FindDirectChildrenOnly);
    return reader ? *reader : *new SelectionFormatReader(document);
}

SelectionFormatReader::SelectionFormatReader(QTextDocument &document) : QObject(&document), m_document(document)
{
    // A document tells its changes only once it has a layout.
    document.documentLayout();
    // Every change passes here: typing, paste, format changes, undo and redo.
    connect(&document, &QTextDocument::contentsChange, this, &SelectionFormatReader::contentsChanged);
}

void SelectionFormatReader::contentsChanged(int position, int /*removed*/, int added)
{
    m_recent.clear();
    // The paragraphs the change now covers; those it removed are gone.
    const int end = position + added;
    for (QTextBlock block = m_document.findBlock(position); block.isValid() && block.position() <= end;
         block = block.next()) {
        if (auto *summary = static_cast<ParagraphSummary *>(block.userData()))
            summary->valid = false;
    }
}

SelectionFormatReader::Reading SelectionFormatReader::walk(int start, int end)
{
    ++m_walks;
    const QTextBlock firstBlock = m_document.findBlock(start);
    const QTextBlock lastBlock = m_document.findBlock(end);
    Reading r;
    r.alignment = shownAlignment(firstBlock.blockFormat().alignment());
    int blockFormat = firstBlock.blockFormatIndex();
    SeenAttributes seen{};
    FormatMemo memo;
    for (QTextBlock block = firstBlock; block.isValid(); block = block.next()) {
        if (r.alignment && block.blockFormatIndex() != blockFormat) {
            blockFormat = block.blockFormatIndex();
            if (shownAlignment(block.blockFormat().alignment()) != r.alignment)
                r.alignment.reset();
        }
        if (block == firstBlock || block == lastBlock) {
            // Only the edge paragraphs need positions checked.
            addCharacters(seen, memo, block, start, end);
        } else {
            auto *summary = static_cast<ParagraphSummary *>(block.userData());
            if (!summary) {
                summary = new ParagraphSummary;
                block.setUserData(summary);
            }
            if (!summary->valid) {
                summary->seen = {};
                addParagraph(summary->seen, memo, block);
                summary->valid = true;
            }
            for (std::size_t i = 0; i < seen.size(); ++i)
                seen[i] |= summary->seen[i];
        }
        if (block == lastBlock || (allMixed(seen) && !r.alignment))
            break;
    }
    r.seen = seen;
    return r;
}

SelectionFormat SelectionFormatReader::read(const QTextCursor &cursor, const QTextCharFormat &typing)
{
    const QTextCharFormat here = cursor.charFormat();
    if (!cursor.hasSelection()) {
        const auto read = [&](auto isSet) { return isSet(here) || isSet(typing) ? SelAttr::Set : SelAttr::NotSet; };
        return {read(IsBold), read(IsItalic), read(IsUnderlined), shownAlignment(cursor.blockFormat().alignment())};
    }

    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const auto known = std::find_if(m_recent.begin(), m_recent.end(),
                                    [&](const Recent &r) { return r.start == start && r.end == end; });
    Reading r;
    if (known != m_recent.end()) {
        r = known->reading;
    } else {
        // A document that never held differing formats answers without a walk.
        const CollectionReading collection = readCollection(m_document);
        if (collection.answers()) {
            r.seen = collection.seen;
            r.alignment = collection.alignmentSeen ? collection.alignment : ParagraphAlignment::Left;
        } else {
            r = walk(start, end);
        }
        if (m_recent.size() == kRecent)
            m_recent.erase(m_recent.begin());
        m_recent.push_back({start, end, r});
    }
    // A selection of paragraph ends only has no characters to read.
    return {resultOf(r.seen[0], IsBold(here)), resultOf(r.seen[1], IsItalic(here)),
            resultOf(r.seen[2], IsUnderlined(here)), r.alignment};
}

SelectionFormat ReadSelectionFormat(const QTextCursor &cursor, const QTextCharFormat &typing)
{
    return SelectionFormatReader::of(*cursor.document()).read(cursor, typing);
}

} // namespace plinder
