// Control words of how a run looks beyond font, size, colour and weight,
// and of the tracked change it is part of.

#include "rtf/reader/RtfDocumentBuilder.h"

#include <algorithm>

namespace plinder::rtf {

std::span<const KeywordEntry> CharLookKeywords()
{
    using C = CharLook;
    // Maps each control word to the CharLook that charLook() acts on; static, so the returned span
    // stays valid after the call.
    static constexpr KeywordEntry table[] = {
        {"strike", C::Strike}, {"striked", C::DoubleStrike}, {"caps", C::Caps}, {"scaps", C::SmallCaps},
        {"outl", C::Outline}, {"shad", C::Shadow}, {"embo", C::Emboss}, {"impr", C::Engrave},
        {"deleted", C::Deleted}, {"revised", C::Inserted},
        {"super", C::Super}, {"sub", C::Sub}, {"nosupersub", C::NoSuperSub}, {"up", C::Up}, {"dn", C::Down},
        {"expnd", C::Expand}, {"expndtw", C::ExpandTwips}, {"charscalex", C::Scale},
        {"revauth", C::Author}, {"revdttm", C::Time}, {"revauthdel", C::DeletingAuthor},
        {"revdttmdel", C::DeletionTime},
    };
    return table;
}

namespace {

std::uint16_t author(std::int64_t v)
{
    // Clamps into 16 bits rather than wrapping: \revauth-3 gives 0 and \revauth70000 gives 65535.
    return std::uint16_t(std::clamp<std::int64_t>(v, 0, 0xFFFF));
}

} // namespace

void DocumentBuilder::charLook(CharLook id, bool hasParam, std::int64_t param)
{
    // Edits the innermost group's state, so a look set here ends when its group closes and the
    // state beneath is uncovered.
    CharLooks &looks = m_stack.back().chars.looks;
    // A toggle's parameter of 0 turns it off.
    const bool on = !hasParam || param != 0;
    const auto toggle = [&](CharLooks::Bit bit) { looks.set(bit, on); };
    switch (id) {
    case CharLook::Strike: toggle(CharLooks::Strike); break;
    case CharLook::DoubleStrike: toggle(CharLooks::DoubleStrike); break;
    case CharLook::Caps: toggle(CharLooks::Caps); break;
    case CharLook::SmallCaps: toggle(CharLooks::SmallCaps); break;
    case CharLook::Outline: toggle(CharLooks::Outline); break;
    case CharLook::Shadow: toggle(CharLooks::Shadow); break;
    case CharLook::Emboss: toggle(CharLooks::Emboss); break;
    case CharLook::Engrave: toggle(CharLooks::Engrave); break;
    case CharLook::Deleted: toggle(CharLooks::Deleted); break;
    case CharLook::Inserted: toggle(CharLooks::Inserted); break;
    case CharLook::Super:
    case CharLook::Sub:
        looks.set(CharLooks::Super, on && id == CharLook::Super);
        looks.set(CharLooks::Sub, on && id == CharLook::Sub);
        looks.offset = 0;
        break;
    case CharLook::NoSuperSub:
        looks.set(CharLooks::Super, false);
        looks.set(CharLooks::Sub, false);
        looks.offset = 0;
        break;
    case CharLook::Up:
    case CharLook::Down: {
        // Half points; 3 points when none is given.
        const std::int64_t by = std::clamp<std::int64_t>(hasParam ? param : 6, 0, 3276);
        // Raising or lowering by offset also ends any \super or \sub, as those reset the offset in
        // turn.
        looks.offset = std::int16_t(id == CharLook::Up ? by : -by);
        looks.set(CharLooks::Super, false);
        looks.set(CharLooks::Sub, false);
        break;
    }
    case CharLook::Expand:
    case CharLook::ExpandTwips: {
        // \expnd is in quarter points; writers give \expndtw after it.
        const std::int64_t twips = !hasParam ? 0 : id == CharLook::Expand ? param * 5 : param;
        looks.spacing = std::int32_t(std::clamp<std::int64_t>(twips, -31680, 31680));
        break;
    }
    case CharLook::Scale:
        // A missing, zero or negative scale means 100 percent; anything above 4000 is capped, so
        // \charscalex5000 gives 4000.
        looks.scale = std::uint16_t(!hasParam || param <= 0 ? 100 : std::min<std::int64_t>(param, 4000));
        break;
    case CharLook::Author: looks.author = author(param); break;
    case CharLook::Time: looks.time = std::uint32_t(param); break;
    case CharLook::DeletingAuthor: looks.deletingAuthor = author(param); break;
    case CharLook::DeletionTime: looks.deletionTime = std::uint32_t(param); break;
    }
}

} // namespace plinder::rtf
