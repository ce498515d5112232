#pragma once

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>

#include <functional>

class QTextBlock;
class QTextCursor;
class QTextDocument;

namespace plinder {

struct SearchOptions {
    bool matchCase = false;
    bool wholeWords = false;
    bool regularExpression = false;
    friend bool operator==(const SearchOptions &, const SearchOptions &) = default;
};

// Whether a match could take in all of `text` (a document's text, as
// QTextCursor::selectedText gives it): no line or paragraph break, table
// edge or object character in it.
bool IsWithinOneLine(QStringView text);

// A stretch of the document, in document positions.
struct SearchMatch {
    int start = -1;
    int end = -1;
    bool isValid() const { return start >= 0 && end > start; }
    int length() const { return end - start; }
    friend bool operator==(const SearchMatch &, const SearchMatch &) = default;
};

// Where a find landed; `wrapped` when it went past the end (or, backwards,
// the start) of the document and on from the other side.
struct SearchResult {
    SearchMatch match;
    bool wrapped = false;
    bool found() const { return match.isValid(); }
};

// Finds and replaces text in a QTextDocument. A match lies within one line
// of one paragraph (or table cell) and never takes in an object character:
// kept groups (notes, fields, hidden text) and pictures ride on those, and a
// match across one would cut the group out with the text around it. Empty
// matches (a pattern such as "x*") are passed over.
//
// Each call reads the paragraphs it passes once: a find costs time linear in
// the text between where it starts and where it stops, Replace All linear in
// the document (plus the regular expression's own backtracking).
class DocumentSearch {
    Q_DECLARE_TR_FUNCTIONS(plinder::DocumentSearch)
public:
    DocumentSearch(const QString &text, SearchOptions options);

    // False for an empty text or a pattern that does not compile; then every
    // find finds nothing and errorString() says why.
    bool isValid() const;
    QString errorString() const;

    // The first match that starts at or after `from`, wrapping round to the
    // start of the document when there is none.
    SearchResult findNext(const QTextDocument &document, int from) const;
    // The last match that starts before `before`, wrapping round to the end.
    SearchResult findPrevious(const QTextDocument &document, int before) const;
    // Every match, in order; `visit` returns false to stop.
    void forEachMatch(const QTextDocument &document, const std::function<bool(const SearchMatch &)> &visit) const;

    // The match that starts at `start` and ends at `end` exactly, if there
    // is one: whether a selection is what a find selects.
    bool isMatch(const QTextDocument &document, int start, int end) const;

    // Replaces the selection of `cursor` when it is a match (see isMatch),
    // keeping the format of its first character, and leaves the cursor after
    // the new text. With a regular expression \1..\99 in `replacement` stand
    // for the captured groups, \0 for the whole match and \\ for a
    // backslash; otherwise the replacement is plain text. False when the
    // selection is no match.
    bool replace(QTextCursor &cursor, const QString &replacement) const;
    // Replaces every match in one undo step; the number replaced. When the
    // document would grow past `maxCharacters` (by default what a file may
    // hold) nothing is replaced and the answer is -1.
    int replaceAll(QTextDocument &document, const QString &replacement, qint64 maxCharacters = -1) const;

private:
    // Matches in the text of `block` from `offset` on; `visit` returns false
    // to stop. False when it stopped.
    bool scanBlock(const QTextBlock &block, int offset,
                   const std::function<bool(const SearchMatch &, const QRegularExpressionMatch &)> &visit) const;
    QString expand(const QString &replacement, const QRegularExpressionMatch &match) const;

    QRegularExpression m_expression;
    SearchOptions m_options;
    bool m_empty;
};

} // namespace plinder
