// Control words that take no parameter, or one that only turns a toggle off.

#include "rtf/reader/RtfDocumentBuilder.h"

#include "rtf/CharAttributes.h"

namespace plinder::rtf {

// Each spelling maps to one Flag, so all the underline styles read as plain Flag::Underline, and
// \qd reads as \qj.
std::span<const KeywordEntry> FlagKeywords()
{
    // Static storage keeps the returned span valid after the call.
    static constexpr KeywordEntry table[] = {
        {"b", Flag::Bold},
        {"i", Flag::Italic},
        {"ul", Flag::Underline}, {"uld", Flag::Underline}, {"uldb", Flag::Underline},
        {"uldash", Flag::Underline}, {"uldashd", Flag::Underline}, {"uldashdd", Flag::Underline},
        {"ulhwave", Flag::Underline}, {"ulldash", Flag::Underline}, {"ulth", Flag::Underline},
        {"ulthd", Flag::Underline}, {"ulthdash", Flag::Underline}, {"ulthdashd", Flag::Underline},
        {"ulthdashdd", Flag::Underline}, {"ulthldash", Flag::Underline}, {"ululdbwave", Flag::Underline},
        {"ulw", Flag::Underline}, {"ulwave", Flag::Underline}, {"uldbwave", Flag::Underline},
        {"ulhair", Flag::Underline},
        {"ulnone", Flag::UnderlineNone},
        {"v", Flag::Hidden},
        {"plain", Flag::Plain},
        {"pard", Flag::Pard},
        {"ql", Flag::AlignLeft},
        {"qr", Flag::AlignRight},
        {"qc", Flag::AlignCenter},
        {"qj", Flag::AlignJustify}, {"qd", Flag::AlignJustify},
        {"intbl", Flag::InTable},
        {"trowd", Flag::RowDefaults},
        {"clvmrg", Flag::MergedUp},
        {"ansi", Flag::Ansi},
        {"mac", Flag::Mac},
        {"pc", Flag::Pc},
        {"pca", Flag::Pca},
        {"ab", Flag::AssociatedBold},
        {"ai", Flag::AssociatedItalic},
        {"loch", Flag::LowAnsi},
        {"hich", Flag::HighAnsi},
        {"dbch", Flag::DoubleByte},
        {"rtlch", Flag::RightToLeft},
        {"ltrch", Flag::LeftToRight},
    };
    return table;
}

// `on` is false only for a toggle with a parameter of 0.
void DocumentBuilder::flag(Flag id, bool on)
{
    // Every change goes to the innermost group's state only.
    State &st = m_stack.back();
    switch (id) {
    case Flag::Bold:
    case Flag::AssociatedBold:
        // Under \hich or \rtlch, shows() is false and the weight belongs to complex-script text,
        // so it is dropped: \rtlch\b leaves bold as it was.
        if (st.chars.shows())
            st.chars.bold = on;
        break;
    case Flag::Italic:
    case Flag::AssociatedItalic:
        if (st.chars.shows())
            st.chars.italic = on;
        break;
    // Unlike bold and italic, underline and hidden take effect in any character class.
    case Flag::Underline: st.chars.underline = on; break;
    case Flag::Hidden: st.chars.hidden = on; break;
    case Flag::UnderlineNone: st.chars.underline = false; break;
    // \plain also resets the class to None and the font to -1, so \deff decodes again and NoFont
    // makes the shown fonts follow it.
    case Flag::Plain: st.chars = CharProps(); break;
    // \pard clears table membership, list, legacy numbering and look; lookSerial 0 marks the
    // default look.
    case Flag::Pard: st.para = ParaProps(); break;
    case Flag::AlignLeft: st.para.align = std::uint8_t(ParagraphAlignment::Left); break;
    case Flag::AlignRight: st.para.align = std::uint8_t(ParagraphAlignment::Right); break;
    case Flag::AlignCenter: st.para.align = std::uint8_t(ParagraphAlignment::Center); break;
    case Flag::AlignJustify: st.para.align = std::uint8_t(ParagraphAlignment::Justify); break;
    case Flag::InTable: st.para.inTable = true; break;
    case Flag::RowDefaults:
        // Only body text resets a row definition: a group marked nestedRowProps resets that of the
        // table in a cell, not the outer row's.
        if (st.dest == Dest::Body) {
            (st.nestedRowProps ? m_nestedRights : m_cellRights).clear();
            (st.nestedRowProps ? m_nestedLook : m_rowLook) = RowLook();
        }
        // Whatever the destination, a pending \clvmrg never outlives \trowd.
        m_mergedUp = false;
        break;
    // Outside body text \clvmrg cancels a pending merge rather than setting one.
    case Flag::MergedUp: m_mergedUp = st.dest == Dest::Body; break;
    case Flag::Ansi: setDocumentCodePage(1252); break;
    case Flag::Mac: setDocumentCodePage(10000); break;
    case Flag::Pc: setDocumentCodePage(437); break;
    case Flag::Pca: setDocumentCodePage(850); break;
    // Class words only choose where later weight, slant, size and font words go (see
    // CharProps::shows and setShownFont).
    case Flag::LowAnsi: st.chars.charClass = CharClass::LowAnsi; break;
    case Flag::HighAnsi: st.chars.charClass = CharClass::HighAnsi; break;
    case Flag::DoubleByte: st.chars.charClass = CharClass::DoubleByte; break;
    case Flag::RightToLeft: st.chars.charClass = CharClass::RightToLeft; break;
    case Flag::LeftToRight: st.chars.charClass = CharClass::LeftToRight; break;
    }
}

} // namespace plinder::rtf
