#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <vector>

class QTextDocument;
class QTextFormat;

namespace plinder {

// Notes and comments the document keeps as RTF show as a small mark where
// they stand: a note its number, raised, a comment a balloon. Without one
// they would be stops for the cursor that nothing shows.
enum class KeptNoteKind { None, Footnote, Endnote, Comment };

KeptNoteKind KeptNoteKindOf(const QTextFormat &format);

// The plain text of a kept note or comment, cut to `max` characters.
QString KeptNoteText(const QByteArray &rtf, qsizetype max = 300);

// What a note's mark shows: footnotes 1, 2, 3..., endnotes i, ii, iii...
QString KeptNoteLabel(KeptNoteKind kind, int number);

// The notes of a document in document order, each kind numbered on its own.
// A change shifts the positions after it; one that brings notes in has the
// whole index made again when a number is next asked for.
class KeptNoteIndex : public QObject {
public:
    explicit KeptNoteIndex(QTextDocument &document, QObject *parent = nullptr);

    // The number of the note of `kind` at `position`; 0 when there is none.
    int numberAt(int position, KeptNoteKind kind);

private:
    void contentsChanged(int position, int removed, int added);
    void rebuild();
    std::vector<int> &positionsOf(KeptNoteKind kind) { return kind == KeptNoteKind::Endnote ? m_endnotes : m_footnotes; }

    QTextDocument &m_document;
    std::vector<int> m_footnotes;
    std::vector<int> m_endnotes;
    bool m_dirty = true;
};

// Draws the marks in `document`. Each document layout needs it once.
void ShowKeptMarkers(QTextDocument &document);

// What the mark of the character at `position` says in full, or an empty
// string when there is none.
QString KeptMarkerTip(const QTextDocument &document, int position);

} // namespace plinder
