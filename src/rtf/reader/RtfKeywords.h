#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace plinder::rtf {

// The kinds of control word, each handled in a file of its own.
enum class KeywordKind : std::uint8_t {
    Flag,        // no parameter, or one that only turns a toggle off (\b0)
    Value,       // the parameter is the point (\fs24, \f1, \cf2)
    Destination, // says what the group's text is for ({\fonttbl, {\*\...}, {\pict)
    Symbol,      // stands for a character or a mark in the text (\tab, \par, \emdash)
    Ignored,     // known, shows nothing: listed so that \* before it does not drop its group
    Section,     // section formatting (\titlepg, \headery): kept with the document
    Paragraph,   // how a paragraph looks (\li, \sb, \tx, \brdrt...): RtfParagraphWords.cpp
    CharLook,    // how a run looks beyond font, size, colour and weight (\strike, \up, \revised)
};

enum class Flag : std::uint8_t {
    Bold, Italic, Underline, Hidden, // toggles
    UnderlineNone, Plain, Pard, AlignLeft, AlignRight, AlignCenter, AlignJustify, InTable, RowDefaults, MergedUp,
    Ansi, Mac, Pc, Pca,
    AssociatedBold, AssociatedItalic, // toggles of the run's character class
    LowAnsi, HighAnsi, DoubleByte, RightToLeft, LeftToRight, // the character class of the run
};

enum class Value : std::uint8_t {
    Font, FontSize, Foreground, Background, ListOverride, ListLevel, CellRight, TableDepth, Unicode, UnicodeSkip, AnsiCpg,
    DefaultFont, FontCharset, FontCodePage, Red, Green, Blue, AssociatedFont, AssociatedFontSize,
    ParagraphStyle,
};

enum class Destination : std::uint8_t {
    Skip,         // nothing in it is text
    Keep,         // kept whole where it stands in the text
    KeepDocument, // kept whole with the document
    FontTable, ColorTable,
    Container,    // no text of its own, but a result group inside it is text
    Field, FieldInstruction, Result,
    Inherit,      // text of the group around it
    ListText, AnsiTwin, LegacyNumbering,
    NestedRowProps, // the row definition of a table in a cell
};

enum class Symbol : std::uint8_t {
    Paragraph, Line, Tab, Cell, Row, NestedCell, NestedRow, Character, NoteMark, CommentMark, SectionBreak,
};

enum class SectionWord : std::uint8_t { Defaults, Format, Page }; // Page: the document's page size and margins

enum class ParagraphWord : std::uint8_t {
    Left, Right, First, Before, After, Line, LineMultiple, KeepNext, Keep, PageBefore,
    PageBreak,       // \page: the next paragraph starts a page
    Tab,             // tab stops and their kinds and leaders
    BorderSide,      // \brdrt, \box...: the border words after it are the paragraph's
    BorderAttribute, // \brdrs, \brdrw...: of the border named last
    Shading,
    DefaultTab,      // \deftab
};
enum class CharLook : std::uint8_t {
    Strike, DoubleStrike, Caps, SmallCaps, Outline, Shadow, Emboss, Engrave, Deleted, Inserted, // toggles
    Super, Sub, NoSuperSub, Up, Down, Expand, ExpandTwips, Scale,
    Author, Time, DeletingAuthor, DeletionTime,
};


struct Keyword {
    KeywordKind kind;
    std::uint8_t id;        // a Flag, Value, Destination or Symbol
    char16_t character = 0; // what a Symbol::Character stands for
};

struct KeywordEntry {
    std::string_view word;
    Keyword keyword;

    constexpr KeywordEntry(std::string_view w, Flag f) : word(w), keyword{KeywordKind::Flag, std::uint8_t(f)} {}
    constexpr KeywordEntry(std::string_view w, Value v) : word(w), keyword{KeywordKind::Value, std::uint8_t(v)} {}
    constexpr KeywordEntry(std::string_view w, Destination d)
        : word(w), keyword{KeywordKind::Destination, std::uint8_t(d)}
    {
    }
    constexpr KeywordEntry(std::string_view w, Symbol s, char16_t ch = 0)
        : word(w), keyword{KeywordKind::Symbol, std::uint8_t(s), ch}
    {
    }
    constexpr explicit KeywordEntry(std::string_view w) : word(w), keyword{KeywordKind::Ignored, 0} {}
    constexpr KeywordEntry(std::string_view w, CharLook c) : word(w), keyword{KeywordKind::CharLook, std::uint8_t(c)} {}
    constexpr KeywordEntry(std::string_view w, SectionWord s) : word(w), keyword{KeywordKind::Section, std::uint8_t(s)} {}
    constexpr KeywordEntry(std::string_view w, ParagraphWord p)
        : word(w), keyword{KeywordKind::Paragraph, std::uint8_t(p)}
    {
    }
};

// The tables of each kind, in the file that handles that kind.
std::span<const KeywordEntry> FlagKeywords();
std::span<const KeywordEntry> ValueKeywords();
std::span<const KeywordEntry> DestinationKeywords();
std::span<const KeywordEntry> SymbolKeywords();
std::span<const KeywordEntry> IgnoredKeywords();
std::span<const KeywordEntry> SectionKeywords();
std::span<const KeywordEntry> ParagraphKeywords();
std::span<const KeywordEntry> CharLookKeywords();

// Every table: a word stands in one of them only.
std::span<const std::span<const KeywordEntry>> KeywordTables();

// The control word `word` names, or null when it is not one we know.
const Keyword *FindKeyword(std::string_view word);

} // namespace plinder::rtf
