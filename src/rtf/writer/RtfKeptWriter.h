#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>

class QTextCharFormat;

namespace plinder::rtf {

class Emitter;
struct TextEncoding;

// What the document keeps as RTF goes back where it stood: the groups an
// object character carries, and the fields that runs are the results of,
// links among them, each in the fields it was read in.
class KeptWriter {
public:
    explicit KeptWriter(Emitter &out) : m_out(out) {}

    // The instruction groups of the fields that text in format `f` is the
    // result of, the outermost first: those it was read with, and a link
    // made here around them.
    QByteArrayList fieldsOf(const QTextCharFormat &f);

    // How many fields are open.
    qsizetype openFields() const { return m_open.size(); }
    // How many of the fields open are the first of `fields`.
    qsizetype sharedFields(const QByteArrayList &fields) const;
    // A field around the runs that are its result, in the ones open.
    void openField(const QByteArray &instruction);
    // Closes the innermost field open.
    void closeField();

    // The text of an object run: each object character stands for `kept`,
    // and objects made here (pictures) are not written.
    void objectText(const char16_t *chars, int from, int to, int available, const QByteArray &kept,
                    TextEncoding encoding);

private:
    QString linkTarget(const QByteArray &instruction);

    Emitter &m_out;
    QByteArrayList m_open;
    QHash<const char *, QString> m_targets; // of the instructions asked, by their shared bytes
};

} // namespace plinder::rtf
