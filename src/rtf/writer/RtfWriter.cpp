#include "rtf/writer/RtfWriter.h"

#include "rtf/CharAttributes.h"
#include "rtf/CodePage.h"
#include "rtf/RtfKept.h"
#include "rtf/SymbolFonts.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace plinder::rtf {
namespace {

using namespace std::string_view_literals;

constexpr int SoftLineLength = 72; // break before a space from here on
constexpr int HardLineLength = 120; // break anywhere between tokens
constexpr qsizetype HeaderRoom = 4096; // fits the tables of most documents

// The Windows-1252 byte for a character, or -1.
int cp1252Byte(char16_t c)
{
    if (c >= 0xA0 && c <= 0xFF)
        return c;
    // All of its letters above U+00FF lie in U+0152..U+02DC or U+2013..U+2122:
    // a byte for each character there, 0 for none.
    static constexpr char16_t LowFirst = 0x152, LowLast = 0x2DC, HighFirst = 0x2013, HighLast = 0x2122;
    struct Bytes {
        std::array<unsigned char, LowLast - LowFirst + 1> low{};
        std::array<unsigned char, HighLast - HighFirst + 1> high{};
    };
    static const Bytes bytes = [] {
        Bytes t;
        const CodePage &cp = CodePage::get(1252);
        for (int b = 0x80; b < 0xA0; ++b) {
            const char16_t u = cp.single((unsigned char)b);
            if (u >= LowFirst && u <= LowLast)
                t.low[u - LowFirst] = (unsigned char)b;
            else if (u >= HighFirst && u <= HighLast)
                t.high[u - HighFirst] = (unsigned char)b;
        }
        return t;
    }();
    int b = 0;
    if (c >= LowFirst && c <= LowLast)
        b = bytes.low[c - LowFirst];
    else if (c >= HighFirst && c <= HighLast)
        b = bytes.high[c - HighFirst];
    return b ? b : -1;
}

// What a run needs; -1 and 0 stand for "not set": the reader's and every
// peer's defaults, which \plain brings back.
struct CharState {
    int font = -1;
    int halfPoints = 0;
    int fg = 0;
    int bg = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool object = false; // an image or other object: its U+FFFC is not text
    bool unicodeOnly = false; // a font of another character set: no code-page bytes
    SymbolFont symbol = SymbolFont::None; // a symbol font: its characters go as its bytes
};

// All that a format asks of its runs.
struct RunFormat {
    CharState state;
    QByteArray kept;  // the RTF an object character carries
    QByteArray field; // the instruction group of the field the run is the result of
    bool nestedField = false; // `field` is a link's instruction and the opening of a field in its result
};

// The field instruction of a run: the one it was read with, or a link made
// here. A field that is not a link, in a link, goes inside the link's result.
QByteArray fieldOf(const QTextCharFormat &f, bool &nested)
{
    QByteArray instruction = f.property(FieldInstruction).toByteArray();
    const QString href = f.anchorHref();
    nested = false;
    if (href.isEmpty() || (!instruction.isEmpty() && HyperlinkTarget(instruction) == href))
        return instruction;
    QByteArray target = href.toUtf8().toPercentEncoding("/:#?&=%@+;,~!$'()*[]");
    target.replace('\\', "\\\\").replace('"', "%22");
    const qsizetype hash = target.indexOf('#');
    QByteArray link = hash == 0 ? "{\\*\\fldinst HYPERLINK \\\\l \"" + target.mid(1) + "\"}"
                                : "{\\*\\fldinst HYPERLINK \"" + target + "\"}";
    if (instruction.isEmpty() || !HyperlinkTarget(instruction).isEmpty())
        return link;
    nested = true;
    return link + "{\\fldrslt {\\field" + instruction;
}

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

// RTF sizes are whole half points from half a point to 1638 points; NaN
// reads as the smallest.
int halfPoints(double points)
{
    const double v = points * 2;
    if (!(v >= 1))
        return 1;
    return v > 3276 ? 3276 : int(v + 0.5);
}

// Bytes appended through a raw cursor: the writer adds a few bytes at a
// time, and QByteArray's own append checks for sharing on every call.
class ByteSink {
public:
    qsizetype size() const { return m_cursor - m_begin; }
    // Room for n more bytes at the end, which advance() then takes.
    char *room(qsizetype n)
    {
        if (m_limit - m_cursor < n)
            grow(n);
        return m_cursor;
    }
    void advance(qsizetype n) { m_cursor += n; }
    char *extend(qsizetype n)
    {
        char *at = room(n);
        m_cursor += n;
        return at;
    }
    void put(char c) { *extend(1) = c; }
    void put(const char *s, qsizetype n) { std::memcpy(extend(n), s, std::size_t(n)); }
    void put(const char *s) { put(s, qsizetype(std::strlen(s))); }
    void putNumber(int v)
    {
        char digits[12];
        const char *end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        put(digits, end - digits);
    }
    QByteArray take()
    {
        m_bytes.truncate(size());
        m_begin = m_cursor = m_limit = nullptr;
        return std::exchange(m_bytes, QByteArray());
    }

private:
    void grow(qsizetype n)
    {
        const qsizetype used = size();
        const qsizetype wanted = std::max(used + n, used + used / 2);
        // Reserved first, as resize rounds the capacity up to a power of two:
        // a larger block than the allocator keeps for reuse, so each save
        // would touch new pages.
        m_bytes.truncate(used);
        m_bytes.reserve(wanted);
        m_bytes.resize(wanted); // the new bytes stay uninitialised
        m_begin = m_bytes.data();
        m_cursor = m_begin + used;
        m_limit = m_begin + m_bytes.size();
    }

    QByteArray m_bytes;
    char *m_begin = nullptr;
    char *m_cursor = nullptr;
    char *m_limit = nullptr;
};

// Printable ASCII but the three characters that RTF escapes: these go out
// as they are.
bool isPlain(char16_t c)
{
    return c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}';
}

// Copies the plain characters of chars from i on as bytes to out, up to
// limit, and returns where they end; with UpToSpace a space ends them too.
// Characters up to available may be read and up to 7 bytes past the copied
// ones written, to work 8 at a time.
template <bool UpToSpace = false>
int copyPlain(const char16_t *chars, int i, int limit, int available, char *out)
{
#ifdef __SSE2__
    const __m128i below = _mm_set1_epi16(0x1F);
    const __m128i above = _mm_set1_epi16(0x7F);
    const __m128i backslash = _mm_set1_epi16('\\');
    const __m128i open = _mm_set1_epi16('{');
    const __m128i close = _mm_set1_epi16('}');
    const __m128i space = _mm_set1_epi16(' ');
    while (i < limit && available - i >= 8) {
        // Signed compares: everything from U+8000 on counts as below.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(chars + i));
        const __m128i printable = _mm_and_si128(_mm_cmpgt_epi16(v, below), _mm_cmplt_epi16(v, above));
        __m128i escaped =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, backslash), _mm_cmpeq_epi16(v, open)),
                         _mm_cmpeq_epi16(v, close));
        if constexpr (UpToSpace)
            escaped = _mm_or_si128(escaped, _mm_cmpeq_epi16(v, space));
        const int mask = _mm_movemask_epi8(_mm_andnot_si128(escaped, printable));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(v, v));
        if (mask != 0xFFFF)
            return std::min(i + std::countr_one(unsigned(mask)) / 2, limit);
        i += 8;
        out += 8;
    }
    if (i >= limit)
        return limit;
#endif
    for (; i < limit && isPlain(chars[i]) && !(UpToSpace && chars[i] == u' '); ++i)
        *out++ = char(chars[i]);
    return i;
}

// What is worked out once per format of the document, by its index.
template <typename T>
class ByFormatIndex {
public:
    const T *find(int index) const
    {
        return index >= 0 && std::size_t(index) < m_known.size() && m_known[std::size_t(index)]
                 ? &m_values[std::size_t(index)]
                 : nullptr;
    }
    const T &store(int index, T value)
    {
        const auto at = std::size_t(index);
        if (at >= m_known.size()) {
            m_known.resize(at + 1, 0);
            m_values.resize(at + 1);
        }
        m_known[at] = 1;
        m_values[at] = std::move(value);
        return m_values[at];
    }

private:
    std::vector<T> m_values;
    std::vector<unsigned char> m_known; // bytes: a bit vector costs more to ask than it saves
};

// What a paragraph's format asks for.
struct ParagraphState {
    int align = 0; // as AlignmentOf has it
    QTextList *list = nullptr;
};

// One entry of the font table written.
struct FontEntry {
    int number;
    int charset;
    QString name;
    SymbolFont symbol;
};

struct CellSpan {
    int row;
    int first;
    int last;
    int emptyBefore; // cells merged with the ones above them, before it in its row
};

struct CellEdge {
    int right; // its \cellx
    enum Merge : std::uint8_t { Alone, MergesDown, MergedUp } merge;
};
// A table the walk is in, with its cells listed on entering it.
struct TableLevel {
    QTextTable *table = nullptr;
    int row = -1;                 // the row whose definition was written
    std::vector<CellSpan> cells;  // in document order
    std::size_t cell = 0;         // the one the walk is in
    std::vector<CellEdge> edges;  // the \cellx, row by row
    std::vector<int> rowEdges;    // where each row's begin in edges, and the end
    std::vector<int> rowTrailing; // cells merged with the ones above, after a row's last own cell
};

class Writer {
public:
    Writer(const QTextDocument &document, int start, int end) : m_doc(document), m_start(start), m_end(end)
    {
        // The tables of the file this document was read from keep their
        // numbers: kept groups refer to them.
        const QTextFrameFormat root = document.rootFrame()->frameFormat();
        m_frames = document.rootFrame()->childFrames();
        m_hasFrames = !m_frames.isEmpty();
        for (const QString &entry : root.property(DocumentFonts).toStringList()) {
            const int number = entry.section(u' ', 0, 0).toInt();
            const int charset = entry.section(u' ', 1, 1).toInt();
            const QString name = entry.section(u' ', 2);
            m_fonts.push_back({number, charset, name, symbolFont(name, charset)});
            m_nextFont = std::max(m_nextFont, number + 1);
            if (!m_fontIndex.contains(name))
                m_fontIndex.insert(name, int(m_fonts.size() - 1));
        }
        const QStringList colors = root.property(DocumentColors).toStringList();
        for (qsizetype i = 1; i < colors.size(); ++i) {
            const QColor c = QColor::fromString(colors[i]);
            const QRgb rgb = c.isValid() ? c.rgb() | 0xFF000000u : 0; // 0: automatic
            m_colors.append(rgb);
            if (rgb && !m_colorIndex.contains(rgb))
                m_colorIndex.insert(rgb, int(m_colors.size()));
        }
        m_documentGroups = root.property(DocumentGroups).toByteArray();
        m_sectionFormat = root.property(SectionFormat).toByteArray();
        const int codePage = root.property(DocumentCodePage).toInt();
        if (codePage > 0 && codePage != 1252 && codePage != CodePage::Utf8 && CodePage::isKnown(codePage)) {
            // Kept groups hold bytes of that page; our own text then goes as \u.
            m_codePage = codePage;
            m_codePageBytes = false;
        }
        const QFont font = document.defaultFont();
        m_defaultFamily = font.family();
        m_defaultFont = fontNumber(m_defaultFamily);
    }

    QByteArray write()
    {
        // The body goes first, behind room for the header: the body finds the
        // fonts and colours that the header's tables list, and a document's
        // worth of bytes is not copied again to put the header before it.
        // Twice the characters holds most documents, markup and pictures
        // included, without growing; the pages never written cost nothing.
        const qsizetype chars = std::max(0, m_end - m_start);
        m_body.room(HeaderRoom + chars * 2 + 64);
        m_body.extend(HeaderRoom);
        body();
        m_body.put("}\n");
        listDefinitions();

        m_out = &m_head;
        m_head.put("{\\rtf1\\ansi\\ansicpg");
        m_head.putNumber(m_codePage);
        m_head.put("\\deff");
        m_head.putNumber(m_defaultFont);
        m_head.put("\\uc1\n{\\fonttbl");
        // Names are plain text: the last run's font, a symbol font perhaps,
        // says nothing about how they are written.
        const CharState bodyState = std::exchange(m_state, CharState());
        for (const FontEntry &font : m_fonts) {
            m_head.put("{\\f");
            m_head.putNumber(font.number);
            m_head.put("\\fnil\\fcharset");
            m_head.putNumber(font.charset);
            m_head.put(' ');
            QString name = font.name;
            name.remove(u';');
            m_lineLength = 0;
            m_unicodeOnly = font.charset > 1 || !m_codePageBytes;
            for (QChar c : std::as_const(name))
                character(c.unicode(), false);
            m_head.put(";}");
            m_needDelimiter = false;
        }
        m_unicodeOnly = false;
        m_state = bodyState;
        m_head.put("}\n{\\colortbl;");
        for (QRgb rgb : std::as_const(m_colors)) {
            if (!rgb) {
                m_head.put(';');
                continue;
            }
            m_head.put("\\red");
            m_head.putNumber(qRed(rgb));
            m_head.put("\\green");
            m_head.putNumber(qGreen(rgb));
            m_head.put("\\blue");
            m_head.putNumber(qBlue(rgb));
            m_head.put(';');
        }
        m_head.put("}\n");
        if (!m_documentGroups.isEmpty()) {
            m_head.put(m_documentGroups.constData(), m_documentGroups.size());
            m_head.put('\n');
        }
        if (!m_sectionFormat.isEmpty()) {
            m_head.put("\\sectd");
            m_head.put(m_sectionFormat.constData(), m_sectionFormat.size());
            m_head.put('\n');
        }

        const QByteArray head = m_head.take();
        QByteArray result = m_body.take();
        if (head.size() > HeaderRoom)
            return result.replace(0, HeaderRoom, head);
        const qsizetype gap = HeaderRoom - head.size();
        std::memcpy(result.data() + gap, head.constData(), std::size_t(head.size()));
        // Dropping bytes at the front only moves the start: nothing is copied.
        result.remove(0, gap);
        return result;
    }

private:
    int fontIndex(const QTextCharFormat &f)
    {
        const QString family = familyOf(f);
        if (family.isEmpty())
            return -1;
        return fontNumber(family);
    }

    int fontNumber(const QString &family)
    {
        const auto it = m_fontIndex.constFind(family);
        if (it != m_fontIndex.cend())
            return m_fonts[std::size_t(*it)].number;
        m_fonts.push_back({m_nextFont, 0, family, symbolFont(family, 0)});
        m_fontIndex.insert(family, int(m_fonts.size() - 1));
        return m_nextFont++;
    }

    static SymbolFont symbolFont(const QString &name, int charset)
    {
        return SymbolFontOf(reinterpret_cast<const char16_t *>(name.constData()), int(name.size()), charset);
    }

    const FontEntry *fontEntry(int number) const
    {
        if (number < 0)
            number = m_defaultFont;
        for (const FontEntry &font : m_fonts) {
            if (font.number == number)
                return &font;
        }
        return nullptr;
    }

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

    // Each paragraph of the range and each of its fragments that reaches
    // into it. Positions are counted along, as asking a fragment for its
    // position walks the document's tree. The text is taken a paragraph at
    // a time, as taking it a fragment at a time costs a string each; but a
    // paragraph of one fragment takes the fragment's, as taking a block's
    // looks the block up in the tree again.
    void body()
    {
        if (m_start < m_end) {
            QTextBlock block = m_doc.findBlock(m_start);
            int blockPosition = block.position();
            for (; block.isValid(); block = block.next()) {
                int position = blockPosition;
                if (position >= m_end)
                    break;
                blockPosition += block.length();
                if (!paragraph(block, position))
                    continue;
                QString text;
                int offset = 0;
                for (QTextBlock::iterator it = block.begin(); !it.atEnd();) {
                    const QTextFragment fragment = it.fragment();
                    ++it;
                    if (offset == 0)
                        text = it.atEnd() ? fragment.text() : block.text();
                    const int length = it.atEnd() ? int(text.size()) - offset : fragment.length();
                    if (position + length > m_start && position < m_end)
                        run(fragment, text, offset, length, position);
                    position += length;
                    offset += length;
                }
            }
        }
        endParagraph();
        while (m_table)
            leaveTable();
    }

    // Starts a paragraph; false when it is one the reader makes again.
    bool paragraph(const QTextBlock &block, int position)
    {
        endParagraph();
        if (m_hasFrames)
            tableAt(block, position);
        if (m_skipParagraph)
            return false;
        m_inParagraph = true;
        m_paragraphDepth = m_depth;
        controlWord("\\pard");
        if (m_table)
            controlWord("\\intbl");
        if (m_paragraphDepth > 1)
            controlWord("\\itap", m_paragraphDepth);
        static constexpr std::string_view align[] = {{}, "\\qr", "\\qc", "\\qj"};
        const ParagraphState &format = paragraphFor(block);
        if (format.align)
            controlWord(align[format.align]);
        if (format.list)
            listParagraph(*format.list);
        // The paragraph mark: only when it lies inside the range.
        const int mark = position + block.length() - 1;
        m_pendingPar = mark >= m_start && mark < m_end;
        return true;
    }

    // The paragraph state of a block's format, worked out once per format.
    const ParagraphState &paragraphFor(const QTextBlock &block)
    {
        const int index = block.blockFormatIndex();
        if (const ParagraphState *known = m_paragraphs.find(index))
            return *known;
        const QTextBlockFormat format = block.blockFormat();
        ParagraphState s;
        s.align = int(AlignmentOf(format.alignment()));
        if (format.objectIndex() >= 0)
            s.list = block.textList();
        return m_paragraphs.store(index, s);
    }

    // A list item: its list, its level, and for readers without lists the
    // number or bullet as text.
    void listParagraph(const QTextList &list)
    {
        auto it = m_lists.find(&list);
        if (it == m_lists.end()) {
            const QTextListFormat format = list.format();
            ListState s;
            s.number = format.hasProperty(ListNumber) ? format.intProperty(ListNumber) : -1;
            if (s.number < 0 || m_documentGroups.isEmpty()) {
                s.number = nextListNumber();
                m_madeLists.insert(&list, s.number);
            }
            s.level = std::clamp(format.indent() - 1, 0, 8);
            s.style = format.style();
            it = m_lists.insert(&list, s);
        }
        controlWord("\\ls", it->number);
        if (it->level)
            controlWord("\\ilvl", it->level);
        m_out->put('{');
        m_needDelimiter = false;
        controlWord("\\listtext");
        // Counted along: QTextList::itemText looks the paragraph up in the
        // whole list, item by item.
        const QString marker = itemText(it->style, ++it->items);
        for (QChar c : marker)
            character(c.unicode(), false);
        controlWord("\\tab");
        m_out->put('}');
        m_needDelimiter = false;
    }

    static QString itemText(QTextListFormat::Style style, int n)
    {
        switch (style) {
        case QTextListFormat::ListDisc: return QStringLiteral("\u2022");
        case QTextListFormat::ListCircle: return QStringLiteral("\u25e6");
        case QTextListFormat::ListSquare: return QStringLiteral("\u25aa");
        case QTextListFormat::ListStyleUndefined: return QString();
        case QTextListFormat::ListLowerAlpha:
        case QTextListFormat::ListUpperAlpha: {
            QString letters;
            for (int v = n; v > 0; v = (v - 1) / 26)
                letters.prepend(QChar(u'a' + (v - 1) % 26));
            return (style == QTextListFormat::ListUpperAlpha ? letters.toUpper() : letters) + u'.';
        }
        case QTextListFormat::ListLowerRoman:
        case QTextListFormat::ListUpperRoman: {
            static const std::pair<int, const char *> numerals[] = {
                {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
                {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
            QString roman;
            int v = std::min(n, 3999);
            for (const auto &[value, text] : numerals) {
                for (; v >= value; v -= value)
                    roman += QLatin1String(text);
            }
            return (style == QTextListFormat::ListUpperRoman ? roman.toUpper() : roman) + u'.';
        }
        default: return QString::number(n) + u'.';
        }
    }

    int nextListNumber()
    {
        if (m_nextList == 0) {
            // After every \ls of the kept override table.
            m_nextList = 1;
            static const QRegularExpression ls(QStringLiteral("\\\\ls(\\d+)"));
            for (const QRegularExpressionMatch &m : ls.globalMatch(QString::fromLatin1(m_documentGroups)))
                m_nextList = std::max(m_nextList, m.captured(1).toInt() + 1);
        }
        return m_nextList++;
    }

    // Definitions of the lists made here, in the kept tables when there are.
    void listDefinitions()
    {
        QByteArray lists;
        QByteArray overrides;
        std::vector<std::pair<int, const QTextList *>> made; // in \ls order: the output is deterministic
        for (auto it = m_madeLists.cbegin(); it != m_madeLists.cend(); ++it)
            made.emplace_back(it.value(), it.key());
        std::sort(made.begin(), made.end());
        for (const auto &[number, list] : made) {
            const QByteArray id = QByteArray::number(number + 7000);
            int nfc = 0;
            switch (list->format().style()) {
            case QTextListFormat::ListDisc:
            case QTextListFormat::ListCircle:
            case QTextListFormat::ListSquare: nfc = 23; break;
            case QTextListFormat::ListLowerAlpha: nfc = 4; break;
            case QTextListFormat::ListUpperAlpha: nfc = 3; break;
            case QTextListFormat::ListLowerRoman: nfc = 2; break;
            case QTextListFormat::ListUpperRoman: nfc = 1; break;
            case QTextListFormat::ListStyleUndefined: nfc = 255; break;
            default: break;
            }
            lists += "{\\list\\listtemplateid" + id;
            for (int level = 0; level < 9; ++level) {
                lists += "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\leveljc0\\levelstartat1";
                if (nfc == 23)
                    lists += "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
                else
                    lists += "{\\leveltext\\'02\\'0" + QByteArray::number(level) + ".;}{\\levelnumbers\\'01;}";
                lists += "\\fi-360\\li" + QByteArray::number(720 * (level + 1)) + "}";
            }
            lists += "\\listid" + id + "}\n";
            overrides += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + QByteArray::number(number) + "}\n";
        }
        if (lists.isEmpty())
            return;
        if (!insertIntoGroup(m_documentGroups, "listtable", lists))
            m_documentGroups += "{\\*\\listtable\n" + lists + "}\n";
        if (!insertIntoGroup(m_documentGroups, "listoverridetable", overrides))
            m_documentGroups += "{\\*\\listoverridetable\n" + overrides + "}\n";
    }

    // Puts `content` at the end of the kept group that `word` opens.
    static bool insertIntoGroup(QByteArray &groups, const char *word, const QByteArray &content)
    {
        const QByteArray key = QByteArray("\\") + word;
        qsizetype at = 0;
        while ((at = groups.indexOf(key, at)) >= 0) {
            at += key.size();
            if (at < groups.size() && std::isalpha((unsigned char)groups[at]))
                continue;
            int depth = 0;
            for (qsizetype i = at; i < groups.size(); ++i) {
                if (groups[i] == '\\') {
                    ++i;
                } else if (groups[i] == '{') {
                    ++depth;
                } else if (groups[i] == '}' && depth-- == 0) {
                    groups.insert(i, content);
                    return true;
                }
            }
            return false;
        }
        return false;
    }

    // Rows begin and end as the paragraphs step through a table's cells.
    void tableAt(const QTextBlock &block, int position)
    {
        // The document's frames in order: the paragraphs walk past them.
        while (nextFrame() && m_frame.last < position)
            ++m_nextFrame;
        bool nested = false;
        m_chain.clear();
        if (nextFrame() && m_frame.first <= position) {
            if (QTextTable *table = m_frame.table)
                m_chain.push_back(table);
            nested = m_frame.hasChildren && !m_chain.empty();
        }
        if (nested) {
            // The tables around the paragraph, the outermost first.
            m_chain.clear();
            for (QTextFrame *frame = QTextCursor(block).currentFrame(); frame; frame = frame->parentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(frame))
                    m_chain.insert(m_chain.begin(), table);
            }
        }
        m_endsCell = false;
        m_emptyLastInCell = false;
        m_skipParagraph = false;
        std::size_t same = 0;
        while (same < m_chain.size() && int(same) < m_depth && m_levels[same].table == m_chain[same])
            ++same;
        while (m_depth > int(same))
            leaveTable();
        // The cells follow each other as the paragraphs do: step on to the
        // one that holds this paragraph.
        if (m_depth > 0) {
            TableLevel &t = level();
            while (position > t.cells[t.cell].last && t.cell + 1 < t.cells.size()) {
                ++t.cell;
                enterCell();
            }
        }
        for (std::size_t i = same; i < m_chain.size(); ++i) {
            const int last = m_depth == 0 ? m_frame.last : m_chain[i]->lastPosition();
            if (!enterTable(m_chain[i], position, last))
                break;
        }
        if (m_depth == 0)
            return;
        const CellSpan &cell = level().cells[level().cell];
        const int length = block.length();
        m_endsCell = position + length - 1 == cell.last;
        // The reader takes a paragraph mark right before \cell for the end of
        // the cell: an empty last paragraph after others needs one of its own.
        m_emptyLastInCell = m_endsCell && length == 1 && position != cell.first;
        // A table at the start of a cell has an empty paragraph before it
        // that the reader makes again.
        m_skipParagraph = nested && length == 1 && position == cell.first && position < cell.last
            && QTextCursor(block.next()).currentTable() != m_table;
    }

    // Where the next frame of the root lies, false past the last. Asked as
    // the paragraphs reach it: a frame's position walks the document's tree,
    // and that walk is cheap only near the paragraphs walked.
    bool nextFrame()
    {
        if (m_nextFrame >= m_frames.size())
            return false;
        if (m_frameAsked != m_nextFrame) {
            QTextFrame *frame = m_frames.at(m_nextFrame);
            m_frame = {frame->firstPosition(), frame->lastPosition(), qobject_cast<QTextTable *>(frame),
                       !frame->childFrames().isEmpty()};
            m_frameAsked = m_nextFrame;
        }
        return true;
    }

    TableLevel &level() { return m_levels[std::size_t(m_depth) - 1]; }

    // Into a table, in the table walked so far or after it; false when it
    // has no cell to write.
    bool enterTable(QTextTable *table, int position, int tableLast)
    {
        if (std::size_t(m_depth) == m_levels.size())
            m_levels.emplace_back();
        TableLevel &t = m_levels[std::size_t(m_depth)];
        t.table = table;
        t.row = -1;
        listCells(t, tableLast);
        if (t.cells.empty())
            return false;
        // Where the walk enters the table (a range may start inside it).
        const auto after = std::upper_bound(t.cells.cbegin(), t.cells.cend(), position,
                                            [](int p, const CellSpan &cell) { return p < cell.first; });
        t.cell = after == t.cells.cbegin() ? 0 : std::size_t(after - t.cells.cbegin() - 1);
        ++m_depth;
        m_table = table;
        enterCell();
        return true;
    }

    void leaveTable()
    {
        TableLevel &t = level();
        endRowWithEmptyCells();
        // Rows after the last cell that hold only cells merged from above.
        if (t.cell + 1 == t.cells.size()) {
            for (int r = t.row + 1; r < int(t.rowTrailing.size()); ++r)
                rowOfEmptyCells(r);
        }
        --m_depth;
        m_table = m_depth > 0 ? level().table : nullptr;
    }

    // The cells of the table entered, in document order, and where each
    // row's cells end. Each cell ends where the next begins: a cell asked
    // for its end searches the whole table.
    void listCells(TableLevel &t, int tableLast)
    {
        t.cells.clear();
        t.edges.clear();
        t.rowEdges.clear();
        t.rowTrailing.clear();
        const QTextTable &table = *t.table;
        const int rows = table.rows();
        const int columns = table.columns();
        const int width = std::max(1, 9360 / std::max(1, columns));
        for (int r = 0; r < rows; ++r) {
            t.rowEdges.push_back(int(t.edges.size()));
            int left = 0;
            int emptyCells = 0;
            // A cell spanning columns is one step; one that the cell above
            // spans gets a place of its own: readers want an empty cell there.
            for (int c = 0, span = 1; c < columns; c += span) {
                const QTextTableCell cell = table.cellAt(r, c);
                const bool mergedUp = r > 0 && table.cellAt(r - 1, c) == cell;
                if (mergedUp) {
                    ++emptyCells;
                } else {
                    t.cells.push_back({r, cell.firstPosition(), 0, emptyCells});
                    emptyCells = 0;
                }
                span = 1;
                while (c + span < columns && table.cellAt(r, c + span) == cell)
                    ++span;
                int right = cellRight(cell);
                if (right <= left)
                    right = std::max(left + 1, width * (c + span));
                const bool mergesDown = !mergedUp && r + 1 < rows && table.cellAt(r + 1, c) == cell;
                t.edges.push_back({right, mergedUp ? CellEdge::MergedUp : mergesDown ? CellEdge::MergesDown : CellEdge::Alone});
                left = right;
            }
            t.rowTrailing.push_back(emptyCells);
        }
        t.rowEdges.push_back(int(t.edges.size()));
        std::sort(t.cells.begin(), t.cells.end(),
                  [](const CellSpan &a, const CellSpan &b) { return a.first < b.first; });
        for (std::size_t k = 0; k < t.cells.size(); ++k)
            t.cells[k].last = k + 1 < t.cells.size() ? t.cells[k + 1].first - 1 : tableLast;
    }

    void enterCell()
    {
        TableLevel &t = level();
        const CellSpan &cell = t.cells[t.cell];
        if (cell.row != t.row) {
            if (t.row >= 0) {
                const int from = t.row + 1;
                endRowWithEmptyCells();
                for (int r = from; r < cell.row; ++r)
                    rowOfEmptyCells(r);
            }
            t.row = cell.row;
            startRow(cell.row);
        }
        emptyCells(cell.emptyBefore);
    }

    // The cells that the ones above span, written empty.
    void emptyCells(int count)
    {
        for (int k = 0; k < count; ++k) {
            controlWord("\\pard");
            controlWord("\\intbl");
            if (m_depth > 1)
                controlWord("\\itap", m_depth);
            controlWord(m_depth > 1 ? "\\nestcell"sv : "\\cell"sv);
            newline();
        }
    }

    void rowOfEmptyCells(int row)
    {
        level().row = row;
        startRow(row);
        endRowWithEmptyCells();
    }

    void endRowWithEmptyCells()
    {
        emptyCells(level().rowTrailing[std::size_t(level().row)]);
        endRow();
    }

    // A table in a cell defines its rows at their ends.
    void startRow(int row)
    {
        if (m_depth == 1) {
            rowDefinition(row);
            newline();
        }
    }

    // The row's definition: where each of its cells ends.
    void rowDefinition(int row)
    {
        const TableLevel &t = level();
        controlWord("\\trowd");
        controlWord("\\trgaph", 108);
        for (int k = t.rowEdges[std::size_t(row)]; k < t.rowEdges[std::size_t(row) + 1]; ++k) {
            const CellEdge &edge = t.edges[std::size_t(k)];
            if (edge.merge == CellEdge::MergedUp)
                controlWord("\\clvmrg");
            else if (edge.merge == CellEdge::MergesDown)
                controlWord("\\clvmgf");
            controlWord("\\cellx", edge.right);
        }
    }

    // The right edge a cell was read with, by its format: asking a cell for
    // its format builds a copy, the document's list of formats shares its own.
    int cellRight(const QTextTableCell &cell)
    {
        const int index = cell.tableCellFormatIndex();
        if (const int *known = m_cellRights.find(index))
            return *known;
        if (m_allFormats.isEmpty())
            m_allFormats = m_doc.allFormats();
        if (index < 0 || index >= m_allFormats.size())
            return cell.format().intProperty(CellRight);
        return m_cellRights.store(index, m_allFormats.at(index).intProperty(CellRight));
    }

    void endRow()
    {
        if (m_depth == 1) {
            controlWord("\\row");
        } else {
            // Older readers show the cells of a table in a cell as paragraphs.
            m_out->put("{\\*\\nesttableprops");
            m_lineLength += 16;
            m_needDelimiter = false;
            rowDefinition(level().row);
            controlWord("\\nestrow");
            m_out->put("}{\\nonesttables\\par}");
            m_lineLength += 18;
            m_needDelimiter = false;
        }
        newline();
    }

    // A field around the runs that are its result; the formatting inside it
    // ends with it.
    void openField(const QByteArray &instruction, bool nested)
    {
        m_out->put("{\\field");
        m_out->put(instruction.constData(), instruction.size());
        m_out->put("{\\fldrslt ");
        m_lineLength += int(instruction.size()) + 16;
        m_needDelimiter = false;
        m_field = instruction;
        m_fieldNested = nested;
        m_stateOutsideField = m_state;
    }

    void closeField()
    {
        if (m_field.isEmpty())
            return;
        m_out->put(m_fieldNested ? "}}}}" : "}}");
        m_lineLength += 4;
        m_needDelimiter = false;
        m_field.clear();
        m_state = m_stateOutsideField;
    }

    void keptGroup(const QByteArray &rtf)
    {
        m_out->put(rtf.constData(), rtf.size());
        const qsizetype lastLine = rtf.lastIndexOf('\n');
        m_lineLength = lastLine < 0 ? m_lineLength + int(rtf.size()) : int(rtf.size() - lastLine - 1);
        m_needDelimiter = false;
    }

    void endParagraph()
    {
        closeField();
        if (!m_inParagraph)
            return;
        m_inParagraph = false;
        if (m_pendingPar) {
            if (m_emptyLastInCell)
                controlWord("\\par");
            controlWord(!m_endsCell ? "\\par"sv : m_paragraphDepth > 1 ? "\\nestcell"sv : "\\cell"sv);
            newline();
        }
    }

    // The character state of a format, worked out once per format: fonts
    // and colours get their table numbers on first sight.
    const RunFormat &formatFor(const QTextFragment &fragment)
    {
        const int index = fragment.charFormatIndex();
        if (const RunFormat *known = m_formats.find(index))
            return *known;
        const QTextCharFormat f = fragment.charFormat();
        RunFormat run;
        CharState &s = run.state;
        s.font = fontIndex(f);
        s.halfPoints = f.hasProperty(QTextFormat::FontPointSize) ? halfPoints(f.fontPointSize()) : 0;
        s.fg = colorIndex(f, QTextFormat::ForegroundBrush);
        s.bg = colorIndex(f, QTextFormat::BackgroundBrush);
        s.bold = IsBold(f);
        s.italic = IsItalic(f);
        s.underline = IsUnderlined(f);
        s.object = f.isImageFormat() || f.objectType() != QTextFormat::NoObject;
        const FontEntry *font = fontEntry(s.font);
        // Fonts of a character set other than ANSI take no code-page bytes.
        s.unicodeOnly = !m_codePageBytes || (font && font->charset > 1);
        s.symbol = font ? font->symbol : SymbolFont::None;
        if (s.object)
            run.kept = KeptRtfOf(f);
        run.field = fieldOf(f, run.nestedField);
        if (index < 0) {
            m_scratch = std::move(run);
            return m_scratch;
        }
        return m_formats.store(index, std::move(run));
    }

    // The fragment of `length` characters at `position`, whose text starts at
    // `offset` in its paragraph's.
    void run(const QTextFragment &fragment, const QString &paragraphText, int offset, int length, int position)
    {
        const RunFormat &format = formatFor(fragment);
        if ((!format.field.isEmpty() || !m_field.isEmpty()) && format.field != m_field) {
            closeField();
            if (!format.field.isEmpty())
                openField(format.field, format.nestedField);
        }
        const CharState &s = format.state;
        if ((s.font < 0 && m_state.font >= 0) || (s.halfPoints == 0 && m_state.halfPoints != 0)) {
            controlWord("\\plain");
            m_state = CharState();
        }
        if (s.font != m_state.font)
            controlWord("\\f", s.font);
        if (s.halfPoints != m_state.halfPoints)
            controlWord("\\fs", s.halfPoints);
        if (s.fg != m_state.fg)
            controlWord("\\cf", s.fg);
        if (s.bg != m_state.bg)
            controlWord("\\highlight", s.bg);
        if (s.bold != m_state.bold)
            controlWord(s.bold ? "\\b"sv : "\\b0"sv);
        if (s.italic != m_state.italic)
            controlWord(s.italic ? "\\i"sv : "\\i0"sv);
        if (s.underline != m_state.underline)
            controlWord(s.underline ? "\\ul"sv : "\\ulnone"sv);
        m_state = s;
        m_objectRun = s.object;
        if (s.object)
            m_kept = format.kept;

        const int from = std::max(position, m_start) - position;
        const int to = std::min(position + length, m_end) - position;
        // The paragraph's text from the fragment on, which copyPlain may read.
        const char16_t *chars = reinterpret_cast<const char16_t *>(paragraphText.constData()) + offset;
        const int available = int(paragraphText.size()) - offset;
        int i = from;
        // In Symbol and Wingdings a plain letter is read as a symbol.
        const bool lettersAreSymbols = s.symbol == SymbolFont::Symbol || s.symbol == SymbolFont::Wingdings;
        while (i < to) {
            if (!isPlain(chars[i]) || lettersAreSymbols) {
                character(chars[i], true);
                ++i;
                continue;
            }
            // Plain ASCII goes out in one piece, up to where the line breaks:
            // before a space once the line is long, anywhere once too long.
            if (m_needDelimiter) {
                m_out->put(' ');
                ++m_lineLength;
                m_needDelimiter = false;
            }
            if (m_lineLength >= HardLineLength || (m_lineLength >= SoftLineLength && chars[i] == u' ')) {
                newline();
                continue;
            }
            const int limit = std::min(to, i + (HardLineLength - m_lineLength));
            const int soft = std::min(limit, i + std::max(0, SoftLineLength - m_lineLength));
            char *out = m_out->room(limit - i + 8);
            int j = copyPlain(chars, i, soft, available, out);
            if (j == soft) // past the soft end the line runs on to the next space
                j = copyPlain<true>(chars, j, limit, available, out + (j - i));
            m_out->advance(j - i);
            m_lineLength += j - i;
            i = j;
        }
    }

    void controlWord(std::string_view word, int parameter = INT_MIN)
    {
        if (m_lineLength >= HardLineLength)
            newline();
        char *at = m_out->room(qsizetype(word.size()) + 11);
        std::memcpy(at, word.data(), word.size());
        char *end = at + word.size();
        if (parameter != INT_MIN)
            end = std::to_chars(end, end + 11, parameter).ptr;
        m_out->advance(end - at);
        m_lineLength += int(end - at);
        m_needDelimiter = true;
    }

    void newline()
    {
        if (m_needDelimiter)
            m_out->put(' ');
        m_out->put('\n');
        m_lineLength = 0;
        m_needDelimiter = false;
    }

    void literal(char c)
    {
        if (m_needDelimiter) {
            m_out->put(' ');
            ++m_lineLength;
            m_needDelimiter = false;
        }
        m_out->put(c);
        ++m_lineLength;
    }

    void symbol(const char *s, int length)
    {
        m_out->put(s, length);
        m_lineLength += length;
        m_needDelimiter = false;
    }

    void hexByte(int b)
    {
        static const char digits[] = "0123456789abcdef";
        const char s[4] = {'\\', '\'', digits[b >> 4], digits[b & 15]};
        symbol(s, 4);
    }

    void character(char16_t c, bool breakLines)
    {
        if (breakLines && (m_lineLength >= HardLineLength || (m_lineLength >= SoftLineLength && c == u' ')))
            newline();
        if (c >= 0x20 && c < 0x7F && m_state.symbol != SymbolFont::None) {
            const char16_t shown = SymbolCharacter(m_state.symbol, (unsigned char)c);
            if (shown && shown != c) {
                unicodeEscape(c); // the letter itself, not the symbol its byte draws
                return;
            }
        }
        if (c >= 0x20 && c < 0x7F) {
            switch (c) {
            case u'\\': symbol("\\\\", 2); break;
            case u'{': symbol("\\{", 2); break;
            case u'}': symbol("\\}", 2); break;
            default: literal(char(c)); break;
            }
            return;
        }
        switch (c) {
        case u'\t': controlWord("\\tab"); return;
        case 0x2028: controlWord("\\line"); return;
        case 0x00A0: symbol("\\~", 2); return;
        case 0x00AD: symbol("\\-", 2); return;
        case 0x2011: symbol("\\_", 2); return;
        case 0xFFFC:
            if (m_objectRun) {
                if (!m_kept.isEmpty())
                    keptGroup(m_kept);
                return; // objects made here (pictures) are not written
            }
            break; // a character of the text like any other
        case 0xFDD0:
        case 0xFDD1:
        case u'\r':
        case u'\n': return;
        default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            hexByte(c);
            return;
        }
        if (m_state.symbol != SymbolFont::None && !m_unicodeOnly) {
            const int b = SymbolByte(m_state.symbol, c);
            if (b >= 0x20 && b < 0x7F && isPlain(char16_t(b))) {
                literal(char(b));
                return;
            }
            if (b >= 0x20) {
                hexByte(b);
                return;
            }
            // A byte of the code page would read back as the symbol it draws.
            unicodeEscape(c);
            return;
        }
        const int b = m_state.unicodeOnly || m_unicodeOnly ? -1 : cp1252Byte(c);
        if (b >= 0) {
            hexByte(b);
            return;
        }
        unicodeEscape(c);
    }

    void unicodeEscape(char16_t c)
    {
        char *at = m_out->room(9); // \u-32768?
        at[0] = '\\';
        at[1] = 'u';
        char *end = std::to_chars(at + 2, at + 8, std::int16_t(c)).ptr;
        *end++ = '?';
        m_out->advance(end - at);
        m_lineLength += int(end - at);
        m_needDelimiter = false;
    }

    const QTextDocument &m_doc;
    const int m_start;
    const int m_end;
    ByteSink m_body;
    ByteSink m_head;
    ByteSink *m_out = &m_body;
    QString m_defaultFamily;
    int m_defaultFont = 0;
    int m_nextFont = 0;
    std::vector<FontEntry> m_fonts;
    QHash<QString, int> m_fontIndex; // family: its entry in m_fonts
    QByteArray m_documentGroups;
    int m_codePage = 1252;
    bool m_codePageBytes = true; // characters of Windows-1252 may go as \'hh
    bool m_unicodeOnly = false;
    QByteArray m_field;
    QByteArray m_sectionFormat;
    bool m_fieldNested = false;
    CharState m_stateOutsideField;
    bool m_hasFrames = false;
    struct FrameSpan {
        int first;
        int last;
        QTextTable *table; // null for other frames
        bool hasChildren;  // tables in its cells
    };
    std::vector<QTextTable *> m_chain; // the tables around a paragraph
    int m_paragraphDepth = 0;          // of the paragraph being written: 1 in a table, 2 in one in a cell...
    bool m_skipParagraph = false;
    QList<QTextFrame *> m_frames; // the root frame's, in document order
    qsizetype m_nextFrame = 0;
    qsizetype m_frameAsked = -1;
    FrameSpan m_frame{};          // where m_frames[m_nextFrame] lies
    QHash<const QTextList *, int> m_madeLists; // lists made here: their \ls
    struct ListState {
        int number = 0; // its \ls
        int level = 0;
        QTextListFormat::Style style = QTextListFormat::ListStyleUndefined;
        int items = 0; // written so far
    };
    QHash<const QTextList *, ListState> m_lists;
    ByFormatIndex<ParagraphState> m_paragraphs;
    int m_nextList = 0;
    std::vector<TableLevel> m_levels; // the outermost first; kept past m_depth to reuse their lists
    int m_depth = 0;                  // tables the walk is in: 1 in a table, 2 in one in a cell...
    QTextTable *m_table = nullptr;    // the innermost of them
    ByFormatIndex<int> m_cellRights; // a cell format's \cellx
    QList<QTextFormat> m_allFormats; // the document's, by index, once a table asks
    bool m_endsCell = false; // the paragraph is the last of its cell
    bool m_emptyLastInCell = false;
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    CharState m_state;
    RunFormat m_scratch;
    QByteArray m_kept; // what the object run being written carries
    ByFormatIndex<RunFormat> m_formats;
    int m_lineLength = 0;
    bool m_needDelimiter = false;
    bool m_inParagraph = false;
    bool m_pendingPar = false;
    bool m_objectRun = false;
};

} // namespace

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
