#pragma once

#include "rtf/CharLooks.h"
#include "rtf/reader/RtfKeywords.h"
#include "rtf/reader/RtfPicture.h"
#include "rtf/reader/RtfTableGrid.h"
#include "rtf/reader/RtfTableLook.h"
#include "rtf/RtfLexer.h"
#include "rtf/RtfLists.h"
#include "rtf/RtfParagraphLook.h"
#include "rtf/reader/RtfTextDecoder.h"
#include "rtf/SymbolFonts.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

class QTextList;
class QTextTable;

namespace plinder::rtf {

// Builds a QTextDocument from the tokens of RTF: character and paragraph
// formats, tables, lists, links, pictures, and the groups it cannot show,
// kept as RTF. Keywords are handled by kind: RtfFlags.cpp, RtfValues.cpp,
// RtfDestinations.cpp and RtfSymbols.cpp.
class DocumentBuilder final : private TextSink {
public:
    // Thrown when the text would grow past the limit.
    struct TextTooLong {};
    // Thrown when the paragraphs and table cells made would pass theirs.
    struct TooManyBlocks {};

    // A pasted fragment (`keepFinalParagraph`) keeps a final paragraph mark
    // as an empty last paragraph and brings its text only.
    DocumentBuilder(QTextDocument &document, bool keepFinalParagraph, qsizetype maxText, qsizetype maxBlocks);

    ~DocumentBuilder();

    // A fragment pasted into a document: its pictures share the bound with
    // the `bytes` of decoded pictures that document holds.
    void holdPictureBytes(qint64 bytes) { m_pictures = PictureBudget(bytes); }

    void build(Lexer &lexer);

private:
    static constexpr std::size_t MaxDepth = 1'000'000; // deeper groups share the innermost state
    static constexpr std::size_t MaxColumns = MaxTableColumns;
    static constexpr int MaxMerges = MaxTableMerges;
    static constexpr int MaxNesting = 8;                // tables in cells; deeper ones join the deepest cell
    static constexpr int MaxFieldNesting = 16;          // fields in field results; deeper ones join the deepest
    static constexpr double DefaultPointSize = 12;      // of text with no \fs
    // A cell merged with the one above shares the int of its right edge
    // (at most 31680) with a flag.
    static constexpr int MergedUp = 1 << 16;
    static constexpr int RightMask = 0xFFFF;

    // What a group's text is for.
    enum class Dest : std::uint8_t {
        Body,      // document text
        Skip,      // nothing in it is text (pictures, headers, font data...)
        Container, // no text of its own, but a result group inside it is body text
        FontTable,
        ColorTable,
    };
    // What becomes of a group's bytes when it closes.
    enum class Keep : std::uint8_t { None, Place, Document, FieldInstruction, LegacyNumbering };

    // The class of the characters that follow (\loch, \hich, \dbch,
    // \rtlch, \ltrch). Weight, slant, size and font, plain or associated
    // (\ab, \ai, \afs, \af), go to the class's own properties; those of the
    // high-ANSI and right-to-left classes are the complex-script ones, which
    // Latin and East Asian text does not show.
    enum class CharClass : std::uint8_t { None, LowAnsi, HighAnsi, DoubleByte, RightToLeft, LeftToRight };

    // Reset by \plain.
    struct CharProps {
        std::int32_t font = -1; // RTF font number that decodes; -1: none chosen, \deff decodes
        std::int32_t western = NoFont; // the font Latin text shows in; NoFont: `font`
        std::int32_t asian = NoFont;   // the font of double-byte runs; NoFont: the western one
        std::uint16_t size = 0; // half-points; 0 is unset
        std::uint32_t fg = 0;   // colour table index; 0 is automatic
        std::uint32_t bg = 0;
        bool bold = false, italic = false, underline = false, hidden = false;
        CharClass charClass = CharClass::None;
        CharLooks looks;
        std::int32_t words = -1; // unknown words of the run, a WordNode; -1: none

        static constexpr std::int32_t NoFont = -2;
        // Whether weight, slant and size set now show.
        bool shows() const { return charClass != CharClass::HighAnsi && charClass != CharClass::RightToLeft; }
        void setShownFont(std::int32_t number)
        {
            if (charClass == CharClass::DoubleByte)
                asian = number;
            else if (charClass != CharClass::RightToLeft)
                western = number;
        }
        // The font the run shows in; -1: the document's default.
        std::int32_t shownFont() const
        {
            const std::int32_t shown = western == NoFont ? font : western;
            return charClass == CharClass::DoubleByte && asian != NoFont ? asian : shown;
        }
    };
    // Reset by \pard.
    struct ParaProps {
        std::uint8_t align = 0;     // a ParagraphAlignment
        bool inTable = false;
        std::int8_t itap = -1;      // \itap: how deep in tables; -1: as \intbl says
        std::uint8_t listLevel = 0; // \ilvl
        std::int32_t list = -1;     // \ls; -1: no list
        std::int8_t legacy = -1;    // the number kind of an old-style {\*\pn} item; -1: none
        std::uint32_t lookSerial = 0; // changes with `look`; 0: the default look
        ParagraphLook look;
        std::int32_t words = -1;    // unknown words read before a paragraph's text, a WordNode; -1: none
    };
    struct State {
        CharProps chars;
        ParaProps para;
        Dest dest = Dest::Body;
        std::uint8_t uc = 1;
        bool uprPending = false;
        Keep keep = Keep::None;
        bool isField = false;
        std::int32_t field = -1;                   // the field whose result this group is part of
        const unsigned char *groupStart = nullptr; // its opening brace
        qsizetype openMark = 0;                    // the text built when it opened
        qsizetype hiddenMark = 0;                  // the hidden text gathered when it opened
        std::uint64_t markCount = 0;               // the paragraph and cell marks read when it opened
        bool nestedRowProps = false;               // \trowd and \cellx define a row of a table in a cell
        bool ownDest = false;                      // its destination is not its parent's
    };
    struct Font {
        QString family;
        int codePage = 0; // 0: the document's
        int dense = 0;    // index into m_families
        int charset = 0;
        SymbolFont symbol = SymbolFont::None;
    };
    // The font table entry being read.
    struct FontDef {
        bool open = false;
        int number = 0;
        int charset = -1;
        int cpg = -1;
        QString name;
    };
    // What a run's character format is made of: whole table indexes, so
    // that fonts and colours far down long tables keep their own formats.
    struct FormatKey {
        std::int32_t dense = -2; // index into the font families; -1: the default font; -2: no key yet
        std::uint32_t fg = 0;
        std::uint32_t bg = 0;
        std::uint16_t size = 0;
        std::uint8_t flags = 0;  // bold 1, italic 2, underline 4
        std::int32_t field = -1; // the field whose result the run is; -1: none
        CharLooks looks;
        std::int32_t words = -1; // the run's unknown words, a WordNode; -1: none
        std::int32_t western = -1; // a double-byte run's own Latin font, an index as `dense`; -1: none
        bool operator==(const FormatKey &) const = default;
    };
    struct FormatKeyHash {
        std::size_t operator()(const FormatKey &k) const;
    };
    // A table's cells are built in a document of their own, one after the
    // other, and moved into a QTextTable of the right size when the table
    // ends: growing a QTextTable row by row costs a walk of the whole table
    // per row.
    struct CellSpan {
        int row;
        int column;
        int firstBlock; // blocks of the scratch document
        int lastBlock;
        bool hasTables; // a table in a cell is among the blocks
    };
    struct TableBuild {
        QTextDocument scratch;
        QTextCursor editBlock; // open while cells are added: each table added would walk all the others
        QTextCursor mainCursor;
        std::vector<CellSpan> cells;
        std::vector<std::vector<int>> rights; // \cellx of each row
        std::vector<RowLook> looks;           // how each row looks
        int row = 0;
        int column = 0;
        int block = 0;     // the scratch block being written
        int cellStart = 0; // the first block of the open cell
        std::map<std::pair<int, int>, QPointer<QTextList>> lists; // of the scratch document, as m_lists
        bool cellHasTables = false;
    };
    // A level of the tables deeper than those shown, whose paragraphs stay
    // in the deepest cell shown.
    struct DeepLevel {
        std::int64_t row = -1;  // -1: the next cell starts a row
        std::int64_t cell = -1; // -1: the next paragraph starts a cell
        QTextBlock lastCell;    // the paragraph that ended the row's last cell
    };

    // tokens
    void plainText(const unsigned char *p, const unsigned char *end);
    void textByte(unsigned char c);
    void controlWord(const Token &token);
    void controlSymbol(unsigned char c);
    void hexByte(int value);
    void binary();
    void flag(Flag id, bool on);
    void value(Value id, bool hasParam, std::int64_t param);
    void destination(Destination id);
    void symbol(Symbol id, char16_t ch);
    void section(SectionWord id, const Token &token);
    void paragraphWord(ParagraphWord id, const Token &token);
    void charLook(CharLook id, bool hasParam, std::int64_t param);

    // groups
    void openGroup(const unsigned char *brace);
    void closeGroup();
    bool canKeep(const State &st) const;
    Dest beginDestination();
    void endDestination(Dest before);
    void endOwnDestination();
    void keepGroup(const State &closing);
    void insertKept(QByteArray rtf, bool hiddenToo = true);
    void flushHidden();
    void keepDocumentTables();

    // unknown words (RtfKeptWords.cpp)
    void keepWord(const Token &token);
    void knownWord(const Keyword &keyword);
    std::int32_t addWord(std::int32_t words, QByteArrayView word);
    const QByteArray &wordsText(std::int32_t words);
    void keepParagraphGroup(const QByteArray &rtf);
    bool keptWithParagraph(const QByteArray &rtf) const;
    QTextBlockFormat blockFormat(std::uint8_t align, std::int32_t words, const QByteArray &groups);
    void endParagraphWords(std::uint8_t align, std::int32_t words);

    // text
    void byte(unsigned char b);
    void character(char16_t ch) { m_decoder.character(ch); }
    void put(char16_t ch) override;
    void setDocumentCodePage(int number);
    void commitFont();
    void commitColor();
    // The font in effect, looked up again only when the font or the tables
    // change.
    const Font *currentFont(const State &st)
    {
        const int number = st.chars.font < 0 ? m_defaultFont : st.chars.font;
        if (number != m_cachedFontNumber || m_cachedGeneration != m_fontGeneration)
            lookUpFont(number);
        return m_cachedFont;
    }
    void lookUpFont(int number);
    const Font *shownFont(const State &st, std::int32_t number);
    bool lettersAreSymbols(const State &st);
    int codePageFor(const State &st);

    // paragraphs and runs
    FormatKey formatKey(const State &st);
    const QTextCharFormat &format(const FormatKey &key);
    QTextCharFormat typingFormat(FormatKey key);
    void flushRun();
    void newBlock(const State &st);
    void prepareBody(const State &st);
    // The text is bounded by what it builds, not by the bytes it comes from.
    void reserveText(qsizetype count) const
    {
        if (count > m_maxText - m_built - m_run.size() || (count == 0 && m_built > m_maxText))
            throw TextTooLong();
    }
    qsizetype builtText() const { return m_built + m_run.size(); }
    // Paragraphs and cells cost memory of their own, whatever their text:
    // they are bounded by how many are made, scratch ones of tables too.
    void reserveBlocks(qint64 count)
    {
        if (count > m_maxBlocks - m_blocks)
            throw TooManyBlocks();
        m_blocks += count;
    }
    bool afterRoot() const { return m_rootClosed && !m_markupAfterRoot; }
    void paragraph();
    void alignBlock(const State &st);
    void setBlockLook(std::uint8_t align, const ParaProps &para);
    std::int32_t lookIndex(const ParaProps &para);
    void placeListItem(QTextListFormat &format, int level) const;
    void keepDefaultTab();
    void joinList(const ParaProps &para);
    void finish();

    // tables
    static int tableDepth(const State &st);
    int openTables() const { return int(m_tables.size()); }
    void enterTable(bool fromCell);
    void syncTables(int depth, bool closeOpenRows, bool fromCell);
    void endCell(const State &st, int depth);
    void endRow(const std::vector<int> &rights);
    void exitTable();
    bool tableLookWord(const Token &token);
    void copyBlocks(QTextBlock &source, int &sourceNumber, int first, int last, bool intoCurrent, bool hasTables);
    void copyTable(const QTextTable &source);
    void markDeepCells(int depth, bool endsCell);
    void endDeepRow(int depth);
    static void mergeDown(QTextTable &table, const std::vector<std::vector<int>> &rights,
                          const std::vector<std::vector<int>> &starts, int &merges);

    QTextDocument &m_document;
    QTextCursor m_cursor;
    const bool m_keepFinalParagraph;
    const qsizetype m_maxText;
    qsizetype m_built = 0; // text units in the document so far, paragraph marks included
    const qint64 m_maxBlocks;
    qint64 m_blocks = 0; // paragraphs and cells made so far
    TextDecoder m_decoder{*this};
    std::vector<std::pair<std::size_t, TextDecoder::Pending>> m_suspended; // of the groups around, by depth
    const unsigned char *m_position = nullptr; // past the token being handled

    // the group structure
    std::vector<State> m_stack;
    std::size_t m_overflow = 0;
    bool m_lastWasOpen = false;
    bool m_starPending = false;
    bool m_starAtOpen = false;
    bool m_rootClosed = false;
    bool m_markupAfterRoot = false;

    // document-wide tables
    int m_documentCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, Font> m_fonts;
    std::vector<QString> m_families;
    std::vector<QStringList> m_shownFamilies; // by dense number: ShownFontFamilies of m_families
    FontDef m_fontDef;
    int m_fontGeneration = 0;
    int m_cachedFontNumber = -2;
    int m_cachedGeneration = -1;
    const Font *m_cachedFont = nullptr;
    int m_cachedCodePage = 1252;
    std::vector<QColor> m_colors;
    QColor m_color = QColor(0, 0, 0);
    bool m_colorSet = false;
    ListDefinitions m_listDefinitions;
    QByteArray m_documentGroups;
    std::vector<QByteArray> m_fieldInstructions;
    std::vector<std::pair<QByteArray, QByteArray>> m_sectionFormat; // of the first section: word, as read
    bool m_sectionEnded = false;
    std::vector<std::pair<QByteArray, QByteArray>> m_pageFormat; // the document's page words: word, as read
    std::vector<std::int32_t> m_links; // of each field instruction: the innermost link it is or is in; -1: none
    std::vector<QString> m_linkTargets;  // of each field instruction: its link target, empty when it is no link
    std::vector<std::int32_t> m_fieldParents; // of each field instruction: the field it is in; -1: none
    std::vector<std::uint8_t> m_fieldDepths;  // of each field instruction: how many fields it is in

    // what is being built
    QString m_run;
    QString m_hidden;
    int m_images = 0;
    PictureBudget m_pictures;
    FormatKey m_runKey;
    std::unordered_map<FormatKey, QTextCharFormat, FormatKeyHash> m_formats;
    FormatKey m_lastKey;
    const QTextCharFormat *m_lastFormat = nullptr;
    QTextBlockFormat m_blockFormats[4];
    std::uint8_t m_blockAlign = 0;
    std::uint8_t m_lastAlign = 0;
    bool m_blockHasText = false;
    bool m_needBlock = false;
    std::vector<std::unique_ptr<TableBuild>> m_tables; // the tables being read, each in a cell of the one before
    TableBuild *m_table = nullptr;                     // the innermost of them
    std::uint64_t m_marks = 0;           // paragraph, cell and row marks read so far
    // Qt deletes a list whose last paragraph leaves it: the pointers say so.
    std::map<std::pair<int, int>, QPointer<QTextList>> m_lists; // by \ls and \ilvl
    std::vector<int> m_cellRights;       // the row definition in effect
    std::unordered_map<const QTextList *, QPointer<QTextList>> m_cellLists; // a table's scratch lists: their copies
    ParaProps m_finalPara;               // of the root group when it closed
    std::vector<int> m_nestedRights;     // that of the table in a cell whose row ends next
    RowLook m_rowLook;                   // how the row in effect looks
    RowLook m_nestedLook;                // and that of the table in a cell
    bool m_mergedUp = false;             // \clvmrg: the next \cellx ends a cell merged with the one above
    std::vector<DeepLevel> m_deepLevels; // below the deepest table shown, the outermost first
    std::int64_t m_deepSerial = 0;       // the rows and cells numbered so far
    int m_blockDepth = 0;                // the tables around the paragraph last ended, shown or not

    // paragraph looks: each one met is numbered, 0 the default, and its
    // block format made once per alignment
    struct LookHash {
        std::size_t operator()(const ParagraphLook &look) const;
    };
    std::vector<ParagraphLook> m_looks{ParagraphLook()};
    std::unordered_map<ParagraphLook, std::int32_t, LookHash> m_lookIndex;
    std::unordered_map<std::int64_t, QTextBlockFormat> m_lookFormats; // by look * 4 + alignment
    std::int32_t m_blockLook = 0;      // of the block being built, as set on it
    std::uint32_t m_lookSerial = 0;    // the last serial given
    std::uint32_t m_lastLookSerial = 0; // of the paragraph whose look was numbered last
    std::int32_t m_lastLook = 0;
    ParaProps m_lastPara;              // of the last text, for a last paragraph without a mark
    bool m_borderOpen = false;         // border words go to the paragraph's border named last
    // \page: the next paragraph starts a page, or with NextWithText the
    // next one that has text, or follows the one the break stood alone in.
    enum class PageBreak : std::uint8_t { None, Next, NextWithText } m_pageBreak = PageBreak::None;
    std::int32_t m_defaultTab = -1;    // \deftab; -1: none given
    // Unknown words: each set of them is a chain of nodes, each adding one
    // word to the set before it, so that a group or a run takes its own in
    // constant time and memory. The sets are spelled out once per format.
    struct WordNode {
        std::int32_t parent;  // -1: the first word
        std::uint32_t offset; // into m_wordBytes
        std::uint16_t size;
        std::uint16_t total;  // bytes of the whole set
    };
    std::vector<WordNode> m_wordNodes;
    QByteArray m_wordBytes;
    QHash<std::int32_t, QByteArray> m_wordTexts; // spelled out
    qsizetype m_wordTextBytes = 0;
    qint64 m_droppedWords = 0;
    std::unordered_map<std::size_t, std::int32_t> m_wordIndex; // by the hash of a word and its set
    std::int32_t m_textParaWords = -1;  // those in effect at its first text
    bool m_runWordsRead = false;        // character formatting read since the paragraph began or \pard
    QByteArray m_paragraphGroups;       // groups of the paragraph being read
};

} // namespace plinder::rtf
