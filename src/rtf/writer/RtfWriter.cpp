// The writer: a walk through the paragraphs and fragments of a range, with
// a writer for each kind of thing it meets, all writing through one emitter.

#include "rtf/writer/RtfWriter.h"

#include "rtf/writer/RtfEmitter.h"
#include "rtf/writer/RtfHeadWriter.h"
#include "rtf/writer/RtfKeptWriter.h"
#include "rtf/writer/RtfListWriter.h"
#include "rtf/writer/RtfParagraphWriter.h"
#include "rtf/writer/RtfTableWriter.h"

#include <QDeadlineTimer>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace plinder::rtf {
namespace {

constexpr qsizetype HeadRoom = 4096; // fits the tables of most documents

} // namespace

class DocumentWriter {
public:
    DocumentWriter(const QTextDocument &document, int start, int end)
        : m_doc(document), m_start(start), m_end(end),
          // The body goes first, behind room for the head: the body finds
          // the fonts and colours that the head's tables list, and a
          // document's worth of bytes is not copied again to put the head
          // before it. Twice the characters holds most documents, markup and
          // pictures included, without growing; the pages never written cost
          // nothing.
          m_body(Emitter::Lines::Wrapped, HeadRoom, qsizetype(std::max(0, end - start)) * 2 + 64),
          m_head(document), m_tables(document, m_body), m_lists(m_body, m_head.documentGroups()), m_kept(m_body),
          m_paragraphs(m_body, m_head, m_tables, m_lists, m_kept, start, end)
    {
        if (m_start < m_end && !m_bare) {
            m_block = m_doc.findBlock(m_start);
            m_blockPosition = m_block.position();
        }
    }

    // Writes paragraphs until the range is done or `deadline` has passed
    // (checked after each paragraph); true once the whole RTF is made.
    bool writeUntil(const QDeadlineTimer &deadline)
    {
        while (m_block.isValid() && m_blockPosition < m_end) {
            paragraph();
            m_block = m_block.next();
            if (deadline.hasExpired())
                return false;
        }
        finish();
        return true;
    }

    QByteArray take() { return std::move(m_result); }

private:
    // One paragraph and each of its fragments that reaches into the range.
    // Positions are counted along, as asking a fragment for its position
    // walks the document's tree. The text is taken a paragraph at a time, as
    // taking it a fragment at a time costs a string each; but a paragraph of
    // one fragment takes the fragment's, as taking a block's looks the block
    // up in the tree again.
    void paragraph()
    {
        int position = m_blockPosition;
        m_blockPosition += m_block.length();
        if (!m_paragraphs.begin(m_block, position))
            return;
        QString text;
        int offset = 0;
        for (QTextBlock::iterator it = m_block.begin(); !it.atEnd();) {
            const QTextFragment fragment = it.fragment();
            ++it;
            if (offset == 0)
                text = it.atEnd() ? fragment.text() : m_block.text();
            const int length = it.atEnd() ? int(text.size()) - offset : fragment.length();
            if (position + length > m_start && position < m_end)
                m_paragraphs.run(fragment, text, offset, length, position);
            position += length;
            offset += length;
        }
    }

    void finish()
    {
        m_block = QTextBlock();
        if (!m_bare) {
            m_paragraphs.end();
            m_tables.leaveAll();
        }
        m_body.raw("}\n");
        m_lists.addDefinitions(m_head.documentGroups());
        m_result = m_body.takeWithFront(m_head.write());
    }

    const QTextDocument &m_doc;
    const int m_start;
    const int m_end;
    QTextBlock m_block;
    int m_blockPosition = 0;
    Emitter m_body;
    DocumentHead m_head;
    TableWriter m_tables;
    ListWriter m_lists;
    KeptWriter m_kept;
    ParagraphWriter m_paragraphs;
    // A document of no text and no look is written without a paragraph:
    // readers give a file with one the page of RTF's defaults, and one
    // without it their own, so the file read is written so again.
    const bool m_bare = m_start == 0 && m_end == 1 && m_doc.characterCount() == 1 &&
                        m_paragraphs.bare(m_doc.firstBlock());
    QByteArray m_result;
};

QByteArray WriteRtfRange(const QTextDocument &document, int start, int end)
{
    const int last = document.characterCount();
    start = std::clamp(start, 0, last);
    end = std::clamp(end, start, last);
    DocumentWriter writer(document, start, end);
    writer.writeUntil(QDeadlineTimer(QDeadlineTimer::Forever));
    return writer.take();
}

QByteArray WriteRtf(const QTextDocument &document)
{
    // The whole text with every paragraph mark, the last one included.
    return WriteRtfRange(document, 0, document.characterCount());
}

RtfStepWriter::RtfStepWriter(const QTextDocument &document)
    : m_writer(std::make_unique<DocumentWriter>(document, 0, document.characterCount()))
{
}

RtfStepWriter::~RtfStepWriter() = default;

bool RtfStepWriter::writeFor(std::chrono::milliseconds budget)
{
    if (!m_done)
        m_done = m_writer->writeUntil(QDeadlineTimer(budget));
    return m_done;
}

QByteArray RtfStepWriter::take()
{
    return m_done ? m_writer->take() : QByteArray();
}

} // namespace plinder::rtf
