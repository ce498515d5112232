/*
 * Writes the control words that turn one set of character looks into another, emitting only what
 * differs and nothing at all when the two are equal. The Toggles table pairs each on/off bit with
 * its on and off words. The Revisions table pairs the inserted and deleted marks with member
 * pointers to their author and time fields, so a single loop handles both marks. Vertical
 * position, spacing and scale are compared field by field.
 */
#include "rtf/writer/RtfCharLooksWriter.h"

#include "rtf/writer/RtfEmitter.h"

#include <string_view>

namespace plinder::rtf {
namespace {

using namespace std::string_view_literals;

struct Toggle {
    CharLooks::Bit bit;
    std::string_view on;
    std::string_view off;
};

constexpr Toggle Toggles[] = {
    {CharLooks::Strike, "\\strike"sv, "\\strike0"sv},
    {CharLooks::DoubleStrike, "\\striked1"sv, "\\striked0"sv},
    {CharLooks::Caps, "\\caps"sv, "\\caps0"sv},
    {CharLooks::SmallCaps, "\\scaps"sv, "\\scaps0"sv},
    {CharLooks::Outline, "\\outl"sv, "\\outl0"sv},
    {CharLooks::Shadow, "\\shad"sv, "\\shad0"sv},
    {CharLooks::Emboss, "\\embo"sv, "\\embo0"sv},
    {CharLooks::Engrave, "\\impr"sv, "\\impr0"sv},
};

// A tracked change and who made it when.
struct Revision {
    CharLooks::Bit bit;
    std::string_view on;
    std::string_view off;
    std::string_view authorWord;
    // A member pointer lets the loop read this revision's own author or time field from either
    // CharLooks.
    std::uint16_t CharLooks::*author;
    std::string_view timeWord;
    std::uint32_t CharLooks::*time;
};

constexpr Revision Revisions[] = {
    {CharLooks::Inserted, "\\revised"sv, "\\revised0"sv, "\\revauth"sv, &CharLooks::author, "\\revdttm"sv,
     &CharLooks::time},
    {CharLooks::Deleted, "\\deleted"sv, "\\deleted0"sv, "\\revauthdel"sv, &CharLooks::deletingAuthor,
     "\\revdttmdel"sv, &CharLooks::deletionTime},
};

} // namespace

void WriteCharLooks(Emitter &out, const CharLooks &from, const CharLooks &to)
{
    if (from == to)
        return;
    for (const Toggle &t : Toggles)
        if (from.has(t.bit) != to.has(t.bit))
            out.word(to.has(t.bit) ? t.on : t.off);

    const std::uint16_t vertical = CharLooks::Super | CharLooks::Sub;
    // Compared as a whole because one word sets all of it; an offset takes precedence over the
    // super/sub bits. Example: going from super to plain writes \nosupersub.
    if ((from.bits & vertical) != (to.bits & vertical) || from.offset != to.offset) {
        // Each of these words clears the others.
        if (to.offset > 0)
            out.word("\\up", to.offset);
        else if (to.offset < 0)
            out.word("\\dn", -to.offset);
        else if (to.has(CharLooks::Super))
            out.word("\\super");
        else if (to.has(CharLooks::Sub))
            out.word("\\sub");
        else
            out.word("\\nosupersub");
    }
    if (from.spacing != to.spacing) {
        // Readers of old only know \expnd, in quarter points.
        out.word("\\expnd", to.spacing / 5);
        out.word("\\expndtw", to.spacing);
    }
    if (from.scale != to.scale)
        out.word("\\charscalex", to.scale);

    for (const Revision &r : Revisions) {
        const bool was = from.has(r.bit);
        if (!to.has(r.bit)) {
            if (was)
                out.word(r.off);
            continue;
        }
        if (!was)
            out.word(r.on);
        // When the mark has just been turned on, its author is always written; while it stays on,
        // the author is written only if it changed.
        if (!was || from.*r.author != to.*r.author)
            out.word(r.authorWord, to.*r.author);
        // A zero time is never written; a nonzero one follows the same rule as the author.
        if (to.*r.time && (!was || from.*r.time != to.*r.time))
            out.word(r.timeWord, int(to.*r.time)); // the bits of a date, as read
    }
}

} // namespace plinder::rtf
