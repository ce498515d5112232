#include "documents/SelectionFormat.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace plinder {
namespace {

// Justified is none of the three alignments the toolbar shows.
std::optional<ParagraphAlignment> shownAlignment(Qt::Alignment a)
{
    const ParagraphAlignment p = AlignmentOf(a);
    return p == ParagraphAlignment::Justify ? std::nullopt : std::optional(p);
}

// Reading of one attribute: the first value seen, and whether another differed.
struct Tally {
    std::optional<bool> first;
    bool mixed = false;
    void add(bool value)
    {
        if (!first)
            first = value;
        else if (*first != value)
            mixed = true;
    }
    SelAttr result(bool fallback) const
    {
        return mixed ? SelAttr::Mixed : first.value_or(fallback) ? SelAttr::Set : SelAttr::NotSet;
    }
};

// What the document's format collection alone tells: an attribute that none
// of the character formats it has ever held carries cannot be set anywhere,
// nor unset where all carry it. Unused formats stay in the collection, so a
// mixed tally only means "walk the text".
struct CollectionReading {
    Tally bold, italic, underline;
    std::optional<ParagraphAlignment> alignment;
    bool alignmentSeen = false;
    bool alignmentMixed = false;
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
            const QTextCharFormat f = format.toCharFormat();
            r.bold.add(IsBold(f));
            r.italic.add(IsItalic(f));
            r.underline.add(IsUnderlined(f));
        }
    }
    return r;
}

} // namespace

SelectionFormat ReadSelectionFormat(const QTextCursor &cursor, const QTextCharFormat &typing)
{
    const QTextCharFormat here = cursor.charFormat();
    if (!cursor.hasSelection()) {
        const auto read = [&](auto isSet) { return isSet(here) || isSet(typing) ? SelAttr::Set : SelAttr::NotSet; };
        return {read(IsBold), read(IsItalic), read(IsUnderlined), shownAlignment(cursor.blockFormat().alignment())};
    }

    const QTextDocument &document = *cursor.document();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    const QTextBlock firstBlock = document.findBlock(start);
    const QTextBlock lastBlock = document.findBlock(end);

    // A document that never held differing formats answers without a walk.
    const CollectionReading known = readCollection(document);
    if (!known.bold.mixed && !known.italic.mixed && !known.underline.mixed && !known.alignmentMixed &&
        known.bold.first) {
        return {known.bold.result(false), known.italic.result(false), known.underline.result(false),
                known.alignmentSeen ? known.alignment : ParagraphAlignment::Left};
    }

    // One walk for all four readings, ending once all are mixed. Fragments
    // in a row with the same format index read the same, and only the edge
    // paragraphs need positions checked.
    Tally bold, italic, underline;
    std::optional<ParagraphAlignment> alignment = shownAlignment(firstBlock.blockFormat().alignment());
    int blockFormat = firstBlock.blockFormatIndex();
    int charFormat = -1;
    for (QTextBlock block = firstBlock; block.isValid(); block = block.next()) {
        if (alignment && block.blockFormatIndex() != blockFormat) {
            blockFormat = block.blockFormatIndex();
            if (shownAlignment(block.blockFormat().alignment()) != alignment)
                alignment.reset();
        }
        const bool edge = block == firstBlock || block == lastBlock;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (edge) {
                if (fragment.position() + fragment.length() <= start)
                    continue;
                if (fragment.position() >= end)
                    break;
            }
            if (fragment.charFormatIndex() == charFormat)
                continue;
            charFormat = fragment.charFormatIndex();
            const QTextCharFormat f = fragment.charFormat();
            bold.add(IsBold(f));
            italic.add(IsItalic(f));
            underline.add(IsUnderlined(f));
        }
        if (block == lastBlock || (bold.mixed && italic.mixed && underline.mixed && !alignment))
            break;
    }
    // A selection of paragraph ends only has no characters to read.
    return {bold.result(IsBold(here)), italic.result(IsItalic(here)), underline.result(IsUnderlined(here)), alignment};
}

} // namespace plinder
