// Find and replace in a document: options, structure (tables, lists, runs,
// kept objects), wrapping and undo.
#include "DocumentText.h"

#include "documents/DocumentSearch.h"
#include "rtf/reader/RtfReader.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

using namespace plinder;

namespace {

// Options as letters: c match case, w whole words, r regular expression.
SearchOptions optionsOf(const QString &letters)
{
    // Letters may come in any order. A missing letter turns its option off, so "" gives a plain,
    // case-insensitive search.
    return {letters.contains(u'c'), letters.contains(u'w'), letters.contains(u'r')};
}

// "rtf:" then RTF, or "html:" then HTML (lists, tables and runs are quicker
// written so).
std::unique_ptr<QTextDocument> documentOf(const QString &source)
{
    auto document = std::make_unique<QTextDocument>();
    if (source.startsWith(QLatin1String("rtf:"))) {
        // A fixture that does not read stops the whole test run, rather than letting later checks
        // run against an empty document.
        if (!rtf::ReadRtf(source.mid(4).toLatin1(), *document))
            qFatal("fixture RTF does not read");
    } else {
        // Any source not starting with "rtf:" is taken to start with the five-character "html:".
        document->setHtml(source.mid(5));
    }
    return document;
}

QString textAt(const QTextDocument &document, const SearchMatch &m)
{
    // QTextCursor needs a non-const document. The cursor only reads here.
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    cursor.setPosition(m.start);
    cursor.setPosition(m.end, QTextCursor::KeepAnchor);
    // A no-break space is shown as a space so expectations can be written with ordinary spaces.
    return cursor.selectedText().replace(QChar::Nbsp, u' ');
}

// Where the n-th (0-based) exact occurrence of `text` stands; what the
// document's positions must agree with.
int nthIndex(const QString &plain, const QString &text, int n)
{
    // Each pass searches from one past the previous hit. For "alpha beta alpha", "alpha" and n = 1
    // it finds 0, then 11. It gives -1 when there are fewer than n+1 occurrences.
    int at = -1;
    for (int i = 0; i <= n; ++i)
        at = int(plain.indexOf(text, at + 1));
    return at;
}

// "foo" and "bar" touch on each side of a footnote group, so a search that read across the
// footnote would find "foobar" or "o.b".
const char kFootnote[] = "rtf:{\\rtf1\\ansi foo{\\footnote\\pard note}bar foo, bar}";
// "needle" appears once in the table's second cell and once after the table, so positions before
// and after a table are both exercised.
const char kTable[] = "rtf:{\\rtf1\\ansi before\\par\\trowd\\cellx1000\\cellx2000 one\\cell two needle\\cell\\row after needle}";

} // namespace

class tst_DocumentSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void find_data();
    void find();
    void invalidPattern_data();
    void invalidPattern();
    void findIsExactInStructure();
    void replaceAll_data();
    void replaceAll();
    void replaceAllIsOneUndoStep();
    void replaceAllRefusesTooLargeAResult();
    void replaceOnlyAMatch();
    void replaceInTableAndList();
};

// Each row searches `text` from position `from` one way. It expects either no match, or the given
// occurrence of `expected`, with `wrapped` telling whether the search passed the document's end or
// start.
void tst_DocumentSearch::find_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QString>("expected"); // empty: nothing found
    QTest::addColumn<int>("occurrence");    // which exact occurrence of `expected`
    QTest::addColumn<bool>("wrapped");

    // "Port port PORT export ports": "Port" is at 0, "port" at 5, "PORT" at 10, "export" at 15
    // with "port" inside it at 17, and "ports" at 22.
    const QString words = QStringLiteral("html:Port port PORT export ports");
    QTest::newRow("any case") << words << "port" << "" << 0 << true << "Port" << 0 << false;
    QTest::newRow("match case") << words << "PORT" << "c" << 0 << true << "PORT" << 0 << false;
    // A match starting at `from` counts, so from 1 the first case-exact "port" is the one at 5.
    QTest::newRow("match case past first") << words << "port" << "c" << 1 << true << "port" << 0 << false;
    QTest::newRow("whole words") << words << "port" << "w" << 10 << true << "PORT" << 0 << false;
    // From 11 the "port" inside "export" and in "ports" are not whole words, so the search wraps
    // to "Port" at 0.
    QTest::newRow("whole words wrap past export") << words << "port" << "w" << 11 << true << "Port" << 0 << true;
    // From 6 the only whole, case-exact "port" starts at 5, before `from`, so finding it needs a
    // wrap.
    QTest::newRow("whole words wrap") << words << "port" << "cw" << 6 << true << "port" << 0 << true;
    QTest::newRow("part of words") << words << "port" << "c" << 15 << true << "port" << 1 << false;
    QTest::newRow("regex") << "html:timeout=30 retry=5" << "\\d+" << "r" << 0 << true << "30" << 0 << false;
    QTest::newRow("regex, whole words") << "html:a1 b22 33" << "\\d+" << "rw" << 0 << true << "33" << 0 << false;
    QTest::newRow("regex text is literal otherwise") << "html:a.c abc" << "a.c" << "" << 1 << true << "a.c" << 0 << true;
    // "x*" matches only empty strings, and an empty match does not count as found.
    QTest::newRow("empty matches only") << "html:abc" << "x*" << "r" << 0 << true << "" << 0 << false;
    QTest::newRow("nothing found") << "html:alpha beta" << "gamma" << "" << 0 << true << "" << 0 << false;
    QTest::newRow("wraps to the start") << "html:alpha beta alpha" << "alpha" << "" << 12 << true << "alpha" << 0 << true;
    QTest::newRow("no wrap needed") << "html:alpha beta alpha" << "alpha" << "" << 1 << true << "alpha" << 1 << false;
    // Searching back from 16 finds the second "alpha" (11..16). From 11 it does not, so a previous
    // match must end at or before `from`.
    QTest::newRow("previous") << "html:alpha beta alpha" << "alpha" << "" << 16 << false << "alpha" << 1 << false;
    QTest::newRow("previous before second") << "html:alpha beta alpha" << "alpha" << "" << 11 << false << "alpha" << 0
                                             << false;
    QTest::newRow("previous wraps to the end") << "html:alpha beta alpha" << "alpha" << "" << 0 << false << "alpha" << 1
                                                << true;
    QTest::newRow("across bold and plain") << "html:x <b>ne</b>edle" << "needle" << "" << 0 << true << "needle" << 0
                                            << false;
    QTest::newRow("in a table cell") << kTable << "needle" << "" << 0 << true << "needle" << 0 << false;
    QTest::newRow("after a table") << kTable << "needle" << "" << 25 << true << "needle" << 1 << false;
    QTest::newRow("in a list item") << "html:<ul><li>one</li><li>two key</li></ul><p>key</p>" << "key" << "" << 0 << true
                                    << "key" << 0 << false;
    // In a regular expression "." does not match the break between paragraphs.
    QTest::newRow("not over a paragraph break") << "html:<p>ab</p><p>cd</p>" << "b.c" << "r" << 0 << true << "" << 0
                                                << false;
    QTest::newRow("not over a footnote") << kFootnote << "foobar" << "" << 0 << true << "" << 0 << false;
    // ".*" stops where the footnote stands, so the match is just "foo".
    QTest::newRow("regex stops at a footnote") << kFootnote << "fo.*" << "r" << 0 << true << "foo" << 0 << false;
    QTest::newRow("regex never takes a footnote") << kFootnote << "o.b" << "r" << 0 << true << "" << 0 << false;
    QTest::newRow("whole word beside a footnote") << kFootnote << "bar" << "w" << 0 << true << "bar" << 0 << false;
    QTest::newRow("no-break space is a space") << QStringLiteral("html:a&nbsp;b") << "a b" << "" << 0 << true
                                               << "a b" << 0 << false;
}

void tst_DocumentSearch::find()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    QFETCH(QString, options);
    QFETCH(int, from);
    QFETCH(bool, forward);
    QFETCH(QString, expected);
    QFETCH(int, occurrence);
    QFETCH(bool, wrapped);

    const auto document = documentOf(source);
    const DocumentSearch search(text, optionsOf(options));
    QVERIFY(search.isValid());
    // Forward rows use findNext and backward rows findPrevious, both starting at `from`.
    const SearchResult result = forward ? search.findNext(*document, from) : search.findPrevious(*document, from);
    if (expected.isEmpty()) {
        // On failure the message shows the text of the match that should not have been found.
        QVERIFY2(!result.found(), qPrintable(textAt(*document, result.match)));
        return;
    }
    QVERIFY(result.found());
    QCOMPARE(textAt(*document, result.match), expected);
    // Document positions, exactly: toPlainText keeps one character for each
    // (a no-break space shows as a space).
    QCOMPARE(result.match.start, nthIndex(document->toPlainText(), expected, occurrence));
    QCOMPARE(result.wrapped, wrapped);
    // The reported range must pass isMatch by itself, so find and isMatch agree on where a match
    // begins and ends.
    QVERIFY(search.isMatch(*document, result.match.start, result.match.end));
}

void tst_DocumentSearch::invalidPattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("options");
    // Each pattern fails to compile as a regular expression. An empty search text is invalid with
    // no options at all.
    QTest::newRow("open group") << "(abc" << "r";
    QTest::newRow("open group, whole words") << "(abc" << "rw";
    QTest::newRow("lone backslash") << "abc\\" << "r";
    QTest::newRow("bad repeat") << "*a" << "r";
    QTest::newRow("empty") << "" << "";
}

void tst_DocumentSearch::invalidPattern()
{
    QFETCH(QString, text);
    QFETCH(QString, options);
    // The document holds each bad pattern literally, so the plain search at the end has something
    // to find.
    auto document = documentOf(QStringLiteral("html:(abc *a abc\\"));
    const QString before = document->toPlainText();
    const DocumentSearch search(text, optionsOf(options));
    QVERIFY(!search.isValid());
    QVERIFY(!search.errorString().isEmpty());
    QVERIFY(!search.findNext(*document, 0).found());
    QVERIFY(!search.findPrevious(*document, 3).found());
    // An invalid search replaces nothing and leaves no undo step behind.
    QCOMPARE(search.replaceAll(*document, QStringLiteral("x")), 0);
    QCOMPARE(document->toPlainText(), before);
    QCOMPARE(document->availableUndoSteps(), 0);
    // The same text as plain text is found where it stands.
    if (!text.isEmpty())
        QVERIFY(DocumentSearch(text, {}).findNext(*document, 0).found());
}

void tst_DocumentSearch::findIsExactInStructure()
{
    // Every match of a word in a document with a table, a list, runs and a
    // footnote lands on that word.
    const auto document = documentOf(QStringLiteral(
        "rtf:{\\rtf1\\ansi key{\\footnote\\pard key}key\\par\\trowd\\cellx1000\\cellx2000 key\\cell a{\\b ke}y\\cell\\row "
        "{\\b key} key}"));
    const DocumentSearch search(QStringLiteral("key"), {});
    QList<SearchMatch> all;
    // The callback returns true every time, and all six matches are collected.
    search.forEachMatch(*document, [&](const SearchMatch &m) {
        all << m;
        return true;
    });
    // Six matches: before the footnote, after it, in each table cell (one split by a bold run) and
    // the last two. The footnote's own "key" is not among them.
    QCOMPARE(all.size(), 6);
    for (const SearchMatch &m : all)
        QCOMPARE(textAt(*document, m).toLower(), QStringLiteral("key"));
    // Each next one follows on from the one before, and the last wraps.
    SearchResult r = search.findNext(*document, 0);
    for (int i = 0; i < all.size(); ++i) {
        QCOMPARE(r.match, all[i]);
        QVERIFY(!r.wrapped);
        r = search.findNext(*document, r.match.end);
    }
    QCOMPARE(r.match, all.first());
    QVERIFY(r.wrapped);
}

void tst_DocumentSearch::replaceAll_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected"); // test::describe of the result

    // Each row replaces every match of `text` and compares the count and describe()'s picture of
    // the result.
    QTest::newRow("plain") << "html:port=1 port=2" << "port" << "" << "host" << 2 << "host=1 host=2";
    QTest::newRow("match case") << "html:Port port" << "port" << "c" << "x" << 1 << "Port x";
    QTest::newRow("whole words") << "html:port ports port" << "port" << "w" << "p" << 2 << "p ports p";
    // The replacement contains the search text, and each "a" is still replaced only once.
    QTest::newRow("longer, containing the text") << "html:a a" << "a" << "" << "aa" << 2 << "aa aa";
    QTest::newRow("to nothing") << "html:a-b-c" << "-" << "" << "" << 2 << "abc";
    // In the replacement, \2 and \1 are the captured groups and "\\" is a literal backslash, so
    // "x=1" becomes "1:x\".
    QTest::newRow("regex backrefs") << "html:x=1 y=22" << "(\\w)=(\\d+)" << "r" << "\\2:\\1\\\\" << 2
                                    << "1:x\\ 22:y\\";
    QTest::newRow("regex whole match") << "html:ab" << "b" << "r" << "[\\0]" << 1 << "a[b]";
    // Without the regular expression option "\1" is inserted literally.
    QTest::newRow("backrefs only with regex") << "html:ab" << "b" << "" << "\\1" << 1 << "a\\1";
    // The replacement takes the format of the match's first character: "ne" is bold, so all of
    // "pin" is bold.
    QTest::newRow("takes first char's format, bold") << "html:x <b>ne</b>edle" << "needle" << "" << "pin" << 1
                                                     << "x [b]pin";
    QTest::newRow("takes first char's format, plain") << "html:x ne<b>edle</b> y" << "needle" << "" << "pin" << 1
                                                      << "x pin y";
    // Only the four "o"s outside the footnote are replaced, and the footnote stays where it was.
    QTest::newRow("keeps the footnote") << kFootnote << "o" << "" << "0" << 4 << "f00{footnote}bar f00, bar";
    QTest::newRow("beside the footnote") << kFootnote << "foo" << "w" << "X" << 2 << "X{footnote}bar X, bar";
    QTest::newRow("nothing found") << "html:abc" << "z" << "" << "y" << 0 << "abc";
}

void tst_DocumentSearch::replaceAll()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    QFETCH(QString, options);
    QFETCH(QString, replacement);
    QFETCH(int, count);
    QFETCH(QString, expected);

    const auto document = documentOf(source);
    const DocumentSearch search(text, optionsOf(options));
    QCOMPARE(search.replaceAll(*document, replacement), count);
    QCOMPARE(test::describe(*document), expected);
}

void tst_DocumentSearch::replaceAllIsOneUndoStep()
{
    const auto document =
        documentOf(QStringLiteral("rtf:{\\rtf1\\ansi a key{\\footnote\\pard n}b\\par\\trowd\\cellx1000 {\\b k}ey\\cell\\row key}"));
    const QString before = test::describe(*document);
    const QString plainBefore = document->toPlainText();
    QVERIFY(!document->isUndoAvailable());
    // Three matches: "key" before the footnote, "key" split across the bold run in the cell, and
    // the last "key".
    QCOMPARE(DocumentSearch(QStringLiteral("key"), {}).replaceAll(*document, QStringLiteral("value")), 3);
    QVERIFY(document->toPlainText() != plainBefore);
    // One undo takes all of it back, and there is nothing left to undo.
    document->undo();
    QCOMPARE(document->toPlainText(), plainBefore);
    QCOMPARE(test::describe(*document), before);
    QVERIFY(!document->isUndoAvailable());
}

void tst_DocumentSearch::replaceAllRefusesTooLargeAResult()
{
    const auto document = documentOf(QStringLiteral("html:a b a b"));
    const DocumentSearch search(QStringLiteral("(a)"), optionsOf(QStringLiteral("r")));
    const QString fourTimes = QStringLiteral("\\1\\1\\1\\1");
    // 7 characters and the final paragraph mark; each "a" grows by 3.
    QCOMPARE(document->characterCount(), 8);
    // A limit of 13 is exceeded, so -1 comes back and the document and undo history are left
    // untouched.
    QCOMPARE(search.replaceAll(*document, fourTimes, 13), -1);
    QCOMPARE(document->toPlainText(), QStringLiteral("a b a b"));
    QVERIFY(!document->isUndoAvailable());
    // A result exactly equal to the limit is allowed.
    QCOMPARE(search.replaceAll(*document, fourTimes, 14), 2);
    QCOMPARE(document->toPlainText(), QStringLiteral("aaaa b aaaa b"));
}

void tst_DocumentSearch::replaceOnlyAMatch()
{
    auto document = documentOf(QStringLiteral("html:key=1 key=2"));
    const DocumentSearch search(QStringLiteral("(\\w+)=(\\d)"), optionsOf(QStringLiteral("r")));
    QTextCursor cursor(document.get());
    // A selection that is only part of a match is left alone.
    cursor.setPosition(0);
    // The selection 0..3 covers "key", which is only part of the match "key=1", so replace
    // declines and changes nothing.
    cursor.setPosition(3, QTextCursor::KeepAnchor);
    QVERIFY(!search.replace(cursor, QStringLiteral("\\2")));
    QCOMPARE(document->toPlainText(), QStringLiteral("key=1 key=2"));
    QVERIFY(!document->isUndoAvailable());

    cursor.setPosition(6);
    cursor.setPosition(11, QTextCursor::KeepAnchor);
    // 6..11 is exactly the match "key=2". Its groups swap to give "2=key", and the cursor
    // collapses to the replacement's end, which is 11 again since the length is unchanged.
    QVERIFY(search.replace(cursor, QStringLiteral("\\2=\\1")));
    QCOMPARE(document->toPlainText(), QStringLiteral("key=1 2=key"));
    QVERIFY(!cursor.hasSelection());
    QCOMPARE(cursor.position(), 11);
    // A single undo takes back that replacement.
    document->undo();
    QCOMPARE(document->toPlainText(), QStringLiteral("key=1 key=2"));
}

void tst_DocumentSearch::replaceInTableAndList()
{
    const auto document = documentOf(QStringLiteral(
        "html:<ul><li>key one</li><li>two <i>key</i></li></ul><table><tr><td>key</td><td>x key</td></tr></table>"));
    QCOMPARE(DocumentSearch(QStringLiteral("key"), {}).replaceAll(*document, QStringLiteral("k")), 4);
    // The structure stays: still two list items and a table of two cells.
    QTextCursor cursor(document.get());
    // The cursor is placed by the replaced text, not by fixed positions, so the check holds
    // whatever characters the list and table structure add.
    cursor.setPosition(document->toPlainText().indexOf(QStringLiteral("k one")));
    QVERIFY(cursor.currentList());
    QCOMPARE(cursor.currentList()->count(), 2);
    cursor.setPosition(document->toPlainText().indexOf(QStringLiteral("x k")));
    QVERIFY(cursor.currentTable());
    QCOMPARE(cursor.currentTable()->columns(), 2);
    // describe shows the italic format kept on the second item's "k" and both table cells with
    // their new text.
    QCOMPARE(test::describe(*document), QStringLiteral("k one\ntwo [i]k\n|k|x k|\n"));
}

QTEST_MAIN(tst_DocumentSearch)
#include "tst_documentsearch.moc"
