// Control words and symbols that stand for a character or a mark in the text.

#include "rtf/reader/RtfDocumentBuilder.h"

#include "rtf/RtfKept.h"

namespace plinder::rtf {

// Maps each control word to a Symbol, with the character for those that stand for one; symbol()
// acts on it.
std::span<const KeywordEntry> SymbolKeywords()
{
    using S = Symbol;
    // Static, so the returned span stays valid after the call.
    static constexpr KeywordEntry table[] = {
        {"par", S::Paragraph}, {"sect", S::SectionBreak},
        {"line", S::Line},
        {"tab", S::Tab},
        {"cell", S::Cell},
        {"row", S::Row},
        {"nestcell", S::NestedCell},
        {"nestrow", S::NestedRow},
        {"emdash", S::Character, 0x2014}, {"endash", S::Character, 0x2013},
        {"emspace", S::Character, 0x2003}, {"enspace", S::Character, 0x2002},
        {"qmspace", S::Character, 0x2005}, {"bullet", S::Character, 0x2022},
        {"lquote", S::Character, 0x2018}, {"rquote", S::Character, 0x2019},
        {"ldblquote", S::Character, 0x201C}, {"rdblquote", S::Character, 0x201D},
        {"zwj", S::Character, 0x200D}, {"zwnj", S::Character, 0x200C},
        {"ltrmark", S::Character, 0x200E}, {"rtlmark", S::Character, 0x200F},
        {"zwbo", S::Character, 0x200B},
        // Marks of a note or comment: kept where they are.
        {"chftn", S::NoteMark},
        {"chatn", S::CommentMark},
    };
    return table;
}

// Table marks act only in the body and not after the root group has closed; elsewhere they are
// dropped.
void DocumentBuilder::symbol(Symbol id, char16_t ch)
{
    State &st = m_stack.back();
    switch (id) {
    case Symbol::Paragraph: paragraph(); break;
    case Symbol::SectionBreak:
        // Only a break in the body ends the first section, after which section() keeps no more
        // section words; the break also ends a paragraph.
        if (st.dest == Dest::Body)
            m_sectionEnded = true;
        paragraph();
        break;
    // U+2028 breaks the line within the paragraph.
    case Symbol::Line: character(0x2028); break;
    case Symbol::Tab: character(u'\t'); break;
    case Symbol::Character: character(ch); break;
    case Symbol::Cell:
        if (st.dest == Dest::Body && !afterRoot())
            endCell(st, 1);
        break;
    case Symbol::Row:
        if (st.dest == Dest::Body && !afterRoot()) {
            if (m_table) {
                // Closes deeper tables, even those with open rows, down to the outermost before
                // its row ends with the \cellx edges.
                syncTables(1, true, false);
                endRow(m_cellRights);
            } else
                paragraph(); // a row with no cell is an empty paragraph
        }
        break;
    // Cells deeper than the tables built are paragraphs of the deepest cell.
    case Symbol::NestedCell:
        if (st.dest == Dest::Body && !afterRoot()) {
            // Past MaxNesting the mark only ends a paragraph; otherwise the depth is at least 2,
            // even when the paragraph says 0 or 1.
            if (tableDepth(st) > MaxNesting)
                paragraph();
            else
                endCell(st, std::max(2, tableDepth(st)));
        }
        break;
    case Symbol::NestedRow:
        if (st.dest == Dest::Body && !afterRoot()) {
            // A row deeper than shown keeps its edges on its last cell's paragraph; otherwise it
            // ends only when an inner table is open.
            if (tableDepth(st) > ShownNesting)
                endDeepRow(tableDepth(st));
            else if (openTables() >= 2)
                endRow(m_nestedRights);
        }
        break;
    case Symbol::NoteMark:
        // Kept as its RTF in the text, where it stood.
        if (st.dest == Dest::Body)
            insertKept(QByteArrayLiteral("\\chftn "));
        break;
    case Symbol::CommentMark:
        if (st.dest == Dest::Body)
            insertKept(QByteArrayLiteral("\\chatn "));
        break;
    }
}

// A backslash and one character that is not a letter.
void DocumentBuilder::controlSymbol(unsigned char c)
{
    if (c == '*') {
        // The star applies to what follows; whether it came right after a group open is kept with
        // it.
        m_starPending = true;
        m_starAtOpen = m_lastWasOpen;
        return;
    }
    m_starPending = false;
    m_lastWasOpen = false;
    if (m_decoder.skipFallback())
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}': character(c); break;
    // \~ is a no-break space, \_ a non-breaking hyphen, \- a soft hyphen.
    case '~': character(0x00A0); break;
    case '_': character(0x2011); break;
    case '-': character(0x00AD); break;
    case '\t': character(u'\t'); break;
    // A backslash before a line end is a paragraph mark.
    case '\r':
    case '\n': paragraph(); break;
    default: break; // \| \: and the like show nothing
    }
}

} // namespace plinder::rtf
