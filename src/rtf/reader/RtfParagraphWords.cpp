// Control words of how a paragraph looks: indents, spacing, line height,
// tabs, borders, shading and breaks.

#include "rtf/reader/RtfDocumentBuilder.h"

#include <QTextFrame>
#include <QTextList>

#include <algorithm>
#include <utility>

namespace plinder::rtf {

std::span<const KeywordEntry> ParagraphKeywords()
{
    using P = ParagraphWord;
    static constexpr KeywordEntry table[] = {
        {"li", P::Left}, {"lin", P::Left}, {"ri", P::Right}, {"rin", P::Right}, {"fi", P::First},
        {"sb", P::Before}, {"sa", P::After}, {"sl", P::Line}, {"slmult", P::LineMultiple},
        {"keepn", P::KeepNext}, {"keep", P::Keep}, {"pagebb", P::PageBefore}, {"page", P::PageBreak},
        {"tx", P::Tab}, {"tb", P::Tab}, {"tqr", P::Tab}, {"tqc", P::Tab}, {"tqdec", P::Tab},
        {"tldot", P::Tab}, {"tlhyph", P::Tab}, {"tlul", P::Tab}, {"tlth", P::Tab}, {"tleq", P::Tab},
        {"tlmdot", P::Tab},
        {"brdrt", P::BorderSide}, {"brdrb", P::BorderSide}, {"brdrl", P::BorderSide}, {"brdrr", P::BorderSide},
        {"box", P::BorderSide}, {"brdrbtw", P::BorderSide}, {"brdrbar", P::BorderSide},
        {"brdrs", P::BorderAttribute}, {"brdrth", P::BorderAttribute}, {"brdrsh", P::BorderAttribute},
        {"brdrdb", P::BorderAttribute}, {"brdrdot", P::BorderAttribute}, {"brdrdash", P::BorderAttribute},
        {"brdrhair", P::BorderAttribute}, {"brdrinset", P::BorderAttribute}, {"brdroutset", P::BorderAttribute},
        {"brdrtriple", P::BorderAttribute}, {"brdrdashsm", P::BorderAttribute}, {"brdrdashd", P::BorderAttribute},
        {"brdrdashdd", P::BorderAttribute}, {"brdrdashdotstr", P::BorderAttribute}, {"brdrwavy", P::BorderAttribute},
        {"brdrwavydb", P::BorderAttribute}, {"brdremboss", P::BorderAttribute}, {"brdrengrave", P::BorderAttribute},
        {"brdrtnthsg", P::BorderAttribute}, {"brdrthtnsg", P::BorderAttribute}, {"brdrtnthtnsg", P::BorderAttribute},
        {"brdrtnthmg", P::BorderAttribute}, {"brdrthtnmg", P::BorderAttribute}, {"brdrtnthtnmg", P::BorderAttribute},
        {"brdrtnthlg", P::BorderAttribute}, {"brdrthtnlg", P::BorderAttribute}, {"brdrtnthtnlg", P::BorderAttribute},
        {"brdrframe", P::BorderAttribute}, {"brdrnone", P::BorderAttribute}, {"brdrnil", P::BorderAttribute},
        {"brdrw", P::BorderAttribute}, {"brsp", P::BorderAttribute}, {"brdrcf", P::BorderAttribute},
        {"cbpat", P::Shading}, {"cfpat", P::Shading}, {"shading", P::Shading},
        {"bghoriz", P::Shading}, {"bgvert", P::Shading}, {"bgfdiag", P::Shading}, {"bgbdiag", P::Shading},
        {"bgcross", P::Shading}, {"bgdcross", P::Shading}, {"bgdkhoriz", P::Shading}, {"bgdkvert", P::Shading},
        {"bgdkfdiag", P::Shading}, {"bgdkbdiag", P::Shading}, {"bgdkcross", P::Shading}, {"bgdkdcross", P::Shading},
        {"deftab", P::DefaultTab},
    };
    return table;
}

namespace {

// Lengths are whole twips within 22 inches either way.
std::int32_t twips(std::int64_t v)
{
    return std::int32_t(std::clamp<std::int64_t>(v, -31680, 31680));
}

} // namespace

void DocumentBuilder::paragraphWord(ParagraphWord id, const Token &token)
{
    State &st = m_stack.back();
    const bool borderWord = id == ParagraphWord::BorderSide || id == ParagraphWord::BorderAttribute;
    const bool borderOpen = std::exchange(m_borderOpen, false);
    if (id == ParagraphWord::DefaultTab) {
        if (token.hasParam && token.param > 0)
            m_defaultTab = twips(token.param);
        return;
    }
    if (st.dest != Dest::Body)
        return;
    if (id == ParagraphWord::PageBreak) {
        // A page break inside a paragraph ends it: the text after it
        // starts the next page. Tables break no pages.
        if (tableDepth(st) > 0)
            return;
        if (!m_needBlock && (m_blockHasText || !m_run.isEmpty())) {
            paragraph();
            m_pageBreak = PageBreak::Next;
        } else {
            m_pageBreak = PageBreak::NextWithText;
        }
        return;
    }
    // Border words of a cell, a row or a run are not the paragraph's.
    if (id == ParagraphWord::BorderAttribute && !borderOpen)
        return;
    ParagraphLook &look = st.para.look;
    st.para.lookSerial = ++m_lookSerial;
    const std::int32_t v = token.hasParam ? twips(token.param) : 0;
    switch (id) {
    case ParagraphWord::Left:
        look.left = v;
        look.flags |= ParagraphLook::HasLeft;
        break;
    case ParagraphWord::Right:
        look.right = v;
        look.flags |= ParagraphLook::HasRight;
        break;
    case ParagraphWord::First:
        look.first = v;
        look.flags |= ParagraphLook::HasFirst;
        break;
    case ParagraphWord::Before: look.before = v; break;
    case ParagraphWord::After: look.after = v; break;
    case ParagraphWord::Line: look.line = v; break;
    case ParagraphWord::LineMultiple:
        if (!token.hasParam || token.param != 0)
            look.flags |= ParagraphLook::LineMultiple;
        else
            look.flags &= ~ParagraphLook::LineMultiple;
        break;
    case ParagraphWord::KeepNext:
    case ParagraphWord::Keep:
    case ParagraphWord::PageBefore: {
        const std::uint16_t bit = id == ParagraphWord::KeepNext ? ParagraphLook::KeepNext
            : id == ParagraphWord::Keep                         ? ParagraphLook::Keep
                                                                : ParagraphLook::PageBefore;
        if (!token.hasParam || token.param != 0)
            look.flags |= bit;
        else
            look.flags &= ~bit;
        break;
    }
    default: {
        // Kept as read, up to a bound.
        if (look.words.size() >= ParagraphLook::MaxWords)
            break;
        look.words += '\\';
        look.words.append(token.word.data(), qsizetype(token.word.size()));
        if (token.hasParam)
            look.words += QByteArray::number(qlonglong(token.param));
        m_borderOpen = borderWord;
        break;
    }
    }
}

std::size_t DocumentBuilder::LookHash::operator()(const ParagraphLook &l) const
{
    return qHashMulti(0, l.left, l.right, l.first, l.before, l.after, l.line, l.flags, l.words);
}

// The number of the look of a paragraph being ended, with the page break
// before it and the indent of its list level.
std::int32_t DocumentBuilder::lookIndex(const ParaProps &para)
{
    // A break alone in its paragraph goes to the one after it, as
    // LibreOffice reads it.
    bool pageBreak = m_pageBreak != PageBreak::None;
    if (m_pageBreak == PageBreak::NextWithText && !m_blockHasText && m_run.isEmpty()) {
        pageBreak = false;
        m_pageBreak = PageBreak::Next;
    } else {
        m_pageBreak = PageBreak::None;
    }
    const ListDefinitions::LevelIndent level =
        para.list >= 0 && para.legacy < 0 ? m_listDefinitions.indent(para.list, para.listLevel)
                                          : ListDefinitions::LevelIndent();
    const bool plain = !pageBreak && !level.known;
    if (plain && para.lookSerial == 0)
        return 0;
    if (plain && para.lookSerial == m_lastLookSerial)
        return m_lastLook;
    ParagraphLook look = para.look;
    if (pageBreak)
        look.flags |= ParagraphLook::PageBefore;
    if (level.known) {
        // The paragraph's own indents win over its level's.
        if (!(look.flags & ParagraphLook::HasLeft)) {
            look.left = level.left;
            look.flags |= ParagraphLook::LevelLeft;
        }
        if (!(look.flags & ParagraphLook::HasFirst)) {
            look.first = level.first;
            look.flags |= ParagraphLook::LevelFirst;
        }
        // The number stands left of the text, which starts at the indent;
        // with no room for it there, Qt's indent steps make that room.
        if (look.left > 0)
            look.flags |= ParagraphLook::ListItem;
        else
            look = para.look;
    }
    auto [it, added] = m_lookIndex.emplace(std::move(look), std::int32_t(m_looks.size()));
    if (added)
        m_looks.push_back(it->first);
    if (plain) {
        m_lastLookSerial = para.lookSerial;
        m_lastLook = it->second;
    }
    return it->second;
}

// Gives the block being ended the alignment and look of `para`.
void DocumentBuilder::setBlockLook(std::uint8_t align, const ParaProps &para)
{
    const std::int32_t look = lookIndex(para);
    if (align == m_blockAlign && look == m_blockLook)
        return;
    const std::int32_t was = m_blockLook;
    m_blockAlign = align;
    m_blockLook = look;
    // A block copied from a table's cells keeps what else it carries.
    const auto set = [this, was](const QTextBlockFormat &format) {
        if (was < 0)
            m_cursor.mergeBlockFormat(format);
        else
            m_cursor.setBlockFormat(format);
    };
    if (look == 0) {
        set(m_blockFormats[align]);
    } else {
        auto it = m_lookFormats.find(std::int64_t(look) * 4 + align);
        if (it == m_lookFormats.end()) {
            QTextBlockFormat format = m_blockFormats[align];
            const ParagraphLook &l = m_looks[std::size_t(look)];
            ApplyParagraphLook(format, l, m_colors, l.flags & ParagraphLook::ListItem);
            it = m_lookFormats.emplace(std::int64_t(look) * 4 + align, format).first;
        }
        set(it->second);
    }
}

// A list whose items stand at their level's indent counts no indent steps
// of its own: it keeps its level apart.
void DocumentBuilder::placeListItem(QTextListFormat &format, int level) const
{
    const ParagraphLook &look = m_looks[std::size_t(m_blockLook)];
    if (!(look.flags & ParagraphLook::ListItem))
        return;
    format.setIndent(0);
    format.setProperty(ListLevelNumber, level);
}

// The document's tab interval, RTF's default where the file sets none.
void DocumentBuilder::keepDefaultTab()
{
    if (m_keepFinalParagraph)
        return; // a pasted fragment takes the document's
    QTextOption option = m_document.defaultTextOption();
    option.setTabStopDistance(PixelsFromTwips(m_defaultTab > 0 ? m_defaultTab : DefaultTabStop));
    m_document.setDefaultTextOption(option);
    if (m_defaultTab > 0) {
        QTextFrameFormat root = m_document.rootFrame()->frameFormat();
        root.setProperty(DefaultTabTwips, m_defaultTab);
        m_document.rootFrame()->setFrameFormat(root);
    }
}

} // namespace plinder::rtf
