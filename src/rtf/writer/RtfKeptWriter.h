#pragma once

#include <QByteArray>

class QTextCharFormat;

namespace plinder::rtf {

class Emitter;
struct TextEncoding;

// What the document keeps as RTF goes back where it stood: the groups an
// object character carries, and the fields that runs are the results of,
// links among them.
class KeptWriter {
public:
    explicit KeptWriter(Emitter &out) : m_out(out) {}

    // The instruction group of the field that text in format `f` is the
    // result of: the one it was read with, or a link made here. `nested`:
    // it is a link's instruction and the opening of a field in the link's
    // result.
    static QByteArray fieldOf(const QTextCharFormat &f, bool &nested);

    // The instruction of the field open, empty when none is.
    const QByteArray &field() const { return m_field; }
    // A field around the runs that are its result.
    void openField(const QByteArray &instruction, bool nested);
    // False when no field was open.
    bool closeField();

    // The text of an object run: each object character stands for `kept`,
    // and objects made here (pictures) are not written.
    void objectText(const char16_t *chars, int from, int to, int available, const QByteArray &kept,
                    TextEncoding encoding);

private:
    Emitter &m_out;
    QByteArray m_field;
    bool m_fieldNested = false;
};

} // namespace plinder::rtf
