/*
 * Applies an alignment to the paragraphs of the editor's selection, so that trying one alignment
 * after another stays one undo step. Each call that changes something records in m_last the
 * document, its revision and undo count, the block range and the alignments it replaced. The next
 * call, when nothing changed since and its selection covers that range, undoes that step first and
 * compares against what it replaced.
 */
#include "documents/ParagraphAligner.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace plinder {
namespace {

// Where the paragraph's lines sit: left and right that are not absolute
// follow the text's direction.
ParagraphAlignment shownAlignment(const QTextBlock &block)
{
    const Qt::Alignment a = block.blockFormat().alignment();
    const ParagraphAlignment p = AlignmentOf(a);
    // An absolute alignment, or a paragraph not right-to-left, shows as stored; in a right-to-left
    // paragraph a stored Left sits at the right edge, so it is reported as Right, and the reverse.
    if (a & Qt::AlignAbsolute || block.textDirection() != Qt::RightToLeft)
        return p;
    return p == ParagraphAlignment::Left ? ParagraphAlignment::Right
         : p == ParagraphAlignment::Right ? ParagraphAlignment::Left
                                          : p;
}

QList<ParagraphAlignment> alignments(const QTextBlock &first, const QTextBlock &last)
{
    QList<ParagraphAlignment> list;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        list << shownAlignment(block);
        // last is included; the loop also ends at the document's end.
        if (block == last)
            break;
    }
    return list;
}

} // namespace

void ParagraphAligner::align(QTextEdit &editor, ParagraphAlignment alignment)
{
    const QTextCursor cursor = editor.textCursor();
    QTextDocument *document = editor.document();
    const QTextBlock first = document->findBlock(cursor.selectionStart());
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    // Nothing happened since our own step, and this one re-aligns all it
    // did: take it back, and measure against what it replaced.
    const bool follows = m_last.document == document && document->isUndoRedoEnabled() &&
                         m_last.revision == document->revision() &&
                         m_last.undoSteps == document->availableUndoSteps() &&
                         first.blockNumber() <= m_last.firstBlock && m_last.lastBlock <= last.blockNumber();
    QList<ParagraphAlignment> before = alignments(first, last);
    if (follows) {
        document->undo();
        // E.g. the earlier step covered blocks 3 to 4 and the selection now runs 2 to 5: offset is
        // 1, so before[1] and before[2] get blocks 3 and 4's alignments from before that step.
        const qsizetype offset = m_last.firstBlock - first.blockNumber();
        for (qsizetype i = 0; i < m_last.before.size(); ++i)
            before[offset + i] = m_last.before[i];
    }
    // Cleared first, so an early return leaves no step to merge with.
    m_last = {};
    if (std::all_of(before.cbegin(), before.cend(), [&](ParagraphAlignment a) { return a == alignment; }))
        return;

    editor.setAlignment(QtAlignment(alignment));
    // Revision and undo count are taken after setAlignment, so any other change before the next
    // call stops the merge.
    m_last = {document, document->revision(), document->availableUndoSteps(), first.blockNumber(),
              last.blockNumber(), before};
}

} // namespace plinder
