// Section formatting: what the document cannot show (title page, header
// and footer distances, columns, line and page numbering), kept for the
// first section and written back after \sectd, so that headers and footers
// come back as they were. The document's page words are kept the same way
// (rtf/PageSetup.h reads both).

#include "rtf/reader/RtfDocumentBuilder.h"

#include <algorithm>

namespace plinder::rtf {

std::span<const KeywordEntry> SectionKeywords()
{
    using W = SectionWord;
    static constexpr KeywordEntry table[] = {
        {"sectd", W::Defaults},
        {"titlepg", W::Format}, {"headery", W::Format}, {"footery", W::Format}, {"endnhere", W::Format},
        {"linex", W::Format}, {"linemod", W::Format}, {"linestarts", W::Format}, {"linerestart", W::Format},
        {"lineppage", W::Format}, {"linecont", W::Format},
        {"cols", W::Format}, {"colsx", W::Format}, {"linebetcol", W::Format},
        {"pgnstarts", W::Format}, {"pgncont", W::Format}, {"pgnrestart", W::Format}, {"pgndec", W::Format},
        {"pgnucrm", W::Format}, {"pgnlcrm", W::Format}, {"pgnucltr", W::Format}, {"pgnlcltr", W::Format},
        {"pgnx", W::Format}, {"pgny", W::Format},
        {"sbknone", W::Format}, {"sbkcol", W::Format}, {"sbkpage", W::Format}, {"sbkeven", W::Format},
        {"sbkodd", W::Format},
        {"pgwsxn", W::Format}, {"pghsxn", W::Format}, {"marglsxn", W::Format}, {"margrsxn", W::Format},
        {"margtsxn", W::Format}, {"margbsxn", W::Format}, {"guttersxn", W::Format}, {"lndscpsxn", W::Format},
        {"vertalt", W::Format}, {"vertalb", W::Format}, {"vertalc", W::Format}, {"vertalj", W::Format},
        {"paperw", W::Page}, {"paperh", W::Page}, {"margl", W::Page}, {"margr", W::Page},
        {"margt", W::Page}, {"margb", W::Page}, {"landscape", W::Page}, {"gutter", W::Page},
    };
    return table;
}

namespace {

// The last of each word counts.
void keepSectionWord(std::vector<std::pair<QByteArray, QByteArray>> &words, const Token &token)
{
    const QByteArray word(token.word.data(), qsizetype(token.word.size()));
    QByteArray rtf = '\\' + word;
    if (token.hasParam)
        rtf += QByteArray::number(qint64(token.param));
    const auto same = std::find_if(words.begin(), words.end(), [&](const auto &entry) { return entry.first == word; });
    if (same != words.end())
        same->second = rtf;
    else
        words.emplace_back(word, rtf);
}

} // namespace

// Only the body's words count, up to the first section break; \sectd in
// the middle of the text (Word writes it after fields) resets nothing. The
// page words are the whole document's, wherever they stand.
void DocumentBuilder::section(SectionWord id, const Token &token)
{
    if (m_stack.back().dest != Dest::Body || m_rootClosed)
        return;
    if (id == SectionWord::Page) {
        keepSectionWord(m_pageFormat, token);
        return;
    }
    if (m_sectionEnded)
        return;
    if (id == SectionWord::Defaults) {
        if (builtText() == 0)
            m_sectionFormat.clear();
        return;
    }
    keepSectionWord(m_sectionFormat, token);
}

} // namespace plinder::rtf
