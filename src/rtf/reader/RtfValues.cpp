// Control words whose parameter is the point.

#include "rtf/reader/RtfDocumentBuilder.h"

#include "rtf/CodePage.h"

#include <algorithm>

namespace plinder::rtf {
namespace {

// Table indexes are whole numbers; one past every table is as good as any
// larger one, as it has no entry either.
std::uint32_t clampIndex(std::int64_t v)
{
    // Examples: \cf-3 picks entry 0, and \cf9999999999 picks 2147483647.
    return v < 0 ? 0 : v > 0x7FFFFFFF ? 0x7FFFFFFF : std::uint32_t(v);
}

std::int32_t fontNumber(std::int64_t v)
{
    // -1 is the lowest value kept: \f-5 gives -1, and \f4294967296 gives 2147483647.
    return std::int32_t(v < -1 ? -1 : v > 0x7FFFFFFF ? 0x7FFFFFFF : v);
}

} // namespace

std::span<const KeywordEntry> ValueKeywords()
{
    // Maps each control word's spelling to the Value that value() switches on; several spellings
    // may share one Value, as the three background words do.
    static constexpr KeywordEntry table[] = {
        {"f", Value::Font},
        {"fs", Value::FontSize},
        {"cf", Value::Foreground},
        {"cb", Value::Background}, {"highlight", Value::Background}, {"chcbpat", Value::Background},
        {"ls", Value::ListOverride},
        {"ilvl", Value::ListLevel},
        {"cellx", Value::CellRight},
        {"itap", Value::TableDepth},
        {"u", Value::Unicode},
        {"uc", Value::UnicodeSkip},
        {"ansicpg", Value::AnsiCpg},
        {"deff", Value::DefaultFont},
        {"fcharset", Value::FontCharset},
        {"cpg", Value::FontCodePage},
        {"red", Value::Red},
        {"green", Value::Green},
        {"blue", Value::Blue},
        {"af", Value::AssociatedFont},
        {"afs", Value::AssociatedFontSize},
        {"s", Value::ParagraphStyle},
    };
    return table;
}

void DocumentBuilder::value(Value id, bool hasParam, std::int64_t param)
{
    // Every case writes into the state at the top of the stack.
    State &st = m_stack.back();
    switch (id) {
    case Value::Font:
        if (!hasParam)
            break;
        // In the font table \f begins a new entry. The entry being read is committed first, and
        // its charset and cpg are reset to -1 until \fcharset or \cpg sets them.
        if (st.dest == Dest::FontTable) {
            commitFont();
            m_fontDef.open = true;
            m_fontDef.number = fontNumber(param);
            m_fontDef.charset = -1;
            m_fontDef.cpg = -1;
            m_fontDef.name.clear();
        } else {
            // The font decodes the text whatever the class; it shows only
            // in the slot the class chooses.
            st.chars.font = fontNumber(param);
            st.chars.setShownFont(fontNumber(param));
        }
        break;
    case Value::AssociatedFont:
        if (hasParam && st.dest != Dest::FontTable)
            st.chars.setShownFont(fontNumber(param));
        break;
    case Value::FontSize:
    case Value::AssociatedFontSize:
        if (hasParam && st.chars.shows())
            st.chars.size = param <= 0 ? 24 : param > 3276 ? 3276 : std::uint16_t(param);
        break;
    case Value::Foreground: st.chars.fg = clampIndex(param); break;
    case Value::Background: st.chars.bg = clampIndex(param); break;
    case Value::ListOverride:
        if (hasParam) {
            st.para.list = std::int32_t(std::clamp<std::int64_t>(param, 0, 0x7FFFFFFF));
            st.para.legacy = -1; // the later of \ls and {\*\pn} counts
        }
        break;
    case Value::ParagraphStyle: {
        // A style with a list numbers its paragraphs; what the paragraph
        // says after it counts over the style.
        const auto style = m_listDefinitions.styles.find(param);
        // An unknown style number or a bare \s leaves the list settings unchanged; a style level
        // below 0 leaves listLevel as it was.
        if (hasParam && style != m_listDefinitions.styles.end()) {
            st.para.list = style->second.list;
            st.para.legacy = -1;
            if (style->second.level >= 0)
                st.para.listLevel = std::uint8_t(style->second.level);
        }
        break;
    }
    case Value::ListLevel:
        if (hasParam)
            st.para.listLevel = std::uint8_t(std::clamp<std::int64_t>(param, 0, 8));
        break;
    case Value::CellRight:
        // A cell boundary goes to the nested or the outer row's list, whichever row is being
        // defined, and is dropped once MaxColumns boundaries are held. Each boundary is clamped to
        // 0..31680 and carries the MergedUp bit when m_mergedUp is set.
        if (std::vector<int> &rights = st.nestedRowProps ? m_nestedRights : m_cellRights;
            st.dest == Dest::Body && hasParam && rights.size() < MaxColumns) {
            rights.push_back(int(std::clamp<std::int64_t>(param, 0, 31680)) | (m_mergedUp ? MergedUp : 0));
            (st.nestedRowProps ? m_nestedLook : m_rowLook).endCell();
        }
        // The merge flag belongs to one cell only, so it is cleared after every \cellx, including
        // one that was dropped.
        m_mergedUp = false;
        break;
    case Value::TableDepth:
        // One past the deepest table built: paragraphs of its cell.
        st.para.itap = std::int8_t(std::clamp<std::int64_t>(hasParam ? param : 1, 0, MaxNesting + 1));
        break;
    case Value::Unicode:
        if (hasParam)
            m_decoder.unicode(param, st.uc);
        break;
    case Value::UnicodeSkip:
        if (hasParam)
            st.uc = param < 0 ? 0 : param > 255 ? 255 : std::uint8_t(param);
        break;
    case Value::AnsiCpg:
        // An unknown code page is ignored, leaving the document's code page as it was.
        if (hasParam && CodePage::isKnown(int(param)))
            setDocumentCodePage(int(param));
        break;
    case Value::DefaultFont:
        if (hasParam) {
            m_defaultFont = fontNumber(param);
            ++m_fontGeneration;
        }
        break;
    case Value::FontCharset:
        if (st.dest == Dest::FontTable && hasParam)
            m_fontDef.charset = int(param);
        break;
    case Value::FontCodePage:
        if (st.dest == Dest::FontTable && hasParam)
            m_fontDef.cpg = int(param);
        break;
    case Value::Red:
    case Value::Green:
    case Value::Blue:
        if (st.dest == Dest::ColorTable) {
            // Components are clamped to 0..255, so \red300 gives 255; m_colorSet records that the
            // entry being read was given at least one component.
            const int v = param < 0 ? 0 : param > 255 ? 255 : int(param);
            if (id == Value::Red)
                m_color.setRed(v);
            else if (id == Value::Green)
                m_color.setGreen(v);
            else
                m_color.setBlue(v);
            m_colorSet = true;
        }
        break;
    }
}

} // namespace plinder::rtf
