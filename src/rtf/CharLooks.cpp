/*
 * Converts the extra character looks of an RTF run to and from a QTextCharFormat. ApplyCharLooks
 * writes Qt's own properties where it has them and the CharLookProperty slots otherwise;
 * CharLooksOf reads them back, clamping each into its field's range. Tracked changes show as an
 * underline or strike-out in the author's colour, flagged so that reading back and the toolbar
 * skip them.
 */
#include "rtf/CharLooks.h"

#include <QColor>
#include <QFont>
#include <QHashFunctions>
#include <QTextCharFormat>

#include <cmath>

namespace plinder::rtf {

std::size_t CharLooks::hash() const
{
    // Packs bits, offset (as its 16-bit pattern, so negatives do not spill), scale and author into
    // one 64-bit word.
    const std::uint64_t a = std::uint64_t(bits) | std::uint64_t(std::uint16_t(offset)) << 16
        | std::uint64_t(scale) << 32 | std::uint64_t(author) << 48;
    // Spacing goes through uint32 so a negative value does not sign-extend over deletingAuthor.
    const std::uint64_t b = std::uint64_t(std::uint32_t(spacing)) | std::uint64_t(deletingAuthor) << 32;
    const std::uint64_t c = std::uint64_t(time) | std::uint64_t(deletionTime) << 32;
    // Mixes the three words by multiplying and xoring; it uses every field operator== compares, so
    // equal looks give equal hashes.
    return std::size_t(((a * 0x9E3779B97F4A7C15ULL ^ b) * 0xC2B2AE3D27D4EB4FULL) ^ c);
}

QColor RevisionAuthorColor(int author)
{
    // Dark enough to read on white, and far apart.
    static const QColor colors[] = {
        QColor(198, 146, 0), QColor(6, 70, 162),   QColor(87, 157, 28),  QColor(105, 43, 157), QColor(197, 0, 11),
        QColor(0, 128, 128), QColor(140, 132, 0), QColor(53, 85, 107), QColor(209, 118, 0),
    };
    constexpr int count = int(std::size(colors));
    // Wraps negative authors too: with nine colours, author -1 gives (-1 + 9) % 9 = 8, the last
    // colour; author 10 gives 1.
    return colors[(author % count + count) % count];
}

void ApplyCharLooks(QTextCharFormat &f, const CharLooks &looks)
{
    // Default looks add nothing, so the format is left exactly as it was.
    if (looks == CharLooks())
        return;
    // Kept so a tracked deletion adds its own strike-out only when the text has none.
    const bool struck = looks.has(CharLooks::Strike) || looks.has(CharLooks::DoubleStrike);
    if (struck)
        f.setFontStrikeOut(true);
    if (looks.has(CharLooks::DoubleStrike))
        f.setProperty(CharDoubleStrike, true);
    if (looks.has(CharLooks::Caps))
        f.setFontCapitalization(QFont::AllUppercase);
    else if (looks.has(CharLooks::SmallCaps))
        f.setFontCapitalization(QFont::SmallCaps);
    // A numeric offset wins over the Super and Sub bits; its sign only picks how it is shown.
    if (looks.offset != 0) {
        f.setProperty(CharBaselineOffset, int(looks.offset));
        f.setVerticalAlignment(looks.offset > 0 ? QTextCharFormat::AlignSuperScript
                                                : QTextCharFormat::AlignSubScript);
    } else if (looks.has(CharLooks::Super)) {
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else if (looks.has(CharLooks::Sub)) {
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    }
    if (looks.spacing != 0) {
        f.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        // Twips to points: 40 twips gives 2.0 points between letters.
        f.setFontLetterSpacing(looks.spacing / 20.0);
    }
    if (looks.scale != 100)
        f.setFontStretch(looks.scale);
    if (const int effects = looks.bits & CharLooks::Effects)
        f.setProperty(CharEffects, effects);
    if (const int revisions = looks.bits & CharLooks::Revisions) {
        f.setProperty(RevisionMarks, revisions);
        if (looks.has(CharLooks::Inserted)) {
            f.setProperty(RevisionAuthor, int(looks.author));
            if (looks.time)
                f.setProperty(RevisionTime, int(looks.time));
            // Inserted text is underlined in its author's colour; an
            // underline of the text's own is set after this and keeps it.
            f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
            f.setUnderlineColor(RevisionAuthorColor(looks.author));
            // Marks the underline as the revision's, which IsUnderlined and CharLooksOf's writer
            // side look past.
            f.setProperty(RevisionUnderline, true);
        }
        if (looks.has(CharLooks::Deleted)) {
            f.setProperty(RevisionDeletingAuthor, int(looks.deletingAuthor));
            if (looks.deletionTime)
                f.setProperty(RevisionDeletionTime, int(looks.deletionTime));
            // Without this check a strike of the text's own would be flagged as a revision strike
            // and lost on reading back.
            if (!struck) {
                f.setFontStrikeOut(true);
                f.setProperty(RevisionStrike, true);
            }
        }
    }
}

CharLooks CharLooksOf(const QTextCharFormat &f)
{
    CharLooks looks;
    // A strike-out counts as the text's own unless it was flagged as a deletion's.
    if (f.fontStrikeOut() && !f.boolProperty(RevisionStrike))
        looks.set(f.boolProperty(CharDoubleStrike) ? CharLooks::DoubleStrike : CharLooks::Strike, true);
    switch (f.fontCapitalization()) {
    case QFont::AllUppercase: looks.set(CharLooks::Caps, true); break;
    case QFont::SmallCaps: looks.set(CharLooks::SmallCaps, true); break;
    default: break;
    }
    if (f.hasProperty(CharBaselineOffset)) {
        // Bounded to the int16 range so an out-of-range property cannot wrap.
        looks.offset = std::int16_t(qBound(-32767, f.intProperty(CharBaselineOffset), 32767));
    } else if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) {
        looks.set(CharLooks::Super, true);
    } else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) {
        looks.set(CharLooks::Sub, true);
    }
    // Only absolute spacing maps to twips; 2.0 points gives 40, bounded to ±31680, and a
    // non-finite value is ignored.
    if (f.hasProperty(QTextFormat::FontLetterSpacing) && f.fontLetterSpacingType() == QFont::AbsoluteSpacing) {
        const double twips = f.fontLetterSpacing() * 20;
        if (std::isfinite(twips))
            looks.spacing = std::int32_t(std::lround(qBound(-31680.0, twips, 31680.0)));
    }
    // An unset or non-positive stretch keeps the default scale of 100.
    if (f.hasProperty(QTextFormat::FontStretch) && f.fontStretch() > 0)
        looks.scale = std::uint16_t(qBound(1, f.fontStretch(), 4000));
    looks.bits |= std::uint16_t(f.intProperty(CharEffects) & CharLooks::Effects);
    looks.bits |= std::uint16_t(f.intProperty(RevisionMarks) & CharLooks::Revisions);
    // Author and time are read only with their revision bit, so a format without one reads back as
    // the default looks.
    if (looks.has(CharLooks::Inserted)) {
        looks.author = std::uint16_t(qBound(0, f.intProperty(RevisionAuthor), 0xFFFF));
        looks.time = std::uint32_t(f.intProperty(RevisionTime));
    }
    if (looks.has(CharLooks::Deleted)) {
        looks.deletingAuthor = std::uint16_t(qBound(0, f.intProperty(RevisionDeletingAuthor), 0xFFFF));
        looks.deletionTime = std::uint32_t(f.intProperty(RevisionDeletionTime));
    }
    return looks;
}

} // namespace plinder::rtf
