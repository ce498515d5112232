/*
 * Finds and replaces matches of one regular expression in a QTextDocument, one paragraph at a
 * time. The constructor builds m_expression from the find text: escaped unless it is a regular
 * expression, and wrapped in lookarounds for whole words. scanBlock splits a block's text at
 * barrier characters, matches each piece and hands document positions to a visitor. The find,
 * match and replace methods differ only in which blocks they pass to scanBlock and what their
 * visitor keeps. Replacements go through expand for group references and through replaceRange to
 * keep the format.
 */
#include "documents/DocumentSearch.h"

#include "rtf/reader/RtfReader.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace plinder {
namespace {

// Characters a match never crosses: objects (kept groups, pictures), line
// and paragraph breaks, and the marks Qt puts round tables and frames.
bool isBarrier(QChar c)
{
    switch (c.unicode()) {
    case QChar::ObjectReplacementCharacter:
    case QChar::LineSeparator:
    case QChar::ParagraphSeparator:
    case 0xfdd0: // QTextBeginningOfFrame
    case 0xfdd1: // QTextEndOfFrame
        return true;
    default: return false;
    }
}

QRegularExpression::PatternOptions patternOptions(const SearchOptions &options)
{
    // Unicode properties let \w, and so the whole-word lookarounds, take in letters beyond ASCII.
    QRegularExpression::PatternOptions result = QRegularExpression::UseUnicodePropertiesOption;
    if (!options.matchCase)
        result |= QRegularExpression::CaseInsensitiveOption;
    return result;
}

// The block's text as matched: a no-break space matches a typed space.
QString searchedText(const QTextBlock &block)
{
    QString text = block.text();
    // The replacement keeps the length, so offsets into this copy are still offsets into the
    // block.
    text.replace(QChar::Nbsp, QLatin1Char(' '));
    return text;
}

using Visit = std::function<bool(const SearchMatch &, const QRegularExpressionMatch &)>;

} // namespace

DocumentSearch::DocumentSearch(const QString &text, SearchOptions options)
    : m_options(options), m_empty(text.isEmpty())
{
    // Escaping makes characters such as '.' or '(' in plain text match only themselves.
    QString pattern = options.regularExpression ? text : QRegularExpression::escape(text);
    m_expression = QRegularExpression(pattern, patternOptions(options));
    // A pattern that does not compile on its own reports its own error; one
    // that does is wrapped whole.
    if (m_expression.isValid() && options.wholeWords) {
        // The non-capturing group keeps an alternation such as a|b wholly inside the lookarounds
        // and leaves the user's group numbers as they were for expand.
        m_expression = QRegularExpression(QStringLiteral("(?<!\\w)(?:%1)(?!\\w)").arg(pattern), patternOptions(options));
    }
    m_expression.optimize();
}

bool DocumentSearch::isValid() const
{
    return !m_empty && m_expression.isValid();
}

QString DocumentSearch::errorString() const
{
    if (m_empty)
        return tr("Nothing to find");
    if (!m_expression.isValid()) {
        return tr("Invalid regular expression: %1 (at character %2)")
            .arg(m_expression.errorString())
            .arg(m_expression.patternErrorOffset() + 1);
    }
    return {};
}

// Walks the text once; each barrier, and the end of the text (i == length), closes a segment. For
// "ab", a line separator, then "cd" (length 5) with offset 3, segment [0,2) ends before the offset
// and is skipped, and [3,5) is matched from 0.
bool DocumentSearch::scanBlock(const QTextBlock &block, int offset, const Visit &visit) const
{
    const QString text = searchedText(block);
    const int base = block.position();
    const int length = int(text.size());
    int segmentStart = 0;
    for (int i = 0; i <= length; ++i) {
        if (i < length && !isBarrier(text.at(i)))
            continue;
        // [segmentStart, i) holds no barrier.
        if (i > offset && i > segmentStart) {
            const QStringView segment = QStringView(text).mid(segmentStart, i - segmentStart);
            const int from = std::max(0, offset - segmentStart);
            // Matching the whole segment from an offset, rather than a slice starting there, lets
            // lookbehinds such as the whole-word one see the characters before the offset.
            QRegularExpressionMatchIterator it = m_expression.globalMatch(segment, from);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                if (m.capturedLength() == 0)
                    continue;
                // capturedStart counts within the segment; adding the segment start and the block
                // position gives a document position.
                const int start = base + segmentStart + int(m.capturedStart());
                if (!visit({start, start + int(m.capturedLength())}, m))
                    return false;
            }
        }
        // The next segment starts just past the barrier, which no match may include.
        segmentStart = i + 1;
    }
    return true;
}

bool IsWithinOneLine(QStringView text)
{
    return std::none_of(text.cbegin(), text.cend(), isBarrier);
}

SearchResult DocumentSearch::findNext(const QTextDocument &document, int from) const
{
    if (!isValid())
        return {};
    // characterCount includes the final paragraph separator, so this clamps to the last real
    // position; an empty document gives zero.
    from = std::clamp(from, 0, std::max(0, document.characterCount() - 1));
    SearchMatch found;
    const auto first = [&](const SearchMatch &m, const QRegularExpressionMatch &) {
        found = m;
        return false;
    };
    const QTextBlock startBlock = document.findBlock(from);
    for (QTextBlock block = startBlock; block.isValid(); block = block.next()) {
        if (!scanBlock(block, block == startBlock ? from - block.position() : 0, first))
            return {found, false};
    }
    // Round from the start, up to and through the block it started in.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!scanBlock(block, 0, first))
            return {found, true};
        if (block == startBlock)
            break;
    }
    return {};
}

SearchResult DocumentSearch::findPrevious(const QTextDocument &document, int before) const
{
    if (!isValid())
        return {};
    before = std::clamp(before, 0, std::max(0, document.characterCount() - 1));
    SearchMatch found;
    int limit = before;
    // Matches arrive in order, so `found` ends as the last one starting before `limit`. With
    // matches at 2 and 7 and before = 7, 2 is kept and 7 stops the scan.
    const auto last = [&](const SearchMatch &m, const QRegularExpressionMatch &) {
        if (m.start >= limit)
            return false;
        found = m;
        return true;
    };
    // The block holding the character just before `before`, so a position at a block's start
    // searches the block above.
    const QTextBlock startBlock = document.findBlock(std::max(0, before - 1));
    for (QTextBlock block = startBlock; block.isValid(); block = block.previous()) {
        scanBlock(block, 0, last);
        if (found.isValid())
            return {found, false};
    }
    // After wrapping any match counts; blocks are scanned from the last one back up to and through
    // the start block.
    limit = std::numeric_limits<int>::max();
    for (QTextBlock block = document.lastBlock(); block.isValid(); block = block.previous()) {
        scanBlock(block, 0, last);
        if (found.isValid())
            return {found, true};
        if (block == startBlock)
            break;
    }
    return {};
}

void DocumentSearch::forEachMatch(const QTextDocument &document,
                                  const std::function<bool(const SearchMatch &)> &visit) const
{
    if (!isValid())
        return;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!scanBlock(block, 0, [&](const SearchMatch &m, const QRegularExpressionMatch &) { return visit(m); }))
            return;
    }
}

bool DocumentSearch::isMatch(const QTextDocument &document, int start, int end) const
{
    if (!isValid() || start < 0 || end <= start)
        return false;
    bool result = false;
    const QTextBlock block = document.findBlock(start);
    if (block.isValid()) {
        // Only the first match at or after `start` is looked at: a selection is a match only if a
        // find from its start would select exactly it.
        scanBlock(block, start - block.position(), [&](const SearchMatch &m, const QRegularExpressionMatch &) {
            result = m == SearchMatch{start, end};
            return false;
        });
    }
    return result;
}

namespace {

// Replaces [start, end) with `text` in the format of the first character
// replaced.
void replaceRange(QTextCursor &cursor, int start, int end, const QString &text)
{
    // A cursor's format is that of the character before it, so start + 1 reads the first replaced
    // character.
    cursor.setPosition(start + 1);
    const QTextCharFormat format = cursor.charFormat();
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    if (text.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(text, format);
}

} // namespace

QString DocumentSearch::expand(const QString &replacement, const QRegularExpressionMatch &match) const
{
    // Without the regular-expression option, or with no backslash, the replacement is used as it
    // is.
    if (!m_options.regularExpression || !replacement.contains(QLatin1Char('\\')))
        return replacement;
    QString result;
    result.reserve(replacement.size());
    // captureCount leaves out group 0, so \0 is always in range.
    const int groups = m_expression.captureCount();
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement.at(i);
        // A lone backslash at the end is kept as it is.
        if (c != QLatin1Char('\\') || i + 1 == replacement.size()) {
            result += c;
            continue;
        }
        const QChar n = replacement.at(i + 1);
        if (n == QLatin1Char('\\')) {
            result += n;
            ++i;
        } else if (n.isDigit() && n.unicode() < 0x80) {
            int group = n.digitValue();
            ++i;
            // Two digits when that group exists, as QString::replace reads them.
            if (i + 1 < replacement.size() && replacement.at(i + 1).isDigit() && replacement.at(i + 1).unicode() < 0x80) {
                const int two = group * 10 + replacement.at(i + 1).digitValue();
                // With 12 groups "\12" is group 12; with 3 groups it is group 1 followed by a
                // literal "2".
                if (two <= groups) {
                    group = two;
                    ++i;
                }
            }
            // A reference to a group the pattern lacks expands to nothing.
            if (group <= groups)
                result += match.capturedView(group);
        } else {
            // Any other escape, such as "\n", is kept as two characters: the backslash now and the
            // next one on the following pass.
            result += c;
        }
    }
    return result;
}

bool DocumentSearch::replace(QTextCursor &cursor, const QString &replacement) const
{
    QTextDocument *document = cursor.document();
    if (!document || !cursor.hasSelection() || !isValid())
        return false;
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    const QTextBlock block = document->findBlock(start);
    bool done = false;
    // As in isMatch, the first match from the selection's start decides; the visitor always stops
    // there.
    scanBlock(block, start - block.position(), [&](const SearchMatch &m, const QRegularExpressionMatch &match) {
        if (m == SearchMatch{start, end}) {
            // The match's text lives only as long as this visit.
            const QString text = expand(replacement, match);
            // One edit block makes the replacement a single undo step.
            cursor.beginEditBlock();
            replaceRange(cursor, start, end, text);
            cursor.endEditBlock();
            // Setting a position clears the selection and leaves the cursor after the new text.
            cursor.setPosition(start + int(text.size()));
            done = true;
        }
        return false;
    });
    return done;
}

int DocumentSearch::replaceAll(QTextDocument &document, const QString &replacement, qint64 maxCharacters) const
{
    if (!isValid())
        return 0;
    if (maxCharacters < 0)
        maxCharacters = rtf::MaxTextLength;
    // What the document would grow to, first: a short find with a long
    // replacement could otherwise swell it past anything it can hold.
    qint64 size = document.characterCount();
    // A first pass only totals the growth, stopping as soon as the limit is passed. With 100
    // characters and three one-letter matches replaced by "xyz", each match adds 2, giving 106.
    for (QTextBlock block = document.begin(); block.isValid() && size <= maxCharacters; block = block.next()) {
        scanBlock(block, 0, [&](const SearchMatch &m, const QRegularExpressionMatch &match) {
            size += expand(replacement, match).size() - m.length();
            return size <= maxCharacters;
        });
    }
    if (size > maxCharacters)
        return -1;
    int count = 0;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    QTextBlock block = document.begin();
    while (block.isValid()) {
        // The block's text was read once; `shift` moves what was read to
        // where it now stands.
        const int nextStart = block.position() + block.length();
        int shift = 0;
        scanBlock(block, 0, [&](const SearchMatch &m, const QRegularExpressionMatch &match) {
            const QString text = expand(replacement, match);
            // Positions came from the unedited block: matches at 5 and 10 of length 1 replaced by
            // "xyz" are written at 5, then at 12 once shift is 2.
            replaceRange(cursor, m.start + shift, m.end + shift, text);
            shift += int(text.size()) - m.length();
            ++count;
            return true;
        });
        // A replacement may have split the paragraph: go on where the next
        // one read now starts, never over new text.
        block = document.findBlock(nextStart + shift);
    }
    cursor.endEditBlock();
    return count;
}

} // namespace plinder
