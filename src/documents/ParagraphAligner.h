#pragma once

#include "rtf/CharAttributes.h"

#include <QList>
#include <QPointer>
#include <QTextDocument>

class QTextEdit;

namespace plinder {

// Aligns the paragraphs a selection touches, keeping the document's history
// honest: a click that changes nothing is no edit at all, and alignment
// clicks in a row make one undo step while each covers the paragraphs of the
// one before, so coming back to where they started leaves the document as it
// was, unmodified.
class ParagraphAligner {
public:
    // Left, right or centre (the three the toolbar sets) on the paragraphs
    // of the editor's selection.
    void align(QTextEdit &editor, ParagraphAlignment alignment);

private:
    // The last step this aligner added, and what it replaced.
    struct Step {
        QPointer<QTextDocument> document;
        int revision = -1;
        int undoSteps = -1;
        int firstBlock = -1, lastBlock = -1;
        QList<ParagraphAlignment> before;
    };
    Step m_last;
};

} // namespace plinder
