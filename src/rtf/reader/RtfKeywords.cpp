/*
 * Gathers the control-word tables of every kind into one lookup from a word to its Keyword. The
 * map is built once, on the first FindKeyword call, from all the tables KeywordTables returns;
 * later calls only search it.
 */
#include "rtf/reader/RtfKeywords.h"

#include <unordered_map>

namespace plinder::rtf {

// Each entry here uses the one-argument constructor, so every word gets kind Ignored and id 0.
std::span<const KeywordEntry> IgnoredKeywords()
{
    static constexpr KeywordEntry table[] = {
        KeywordEntry("rtf"), KeywordEntry("column"), KeywordEntry("chpgn"),
        KeywordEntry("chdate"), KeywordEntry("chtime"), KeywordEntry("sectnum"), KeywordEntry("htmlrtf"),
        KeywordEntry("cs"), KeywordEntry("ds"), KeywordEntry("ts"),
        KeywordEntry("lang"), KeywordEntry("langfe"), KeywordEntry("insrsid"),
        KeywordEntry("charrsid"), KeywordEntry("fcs"),
        KeywordEntry("additive"), KeywordEntry("fromhtml"), KeywordEntry("fromtext"), KeywordEntry("cocoartf"),
        KeywordEntry("ulc"), KeywordEntry("ltrpar"), KeywordEntry("rtlpar"),
        KeywordEntry("bin"), // its data is the lexer's
        // Associated underlines change nothing that shows.
        KeywordEntry("aul"), KeywordEntry("auld"), KeywordEntry("auldb"), KeywordEntry("aulw"),
        KeywordEntry("aulnone"),
    };
    return table;
}

std::span<const std::span<const KeywordEntry>> KeywordTables()
{
    static const std::span<const KeywordEntry> tables[] = {FlagKeywords(),   ValueKeywords(),   DestinationKeywords(),
                                                           SymbolKeywords(), IgnoredKeywords(), SectionKeywords(),
                                                           ParagraphKeywords(),
                                                           CharLookKeywords()};
    return tables;
}

const Keyword *FindKeyword(std::string_view word)
{
    // The keys view the tables' string literals, which live as long as the program. Where a word
    // appears twice, emplace keeps the first, so a table listed earlier in KeywordTables wins.
    static const std::unordered_map<std::string_view, Keyword> index = [] {
        std::unordered_map<std::string_view, Keyword> all;
        for (const auto table : KeywordTables())
            for (const KeywordEntry &entry : table)
                all.emplace(entry.word, entry.keyword);
        return all;
    }();
    const auto it = index.find(word);
    // The pointer stays valid because the map is never changed after it is built.
    return it == index.end() ? nullptr : &it->second;
}

} // namespace plinder::rtf
