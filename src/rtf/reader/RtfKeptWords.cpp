// Control words the reader does not know, kept with the run or the paragraph
// they were read in, and groups that belong to the paragraph rather than to a
// place in its text.

#include "rtf/reader/RtfDocumentBuilder.h"

#include "rtf/RtfKept.h"

#include <charconv>
#include <string_view>

namespace plinder::rtf {
namespace {

// Revision marks say which editing session wrote what: they are the writer's
// own bookkeeping, which no reader shows and which would only be wrong once
// the text is edited here.
bool isRevisionNoise(std::string_view word)
{
    return word.starts_with("rsid") || word.ends_with("rsid");
}

// Row and cell definitions belong to the table: written back in a
// paragraph, they would make a row of it for other readers.
bool isTableWord(std::string_view word)
{
    for (const std::string_view prefix : {"tr", "cl", "tbl", "irow", "lastrow", "ltrrow", "rtlrow", "brdr", "brsp"})
        if (word.starts_with(prefix))
            return true;
    return false;
}

} // namespace

// Where the words that set a run's look begin: an unknown word after them is
// taken for one of the run (\pard\foo\f1\bar: \foo of the paragraph, \bar
// of the run), as the writer puts them back.
void DocumentBuilder::knownWord(const Keyword &keyword)
{
    if (keyword.kind == KeywordKind::Flag) {
        switch (Flag(keyword.id)) {
        case Flag::Pard: m_runWordsRead = false; return;
        case Flag::Bold:
        case Flag::Italic:
        case Flag::Underline:
        case Flag::UnderlineNone:
        case Flag::Hidden:
        case Flag::AssociatedBold:
        case Flag::AssociatedItalic:
        case Flag::LowAnsi:
        case Flag::HighAnsi:
        case Flag::DoubleByte:
        case Flag::RightToLeft:
        case Flag::LeftToRight: break;
        default: return;
        }
    } else if (keyword.kind == KeywordKind::Value) {
        switch (Value(keyword.id)) {
        case Value::Font:
        case Value::FontSize:
        case Value::Foreground:
        case Value::Background:
        case Value::AssociatedFont:
        case Value::AssociatedFontSize: break;
        default: return;
        }
    } else {
        return;
    }
    if (m_stack.back().dest == Dest::Body)
        m_runWordsRead = true;
}

// A word read before the paragraph's first text and before the words of
// its runs may be one of the paragraph; any other is taken for one of the
// runs that follow.
void DocumentBuilder::keepWord(const Token &token)
{
    State &st = m_stack.back();
    if (st.dest != Dest::Body || afterRoot() || isRevisionNoise(token.word) || isTableWord(token.word))
        return;
    char spelled[64];
    spelled[0] = '\\';
    const std::size_t length = std::min(token.word.size(), sizeof spelled - 24);
    std::copy_n(token.word.data(), length, spelled + 1);
    char *end = spelled + 1 + length;
    if (token.hasParam)
        end = std::to_chars(end, spelled + sizeof spelled, token.param).ptr;
    const QByteArrayView word(spelled, end - spelled);
    if ((m_needBlock || !m_blockHasText) && !m_runWordsRead)
        st.para.words = addWord(st.para.words, word);
    else
        st.chars.words = addWord(st.chars.words, word);
}

// The set `words` with `word` added: the same node for the same word after
// the same set, so that runs alike share their format.
std::int32_t DocumentBuilder::addWord(std::int32_t words, QByteArrayView word)
{
    const qsizetype before = words < 0 ? 0 : m_wordNodes[std::size_t(words)].total;
    if (before + word.size() > MaxKeptWords || m_wordBytes.size() + word.size() > MaxKeptWordsTotal) {
        ++m_droppedWords;
        return words;
    }
    const std::size_t key = qHash(word, std::size_t(words));
    const auto found = m_wordIndex.find(key);
    if (found != m_wordIndex.end()) {
        const WordNode &node = m_wordNodes[std::size_t(found->second)];
        if (node.parent == words && QByteArrayView(m_wordBytes).sliced(node.offset, node.size) == word)
            return found->second;
    }
    const auto id = std::int32_t(m_wordNodes.size());
    m_wordNodes.push_back(
        {words, std::uint32_t(m_wordBytes.size()), std::uint16_t(word.size()), std::uint16_t(before + word.size())});
    m_wordBytes.append(word);
    if (found == m_wordIndex.end())
        m_wordIndex.emplace(key, id);
    return id;
}

// The words of a set, spelled out once each; empty past the bound.
const QByteArray &DocumentBuilder::wordsText(std::int32_t words)
{
    static const QByteArray none;
    if (words < 0)
        return none;
    if (const auto it = m_wordTexts.constFind(words); it != m_wordTexts.cend())
        return *it;
    const qsizetype total = m_wordNodes[std::size_t(words)].total;
    if (m_wordTextBytes + total > MaxKeptWordsTotal) {
        ++m_droppedWords;
        return none;
    }
    m_wordTextBytes += total;
    QByteArray text(total, Qt::Uninitialized);
    for (std::int32_t id = words; id >= 0; id = m_wordNodes[std::size_t(id)].parent) {
        const WordNode &node = m_wordNodes[std::size_t(id)];
        std::copy_n(m_wordBytes.constData() + node.offset, node.size, text.data() + node.total - node.size);
    }
    return *m_wordTexts.insert(words, text);
}

// Groups that mark the paragraph ({\*\listtag0}, {\*\rdf}) are no place in
// its text: as characters they would only be stops for the cursor.
bool DocumentBuilder::keptWithParagraph(const QByteArray &rtf) const
{
    const QString kind = KeptKind(rtf);
    return kind == QLatin1String("listtag") || kind == QLatin1String("rdf");
}

void DocumentBuilder::keepParagraphGroup(const QByteArray &rtf)
{
    if (afterRoot())
        return;
    if (m_paragraphGroups.size() + rtf.size() > MaxKeptWords) {
        ++m_droppedWords;
        return;
    }
    m_paragraphGroups += rtf;
}

QTextBlockFormat DocumentBuilder::blockFormat(std::uint8_t align, std::int32_t words, const QByteArray &groups)
{
    // On the look the paragraph has been given.
    QTextBlockFormat format = align == m_blockAlign ? m_cursor.blockFormat() : m_blockFormats[align];
    if (const QByteArray &text = wordsText(words); !text.isEmpty())
        format.setProperty(KeptParagraphWords, text);
    if (!groups.isEmpty())
        format.setProperty(ParagraphGroups, groups);
    SetContentDigest(format);
    return format;
}

// The paragraph being ended takes its words and groups. Its words are those
// in effect at its mark, or failing those, at its first text (read in a
// group that closed before the mark).
void DocumentBuilder::endParagraphWords(std::uint8_t align, std::int32_t words)
{
    m_runWordsRead = false;
    if (words < 0)
        words = m_textParaWords;
    if (words < 0 && m_paragraphGroups.isEmpty())
        return;
    m_cursor.setBlockFormat(blockFormat(align, words, m_paragraphGroups));
    m_paragraphGroups.clear();
    m_textParaWords = -1;
}

} // namespace plinder::rtf
