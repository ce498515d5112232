#pragma once

#include "rtf/CharAttributes.h"

#include <QObject>

#include <array>
#include <optional>
#include <vector>

class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace plinder {

// A character attribute read over a whole selection.
enum class SelAttr { NotSet, Set, Mixed };

// Set and not set swap; mixed stays mixed.
constexpr SelAttr Negate(SelAttr a)
{
    return a == SelAttr::Set ? SelAttr::NotSet : a == SelAttr::NotSet ? SelAttr::Set : SelAttr::Mixed;
}

// The three character attributes and the alignment of a selection, as the
// toolbar shows them.
struct SelectionFormat {
    SelAttr bold = SelAttr::NotSet;
    SelAttr italic = SelAttr::NotSet;
    SelAttr underline = SelAttr::NotSet;
    // Left, right or centre; empty when the paragraphs differ or one of
    // them is aligned otherwise (justified).
    std::optional<ParagraphAlignment> alignment = ParagraphAlignment::Left;

    friend bool operator==(const SelectionFormat &, const SelectionFormat &) = default;
};

// Reads selections of one document. A reading is kept until the document
// changes, and each paragraph keeps what its characters hold until a change
// reaches it: reading again, or reading a large selection after a small
// edit, looks only at what changed and at the edges of the selection.
class SelectionFormatReader : public QObject {
    Q_OBJECT
public:
    // The document's reader, made on first use as the document's child.
    static SelectionFormatReader &of(QTextDocument &document);

    // See ReadSelectionFormat.
    SelectionFormat read(const QTextCursor &cursor, const QTextCharFormat &typing);
    // How many times a selection was read from the text rather than from
    // what was kept.
    int walks() const { return m_walks; }

private:
    explicit SelectionFormatReader(QTextDocument &document);
    void contentsChanged(int position, int removed, int added);

    // Per attribute the values seen (see SelectionFormat.cpp), and the
    // alignment of the paragraphs.
    struct Reading {
        std::array<quint8, 3> seen{};
        std::optional<ParagraphAlignment> alignment;
    };
    Reading walk(int start, int end);

    struct Recent {
        int start = 0;
        int end = 0;
        Reading reading;
    };
    static constexpr std::size_t kRecent = 4;

    QTextDocument &m_document;
    std::vector<Recent> m_recent; // readings since the last change, oldest first
    int m_walks = 0;
};

// Reads the cursor's selection through its document's reader. Without a
// selection, an attribute is set when the character before the insertion
// point or `typing` (what the next typed text takes) has it.
SelectionFormat ReadSelectionFormat(const QTextCursor &cursor, const QTextCharFormat &typing);

} // namespace plinder
