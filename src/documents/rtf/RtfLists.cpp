/*
 * Gathers from raw RTF bytes what the list table and the override table say: the number kind of
 * each level, by \listid, and the \listid each \ls number stands for. read fills the two maps,
 * numberKind joins them for one paragraph's \ls and \ilvl, and ListStyle turns the kind into a Qt
 * list style. The maps are not cleared, so a later read adds to them and overwrites entries with
 * the same keys.
 */
#include "documents/rtf/RtfLists.h"

#include "documents/rtf/RtfLexer.h"

#include <algorithm>

namespace plinder::rtf {

void ListDefinitions::read(QByteArrayView rtf)
{
    enum class In { Nothing, List, Override } in = In::Nothing;
    std::vector<std::int16_t> levels;
    std::int64_t id = 0;
    std::int64_t ls = 0;
    int listDepth = -1;
    int depth = 0;
    // A definition is stored when its own group closes or the next \list or \listoverride begins;
    // an override whose \ls is not positive is dropped.
    const auto close = [&] {
        if (in == In::List)
            kinds[id] = levels;
        else if (in == In::Override && ls > 0)
            overrides[ls] = id;
        in = In::Nothing;
        listDepth = -1;
    };
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // The depth before the decrement is compared: in "{\list{\listlevel}}" \list is read
            // at depth 1, the inner brace closes at 2, and the outer one, at 1, ends the list.
            if (depth-- == listDepth)
                close();
        } else if (c == '\\' && i + 1 < rtf.size() && IsRtfLetter((unsigned char)rtf[i + 1])) {
            qsizetype j = i + 1;
            while (j < rtf.size() && IsRtfLetter((unsigned char)rtf[j]))
                ++j;
            const QByteArrayView word = rtf.sliced(i + 1, j - i - 1);
            qsizetype k = j;
            if (k < rtf.size() && rtf[k] == '-')
                ++k;
            std::int64_t value = 0;
            // The minus sign is stepped over, so values are never negative; digits stop being
            // taken once the value reaches 0x7FFFFFFF.
            while (k < rtf.size() && IsRtfDigit((unsigned char)rtf[k]) && value < 0x7FFFFFFF)
                value = value * 10 + (rtf[k++] - '0');
            // The next pass starts right after the number; a delimiting space is then an ordinary
            // byte and ignored.
            i = k - 1;
            if (word == "list" || word == "listoverride") {
                close();
                in = word == "list" ? In::List : In::Override;
                listDepth = depth;
                levels.clear();
                id = ls = 0;
            } else if (word == "listlevel" && in == In::List && levels.size() < 9) {
                levels.push_back(0);
            } else if (word == "levelnfc" && in == In::List && !levels.empty()) {
                levels.back() = std::int16_t(std::min<std::int64_t>(value, 255));
            } else if (word == "listid" && in != In::Nothing) {
                id = value;
            } else if (word == "ls" && in == In::Override) {
                ls = value;
            }
        }
    }
}

// Returns -1 for an \ls that no override defines, 0 for a level the list does not define, and
// otherwise the stored \levelnfc.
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

QTextListFormat::Style ListStyle(int nfc, int level)
{
    switch (nfc) {
    case 1: return QTextListFormat::ListUpperRoman;
    case 2: return QTextListFormat::ListLowerRoman;
    case 3: return QTextListFormat::ListUpperAlpha;
    case 4: return QTextListFormat::ListLowerAlpha;
    case 23: {
        static const QTextListFormat::Style bullets[] = {QTextListFormat::ListDisc, QTextListFormat::ListCircle,
                                                         QTextListFormat::ListSquare};
        // Bullets cycle with the level: level 4 gives 4 % 3 = 1, a circle.
        return bullets[level % 3];
    }
    case 255: return QTextListFormat::ListStyleUndefined;
    default: return QTextListFormat::ListDecimal;
    }
}

} // namespace plinder::rtf
