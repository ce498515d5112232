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

// What a paragraph's characters hold, kept on the paragraph until a change
// reaches it.
struct ParagraphSummary : QTextBlockUserData {
    bool valid = false;
    SeenAttributes seen{};
};

// The characters of `block` from `from` to `to` (document positions).
// Fragments in a row with the same format index read the same.
void addCharacters(SeenAttributes &seen, const QTextBlock &block, int from, int to)
{
    int charFormat = -1;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() + fragment.length() <= from)
            continue;
        if (fragment.position() >= to)
            break;
        if (fragment.charFormatIndex() == charFormat)
            continue;
        charFormat = fragment.charFormatIndex();
        addFormat(seen, fragment.charFormat());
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
    for (QTextBlock block = firstBlock; block.isValid(); block = block.next()) {
        if (r.alignment && block.blockFormatIndex() != blockFormat) {
            blockFormat = block.blockFormatIndex();
            if (shownAlignment(block.blockFormat().alignment()) != r.alignment)
                r.alignment.reset();
        }
        if (block == firstBlock || block == lastBlock) {
            // Only the edge paragraphs need positions checked.
            addCharacters(seen, block, start, end);
        } else {
            auto *summary = static_cast<ParagraphSummary *>(block.userData());
            if (!summary) {
                summary = new ParagraphSummary;
                block.setUserData(summary);
            }
            if (!summary->valid) {
                summary->seen = {};
                addCharacters(summary->seen, block, block.position(), block.position() + block.length());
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
