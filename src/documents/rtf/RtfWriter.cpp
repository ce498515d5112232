/*
 * Turns a QTextDocument, or a character range of it, into RTF bytes using the Windows-1252 code
 * page. WriteRtfRange clamps the range and hands it to a Writer. Writer::write makes a first pass
 * over the in-range fragments to build the font and colour tables, writes the header with those
 * tables, then walks the same fragments again to write paragraphs and runs. Both passes go through
 * forEachFragment. Each run writes only the character control words whose values differ from the
 * last CharState. All output goes through a few helpers that track the current line length and
 * whether a control word still needs a delimiting space.
 */
#include "documents/rtf/RtfWriter.h"

#include "documents/rtf/CodePage.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include <algorithm>
#include <array>

namespace plinder::rtf {
namespace {

constexpr int SoftLineLength = 72; // break before a space from here on
constexpr int HardLineLength = 120; // break anywhere between tokens

// The Windows-1252 byte for a character, or -1.
int cp1252Byte(char16_t c)
{
    // Characters U+00A0 to U+00FF share their Windows-1252 byte value, so é (U+00E9) becomes byte
    // 0xE9.
    if (c >= 0xA0 && c <= 0xFF)
        return c;
    // Built once from code page 1252. Slot i holds the character for byte 0x80+i, or 0 where the
    // page maps that byte to itself, so the search below never matches those slots.
    static const std::array<char16_t, 32> high = [] {
        std::array<char16_t, 32> t{};
        const CodePage &cp = CodePage::get(1252);
        for (int b = 0x80; b < 0xA0; ++b)
            t[std::size_t(b - 0x80)] = cp.single((unsigned char)b) == char16_t(b) ? 0 : cp.single((unsigned char)b);
        return t;
    }();
    if (c < 0x100)
        return -1;
    for (std::size_t i = 0; i < high.size(); ++i) {
        if (high[i] == c)
            return int(0x80 + i);
    }
    return -1;
}

// The character formatting last written, compared field by field against each new run. Defaults
// match an RTF reader's starting state: font 0, 24 half-points, automatic colours and plain text.
struct CharState {
    int font = 0;
    int halfPoints = 24;
    int fg = 0;
    int bg = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

// Prefers the first entry of the font family list and falls back to the single family property,
// which may be empty.
QString familyOf(const QTextCharFormat &f)
{
    const QVariant families = f.property(QTextFormat::FontFamilies);
    if (families.isValid()) {
        const QStringList list = families.toStringList();
        if (!list.isEmpty() && !list.first().isEmpty())
            return list.first();
    }
    return f.stringProperty(QTextFormat::FontFamily);
}

// Gives the index into body's align table: 3 justify, 2 centre, 1 right or trailing, 0 otherwise.
// Justify wins when several bits are set.
int alignmentCode(Qt::Alignment a)
{
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignJustify)
        return 3;
    if (h & Qt::AlignHCenter)
        return 2;
    if (h & (Qt::AlignRight | Qt::AlignTrailing))
        return 1;
    return 0;
}

class Writer {
public:
    Writer(const QTextDocument &document, int start, int end) : m_doc(document), m_start(start), m_end(end)
    {
        const QFont font = document.defaultFont();
        m_defaultFamily = font.family();
        // Fonts sized in pixels report a non-positive point size, so 12 pt is assumed. For 10.5
        // pt, int(21 + 0.5) = 21 half-points, clamped to 2..3276.
        const double points = font.pointSizeF() > 0 ? font.pointSizeF() : 12.0;
        m_defaultHalfPoints = std::clamp(int(points * 2 + 0.5), 2, 3276);
        // The default family is always entry 0, matching \deff0 in the header.
        m_fonts.append(m_defaultFamily);
        m_fontIndex.insert(m_defaultFamily, 0);
    }

    QByteArray write()
    {
        // The header must hold complete tables before any text, so a full first pass collects
        // them.
        collectTables();
        m_out.reserve(std::max(0, m_end - m_start) * 11 / 10 + 512);
        m_out.append("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
        for (int i = 0; i < m_fonts.size(); ++i) {
            m_out.append("{\\f").append(QByteArray::number(i)).append("\\fnil\\fcharset0 ");
            QString name = m_fonts[i];
            // A semicolon ends a font table entry, so it cannot appear in a name.
            name.remove(u';');
            m_lineLength = 0;
            // Names use the same escaping as text but are never line-broken.
            for (QChar c : std::as_const(name))
                character(c.unicode(), false);
            m_out.append(";}");
            m_needDelimiter = false;
        }
        // The leading semicolon is the empty entry 0, the automatic colour, which is why
        // colorIndex numbers entries from 1.
        m_out.append("}\n{\\colortbl;");
        for (QRgb rgb : std::as_const(m_colors)) {
            m_out.append("\\red").append(QByteArray::number(qRed(rgb)));
            m_out.append("\\green").append(QByteArray::number(qGreen(rgb)));
            m_out.append("\\blue").append(QByteArray::number(qBlue(rgb)));
            m_out.append(';');
        }
        m_out.append("}\n");
        m_lineLength = 0;
        m_needDelimiter = false;
        body();
        m_out.append("}\n");
        return m_out;
    }

private:
    // Calls f with blockStart true and an empty fragment at the start of each block touching
    // [m_start, m_end). It then calls f once for each fragment of that block that overlaps the
    // range. The first block is the one containing m_start, even when the range starts partway
    // through it.
    template <typename F>
    void forEachFragment(F f) const
    {
        if (m_start >= m_end)
            return;
        for (QTextBlock block = m_doc.findBlock(m_start); block.isValid() && block.position() < m_end;
             block = block.next()) {
            f(block, QTextFragment(), true);
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const int from = std::max(fragment.position(), m_start);
                const int to = std::min(fragment.position() + fragment.length(), m_end);
                if (from < to)
                    f(block, fragment, false);
            }
        }
    }

    // Registers every font and colour used in range. Block starts carry no format and are skipped.
    void collectTables()
    {
        forEachFragment([this](const QTextBlock &, const QTextFragment &fragment, bool blockStart) {
            if (blockStart)
                return;
            const QTextCharFormat f = fragment.charFormat();
            fontIndex(f);
            colorIndex(f, QTextFormat::ForegroundBrush);
            colorIndex(f, QTextFormat::BackgroundBrush);
        });
    }

    // Returns the table index for the format's family, adding new families in order of first use.
    // Formats with no family get the default font 0.
    int fontIndex(const QTextCharFormat &f)
    {
        const QString family = familyOf(f);
        if (family.isEmpty())
            return 0;
        const auto it = m_fontIndex.constFind(family);
        if (it != m_fontIndex.cend())
            return *it;
        const int index = int(m_fonts.size());
        m_fonts.append(family);
        m_fontIndex.insert(family, index);
        return index;
    }

    // Returns 0, the automatic colour, when the brush is unset or has no style. Alpha is forced
    // opaque, so colours that differ only in transparency share one entry. The first new colour
    // gets 1 because m_colors already holds it when counted.
    int colorIndex(const QTextCharFormat &f, QTextFormat::Property property)
    {
        if (!f.hasProperty(property))
            return 0;
        const QBrush brush = f.brushProperty(property);
        if (brush.style() == Qt::NoBrush)
            return 0;
        const QRgb rgb = brush.color().rgb() | 0xFF000000u;
        const auto it = m_colorIndex.constFind(rgb);
        if (it != m_colorIndex.cend())
            return *it;
        m_colors.append(rgb);
        const int index = int(m_colors.size()); // 0 is the automatic colour
        m_colorIndex.insert(rgb, index);
        return index;
    }

    void body()
    {
        forEachFragment([this](const QTextBlock &block, const QTextFragment &fragment, bool blockStart) {
            if (blockStart) {
                // Each block start closes the previous paragraph, then \pard resets paragraph
                // formatting before the alignment is set.
                endParagraph();
                m_inParagraph = true;
                controlWord("\\pard");
                static const char *const align[] = {nullptr, "\\qr", "\\qc", "\\qj"};
                const int code = alignmentCode(block.blockFormat().alignment());
                if (code)
                    controlWord(align[code]);
                // The paragraph mark: only when it lies inside the range.
                const int mark = block.position() + block.length() - 1;
                // The mark is the block's last position. For text "ab", a paragraph break and
                // "cd", block 0 spans 0..2 and its mark is 2, so the range [0, 2) writes no \par
                // after "ab".
                m_pendingPar = mark >= m_start && mark < m_end;
                return;
            }
            run(fragment);
        });
        // Closes the last paragraph, writing its \par only if its mark was in range.
        endParagraph();
    }

    void endParagraph()
    {
        if (!m_inParagraph)
            return;
        m_inParagraph = false;
        if (m_pendingPar) {
            controlWord("\\par");
            newline();
        }
    }

    // \pard does not reset character formatting, so m_state carries across paragraphs and a
    // control word is written only when its value changes.
    void run(const QTextFragment &fragment)
    {
        const QTextCharFormat f = fragment.charFormat();
        CharState s;
        s.font = fontIndex(f);
        s.halfPoints = f.hasProperty(QTextFormat::FontPointSize)
            ? std::clamp(int(f.fontPointSize() * 2 + 0.5), 2, 3276)
            : m_defaultHalfPoints;
        s.fg = colorIndex(f, QTextFormat::ForegroundBrush);
        s.bg = colorIndex(f, QTextFormat::BackgroundBrush);
        // Weights above Medium count as bold, so DemiBold and heavier set \b.
        s.bold = f.fontWeight() > QFont::Medium;
        s.italic = f.fontItalic();
        s.underline = f.fontUnderline() || f.underlineStyle() != QTextCharFormat::NoUnderline;
        if (s.font != m_state.font)
            controlWord("\\f", s.font);
        if (s.halfPoints != m_state.halfPoints)
            controlWord("\\fs", s.halfPoints);
        if (s.fg != m_state.fg)
            controlWord("\\cf", s.fg);
        if (s.bg != m_state.bg)
            controlWord("\\highlight", s.bg);
        if (s.bold != m_state.bold)
            controlWord(s.bold ? "\\b" : "\\b0");
        if (s.italic != m_state.italic)
            controlWord(s.italic ? "\\i" : "\\i0");
        if (s.underline != m_state.underline)
            controlWord(s.underline ? "\\ul" : "\\ulnone");
        m_state = s;

        const QString text = fragment.text();
        // Offsets into the fragment text, clipped to the range. A fragment at 10 with length 5 and
        // range [12, 20) writes indexes 2 to 4.
        const int from = std::max(fragment.position(), m_start) - fragment.position();
        const int to = std::min(fragment.position() + fragment.length(), m_end) - fragment.position();
        const QChar *chars = text.constData();
        for (int i = from; i < to && i < text.size(); ++i)
            character(chars[i].unicode(), true);
    }

    // INT_MIN marks a word with no numeric parameter. A letter or digit written next would merge
    // into the word (\b then "old" reads as \bold), so m_needDelimiter makes the next literal
    // write a space first.
    void controlWord(const char *word, int parameter = INT_MIN)
    {
        if (m_lineLength >= HardLineLength)
            newline();
        const qsizetype before = m_out.size();
        m_out.append(word);
        if (parameter != INT_MIN)
            m_out.append(QByteArray::number(parameter));
        m_lineLength += int(m_out.size() - before);
        m_needDelimiter = true;
    }

    // The pending space ends the last control word before the break. RTF readers ignore the line
    // feed itself, so breaks do not change the text.
    void newline()
    {
        if (m_needDelimiter)
            m_out.append(' ');
        m_out.append('\n');
        m_lineLength = 0;
        m_needDelimiter = false;
    }

    void literal(char c)
    {
        if (m_needDelimiter) {
            m_out.append(' ');
            ++m_lineLength;
            m_needDelimiter = false;
        }
        m_out.append(c);
        ++m_lineLength;
    }

    // Escapes start with a backslash, which already ends any previous control word, so no space is
    // written and the pending delimiter is cleared.
    void symbol(const char *s, int length)
    {
        m_out.append(s, length);
        m_lineLength += length;
        m_needDelimiter = false;
    }

    // Writes \'hh in lowercase hex. b must be 0..255 so that both digits index the table.
    void hexByte(int b)
    {
        static const char digits[] = "0123456789abcdef";
        const char s[4] = {'\\', '\'', digits[b >> 4], digits[b & 15]};
        symbol(s, 4);
    }

    void character(char16_t c, bool breakLines)
    {
        // Soft breaks happen only before a space once a line reaches 72 bytes; hard breaks happen
        // before any character at 120. Font names pass breakLines false.
        if (breakLines && (m_lineLength >= HardLineLength || (m_lineLength >= SoftLineLength && c == u' ')))
            newline();
        // Printable ASCII is written as is, except the three characters RTF reserves, which are
        // backslash-escaped.
        if (c >= 0x20 && c < 0x7F) {
            switch (c) {
            case u'\\': symbol("\\\\", 2); break;
            case u'{': symbol("\\{", 2); break;
            case u'}': symbol("\\}", 2); break;
            default: literal(char(c)); break;
            }
            return;
        }
        // These special characters take precedence over the code page lookup, so U+00A0 becomes \~
        // rather than \'a0.
        switch (c) {
        case u'\t': controlWord("\\tab"); return;
        case 0x2028: controlWord("\\line"); return;
        case 0x00A0: symbol("\\~", 2); return;
        case 0x00AD: symbol("\\-", 2); return;
        case 0x2011: symbol("\\_", 2); return;
        case 0xFFFC: // objects (pictures) are not written
        case 0xFDD0:
        case 0xFDD1:
        // Carriage returns and line feeds are dropped; paragraph breaks come only from \par.
        case u'\r':
        case u'\n': return;
        default: break;
        }
        // The remaining control characters and DEL are written as hex bytes.
        if (c < 0x20 || c == 0x7F) {
            hexByte(c);
            return;
        }
        const int b = cp1252Byte(c);
        if (b >= 0) {
            hexByte(b);
            return;
        }
        const qsizetype before = m_out.size();
        m_out.append("\\u").append(QByteArray::number(int(std::int16_t(c)))).append('?');
        m_lineLength += int(m_out.size() - before);
        m_needDelimiter = false;
    }

    const QTextDocument &m_doc;
    const int m_start;
    const int m_end;
    QByteArray m_out;
    QString m_defaultFamily;
    int m_defaultHalfPoints = 24;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    CharState m_state;
    // Bytes on the current output line, checked against the 72 and 120 byte limits.
    int m_lineLength = 0;
    // Set after a control word and cleared once a space, escape or line break has delimited it.
    bool m_needDelimiter = false;
    // True from a block start until endParagraph closes it.
    bool m_inParagraph = false;
    // Whether the open paragraph's mark lies in range, which decides if endParagraph writes \par.
    bool m_pendingPar = false;
};

} // namespace

// Clamps both ends to the document, and end to at least start. A reversed range such as (5, 2)
// becomes empty and yields only the header and tables.
QByteArray WriteRtfRange(const QTextDocument &document, int start, int end)
{
    const int last = document.characterCount();
    start = std::clamp(start, 0, last);
    end = std::clamp(end, start, last);
    return Writer(document, start, end).write();
}

QByteArray WriteRtf(const QTextDocument &document)
{
    // The whole text with every paragraph mark, the last one included.
    return WriteRtfRange(document, 0, document.characterCount());
}

} // namespace plinder::rtf
