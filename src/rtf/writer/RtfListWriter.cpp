/*
 * Writes list items and the definitions of lists made in the editor. `item` gives each QTextList
 * its state on its first item: a list read from the file keeps its \ls, while a list made here
 * gets a fresh \ls that avoids every \ls and \listid in the kept tables, which `takeKeptNumbers`
 * collects once. Each item writes \ls, \ilvl when nonzero, and a \listtext group with its number
 * or bullet, counted per list. `addDefinitions` runs after the items: for each made list it adds a
 * \list and a \listoverride to the kept tables, or makes new tables.
 */
#include "rtf/writer/RtfListWriter.h"

#include "rtf/RtfKept.h"
#include "rtf/RtfLexer.h"
#include "rtf/RtfLists.h"
#include "rtf/RtfParagraphLook.h"
#include "rtf/writer/RtfEmitter.h"

#include <QTextList>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

namespace plinder::rtf {
namespace {

// Fallback text for readers without lists. Letters count in bijective base 26: for n = 28,
// (28-1)%26 = 1 gives 'b', then v = 27/26 = 1 gives a prepended 'a', so the result is "ab.". An n
// of 0 or less gives only ".".
QString itemText(QTextListFormat::Style style, int n)
{
    switch (style) {
    case QTextListFormat::ListDisc: return QStringLiteral("\u2022");
    case QTextListFormat::ListCircle: return QStringLiteral("\u25e6");
    case QTextListFormat::ListSquare: return QStringLiteral("\u25aa");
    case QTextListFormat::ListStyleUndefined: return QString();
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha: {
        QString letters;
        for (int v = n; v > 0; v = (v - 1) / 26)
            letters.prepend(QChar(u'a' + (v - 1) % 26));
        return (style == QTextListFormat::ListUpperAlpha ? letters.toUpper() : letters) + u'.';
    }
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman: {
        static const std::pair<int, const char *> numerals[] = {
            {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
            {40, "xl"}, {10, "x"}, {9, "ix"}, {5, "v"}, {4, "iv"}, {1, "i"}};
        QString roman;
        // Roman numerals stop at 3999. For 14, "x" is taken first, then "iv", giving "xiv.".
        int v = std::min(n, 3999);
        for (const auto &[value, text] : numerals) {
            for (; v >= value; v -= value)
                roman += QLatin1String(text);
        }
        return (style == QTextListFormat::ListUpperRoman ? roman.toUpper() : roman) + u'.';
    }
    // Decimal, and any other style, is the plain number followed by a dot.
    default: return QString::number(n) + u'.';
    }
}

// Puts `content` at the end of the kept group that `word` opens.
bool insertIntoGroup(QByteArray &groups, std::string_view word, const QByteArray &content)
{
    Lexer lexer(groups);
    Token token;
    if (!lexer.nextWord(token, word))
        return false;
    // `end` is where `content` goes. When it reaches the end of `groups`, the group has no closing
    // brace and nothing is inserted.
    lexer.skipGroup();
    const qsizetype end = reinterpret_cast<const char *>(lexer.position()) - groups.constData();
    if (end >= groups.size())
        return false; // the group never closes
    groups.insert(end, content);
    return true;
}

// Puts `content` at the end of the kept group that `word` opens, or in a
// new group at the end of `groups` when there is none.
void addToGroup(QByteArray &groups, std::string_view word, const QByteArray &content)
{
    if (!insertIntoGroup(groups, word, content))
        groups += "{\\*\\" + QByteArray(word.data(), qsizetype(word.size())) + '\n' + content + "}\n";
}

} // namespace

ListWriter::ListWriter(Emitter &out, const QByteArray &documentGroups) : m_out(out), m_documentGroups(documentGroups)
{
}

void ListWriter::item(const QTextList &list, TextEncoding encoding)
{
    auto it = m_lists.find(&list);
    // The state is made once, on the list's first item, and is reused for the items after it.
    if (it == m_lists.end()) {
        const QTextListFormat format = list.format();
        ListState s;
        s.number = format.hasProperty(ListNumber) ? format.intProperty(ListNumber) : -1;
        // With no kept groups there are no kept tables for a read number to refer to, so such a
        // list is numbered afresh too. `takeKeptNumbers` runs first so that the new \ls is not one
        // already in use.
        if (s.number < 0 || m_documentGroups.isEmpty()) {
            takeKeptNumbers();
            s.number = m_listNumbers.next();
            m_madeLists.insert(&list, s.number);
        }
        // A list placed at its level's indents counts no indent steps.
        s.level = std::clamp(format.hasProperty(ListLevelNumber) ? format.intProperty(ListLevelNumber)
                                                                 : format.indent() - 1,
                             0, 8);
        s.style = format.style();
        it = m_lists.insert(&list, s);
    }
    m_out.word("\\ls", it->number);
    if (it->level)
        m_out.word("\\ilvl", it->level);
    m_out.openGroup();
    m_out.word("\\listtext");
    // Counted along: QTextList::itemText looks the paragraph up in the
    // whole list, item by item.
    m_out.unbrokenText(itemText(it->style, ++it->items), encoding);
    m_out.word("\\tab");
    m_out.closeGroup();
}

// The \ls and \listid of the kept tables, as the reader sees them.
void ListWriter::takeKeptNumbers()
{
    if (m_keptTaken)
        return;
    m_keptTaken = true;
    Lexer lexer(m_documentGroups);
    Token token;
    while (lexer.next(token)) {
        if (token.type != Token::Type::ControlWord || !token.hasParam)
            continue;
        // A number's absolute value, capped at INT_MAX, is marked as taken, so negative or very
        // large parameters still reserve a number.
        const std::int64_t number = std::min<std::int64_t>(std::abs(token.param), INT_MAX);
        if (token.word == "ls")
            m_listNumbers.take(number);
        else if (token.word == "listid")
            m_listIds.take(number);
    }
}

void ListWriter::addDefinitions(QByteArray &documentGroups)
{
    if (m_madeLists.isEmpty())
        return;
    std::vector<std::pair<int, const QTextList *>> made; // in \ls order: the output is deterministic
    for (auto it = m_madeLists.cbegin(); it != m_madeLists.cend(); ++it)
        made.emplace_back(it.value(), it.key());
    std::sort(made.begin(), made.end());
    Emitter lists(Emitter::Lines::AsWritten);
    Emitter overrides(Emitter::Lines::AsWritten);
    for (const auto &[number, list] : made) {
        int id = 0;
        // The \listid is the \ls plus 7000 when that is free and fits in an int, so \ls 3 gets
        // 7003. Otherwise it is the next free id.
        if (const std::int64_t usual = std::int64_t(number) + 7000; usual <= INT_MAX && !m_listIds.isTaken(usual)) {
            id = int(usual);
            m_listIds.take(id);
        } else {
            id = m_listIds.next();
        }
        const int nfc = NumberKind(list->format().style());
        lists.openGroup();
        lists.word("\\list");
        lists.word("\\listtemplateid", id);
        // Nine levels, each with a hanging first line of -360 twips and a left indent 720 twips
        // deeper than the last: level 0 sits at 720, level 2 at 2160.
        for (int level = 0; level < 9; ++level) {
            lists.openGroup();
            lists.word("\\listlevel");
            lists.word("\\levelnfc", nfc);
            lists.word("\\leveljc", 0);
            lists.word("\\levelstartat", 1);
            // The level's text: its length, then a bullet, or the level's
            // number (where the first character says) and a dot.
            lists.openGroup();
            lists.word("\\leveltext");
            if (nfc == BulletKind) {
                lists.raw("\\'01\\u8226 ?;");
            } else {
                // The length is 2, then a placeholder whose value is the level, then the dot.
                // \levelnumbers below points at position 1, the placeholder.
                const char16_t text[] = {2, char16_t(level), u'.'};
                lists.unbrokenText(QStringView(text, 3), {});
                lists.raw(";");
            }
            lists.closeGroup();
            lists.openGroup();
            lists.word("\\levelnumbers");
            if (nfc != BulletKind)
                lists.unbrokenText(u"\x01", {});
            lists.raw(";");
            lists.closeGroup();
            lists.word("\\fi", -360);
            lists.word("\\li", 720 * (level + 1));
            lists.closeGroup();
        }
        lists.word("\\listid", id);
        lists.closeGroup();
        lists.newline();
        overrides.openGroup();
        overrides.word("\\listoverride");
        overrides.word("\\listid", id);
        overrides.word("\\listoverridecount", 0);
        overrides.word("\\ls", number);
        overrides.closeGroup();
        overrides.newline();
    }
    // Both tables go into the caller's kept groups, which are then written in the head.
    addToGroup(documentGroups, "listtable", lists.take());
    addToGroup(documentGroups, "listoverridetable", overrides.take());
}

} // namespace plinder::rtf
