// Control words that say what a group's text is for.

#include "rtf/reader/RtfDocumentBuilder.h"

namespace plinder::rtf {

std::span<const KeywordEntry> DestinationKeywords()
{
    using D = Destination;
    static constexpr KeywordEntry table[] = {
        // Groups tied to a place in the text: kept there, as they are.
        {"pict", D::Keep}, {"header", D::Keep}, {"headerl", D::Keep}, {"headerr", D::Keep},
        {"headerf", D::Keep}, {"footer", D::Keep}, {"footerl", D::Keep}, {"footerr", D::Keep},
        {"footerf", D::Keep}, {"footnote", D::Keep}, {"annotation", D::Keep}, {"atnid", D::Keep},
        {"atnauthor", D::Keep}, {"atndate", D::Keep}, {"atnicn", D::Keep}, {"atnref", D::Keep},
        {"atnparent", D::Keep}, {"atrfstart", D::Keep}, {"atrfend", D::Keep}, {"nonshppict", D::Keep},
        {"shppict", D::Keep}, {"object", D::Keep}, {"shp", D::Keep}, {"xe", D::Keep}, {"tc", D::Keep},
        {"tcn", D::Keep}, {"txe", D::Keep}, {"rxe", D::Keep}, {"bkmkstart", D::Keep}, {"bkmkend", D::Keep},
        {"do", D::Keep}, {"pn", D::LegacyNumbering}, {"formfield", D::Keep}, {"oldcprops", D::Keep},
        {"oldpprops", D::Keep}, {"oldsprops", D::Keep}, {"oldtprops", D::Keep},
        // Groups of the whole document: kept in their order.
        {"stylesheet", D::KeepDocument}, {"info", D::KeepDocument}, {"listtable", D::KeepDocument},
        {"listoverridetable", D::KeepDocument}, {"revtbl", D::KeepDocument}, {"rsidtbl", D::KeepDocument},
        {"pgdsctbl", D::KeepDocument}, {"ftnsep", D::KeepDocument}, {"ftnsepc", D::KeepDocument},
        {"ftncn", D::KeepDocument}, {"aftnsep", D::KeepDocument}, {"aftnsepc", D::KeepDocument},
        {"aftncn", D::KeepDocument}, {"template", D::KeepDocument}, {"docvar", D::KeepDocument},
        {"filetbl", D::KeepDocument}, {"themedata", D::KeepDocument}, {"colorschememapping", D::KeepDocument},
        {"latentstyles", D::KeepDocument}, {"datastore", D::KeepDocument}, {"xmlnstbl", D::KeepDocument},
        {"generator", D::KeepDocument}, {"userprops", D::KeepDocument}, {"background", D::KeepDocument},
        {"protusertbl", D::KeepDocument}, {"wgrffmtfilter", D::KeepDocument}, {"defchp", D::KeepDocument},
        {"defpap", D::KeepDocument}, {"pgptbl", D::KeepDocument}, {"passwordhash", D::KeepDocument},
        {"mmathPr", D::KeepDocument},
        // Destinations that hold no body text, whether or not a writer marks
        // them with \*.
        {"list", D::Skip}, {"listoverride", D::Skip}, {"listlevel", D::Skip}, {"listname", D::Skip},
        {"leveltext", D::Skip}, {"levelnumbers", D::Skip}, {"listpicture", D::Skip}, {"pgdsc", D::Skip},
        {"pnseclvl", D::Skip}, {"pntxta", D::Skip}, {"pntxtb", D::Skip}, {"nonesttables", D::Skip},
        {"nesttableprops", D::NestedRowProps}, {"mmath", D::Skip}, {"fname", D::Skip}, {"falt", D::Skip},
        {"panose", D::Skip}, {"fontemb", D::Skip}, {"fontfile", D::Skip}, {"blipuid", D::Skip},
        {"picprop", D::Skip}, {"sp", D::Skip}, {"sn", D::Skip}, {"sv", D::Skip}, {"expandedcolortbl", D::Skip},
        {"datafield", D::Skip}, {"private", D::Skip}, {"comment", D::Skip}, {"keywords", D::Skip},
        {"title", D::Skip}, {"subject", D::Skip}, {"author", D::Skip}, {"operator", D::Skip},
        {"company", D::Skip}, {"manager", D::Skip}, {"category", D::Skip}, {"doccomm", D::Skip},
        {"hlinkbase", D::Skip}, {"creatim", D::Skip}, {"revtim", D::Skip}, {"printim", D::Skip},
        {"buptim", D::Skip}, {"mhtmltag", D::Skip}, {"htmltag", D::Skip}, {"factoidname", D::Skip},
        {"xmlopen", D::Skip}, {"xmlclose", D::Skip}, {"ftnalt", D::Skip}, {"tblstylename", D::Skip},
        {"shprslt", D::Skip}, {"objdata", D::Skip}, {"objclass", D::Skip}, {"objname", D::Skip},
        {"objalias", D::Skip}, {"objsect", D::Skip}, {"objtopic", D::Skip}, {"objitem", D::Skip},
        {"fonttbl", D::FontTable},
        {"colortbl", D::ColorTable},
        {"shpinst", D::Container},
        {"field", D::Field},
        {"fldinst", D::FieldInstruction},
        {"fldrslt", D::Result}, {"shptxt", D::Result}, {"result", D::Result},
        {"listtext", D::ListText},
        {"ud", D::Inherit}, {"pntext", D::ListText},
        {"upr", D::AnsiTwin},
    };
    return table;
}

void DocumentBuilder::destination(Destination id)
{
    State &st = m_stack.back();
    switch (id) {
    case Destination::Skip: st.dest = Dest::Skip; break;
    case Destination::Keep:
    case Destination::KeepDocument:
        // Kept where it stands in the text; not a group inside one that is
        // skipped, nor one whose start was text.
        if (st.dest == Dest::Body && canKeep(st))
            st.keep = id == Destination::Keep ? Keep::Place : Keep::Document;
        st.dest = Dest::Skip;
        break;
    case Destination::Field:
        if (st.dest == Dest::Body || st.dest == Dest::Container) {
            // Each run keeps the fields it is in: a field deeper than the
            // bound joins the deepest one, as its result alone.
            const bool tooDeep = st.field >= 0 && m_fieldDepths[std::size_t(st.field)] + 1 >= MaxFieldNesting;
            st.dest = Dest::Container;
            st.isField = !tooDeep && canKeep(st);
        } else {
            st.dest = Dest::Skip;
        }
        break;
    case Destination::FieldInstruction:
        if (st.dest == Dest::Container && canKeep(st))
            st.keep = Keep::FieldInstruction;
        st.dest = Dest::Skip;
        break;
    case Destination::FontTable:
        st.dest = st.dest == Dest::Skip ? Dest::Skip : Dest::FontTable;
        break;
    case Destination::ColorTable:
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
    case Destination::Container:
        st.dest = st.dest == Dest::Body || st.dest == Dest::Container ? Dest::Container : Dest::Skip;
        break;
    case Destination::Result:
        if (st.dest == Dest::Container)
            st.dest = Dest::Body;
        else if (st.dest != Dest::Body)
            st.dest = Dest::Skip;
        break;
    case Destination::Inherit: break;
    case Destination::NestedRowProps: st.nestedRowProps = true; break;
    case Destination::ListText:
        // The number or bullet a list shows, for readers without lists: made
        // again from the list, and no text where there is no list either.
        st.dest = Dest::Skip;
        break;
    case Destination::LegacyNumbering:
        if (st.dest == Dest::Body)
            st.keep = Keep::LegacyNumbering;
        st.dest = Dest::Skip;
        break;
    case Destination::AnsiTwin: st.uprPending = true; break;
    }
}

} // namespace plinder::rtf
