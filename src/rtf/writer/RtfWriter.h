#pragma once

#include <QByteArray>

#include <chrono>
#include <memory>

class QTextDocument;

namespace plinder::rtf {

// The whole document as RTF (7-bit, deterministic).
QByteArray WriteRtf(const QTextDocument &document);

// The characters from `start` to `end` (document positions) as a complete
// RTF document. A paragraph mark is written for each paragraph end inside
// the range, so a partial last paragraph pastes without one.
QByteArray WriteRtfRange(const QTextDocument &document, int start, int end);

class DocumentWriter;

// The whole document as WriteRtf makes it, made a little at a time, so that
// a large document is written between the events of the thread that owns
// it. The document must not change until the RTF is made: whoever owns the
// writer drops it when the document changes.
class RtfStepWriter {
public:
    explicit RtfStepWriter(const QTextDocument &document);
    ~RtfStepWriter();
    RtfStepWriter(const RtfStepWriter &) = delete;
    RtfStepWriter &operator=(const RtfStepWriter &) = delete;

    // Writes on for about `budget` (a paragraph at a time); true once the
    // RTF is made.
    bool writeFor(std::chrono::milliseconds budget);
    // The RTF, once made; empty before.
    QByteArray take();

private:
    std::unique_ptr<DocumentWriter> m_writer;
    bool m_done = false;
};

} // namespace plinder::rtf
