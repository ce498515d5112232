#include "documents/rtf/RtfReader.h"

#include "documents/CharAttributes.h"
#include "documents/rtf/CodePage.h"
#include "documents/rtf/RtfKept.h"
#include "documents/rtf/SymbolFonts.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QTextFrame>
#include <QTextFrameFormat>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <QStringDecoder>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plinder::rtf {
namespace {

// What a group's text is for.
enum class Dest : std::uint8_t {
    Body,       // document text
    Skip,       // nothing in it is text (pictures, headers, font data...)
    Container,  // no text of its own, but a result group inside it is body text
    FontTable,
    ColorTable,
};

enum class Kw : std::uint8_t {
    DestSkip, DestKeep, DestKeepDocument, DestFontTable, DestColorTable, DestContainer, DestField, DestFieldInst,
    DestResult, DestInherit, DestListText, Upr, KeepWord, ListOverride, ListLevel,
    Bold, Italic, Underline, UnderlineNone, Hidden, Plain, Pard, Font, FontSize, Foreground, Background,
    AlignLeft, AlignRight, AlignCenter, AlignJustify, InTable,
    Par, Line, Tab, Cell, Row, NestCell, NestRow, RowDefaults, CellRight, Char, Ignore,
    Unicode, UnicodeSkip, Bin, AnsiCpg, Ansi, Mac, Pc, Pca, DefFont, FontCharset, FontCpg, Red, Green, Blue,
};

struct KwInfo {
    Kw kind;
    char16_t ch = 0;
};

const std::unordered_map<std::string_view, KwInfo> &keywords()
{
    static const std::unordered_map<std::string_view, KwInfo> table = [] {
        std::unordered_map<std::string_view, KwInfo> t;
        // Groups tied to a place in the text: kept there, as they are.
        for (const char *w : {"pict", "header", "headerl", "headerr", "headerf", "footer", "footerl", "footerr",
                              "footerf", "footnote", "annotation", "atnid", "atnauthor", "atndate", "atnicn",
                              "atnref", "atnparent", "atrfstart", "atrfend", "nonshppict", "shppict", "object",
                              "shp", "xe", "tc", "tcn", "txe", "rxe", "bkmkstart", "bkmkend", "do", "pn",
                              "formfield", "oldcprops", "oldpprops", "oldsprops", "oldtprops"})
            t.emplace(w, KwInfo{Kw::DestKeep});
        // Groups of the whole document: kept in their order.
        for (const char *w : {"stylesheet", "info", "listtable", "listoverridetable", "revtbl", "rsidtbl",
                              "pgdsctbl", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc", "aftncn",
                              "template", "docvar", "filetbl", "themedata", "colorschememapping", "latentstyles",
                              "datastore", "xmlnstbl", "generator", "userprops", "background", "protusertbl",
                              "wgrffmtfilter", "defchp", "defpap", "pgptbl", "passwordhash", "mmathPr"})
            t.emplace(w, KwInfo{Kw::DestKeepDocument});
        // Destinations that hold no body text, whether or not a writer marks them with \*.
        for (const char *w : {"list", "listoverride", "listlevel", "listname", "leveltext", "levelnumbers",
                              "listpicture", "pgdsc", "pnseclvl", "pntxta", "pntxtb", "nonesttables",
                              "nesttableprops", "mmath", "fname", "falt", "panose", "fontemb", "fontfile",
                              "blipuid", "picprop", "sp", "sn", "sv", "expandedcolortbl", "datafield", "private",
                              "comment", "keywords", "title", "subject", "author", "operator", "company",
                              "manager", "category", "doccomm", "hlinkbase", "creatim", "revtim", "printim",
                              "buptim", "mhtmltag", "htmltag", "factoidname", "xmlopen", "xmlclose", "ftnalt",
                              "tblstylename", "shprslt", "objdata", "objclass", "objname", "objalias", "objsect",
                              "objtopic", "objitem"})
            t.emplace(w, KwInfo{Kw::DestSkip});
        t.emplace("fonttbl", KwInfo{Kw::DestFontTable});
        t.emplace("colortbl", KwInfo{Kw::DestColorTable});
        t.emplace("shpinst", KwInfo{Kw::DestContainer});
        t.emplace("field", KwInfo{Kw::DestField});
        t.emplace("fldinst", KwInfo{Kw::DestFieldInst});
        for (const char *w : {"fldrslt", "shptxt", "result"})
            t.emplace(w, KwInfo{Kw::DestResult});
        t.emplace("listtext", KwInfo{Kw::DestListText});
        for (const char *w : {"ud", "pntext"})
            t.emplace(w, KwInfo{Kw::DestInherit});
        t.emplace("upr", KwInfo{Kw::Upr});

        t.emplace("b", KwInfo{Kw::Bold});
        t.emplace("i", KwInfo{Kw::Italic});
        for (const char *w : {"ul", "uld", "uldb", "uldash", "uldashd", "uldashdd", "ulhwave", "ulldash", "ulth",
                              "ulthd", "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw",
                              "ulwave", "uldbwave", "ulhair"})
            t.emplace(w, KwInfo{Kw::Underline});
        t.emplace("ulnone", KwInfo{Kw::UnderlineNone});
        t.emplace("v", KwInfo{Kw::Hidden});
        t.emplace("plain", KwInfo{Kw::Plain});
        t.emplace("pard", KwInfo{Kw::Pard});
        t.emplace("f", KwInfo{Kw::Font});
        t.emplace("fs", KwInfo{Kw::FontSize});
        t.emplace("cf", KwInfo{Kw::Foreground});
        for (const char *w : {"cb", "highlight", "chcbpat"})
            t.emplace(w, KwInfo{Kw::Background});
        t.emplace("ql", KwInfo{Kw::AlignLeft});
        t.emplace("qr", KwInfo{Kw::AlignRight});
        t.emplace("qc", KwInfo{Kw::AlignCenter});
        t.emplace("qj", KwInfo{Kw::AlignJustify});
        t.emplace("qd", KwInfo{Kw::AlignJustify});
        t.emplace("intbl", KwInfo{Kw::InTable});
        t.emplace("par", KwInfo{Kw::Par});
        t.emplace("sect", KwInfo{Kw::Par});
        t.emplace("line", KwInfo{Kw::Line});
        t.emplace("tab", KwInfo{Kw::Tab});
        t.emplace("cell", KwInfo{Kw::Cell});
        t.emplace("nestcell", KwInfo{Kw::NestCell});
        t.emplace("nestrow", KwInfo{Kw::NestRow});
        t.emplace("row", KwInfo{Kw::Row});
        t.emplace("trowd", KwInfo{Kw::RowDefaults});
        t.emplace("cellx", KwInfo{Kw::CellRight});
        t.emplace("ls", KwInfo{Kw::ListOverride});
        t.emplace("ilvl", KwInfo{Kw::ListLevel});
        const std::pair<const char *, char16_t> chars[] = {
            {"emdash", 0x2014}, {"endash", 0x2013}, {"emspace", 0x2003}, {"enspace", 0x2002},
            {"qmspace", 0x2005}, {"bullet", 0x2022}, {"lquote", 0x2018}, {"rquote", 0x2019},
            {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"zwj", 0x200D}, {"zwnj", 0x200C},
            {"ltrmark", 0x200E}, {"rtlmark", 0x200F}, {"zwbo", 0x200B}};
        for (const auto &[w, c] : chars)
            t.emplace(w, KwInfo{Kw::Char, c});
        // Known words that carry nothing we show: listed so that "\*" before
        // them does not drop their group.
        // Marks of a note or comment: kept where they are.
        t.emplace("chftn", KwInfo{Kw::KeepWord, u'f'});
        t.emplace("chatn", KwInfo{Kw::KeepWord, u'a'});
        for (const char *w : {"rtf", "page", "column", "chpgn", "chdate", "chtime", "sectnum",
                              "htmlrtf", "cs", "s", "ds", "ts", "deleted", "sectd", "lang",
                              "langfe", "loch", "hich", "dbch", "af", "insrsid", "charrsid", "rtlch", "ltrch",
                              "fcs", "strike", "super", "sub", "nosupersub", "up", "dn", "scaps", "caps",
                              "additive", "fromhtml", "fromtext", "cocoartf", "ulc", "itap", "ltrpar", "rtlpar"})
            t.emplace(w, KwInfo{Kw::Ignore});
        t.emplace("u", KwInfo{Kw::Unicode});
        t.emplace("uc", KwInfo{Kw::UnicodeSkip});
        t.emplace("bin", KwInfo{Kw::Bin});
        t.emplace("ansicpg", KwInfo{Kw::AnsiCpg});
        t.emplace("ansi", KwInfo{Kw::Ansi});
        t.emplace("mac", KwInfo{Kw::Mac});
        t.emplace("pc", KwInfo{Kw::Pc});
        t.emplace("pca", KwInfo{Kw::Pca});
        t.emplace("deff", KwInfo{Kw::DefFont});
        t.emplace("fcharset", KwInfo{Kw::FontCharset});
        t.emplace("cpg", KwInfo{Kw::FontCpg});
        t.emplace("red", KwInfo{Kw::Red});
        t.emplace("green", KwInfo{Kw::Green});
        t.emplace("blue", KwInfo{Kw::Blue});
        return t;
    }();
    return table;
}

const KwInfo *lookup(std::string_view word)
{
    const auto &t = keywords();
    const auto it = t.find(word);
    return it == t.end() ? nullptr : &it->second;
}

bool isAlpha(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}
int hexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Plain ASCII text that needs no decoding: everything printable but the
// three RTF specials.
struct TextTable {
    bool plain[256] = {};
    constexpr TextTable()
    {
        for (int c = 0x20; c < 0x7F; ++c)
            plain[c] = c != '\\' && c != '{' && c != '}';
    }
};
constexpr TextTable textTable;

// What a run's character format is made of: whole table indexes, so that
// fonts and colours far down long tables keep their own formats.
struct FormatKey {
    std::int32_t dense = -2; // index into the font families; -1: the default font; -2: no key yet
    std::uint32_t fg = 0;
    std::uint32_t bg = 0;
    std::uint16_t size = 0;
    std::uint8_t flags = 0; // bold 1, italic 2, underline 4
    std::int32_t field = -1; // the field whose result the run is; -1: none
    bool operator==(const FormatKey &) const = default;
};

struct FormatKeyHash {
    std::size_t operator()(const FormatKey &k) const
    {
        const std::uint64_t a = std::uint64_t(std::uint32_t(k.dense)) << 32 | k.fg;
        const std::uint64_t b = std::uint64_t(k.bg) << 24 | std::uint64_t(k.size) << 8 | k.flags
            | std::uint64_t(std::uint32_t(k.field)) << 40;
        return std::hash<std::uint64_t>()(a * 0x9E3779B97F4A7C15ULL ^ b);
    }
};

constexpr std::size_t MaxDepth = 1'000'000; // deeper groups share the innermost state
constexpr std::size_t MaxColumns = 63;       // as many as Word makes; more cells join the last one
constexpr int MaxMerges = 2000;              // each merge walks the whole table
constexpr char16_t Replacement = 0xFFFD;

class Reader {
public:
    // Thrown when the text would grow past the limit.
    struct TextTooLong {};

    Reader(QTextDocument &document, bool keepFinalParagraph, qsizetype maxText)
        : m_document(document), m_cursor(&document), m_keepFinalParagraph(keepFinalParagraph), m_maxText(maxText)
    {
        // Left is no alignment at all: the default every peer reads as left.
        for (const ParagraphAlignment a :
             {ParagraphAlignment::Right, ParagraphAlignment::Center, ParagraphAlignment::Justify})
            m_blockFormats[int(a)].setAlignment(QtAlignment(a));
        m_stack.reserve(64);
        m_stack.emplace_back();
        m_run.reserve(4096);
    }

    void read(const char *begin, const char *end)
    {
        m_p = reinterpret_cast<const unsigned char *>(begin);
        m_end = reinterpret_cast<const unsigned char *>(end);
        // One edit block for the whole build: the cursor then skips its
        // per-insert layout work, and the document reports one change.
        struct EditBlock {
            QTextCursor cursor; // a copy: m_cursor moves into tables being built
            explicit EditBlock(const QTextCursor &c) : cursor(c) { cursor.beginEditBlock(); }
            ~EditBlock() { cursor.endEditBlock(); }
        } editBlock(m_cursor);
        while (m_p < m_end) {
            if (m_stack.back().dest == Dest::Skip) {
                skipGroup();
                if (m_p >= m_end)
                    break;
            }
            switch (*m_p) {
            case '{': ++m_p; openGroup(); break;
            case '}': ++m_p; closeGroup(); break;
            case '\\': ++m_p; control(); break;
            case '\r':
            case '\n': ++m_p; break;
            default: text(); break;
            }
        }
        finish();
    }

private:
    // What becomes of a group's bytes when it closes.
    enum class Keep : std::uint8_t { None, Place, Document, FieldInstruction };

    struct Props {
        std::int32_t font = -1; // RTF font number; -1: none chosen, \deff decodes
        std::uint16_t size = 0; // half-points; 0 is unset
        std::uint32_t fg = 0;   // colour table index; 0 is automatic
        std::uint32_t bg = 0;
        bool bold = false, italic = false, underline = false, hidden = false;
    };
    struct State {
        Props props;
        Dest dest = Dest::Body;
        std::uint8_t align = 0; // a ParagraphAlignment
        std::uint8_t uc = 1;
        bool inTable = false;
        bool uprPending = false;
        Keep keep = Keep::None;
        std::uint8_t listLevel = 0;     // \ilvl
        std::int32_t list = 0;          // \ls; 0: no list
        std::int32_t field = -1;        // the field whose result this group is part of
        const unsigned char *groupStart = nullptr; // its opening brace
        qsizetype openMark = 0;         // the text built when it opened
        qsizetype hiddenMark = 0;       // the hidden text gathered when it opened
        std::uint64_t markCount = 0;    // the paragraph and cell marks read when it opened
        bool isField = false;
    };
    struct Font {
        QString family;
        int codePage = 0; // 0: the document's
        int dense = 0;    // index into m_families
        int charset = 0;
        SymbolFont symbol = SymbolFont::None;
    };
    struct FontDef {
        bool open = false;
        int number = 0;
        int charset = -1;
        int cpg = -1;
        QString name;
    };

    // ---- groups -------------------------------------------------------

    void openGroup()
    {
        m_skipChars = 0;
        if (m_rootClosed)
            m_markupAfterRoot = true;
        if (m_stack.size() >= MaxDepth) {
            ++m_overflow;
            m_lastWasOpen = true;
            return;
        }
        State &parent = m_stack.back();
        const bool skipChild = parent.uprPending;
        parent.uprPending = false;
        m_stack.push_back(m_stack.back());
        State &child = m_stack.back();
        child.keep = Keep::None;
        child.isField = false;
        child.openMark = builtText();
        child.hiddenMark = m_hidden.size();
        child.markCount = m_marks;
        child.groupStart = m_p - 1;
        if (skipChild)
            m_stack.back().dest = Dest::Skip; // \upr: the ANSI twin of the \ud group
        m_lastWasOpen = true;
        m_starPending = false;
    }

    void closeGroup()
    {
        m_skipChars = 0;
        m_starPending = false;
        m_lastWasOpen = false;
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_stack.size() > 1) {
            if (m_stack.back().dest == Dest::FontTable)
                commitFont();
            const State closing = m_stack.back();
            m_stack.pop_back();
            if (closing.keep != Keep::None || closing.isField)
                keepGroup(closing);
            if (m_stack.size() > 1)
                return;
        }
        // The root group has closed, or one brace too many: keep reading as
        // word processors do, but take bare text after it for garbage.
        flushPending();
        m_rootClosed = true;
        m_markupAfterRoot = false;
    }

    // A kept group has closed (m_p is past its brace): its bytes go where
    // they belong.
    void keepGroup(const State &closing)
    {
        if (!closing.groupStart)
            return;
        const QByteArrayView bytes(closing.groupStart, m_p - closing.groupStart);
        State &parent = m_stack.back();
        switch (closing.keep) {
        case Keep::Place:
            if (parent.dest == Dest::Body)
                insertKept(sevenBit(bytes));
            break;
        case Keep::Document:
            m_documentGroups += sevenBit(bytes);
            readListDefinitions(bytes);
            break;
        case Keep::FieldInstruction:
            if (parent.isField) {
                m_fieldInstructions.push_back(sevenBit(bytes));
                parent.field = std::int32_t(m_fieldInstructions.size() - 1);
            }
            break;
        case Keep::None: break;
        }
        // A field that showed nothing (no result, or an empty one) is kept whole.
        if (closing.isField && closing.openMark == builtText() && parent.dest == Dest::Body) {
            // Its hidden result goes with it, not beside it.
            if (m_hidden.size() > closing.hiddenMark)
                m_hidden.truncate(closing.hiddenMark);
            insertKept(sevenBit(bytes));
        }
    }

    // What the list table and the override table say about the lists: the
    // kind of number of each level, and which list each \ls number means.
    void readListDefinitions(QByteArrayView rtf)
    {
        enum class In { Nothing, List, Override } in = In::Nothing;
        std::vector<std::int16_t> levels;
        std::int64_t id = 0;
        std::int64_t ls = 0;
        int listDepth = -1;
        int depth = 0;
        const auto close = [&] {
            if (in == In::List)
                m_listKinds[id] = levels;
            else if (in == In::Override && ls > 0)
                m_listOverrides[ls] = id;
            in = In::Nothing;
            listDepth = -1;
        };
        for (qsizetype i = 0; i < rtf.size(); ++i) {
            const char c = rtf[i];
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                if (depth-- == listDepth)
                    close();
            } else if (c == '\\' && i + 1 < rtf.size() && isAlpha((unsigned char)rtf[i + 1])) {
                qsizetype j = i + 1;
                while (j < rtf.size() && isAlpha((unsigned char)rtf[j]))
                    ++j;
                const QByteArrayView word = rtf.sliced(i + 1, j - i - 1);
                qsizetype k = j;
                if (k < rtf.size() && rtf[k] == '-')
                    ++k;
                std::int64_t value = 0;
                while (k < rtf.size() && isDigit((unsigned char)rtf[k]) && value < 0x7FFFFFFF)
                    value = value * 10 + (rtf[k++] - '0');
                i = k - 1;
                if (word == "list" || word == "listoverride") {
                    close();
                    in = word == "list" ? In::List : In::Override;
                    listDepth = depth;
                    levels.clear();
                    id = ls = 0;
                } else if (word == "listlevel" && in == In::List && levels.size() < 9) {
                    levels.push_back(0);
                } else if (word == "levelnfc" && in == In::List && !levels.empty()) {
                    levels.back() = std::int16_t(std::min<std::int64_t>(value, 255));
                } else if (word == "listid" && in != In::Nothing) {
                    id = value;
                } else if (word == "ls" && in == In::Override) {
                    ls = value;
                }
            }
        }
    }

    // The paragraph being ended joins its list.
    void joinList(const State &st)
    {
        if (st.list <= 0 || m_table)
            return;
        const auto key = std::make_pair(st.list, int(st.listLevel));
        const auto it = m_lists.find(key);
        if (it != m_lists.end()) {
            if (m_cursor.currentList() != it->second)
                it->second->add(m_cursor.block());
            return;
        }
        // An \ls that the override table does not define is no list.
        const auto override = m_listOverrides.find(st.list);
        if (override == m_listOverrides.end())
            return;
        QTextListFormat format;
        format.setIndent(st.listLevel + 1);
        format.setProperty(ListNumber, st.list);
        int nfc = 0;
        const auto kinds = m_listKinds.find(override->second);
        if (kinds != m_listKinds.end() && st.listLevel < kinds->second.size())
            nfc = kinds->second[st.listLevel];
        format.setStyle(listStyle(nfc, st.listLevel));
        m_lists.emplace(key, m_cursor.createList(format));
    }

    static QTextListFormat::Style listStyle(int nfc, int level)
    {
        switch (nfc) {
        case 1: return QTextListFormat::ListUpperRoman;
        case 2: return QTextListFormat::ListLowerRoman;
        case 3: return QTextListFormat::ListUpperAlpha;
        case 4: return QTextListFormat::ListLowerAlpha;
        case 23: {
            static const QTextListFormat::Style bullets[] = {QTextListFormat::ListDisc, QTextListFormat::ListCircle,
                                                             QTextListFormat::ListSquare};
            return bullets[level % 3];
        }
        case 255: return QTextListFormat::ListStyleUndefined;
        default: return QTextListFormat::ListDecimal;
        }
    }

    // A group can be kept whole when it is not the root and nothing of it
    // went into the text yet.
    bool canKeep(const State &st) const
    {
        return st.groupStart && m_stack.size() > 2 && m_overflow == 0 && st.openMark == builtText()
            && st.markCount == m_marks;
    }

    qsizetype builtText() const { return m_built + m_run.size(); }

    // Kept bytes as 7-bit RTF: 8-bit bytes as hex escapes, \bin data as hex
    // digits (the form pictures and objects also take).
    static QByteArray sevenBit(QByteArrayView raw)
    {
        QByteArray out;
        out.reserve(raw.size());
        static const char digits[] = "0123456789abcdef";
        for (qsizetype i = 0; i < raw.size(); ++i) {
            const auto c = (unsigned char)raw[i];
            if (c >= 0x80) {
                const char esc[4] = {'\\', '\'', digits[c >> 4], digits[c & 15]};
                out.append(esc, 4);
                continue;
            }
            out.append(char(c));
            if (c != '\\' || i + 1 >= raw.size())
                continue;
            if (!isAlpha((unsigned char)raw[i + 1])) {
                if ((unsigned char)raw[i + 1] >= 0x80)
                    out.chop(1); // a backslash before an 8-bit byte stands for nothing
                else
                    out.append(raw[i + 1]);
                ++i;
                continue;
            }
            qsizetype j = i + 1;
            while (j < raw.size() && isAlpha((unsigned char)raw[j]))
                ++j;
            const QByteArrayView word = raw.sliced(i + 1, j - i - 1);
            qsizetype k = j;
            std::int64_t count = 0;
            while (k < raw.size() && isDigit((unsigned char)raw[k]) && count < 100'000'000'000LL)
                count = count * 10 + (raw[k++] - '0');
            if (word != "bin" || k == j) {
                out.append(word.data(), word.size());
                i = j - 1;
                continue;
            }
            if (k < raw.size() && raw[k] == ' ')
                ++k;
            out.chop(1); // the backslash: the data goes out as hex digits instead
            const qsizetype n = std::min<qsizetype>(qsizetype(count), raw.size() - k);
            // Data in a group of its own, {\bin...}, loses the group: hex
            // digits there would be read as text.
            const bool ownGroup = out.endsWith('{') && k + n < raw.size() && raw[k + n] == '}';
            if (ownGroup)
                out.chop(1);
            for (qsizetype b = 0; b < n; ++b) {
                const auto v = (unsigned char)raw[k + b];
                out.append(digits[v >> 4]).append(digits[v & 15]);
            }
            i = k + n - 1 + (ownGroup ? 1 : 0);
        }
        return out;
    }

    // Everything up to the brace that closes the current group, touching
    // only what could end it early: braces, escapes and \bin data.
    void skipGroup()
    {
        std::size_t depth = 0;
        while (m_p < m_end) {
            const unsigned char c = *m_p;
            if (c == '{') {
                ++depth;
                ++m_p;
            } else if (c == '}') {
                if (depth == 0)
                    return;
                --depth;
                ++m_p;
            } else if (c == '\\') {
                ++m_p;
                if (m_p >= m_end)
                    return;
                if (!isAlpha(*m_p)) {
                    ++m_p;
                    continue;
                }
                const unsigned char *name = m_p;
                while (m_p < m_end && isAlpha(*m_p))
                    ++m_p;
                const std::size_t len = std::size_t(m_p - name);
                bool hasParam = false;
                const std::int64_t param = parameter(hasParam);
                if (len == 3 && std::memcmp(name, "bin", 3) == 0 && hasParam)
                    skipBinary(param);
            } else {
                ++m_p;
            }
        }
    }

    // ---- control words and symbols ------------------------------------

    std::int64_t parameter(bool &hasParam)
    {
        bool negative = false;
        if (m_p + 1 < m_end && *m_p == '-' && isDigit(m_p[1])) {
            negative = true;
            ++m_p;
        }
        std::int64_t value = 0;
        hasParam = false;
        while (m_p < m_end && isDigit(*m_p)) {
            if (value < 100'000'000'000LL)
                value = value * 10 + (*m_p - '0');
            hasParam = true;
            ++m_p;
        }
        if (m_p < m_end && *m_p == ' ')
            ++m_p;
        return negative ? -value : value;
    }

    void skipBinary(std::int64_t count)
    {
        if (count < 0)
            count = 0;
        const std::int64_t left = m_end - m_p;
        m_p += count < left ? count : left;
    }

    void control()
    {
        if (m_p >= m_end)
            return;
        if (m_rootClosed)
            m_markupAfterRoot = true;
        const unsigned char c = *m_p;
        if (!isAlpha(c)) {
            ++m_p;
            symbol(c);
            return;
        }
        const unsigned char *name = m_p;
        while (m_p < m_end && isAlpha(*m_p))
            ++m_p;
        const std::string_view word(reinterpret_cast<const char *>(name), std::size_t(m_p - name));
        bool hasParam = false;
        const std::int64_t param = parameter(hasParam);
        const bool star = m_starPending;
        const bool starAtOpen = m_starAtOpen;
        m_starPending = false;
        m_lastWasOpen = false;
        const KwInfo *info = word.size() <= 32 ? lookup(word) : nullptr;
        if (!info) {
            // The \* rule: an unknown destination is skipped whole.
            if (star && starAtOpen) {
                State &st = m_stack.back();
                if (st.dest == Dest::Body && canKeep(st))
                    st.keep = Keep::Place;
                st.dest = Dest::Skip;
            }
            return;
        }
        keyword(*info, hasParam, param);
    }

    void symbol(unsigned char c)
    {
        if (c == '*') {
            m_starPending = true;
            m_starAtOpen = m_lastWasOpen;
            return;
        }
        m_starPending = false;
        m_lastWasOpen = false;
        if (c == '\'') {
            // Two characters, valid hex or not, make the escape; braces and
            // backslashes never belong to it.
            int value = 0;
            int digits = 0;
            bool valid = true;
            while (digits < 2 && m_p < m_end && *m_p != '\\' && *m_p != '{' && *m_p != '}') {
                const int h = hexValue(*m_p);
                valid &= h >= 0;
                value = value * 16 + (h < 0 ? 0 : h);
                ++digits;
                ++m_p;
            }
            if (digits != 2 || !valid)
                value = -1;
            if (m_skipChars > 0) {
                --m_skipChars;
                return;
            }
            if (value >= 0)
                byte((unsigned char)value);
            return;
        }
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        switch (c) {
        case '\\':
        case '{':
        case '}': put(c); break;
        case '~': put(0x00A0); break;
        case '_': put(0x2011); break;
        case '-': put(0x00AD); break;
        case '\t': put(u'\t'); break;
        case '\r':
        case '\n': paragraph(); break;
        default: break; // \| \: and the like show nothing
        }
    }

    // Table indexes are whole numbers; one past every table is as good as
    // any larger one, as it has no entry either.
    static std::uint32_t clampIndex(std::int64_t v)
    {
        return v < 0 ? 0 : v > 0x7FFFFFFF ? 0x7FFFFFFF : std::uint32_t(v);
    }

    static std::int32_t fontNumber(std::int64_t v)
    {
        return std::int32_t(v < -1 ? -1 : v > 0x7FFFFFFF ? 0x7FFFFFFF : v);
    }

    void keyword(const KwInfo &info, bool hasParam, std::int64_t param)
    {
        State &st = m_stack.back();
        const bool on = !hasParam || param != 0;
        switch (info.kind) {
        case Kw::DestSkip: st.dest = Dest::Skip; break;
        case Kw::DestKeep:
        case Kw::DestKeepDocument:
            // Kept where it stands in the text; not a group inside one that
            // is skipped, nor one whose start was text.
            if (st.dest == Dest::Body && canKeep(st))
                st.keep = info.kind == Kw::DestKeep ? Keep::Place : Keep::Document;
            st.dest = Dest::Skip;
            break;
        case Kw::DestField:
            if (st.dest == Dest::Body || st.dest == Dest::Container) {
                st.dest = Dest::Container;
                st.isField = canKeep(st);
            } else {
                st.dest = Dest::Skip;
            }
            break;
        case Kw::DestFieldInst:
            if (st.dest == Dest::Container && canKeep(st))
                st.keep = Keep::FieldInstruction;
            st.dest = Dest::Skip;
            break;
        case Kw::KeepWord:
            if (st.dest == Dest::Body)
                insertKept(info.ch == u'f' ? QByteArrayLiteral("\\chftn ") : QByteArrayLiteral("\\chatn "));
            break;
        case Kw::DestFontTable:
            st.dest = st.dest == Dest::Skip ? Dest::Skip : Dest::FontTable;
            break;
        case Kw::DestColorTable:
            if (st.dest != Dest::Skip) {
                st.dest = Dest::ColorTable;
                m_colors.clear();
                m_colorSet = false;
                // Formats made from an earlier table are stale now.
                flushRun();
                m_formats.clear();
                m_lastKey = FormatKey();
                m_runKey = FormatKey();
            }
            break;
        case Kw::DestContainer:
            if (st.dest == Dest::Body || st.dest == Dest::Container)
                st.dest = Dest::Container;
            else
                st.dest = Dest::Skip;
            break;
        case Kw::DestResult:
            if (st.dest == Dest::Container)
                st.dest = Dest::Body;
            else if (st.dest != Dest::Body)
                st.dest = Dest::Skip;
            break;
        case Kw::DestInherit: break;
        case Kw::Upr: st.uprPending = true; break;
        case Kw::Bold: st.props.bold = on; break;
        case Kw::Italic: st.props.italic = on; break;
        case Kw::Underline: st.props.underline = on; break;
        case Kw::UnderlineNone: st.props.underline = false; break;
        case Kw::Hidden: st.props.hidden = on; break;
        case Kw::Plain: st.props = Props(); break;
        case Kw::Pard:
            st.align = 0;
            st.inTable = false;
            st.list = 0;
            st.listLevel = 0;
            break;
        case Kw::ListOverride:
            if (hasParam)
                st.list = std::int32_t(std::clamp<std::int64_t>(param, 0, 0x7FFFFFFF));
            break;
        case Kw::ListLevel:
            if (hasParam)
                st.listLevel = std::uint8_t(std::clamp<std::int64_t>(param, 0, 8));
            break;
        case Kw::DestListText:
            // The number or bullet a list shows: made again from the list
            // where the list table says what the list is.
            if (!m_listOverrides.empty())
                st.dest = Dest::Skip;
            break;
        case Kw::Font:
            if (!hasParam)
                break;
            if (st.dest == Dest::FontTable) {
                commitFont();
                m_fontDef.open = true;
                m_fontDef.number = fontNumber(param);
                m_fontDef.charset = -1;
                m_fontDef.cpg = -1;
                m_fontDef.name.clear();
            } else {
                st.props.font = fontNumber(param);
            }
            break;
        case Kw::FontSize:
            if (hasParam)
                st.props.size = param <= 0 ? 24 : param > 3276 ? 3276 : std::uint16_t(param);
            break;
        case Kw::Foreground: st.props.fg = clampIndex(param); break;
        case Kw::Background: st.props.bg = clampIndex(param); break;
        case Kw::AlignLeft: st.align = std::uint8_t(ParagraphAlignment::Left); break;
        case Kw::AlignRight: st.align = std::uint8_t(ParagraphAlignment::Right); break;
        case Kw::AlignCenter: st.align = std::uint8_t(ParagraphAlignment::Center); break;
        case Kw::AlignJustify: st.align = std::uint8_t(ParagraphAlignment::Justify); break;
        case Kw::InTable: st.inTable = true; break;
        case Kw::Par: paragraph(); break;
        case Kw::Line: put(0x2028); break;
        case Kw::Tab: put(u'\t'); break;
        case Kw::Char: put(info.ch); break;
        case Kw::Cell:
            if (st.dest == Dest::Body && !(m_rootClosed && !m_markupAfterRoot))
                endCell(st);
            break;
        case Kw::Row:
            if (st.dest == Dest::Body && !(m_rootClosed && !m_markupAfterRoot)) {
                if (m_table)
                    endRow();
                else
                    paragraph(); // a row with no cell is an empty paragraph
            }
            break;
        // Tables inside cells are not built: their cells are tab-separated
        // and their rows paragraphs of the outer cell.
        case Kw::NestCell: put(u'\t'); break;
        case Kw::NestRow: put(0x2029); break;
        case Kw::RowDefaults:
            if (st.dest == Dest::Body)
                m_cellRights.clear();
            break;
        case Kw::CellRight:
            if (st.dest == Dest::Body && hasParam && m_cellRights.size() < MaxColumns)
                m_cellRights.push_back(int(std::clamp<std::int64_t>(param, 0, 31680)));
            break;
        case Kw::Ignore: break;
        case Kw::Unicode: {
            if (!hasParam)
                break;
            std::int64_t v = param;
            if (v < 0)
                v += 65536;
            unicode(v >= 0 && v <= 0xFFFF ? char16_t(v) : Replacement);
            m_skipChars = st.uc;
            break;
        }
        case Kw::UnicodeSkip:
            if (hasParam)
                st.uc = param < 0 ? 0 : param > 255 ? 255 : std::uint8_t(param);
            break;
        case Kw::Bin:
            if (hasParam) {
                skipBinary(param);
                if (m_skipChars > 0)
                    --m_skipChars;
            }
            break;
        case Kw::AnsiCpg:
            if (hasParam && CodePage::isKnown(int(param)))
                setDocumentCodePage(int(param));
            break;
        case Kw::Ansi: setDocumentCodePage(1252); break;
        case Kw::Mac: setDocumentCodePage(10000); break;
        case Kw::Pc: setDocumentCodePage(437); break;
        case Kw::Pca: setDocumentCodePage(850); break;
        case Kw::DefFont:
            if (hasParam) {
                m_defaultFont = fontNumber(param);
                ++m_fontGeneration;
            }
            break;
        case Kw::FontCharset:
            if (st.dest == Dest::FontTable && hasParam)
                m_fontDef.charset = int(param);
            break;
        case Kw::FontCpg:
            if (st.dest == Dest::FontTable && hasParam)
                m_fontDef.cpg = int(param);
            break;
        case Kw::Red:
        case Kw::Green:
        case Kw::Blue:
            if (st.dest == Dest::ColorTable) {
                const int v = param < 0 ? 0 : param > 255 ? 255 : int(param);
                if (info.kind == Kw::Red)
                    m_color.setRed(v);
                else if (info.kind == Kw::Green)
                    m_color.setGreen(v);
                else
                    m_color.setBlue(v);
                m_colorSet = true;
            }
            break;
        }
    }

    void setDocumentCodePage(int number)
    {
        m_documentCodePage = number;
        ++m_fontGeneration;
    }

    // ---- tables of fonts and colours -----------------------------------

    void commitFont()
    {
        if (!m_fontDef.open)
            return;
        m_fontDef.open = false;
        Font font;
        font.family = m_fontDef.name.trimmed();
        if (m_fontDef.cpg > 0 && CodePage::isKnown(m_fontDef.cpg))
            font.codePage = m_fontDef.cpg;
        else if (m_fontDef.charset >= 0)
            font.codePage = CodePage::forCharset(m_fontDef.charset);
        font.symbol = SymbolFontOf(reinterpret_cast<const char16_t *>(font.family.constData()),
                                   int(font.family.size()), m_fontDef.charset);
        font.charset = m_fontDef.charset < 0 ? 0 : m_fontDef.charset;
        const auto existing = m_fonts.constFind(m_fontDef.number);
        if (existing != m_fonts.cend() && existing->family == font.family) {
            font.dense = existing->dense;
        } else {
            font.dense = int(m_families.size());
            m_families.push_back(font.family);
        }
        m_fonts.insert(m_fontDef.number, font);
        m_fontDef.name.clear();
        ++m_fontGeneration;
    }

    void commitColor()
    {
        m_colors.push_back(m_colorSet ? m_color : QColor());
        m_color = QColor(0, 0, 0);
        m_colorSet = false;
    }

    // The font in effect, refreshed only when the font or tables change.
    const Font *currentFont(const State &st)
    {
        const int number = st.props.font < 0 ? m_defaultFont : st.props.font;
        if (number != m_cachedFontNumber || m_cachedGeneration != m_fontGeneration) {
            m_cachedFontNumber = number;
            m_cachedGeneration = m_fontGeneration;
            const auto it = m_fonts.constFind(number);
            m_cachedFont = it == m_fonts.cend() ? nullptr : &*it;
            m_cachedCodePage = m_cachedFont && m_cachedFont->codePage ? m_cachedFont->codePage : m_documentCodePage;
        }
        return m_cachedFont;
    }

    // In Symbol and Wingdings even plain letters are other characters.
    bool lettersAreSymbols(const State &st)
    {
        const Font *font = currentFont(st);
        return font && (font->symbol == SymbolFont::Symbol || font->symbol == SymbolFont::Wingdings);
    }

    int codePageFor(const State &st)
    {
        if (st.dest == Dest::FontTable) {
            if (m_fontDef.cpg > 0 && CodePage::isKnown(m_fontDef.cpg))
                return m_fontDef.cpg;
            const int cp = m_fontDef.charset >= 0 ? CodePage::forCharset(m_fontDef.charset) : 0;
            return cp ? cp : m_documentCodePage;
        }
        currentFont(st);
        return m_cachedCodePage;
    }

    // ---- text ------------------------------------------------------------

    void text()
    {
        const State &st = m_stack.back();
        if (st.dest == Dest::Body && m_skipChars == 0 && !st.props.hidden && m_lead < 0 && m_utf8Need == 0
            && m_high == 0 && !(m_rootClosed && !m_markupAfterRoot) && !lettersAreSymbols(st)) {
            const unsigned char *q = m_p;
            while (q < m_end && textTable.plain[*q])
                ++q;
            if (q > m_p) {
                m_lastWasOpen = false;
                m_starPending = false;
                prepareBody(st);
                reserveText(q - m_p);
                m_run.append(QLatin1StringView(reinterpret_cast<const char *>(m_p), q - m_p));
                m_p = q;
                return;
            }
        }
        const unsigned char c = *m_p++;
        if (c < 0x20 && c != '\t')
            return; // raw control bytes are not text
        m_lastWasOpen = false;
        m_starPending = false;
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        if (c == '\t')
            put(u'\t');
        else
            byte(c);
    }

    void byte(unsigned char b)
    {
        const State &st = m_stack.back();
        if (st.dest == Dest::Skip || st.dest == Dest::Container)
            return;
        if (m_high)
            flushHigh();
        const int cpNumber = codePageFor(st);
        if (cpNumber == CodePage::Utf8) {
            utf8Byte(b);
            return;
        }
        if (m_utf8Need)
            flushUtf8();
        const CodePage &cp = CodePage::get(cpNumber);
        if (m_lead >= 0) {
            const int lead = m_lead;
            m_lead = -1;
            if (cp.isDoubleByte() && cp.isLead((unsigned char)lead)) {
                const char16_t u = cp.pair((unsigned char)lead, b);
                if (u) {
                    put(u);
                    return;
                }
                put(Replacement);
                if (b >= 0x40)
                    return; // the pair was one unknown character
            } else {
                put(Replacement);
            }
        }
        if (cp.isDoubleByte() && cp.isLead(b)) {
            m_lead = b;
            return;
        }
        if (st.dest == Dest::Body) {
            // Symbol fonts show their bytes as the characters they draw.
            const Font *font = currentFont(st);
            if (font && font->symbol != SymbolFont::None) {
                if (const char16_t u = SymbolCharacter(font->symbol, b)) {
                    put(u);
                    return;
                }
            }
        }
        put(cp.single(b));
    }

    void utf8Byte(unsigned char b)
    {
        if (m_lead >= 0) {
            m_lead = -1;
            put(Replacement);
        }
        if (m_utf8Need > 0) {
            if ((b & 0xC0) == 0x80) {
                m_utf8Code = (m_utf8Code << 6) | (b & 0x3F);
                if (--m_utf8Need == 0) {
                    const char32_t c = m_utf8Code;
                    const bool bad = (m_utf8Len == 2 && c < 0x80) || (m_utf8Len == 3 && c < 0x800)
                        || (m_utf8Len == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF);
                    if (bad) {
                        put(Replacement);
                    } else if (c > 0xFFFF) {
                        put(QChar::highSurrogate(c));
                        put(QChar::lowSurrogate(c));
                    } else {
                        put(char16_t(c));
                    }
                }
                return;
            }
            m_utf8Need = 0;
            put(Replacement);
        }
        if (b < 0x80) {
            put(b);
        } else if (b >= 0xC2 && b <= 0xDF) {
            m_utf8Need = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            m_utf8Need = 2;
        } else if (b >= 0xF0 && b <= 0xF4) {
            m_utf8Need = 3;
        } else {
            put(Replacement);
            return;
        }
        if (b >= 0x80) {
            m_utf8Len = m_utf8Need + 1;
            m_utf8Code = b & (0x3F >> m_utf8Need);
        }
    }

    void unicode(char16_t u)
    {
        if (m_lead >= 0 || m_utf8Need)
            flushBytes();
        if (QChar::isHighSurrogate(u)) {
            flushHigh(); // one U+FFFD for an unpaired one before it
            m_high = u;
            return;
        }
        if (QChar::isLowSurrogate(u)) {
            if (m_high) {
                const char16_t high = m_high;
                m_high = 0;
                put(high);
                put(u);
            } else {
                put(Replacement);
            }
            return;
        }
        flushHigh();
        put(u);
    }

    void flushHigh()
    {
        if (m_high) {
            m_high = 0;
            put(Replacement);
        }
    }
    void flushUtf8()
    {
        if (m_utf8Need) {
            m_utf8Need = 0;
            put(Replacement);
        }
    }
    void flushBytes()
    {
        if (m_lead >= 0) {
            m_lead = -1;
            put(Replacement);
        }
        flushUtf8();
    }
    // An unfinished byte sequence or surrogate before anything else.
    void flushPending()
    {
        if (m_lead >= 0 || m_utf8Need)
            flushBytes();
        flushHigh();
    }

    // One UTF-16 unit of text for the current destination.
    void put(char16_t ch)
    {
        State &st = m_stack.back();
        if (m_high && !QChar::isSurrogate(ch))
            flushHigh();
        switch (st.dest) {
        case Dest::Body:
            if (m_rootClosed && !m_markupAfterRoot)
                return;
            if (st.props.hidden) {
                // Hidden text is kept, as one group, where it stands.
                if (ch != u'\r' && ch != u'\n' && ch != 0x2029) {
                    reserveText(m_hidden.size() + 1);
                    m_hidden.append(QChar(ch));
                }
                return;
            }
            // U+0000 stays: it comes only from \'00 or \u0 (raw control
            // bytes are dropped before), and a plain-text file may hold it.
            if (ch == u'\r' || ch == u'\n')
                return;
            if (ch == 0x2029) {
                paragraph();
                return;
            }
            if (ch == 0xFDD0 || ch == 0xFDD1)
                ch = Replacement; // frame marks of the document model
            prepareBody(st);
            m_run.append(QChar(ch));
            break;
        case Dest::FontTable:
            if (ch == u';')
                commitFont();
            else if (m_fontDef.open)
                m_fontDef.name.append(QChar(ch));
            break;
        case Dest::ColorTable:
            if (ch == u';')
                commitColor();
            break;
        default: break;
        }
    }

    // ---- building the document -------------------------------------------

    FormatKey formatKey(const State &st)
    {
        // Text in no chosen font shows in the document's default font, which
        // finish() sets to the \deff font.
        const Font *font = st.props.font < 0 ? nullptr : currentFont(st);
        return FormatKey{font ? font->dense : -1, st.props.fg, st.props.bg, st.props.size,
                         std::uint8_t(st.props.bold | st.props.italic << 1 | st.props.underline << 2), st.field};
    }

    const QTextCharFormat &format(const FormatKey &key)
    {
        if (key == m_lastKey)
            return *m_lastFormat;
        auto it = m_formats.find(key);
        if (it == m_formats.end()) {
            QTextCharFormat f;
            const std::size_t dense = std::size_t(key.dense);
            if (key.dense >= 0 && dense < m_families.size() && !m_families[dense].isEmpty())
                f.setFontFamilies(QStringList{m_families[dense]});
            if (key.size > 0)
                f.setFontPointSize(key.size / 2.0);
            if (key.fg > 0 && key.fg < m_colors.size() && m_colors[key.fg].isValid())
                f.setForeground(m_colors[key.fg]);
            if (key.bg > 0 && key.bg < m_colors.size() && m_colors[key.bg].isValid())
                f.setBackground(m_colors[key.bg]);
            if (key.flags & 1)
                f.setFontWeight(QFont::Bold);
            if (key.flags & 2)
                f.setFontItalic(true);
            if (key.flags & 4)
                f.setFontUnderline(true);
            if (key.field >= 0 && std::size_t(key.field) < m_fieldInstructions.size()) {
                f.setProperty(FieldInstruction, m_fieldInstructions[std::size_t(key.field)]);
                const QString target = HyperlinkTarget(m_fieldInstructions[std::size_t(key.field)]);
                if (!target.isEmpty()) {
                    f.setAnchor(true);
                    f.setAnchorHref(target);
                }
            }
            it = m_formats.emplace(key, f).first;
        }
        m_lastKey = key;
        m_lastFormat = &it->second;
        return it->second;
    }

    void flushRun()
    {
        if (!m_run.isEmpty()) {
            m_cursor.insertText(m_run, format(m_runKey));
            m_built += m_run.size();
            m_run.resize(0);
        }
    }

    void newBlock(const State &st)
    {
        flushRun();
        reserveText(1);
        m_cursor.insertBlock(m_blockFormats[st.align]);
        ++m_built;
        if (m_table)
            ++m_table->block;
        m_blockAlign = st.align;
        m_blockHasText = false;
        m_needBlock = false;
    }

    // Before body text: the paragraph it opens, its format, and the tabs of
    // the table cells before it.
    void prepareBody(const State &st)
    {
        if (!m_hidden.isEmpty())
            flushHidden();
        if (m_table && !st.inTable && m_table->column == 0)
            exitTable();
        else if (!m_table && st.inTable)
            enterTable(false);
        if (m_needBlock)
            newBlock(st);
        reserveText(1);
        const FormatKey key = formatKey(st);
        if (key != m_runKey) {
            flushRun();
            m_runKey = key;
        }
        m_lastAlign = st.align;
        m_blockHasText = true;
    }

    // The text is bounded by what it builds, not by the bytes it comes from.
    void reserveText(qsizetype count) const
    {
        if (count > m_maxText - m_built - m_run.size() || (count == 0 && m_built > m_maxText))
            throw TextTooLong();
    }

    void paragraph()
    {
        State &st = m_stack.back();
        if (st.dest != Dest::Body)
            return;
        ++m_marks;
        flushPending();
        if (m_rootClosed && !m_markupAfterRoot)
            return;
        if (!m_hidden.isEmpty())
            flushHidden();
        // Cells not marked as in a table belong to it until their row ends.
        if (m_table && !st.inTable && m_table->column == 0)
            exitTable();
        if (m_needBlock)
            newBlock(st);
        flushRun();
        alignBlock(st);
        joinList(st);
        m_needBlock = true;
    }

    void alignBlock(const State &st)
    {
        if (st.align != m_blockAlign) {
            m_cursor.setBlockFormat(m_blockFormats[st.align]);
            m_blockAlign = st.align;
        }
    }

    // ---- tables -----------------------------------------------------------
    //
    // A table's cells are built in a document of their own, one after the
    // other, and moved into a QTextTable of the right size when the table
    // ends: growing a QTextTable row by row costs a walk of the whole table
    // per row.

    struct CellSpan {
        int row;
        int column;
        int firstBlock; // blocks of the scratch document
        int lastBlock;
    };
    struct TableBuild {
        QTextDocument scratch;
        QTextCursor mainCursor;
        std::vector<CellSpan> cells;
        std::vector<std::vector<int>> rights; // \cellx of each row
        int row = 0;
        int column = 0;
        int block = 0;     // the scratch block being written
        int cellStart = 0; // the first block of the open cell
    };

    void enterTable(bool fromCell)
    {
        flushRun();
        auto table = std::make_unique<TableBuild>();
        table->scratch.setUndoRedoEnabled(false);
        table->mainCursor = m_cursor;
        QTextCursor scratch(&table->scratch);
        if (fromCell && !m_needBlock && m_blockHasText) {
            // A cell ended in a paragraph not marked as in a table: its text
            // is the cell's.
            const QTextBlock block = m_cursor.block();
            for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
                scratch.insertText(it.fragment().text(), it.fragment().charFormat());
            QTextCursor move(m_cursor);
            move.setPosition(block.position());
            move.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
            move.removeSelectedText();
            if (move.position() > 0)
                move.deletePreviousChar(); // the table goes where the paragraph was
            table->mainCursor = move;
        }
        m_table = std::move(table);
        m_cursor = scratch;
        m_needBlock = false;
        m_blockAlign = 0;
        m_blockHasText = false;
        m_runKey = FormatKey();
    }

    void endCell(const State &st)
    {
        ++m_marks;
        flushPending();
        if (!m_hidden.isEmpty())
            flushHidden();
        if (!m_table)
            enterTable(true);
        m_needBlock = false; // a paragraph mark before \cell ends the cell
        flushRun();
        alignBlock(st);
        TableBuild &t = *m_table;
        t.cells.push_back({t.row, t.column, t.cellStart, t.block});
        ++t.column;
        newBlock(st);
        t.cellStart = t.block;
    }

    void endRow()
    {
        ++m_marks;
        TableBuild &t = *m_table;
        if (t.column == 0)
            return; // no cell since the last row
        t.rights.push_back(m_cellRights);
        ++t.row;
        t.column = 0;
    }

    void exitTable()
    {
        std::unique_ptr<TableBuild> build = std::move(m_table);
        TableBuild &t = *build;
        flushRun();
        const bool trailing = m_needBlock || m_blockHasText || t.block > t.cellStart;
        // Text after the last row that no cell mark ends is not in the
        // table: it follows it. Text after a cell mark within a row is a
        // cell of its own.
        const bool after = trailing && t.column == 0 && !t.cells.empty();
        const bool afterEndsParagraph = m_needBlock;
        if (trailing && !after) {
            t.cells.push_back({t.row, t.column, t.cellStart, t.block});
            ++t.column;
        }
        if (t.column > 0) {
            t.rights.push_back(m_cellRights);
            ++t.row;
        }
        m_cursor = t.mainCursor;
        m_runKey = FormatKey();
        if (t.cells.empty())
            return;
        const int rows = t.row;
        int columns = 1;
        for (const CellSpan &c : t.cells)
            columns = std::max(columns, std::min(c.column + 1, int(MaxColumns)));

        QTextTableFormat format;
        format.setCellPadding(2);
        format.setCellSpacing(0);
        format.setBorder(1);
        format.setBorderCollapse(true);
        if (!t.rights.empty() && int(t.rights.front().size()) == columns) {
            QList<QTextLength> widths;
            int left = 0;
            for (int right : t.rights.front()) {
                widths.append(QTextLength(QTextLength::FixedLength, std::max(1, right - left) / 20.0));
                left = std::max(left, right);
            }
            format.setColumnWidthConstraints(widths);
        }
        QTextTable *table = m_cursor.insertTable(rows, columns, format);
        for (int r = 0; r < rows && r < int(t.rights.size()); ++r) {
            const std::vector<int> &rights = t.rights[std::size_t(r)];
            for (int c = 0; c < columns && c < int(rights.size()); ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                QTextCharFormat cf = cell.format();
                cf.setProperty(CellRight, rights[std::size_t(c)]);
                cell.setFormat(cf);
            }
        }

        // The cells in order: the cursor steps from one to the next.
        QTextBlock source = t.scratch.begin();
        int sourceNumber = 0;
        int atRow = 0;
        int atColumn = 0;
        std::vector<int> cellsInRow(std::size_t(rows), 0);
        for (const CellSpan &c : t.cells) {
            const int column = std::min(c.column, columns - 1);
            cellsInRow[std::size_t(c.row)] = column + 1;
            const bool sameCell = c.row == atRow && column == atColumn && c.column != column;
            while (atRow < c.row || (atRow == c.row && atColumn < column)) {
                m_cursor.movePosition(QTextCursor::NextBlock);
                if (++atColumn == columns) {
                    atColumn = 0;
                    ++atRow;
                }
            }
            copyBlocks(source, sourceNumber, c.firstBlock, c.lastBlock, !sameCell);
        }
        // A row of fewer cells: its last cell spans the rest.
        int merges = 0;
        for (int r = 0; r < rows && merges < MaxMerges; ++r) {
            const int n = cellsInRow[std::size_t(r)];
            if (n > 0 && n < columns) {
                table->mergeCells(r, n - 1, 1, columns - n + 1);
                ++merges;
            }
        }
        m_cursor = table->lastCursorPosition();
        m_cursor.movePosition(QTextCursor::NextBlock);
        m_needBlock = false;
        m_blockHasText = false;
        m_blockAlign = 0;
        if (after) {
            copyBlocks(source, sourceNumber, t.cellStart, t.block, true);
            m_blockHasText = m_cursor.block().length() > 1;
            m_blockAlign = std::uint8_t(AlignmentOf(m_cursor.blockFormat().alignment()));
            m_needBlock = afterEndsParagraph;
        }
        m_built = m_document.characterCount() - 1; // the cells counted as built, now as they are
        reserveText(0);
    }

    // The scratch blocks from `first` to `last` at the cursor, the first one
    // into the cursor's paragraph when `intoCurrent`.
    void copyBlocks(QTextBlock &source, int &sourceNumber, int first, int last, bool intoCurrent)
    {
        for (; sourceNumber < first && source.isValid(); ++sourceNumber)
            source = source.next();
        for (; sourceNumber <= last && source.isValid(); intoCurrent = false) {
            if (intoCurrent)
                m_cursor.setBlockFormat(source.blockFormat());
            else
                m_cursor.insertBlock(source.blockFormat());
            for (QTextBlock::iterator it = source.begin(); !it.atEnd(); ++it)
                m_cursor.insertText(it.fragment().text(), it.fragment().charFormat());
            source = source.next();
            ++sourceNumber;
        }
    }

    void finish()
    {
        const auto deff = m_fonts.constFind(m_defaultFont);
        if (deff != m_fonts.cend() && !deff->family.isEmpty()) {
            QFont font = m_document.defaultFont();
            font.setFamilies({deff->family});
            m_document.setDefaultFont(font);
        }
        flushPending();
        if (!m_hidden.isEmpty())
            flushHidden();
        flushRun();
        if (m_table)
            exitTable();
        keepDocumentTables();
        if (m_needBlock) {
            if (m_keepFinalParagraph)
                newBlock(m_stack.back());
        } else if (m_blockHasText && m_lastAlign != m_blockAlign) {
            m_cursor.setBlockFormat(m_blockFormats[m_lastAlign]);
        }
    }

    // Hidden text so far, as a group of its own.
    void flushHidden()
    {
        QByteArray rtf("{\\v ");
        for (QChar c : std::as_const(m_hidden)) {
            const char16_t u = c.unicode();
            if (u == u'\\' || u == u'{' || u == u'}') {
                rtf.append('\\').append(char(u));
            } else if (u >= 0x20 && u < 0x7F) {
                rtf.append(char(u));
            } else if (u == u'\t') {
                rtf.append("\\tab ");
            } else {
                rtf.append("\\u").append(QByteArray::number(std::int16_t(u))).append('?');
            }
        }
        rtf.append('}');
        m_hidden.clear();
        insertKept(rtf, false);
    }

    // One object character carrying `rtf`, in the format of the text around
    // it. A group kept where text is hidden is hidden when read again.
    void insertKept(QByteArray rtf, bool hiddenToo = true)
    {
        if (m_rootClosed && !m_markupAfterRoot)
            return;
        State &st = m_stack.back();
        if (hiddenToo && st.props.hidden)
            rtf = "{\\v " + rtf + '}';
        const bool hidden = st.props.hidden;
        st.props.hidden = false;
        prepareBody(st);
        st.props.hidden = hidden;
        flushRun();
        reserveText(1);
        QTextCharFormat f = format(m_runKey);
        const QString kind = KeptKind(rtf);
        QImage image;
        if (kind == QLatin1String("pict") || kind == QLatin1String("shppict"))
            image = pictureImage(rtf);
        if (!image.isNull()) {
            QTextImageFormat imageFormat;
            imageFormat.merge(f);
            const QString name = QStringLiteral("rtf-image:%1").arg(++m_images);
            m_document.addResource(QTextDocument::ImageResource, QUrl(name), image);
            imageFormat.setName(name);
            const QSizeF size = pictureSize(rtf, image.size());
            imageFormat.setWidth(size.width());
            imageFormat.setHeight(size.height());
            f = imageFormat;
        } else {
            f.setObjectType(KeptObjectType);
        }
        f.setProperty(KeptRtf, rtf);
        if (kind == QLatin1String("bkmkstart")) {
            f.setAnchor(true);
            f.setAnchorNames({QString::fromLatin1(rtf.mid(rtf.indexOf("bkmkstart") + 9)).remove(u'}').trimmed()});
        }
        m_cursor.insertText(QString(QChar(0xFFFC)), f);
        ++m_built;
        m_runKey = FormatKey();
    }

    // The number after `word` in a picture, or `fallback`.
    static int pictureValue(const QByteArray &rtf, const char *word, int fallback)
    {
        const QByteArray key = QByteArray("\\") + word;
        qsizetype at = 0;
        while ((at = rtf.indexOf(key, at)) >= 0) {
            at += key.size();
            if (at < rtf.size() && (isDigit((unsigned char)rtf[at]) || rtf[at] == '-')) {
                qsizetype end = at + 1;
                while (end < rtf.size() && isDigit((unsigned char)rtf[end]))
                    ++end;
                return rtf.mid(at, end - at).toInt();
            }
        }
        return fallback;
    }

    // PNG and JPEG pictures show; the data is the picture group's hex digits.
    static QImage pictureImage(const QByteArray &rtf)
    {
        const qsizetype pict = rtf.indexOf("\\pict");
        if (pict < 0 || (rtf.indexOf("\\pngblip", pict) < 0 && rtf.indexOf("\\jpegblip", pict) < 0))
            return QImage();
        QByteArray hex;
        int depth = 0;
        for (qsizetype i = pict; i < rtf.size(); ++i) {
            const char c = rtf[i];
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                if (--depth < 0)
                    break;
            } else if (c == '\\') {
                ++i;
                while (i < rtf.size() && (isAlpha((unsigned char)rtf[i]) || isDigit((unsigned char)rtf[i]) || rtf[i] == '-'))
                    ++i;
                if (i < rtf.size() && rtf[i] != ' ')
                    --i;
            } else if (depth == 0 && hexValue((unsigned char)c) >= 0) {
                hex.append(c);
            }
        }
        return QImage::fromData(QByteArray::fromHex(hex));
    }

    // The shown size in points: the goal size in twips, scaled.
    static QSizeF pictureSize(const QByteArray &rtf, QSize pixels)
    {
        const int w = pictureValue(rtf, "picwgoal", pixels.width() * 15);
        const int h = pictureValue(rtf, "pichgoal", pixels.height() * 15);
        const int sx = pictureValue(rtf, "picscalex", 100);
        const int sy = pictureValue(rtf, "picscaley", 100);
        const auto points = [](int twips, int scale) {
            const double v = twips / 20.0 * scale / 100.0;
            return v > 0 && v < 10000 ? v : 72.0;
        };
        return QSizeF(points(w, sx), points(h, sy));
    }

    // What the kept groups refer to by number goes with the document, so that
    // the writer gives them the same numbers.
    void keepDocumentTables()
    {
        if (m_keepFinalParagraph)
            return; // a pasted fragment brings its text only
        QTextFrameFormat root = m_document.rootFrame()->frameFormat();
        QStringList fonts;
        for (auto it = m_fonts.cbegin(); it != m_fonts.cend(); ++it)
            fonts.append(QStringLiteral("%1 %2 %3").arg(it.key()).arg(it->charset).arg(it->family));
        fonts.sort();
        QStringList colors;
        for (const QColor &c : m_colors)
            colors.append(c.isValid() ? c.name() : QString());
        root.setProperty(DocumentFonts, fonts);
        root.setProperty(DocumentColors, colors);
        root.setProperty(DocumentCodePage, m_documentCodePage);
        if (!m_documentGroups.isEmpty())
            root.setProperty(DocumentGroups, m_documentGroups);
        m_document.rootFrame()->setFrameFormat(root);
    }

    QTextDocument &m_document;
    QTextCursor m_cursor;
    const bool m_keepFinalParagraph;
    const qsizetype m_maxText;
    qsizetype m_built = 0; // text units in the document so far, paragraph marks included
    const unsigned char *m_p = nullptr;
    const unsigned char *m_end = nullptr;

    std::vector<State> m_stack;
    std::size_t m_overflow = 0;
    bool m_lastWasOpen = false;
    bool m_starPending = false;
    bool m_starAtOpen = false;
    bool m_rootClosed = false;
    bool m_markupAfterRoot = false;
    int m_skipChars = 0;

    int m_documentCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, Font> m_fonts;
    std::vector<QString> m_families;
    FontDef m_fontDef;
    int m_fontGeneration = 0;
    int m_cachedFontNumber = -2;
    int m_cachedGeneration = -1;
    const Font *m_cachedFont = nullptr;
    int m_cachedCodePage = 1252;

    std::vector<QColor> m_colors;
    QColor m_color = QColor(0, 0, 0);
    bool m_colorSet = false;

    int m_lead = -1;
    int m_utf8Need = 0;
    int m_utf8Len = 0;
    char32_t m_utf8Code = 0;
    char16_t m_high = 0;

    QString m_run;
    QString m_hidden;
    QByteArray m_documentGroups;
    std::vector<QByteArray> m_fieldInstructions;
    int m_images = 0;
    FormatKey m_runKey;
    std::unordered_map<FormatKey, QTextCharFormat, FormatKeyHash> m_formats;
    FormatKey m_lastKey;
    const QTextCharFormat *m_lastFormat = nullptr;
    QTextBlockFormat m_blockFormats[4];
    std::uint8_t m_blockAlign = 0;
    std::uint8_t m_lastAlign = 0;
    bool m_blockHasText = false;
    bool m_needBlock = false;
    std::unique_ptr<TableBuild> m_table; // the table being read, if any
    std::uint64_t m_marks = 0;           // paragraph, cell and row marks read so far
    std::map<std::int64_t, std::vector<std::int16_t>> m_listKinds; // \levelnfc of each level, by \listid
    std::map<std::int64_t, std::int64_t> m_listOverrides;           // \listid by \ls
    std::map<std::pair<int, int>, QTextList *> m_lists;             // by \ls and \ilvl
    std::vector<int> m_cellRights;       // the row definition in effect
};

QString decodePlainText(QByteArrayView data)
{
    const auto starts = [&](const char *bom, qsizetype n) {
        return data.size() >= n && std::memcmp(data.data(), bom, std::size_t(n)) == 0;
    };
    if (starts("\xEF\xBB\xBF", 3))
        return QString::fromUtf8(data.sliced(3));
    if (starts("\xFF\xFE", 2))
        return QStringDecoder(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless).decode(data.sliced(2));
    if (starts("\xFE\xFF", 2))
        return QStringDecoder(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless).decode(data.sliced(2));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(data);
    if (!utf8.hasError())
        return text;
    // Not UTF-8: the Windows page these files come from (the system page of
    // the program's home), so that every byte shows as a character.
    const CodePage &cp = CodePage::get(1252);
    text = QString(data.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (qsizetype i = 0; i < data.size(); ++i)
        out[i] = QChar(cp.single((unsigned char)data[i]));
    return text;
}

// "{\rtf" with a byte-order mark or white space around the brace: the same
// bytes without them, so that the white space is not taken for text. A null
// array when the data starts right.
QByteArray withoutLeadingSpace(QByteArrayView data)
{
    qsizetype i = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const qsizetype start = i;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < data.size() && isSpace(data[i]))
        ++i;
    if (i >= data.size() || data[i] != '{')
        return QByteArray();
    qsizetype j = i + 1;
    while (j < data.size() && isSpace(data[j]))
        ++j;
    if (start == 0 && i == 0 && j == 1)
        return QByteArray();
    return QByteArray("{") + data.sliced(j).toByteArray();
}

// Binary bytes after the last closing brace are not part of the document
// (some producers leave buffer garbage there); plain text there is kept,
// as is everything of a file cut short.
qsizetype withoutTrailingGarbage(QByteArrayView data)
{
    const qsizetype lastBrace = data.lastIndexOf('}');
    if (lastBrace < 0)
        return data.size();
    for (qsizetype i = lastBrace + 1; i < data.size(); ++i) {
        const auto c = (unsigned char)data[i];
        if (c == '\\' || c == '{')
            return data.size();
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return lastBrace + 1;
    }
    return data.size();
}

// False when the text is longer than maxText.
bool readPlainText(QByteArrayView data, QTextDocument &document, qsizetype maxText)
{
    QString text = decodePlainText(data);
    if (text.size() > maxText)
        return false;
    // Frame marks would make frames in the document model; a lone surrogate
    // (UTF-16 files may hold them) cannot be saved, so it shows as what a
    // save keeps.
    const qsizetype n = text.size();
    QChar *chars = text.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = chars[i].unicode();
        if (c == 0xFDD0 || c == 0xFDD1) {
            chars[i] = QChar(Replacement);
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && chars[i + 1].isLowSurrogate()) {
            ++i;
        } else if (QChar::isSurrogate(c)) {
            chars[i] = QChar(Replacement);
        }
    }
    QTextCursor cursor(&document);
    cursor.insertText(text);
    return true;
}

bool read(QByteArrayView data, QTextDocument &document, QString *error, bool keepFinalParagraph, qsizetype maxText)
{
    if (data.size() > MaxInputSize) {
        if (error)
            *error = QStringLiteral("file too large");
        return false;
    }
    const bool undo = document.isUndoRedoEnabled();
    const auto failed = [&](const QString &reason) {
        document.clear();
        document.setUndoRedoEnabled(undo);
        if (error)
            *error = reason;
        return false;
    };
    try {
        document.setUndoRedoEnabled(false);
        document.clear();
        if (LooksLikeRtf(data)) {
            const QByteArray normalized = withoutLeadingSpace(data);
            if (!normalized.isNull())
                data = normalized;
            Reader reader(document, keepFinalParagraph, maxText);
            reader.read(data.data(), data.data() + withoutTrailingGarbage(data));
        } else if (!readPlainText(data, document, maxText)) {
            return failed(QStringLiteral("file too large"));
        }
        document.setUndoRedoEnabled(undo);
        return true;
    } catch (const Reader::TextTooLong &) {
        return failed(QStringLiteral("file too large"));
    } catch (const std::bad_alloc &) {
        return failed(QStringLiteral("out of memory"));
    }
}

} // namespace

bool LooksLikeRtf(QByteArrayView data)
{
    qsizetype i = 0;
    const qsizetype n = data.size();
    const auto skipSpace = [&] {
        while (i < n && (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
            ++i;
    };
    if (n >= 3 && std::memcmp(data.data(), "\xEF\xBB\xBF", 3) == 0)
        i = 3;
    skipSpace();
    if (i >= n || data[i] != '{')
        return false;
    ++i;
    skipSpace();
    if (i + 1 >= n || data[i] != '\\')
        return false;
    ++i;
    const qsizetype start = i;
    while (i < n && i - start <= 32 && isAlpha((unsigned char)data[i]))
        ++i;
    const std::string_view word(data.data() + start, std::size_t(i - start));
    if (word == "rtf")
        return true;
    // A fragment such as "{\pard ...": only words that RTF writers put first.
    return word.size() > 1 && lookup(word) != nullptr;
}

bool ReadRtf(QByteArrayView data, QTextDocument &document, QString *error, qsizetype maxText)
{
    return read(data, document, error, false, maxText);
}

bool ReadRtfFragment(QByteArrayView data, QTextDocument &document, QString *error)
{
    return read(data, document, error, true, MaxTextLength);
}

} // namespace plinder::rtf
