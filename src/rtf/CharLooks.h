#pragma once

#include <QString>
#include <QTextFormat>

#include <cstddef>
#include <cstdint>

class QTextCharFormat;

namespace plinder::rtf {

// How a run looks beyond font, size, colour, bold, italic and underline:
// strike-through, raised and lowered text, capitals, spacing, scaling, the
// outline effects, and the tracked change it is part of. The reader keeps
// these in its run key; the writer reads them back from a format.
struct CharLooks {
    enum Bit : std::uint16_t {
        Strike = 1,
        DoubleStrike = 2, // \striked1
        Caps = 4,
        SmallCaps = 8,
        Super = 16,
        Sub = 32,
        Outline = 64,
        Shadow = 128,
        Emboss = 256,
        Engrave = 512,
        Deleted = 1024,  // \deleted: a tracked deletion
        Inserted = 2048, // \revised: a tracked insertion
    };
    static constexpr std::uint16_t Effects = Outline | Shadow | Emboss | Engrave;
    static constexpr std::uint16_t Revisions = Deleted | Inserted;

    std::uint16_t bits = 0;
    std::int16_t offset = 0;  // \up (positive) or \dn (negative), half points
    std::uint16_t scale = 100; // \charscalex, percent
    std::int32_t spacing = 0; // \expndtw, twips between letters
    std::uint16_t author = 0;          // \revauth: the inserting author in the revision table
    std::uint16_t deletingAuthor = 0;  // \revauthdel
    std::uint32_t time = 0;            // \revdttm, as written
    std::uint32_t deletionTime = 0;    // \revdttmdel

    bool has(Bit b) const { return bits & b; }
    void set(Bit b, bool on) { bits = on ? std::uint16_t(bits | b) : std::uint16_t(bits & ~b); }
    bool operator==(const CharLooks &) const = default;
    std::size_t hash() const;
};

// Properties of a character format for what Qt has no property of its own.
enum CharLookProperty {
    CharDoubleStrike = QTextFormat::UserProperty + 0x5600, // bool: the strike-out is double
    CharBaselineOffset,   // int: \up/\dn in half points; shown as super- or subscript
    CharEffects,          // int: the CharLooks::Effects bits
    RevisionMarks,        // int: the CharLooks::Revisions bits
    RevisionAuthor,       // int
    RevisionTime,         // int (the bits of \revdttm)
    RevisionDeletingAuthor, // int
    RevisionDeletionTime, // int
    // The underline or strike-out that shows a tracked change, not one of
    // the text's own: the toolbar and the writer look past it.
    RevisionUnderline,
    RevisionStrike,
    // bool on the root frame: the file named no default font, so the one
    // shown is RTF's fallback, which is written back unnamed as well.
    DefaultFontUnnamed,
};

// Sets `format` to show and keep `looks`.
void ApplyCharLooks(QTextCharFormat &format, const CharLooks &looks);

// What a format keeps of them; the inverse of ApplyCharLooks.
CharLooks CharLooksOf(const QTextCharFormat &format);

// The font text in no named font shows in: RTF's default serif.
inline QString FallbackFontFamily()
{
    return QStringLiteral("Times New Roman");
}

// The colour a tracked change of `author` shows in.
QColor RevisionAuthorColor(int author);

} // namespace plinder::rtf
