/*
 * Reads the list table, the list override table and the list references of paragraph styles from
 * RTF into ListDefinitions, and maps RTF number kinds (\levelnfc) to Qt list styles and back.
 * scanRtf hands each brace and control word from the lexer to two callbacks. read uses brace depth
 * to tell which group a word belongs to, and stores each list, override or style when that group
 * closes. numberKind and indent then go from an \ls through the override map to a \listid and that
 * list's data for each level. ListStyle and NumberKind share the ListKinds table, so each kind
 * listed there turns into a style that turns back into the same kind.
 */
#include "rtf/RtfLists.h"

#include "rtf/RtfLexer.h"

#include <algorithm>

namespace plinder::rtf {

namespace {

// Calls `brace` with each '{' and '}' and `word` with each control word of
// `rtf`, its parameter as an id (0 when it has none) and as a length.
template<typename Brace, typename Word>
void scanRtf(QByteArrayView rtf, Brace &&brace, Word &&word)
{
    Lexer lexer(rtf);
    Token token;
    while (lexer.next(token)) {
        if (token.type == Token::Type::GroupOpen || token.type == Token::Type::GroupClose)
            brace(token.type == Token::Type::GroupOpen ? '{' : '}');
        else if (token.type == Token::Type::ControlWord)
            word(QByteArrayView(token.word.data(), qsizetype(token.word.size())),
                 std::min<std::int64_t>(std::abs(token.param), 0x7FFFFFFF), // ids are compared, never signed
                 std::clamp<std::int64_t>(token.param, -31680, 31680));
    }
}

} // namespace

// A definition starts at the depth where its opening word appears, and close() stores it when the
// group at that depth ends. A later definition with the same \listid, \ls or \s replaces an
// earlier one in its map.
void ListDefinitions::read(QByteArrayView rtf)
{
    enum class In { Nothing, List, Override, Style } in = In::Nothing;
    std::vector<std::int16_t> levels;
    std::vector<LevelIndent> levelIndents;
    std::int64_t id = 0;
    std::int64_t ls = -1; // \ls0 is a list too
    // The depth of the group that opened the current definition, or -1 when none is open.
    int listDepth = -1;
    int depth = 0;
    // The depth of the group holding \stylesheet. Styles are read only from groups directly inside
    // it.
    int stylesheetDepth = -1;
    std::int64_t style = 0;
    StyleList styleList;
    // Stores the open definition and resets to Nothing. A style or an override without an \ls is
    // dropped.
    const auto close = [&] {
        if (in == In::Style && styleList.list >= 0)
            styles[style] = styleList;
        if (in == In::List) {
            kinds[id] = levels;
            indents[id] = levelIndents;
        }
        else if (in == In::Override && ls >= 0)
            overrides[ls] = id;
        in = In::Nothing;
        listDepth = -1;
    };
    scanRtf(
        rtf,
        [&](char brace) {
            // On '}', depth has not been lowered yet, so it still equals the stylesheet's depth
            // when the stylesheet group itself closes.
            if (brace == '{')
                ++depth;
            else if (depth == stylesheetDepth)
                stylesheetDepth = -1;
            // depth is compared before it drops, so only the '}' of the definition's own group
            // calls close(). A nested \listlevel group sits one level deeper and does not.
            if (brace == '}' && depth-- == listDepth)
                close();
        },
        [&](QByteArrayView word, std::int64_t value, std::int64_t signedValue) {
            if (word == "stylesheet") {
                stylesheetDepth = depth;
            } else if (word == "s" && stylesheetDepth >= 0 && depth == stylesheetDepth + 1 && in == In::Nothing) {
                in = In::Style;
                listDepth = depth;
                style = value;
                styleList = StyleList();
            } else if (in == In::Style) {
                if (word == "ls")
                    styleList.list = std::int32_t(std::min<std::int64_t>(value, 0x7FFFFFFF));
                else if (word == "ilvl")
                    styleList.level = std::int8_t(std::min<std::int64_t>(value, 8));
            } else if (word == "list" || word == "listoverride") {
                // A \list or \listoverride that comes while another definition is still open
                // stores that definition first.
                close();
                in = word == "list" ? In::List : In::Override;
                listDepth = depth;
                levels.clear();
                levelIndents.clear();
                id = 0;
                ls = -1;
            } else if (word == "listlevel" && in == In::List && levels.size() < 9) {
                // Each \listlevel starts a level with kind 0 (decimal) and no indents. At most
                // nine levels are added.
                levels.push_back(0);
                levelIndents.emplace_back();
            } else if (word == "levelnfc" && in == In::List && !levels.empty()) {
                levels.back() = std::int16_t(std::min<std::int64_t>(value, 255));
            } else if ((word == "li" || word == "fi") && in == In::List && !levelIndents.empty()) {
                LevelIndent &level = levelIndents.back();
                // scanRtf clamps \li and \fi to ±31680. known records that this level gave either
                // of them.
                level.known = true;
                (word == "li" ? level.left : level.first) = std::int32_t(std::min<std::int64_t>(signedValue, 31680));
            } else if (word == "listid" && in != In::Nothing) {
                // Inside a \list, \listid names that list. Inside a \listoverride, it names the
                // list the override points to.
                id = value;
            } else if (word == "ls" && in == In::Override) {
                ls = value;
            }
        });
}

// The last \pnlvl word decides: \pnlvlbody and \pnlvlblt make an item, and any other \pnlvl word
// undoes that. Once the kind is BulletKind, number words leave it alone. For example,
// {\pn\pnlvlblt\pndec} gives BulletKind and {\pn\pnlvlbody\pnucrm} gives 1.
int LegacyNumberKind(QByteArrayView pn)
{
    int kind = 0;
    bool list = false;
    scanRtf(
        pn, [](char) {},
        [&](QByteArrayView word, std::int64_t, std::int64_t) {
            static const std::pair<const char *, int> kinds[] = {
                {"pndec", 0}, {"pnucrm", 1}, {"pnlcrm", 2}, {"pnucltr", 3}, {"pnlcltr", 4},
                {"pnord", 0}, {"pncard", 0}, {"pnordt", 0}, {"pncardt", 0},
            };
            if (word == "pnlvlbody") {
                list = true;
            } else if (word == "pnlvlblt") {
                list = true;
                kind = BulletKind;
            } else if (word.startsWith("pnlvl")) {
                list = false; // outline levels and continuations number nothing
            } else if (kind != BulletKind) {
                for (const auto &[name, nfc] : kinds)
                    if (word == name)
                        kind = nfc;
            }
        });
    return list ? kind : -1;
}

// Goes from \ls `list` to its \listid through overrides, then to that level's \levelnfc. If the
// list is not defined, or the level lies outside it (a negative level included), the result is 0,
// which is decimal.
int ListDefinitions::numberKind(std::int64_t list, int level) const
{
    const auto override = overrides.find(list);
    if (override == overrides.end())
        return -1;
    const auto levels = kinds.find(override->second);
    if (levels != kinds.end() && std::size_t(level) < levels->second.size())
        return levels->second[std::size_t(level)];
    return 0;
}

// Follows the same path as numberKind. Any miss gives a LevelIndent with known false and both
// indents at zero.
ListDefinitions::LevelIndent ListDefinitions::indent(std::int64_t list, int level) const
{
    const auto override = overrides.find(list);
    if (override == overrides.end())
        return {};
    const auto levels = indents.find(override->second);
    if (levels != indents.end() && std::size_t(level) < levels->second.size())
        return levels->second[std::size_t(level)];
    return {};
}

namespace {

// The number kinds and how they show, read one way by the reader and the
// other by the writer. A kind listed more than once shows as each of its
// styles in turn, level by level; one not listed shows as decimal numbers.
struct ListKind {
    int nfc;
    QTextListFormat::Style style;
};
constexpr ListKind ListKinds[] = {
    {0, QTextListFormat::ListDecimal},
    {1, QTextListFormat::ListUpperRoman},
    {2, QTextListFormat::ListLowerRoman},
    {3, QTextListFormat::ListUpperAlpha},
    {4, QTextListFormat::ListLowerAlpha},
    {BulletKind, QTextListFormat::ListDisc},
    {BulletKind, QTextListFormat::ListCircle},
    {BulletKind, QTextListFormat::ListSquare},
    {255, QTextListFormat::ListStyleUndefined},
};

} // namespace

// Counts the entries with `nfc` and picks the match at position level mod count. For BulletKind at
// level 4: count is 3, turn is 1, and the result is ListCircle. An nfc not in the table gives
// ListDecimal.
QTextListFormat::Style ListStyle(int nfc, int level)
{
    const auto count = std::count_if(std::begin(ListKinds), std::end(ListKinds),
                                     [nfc](const ListKind &kind) { return kind.nfc == nfc; });
    if (count == 0)
        return QTextListFormat::ListDecimal;
    auto turn = level % count;
    for (const ListKind &kind : ListKinds) {
        // turn drops by one at each match, so the match reached while turn is 0 is the one
        // returned.
        if (kind.nfc == nfc && turn-- == 0)
            return kind.style;
    }
    return QTextListFormat::ListDecimal;
}

// The first entry with `style` wins, so all three bullet styles give BulletKind. A style not in
// the table gives 0.
int NumberKind(QTextListFormat::Style style)
{
    for (const ListKind &kind : ListKinds) {
        if (kind.style == style)
            return kind.nfc;
    }
    return 0;
}

} // namespace plinder::rtf
