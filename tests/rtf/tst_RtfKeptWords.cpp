// Control words the reader does not know come back where they were read, and
// groups of a paragraph stay out of its text.
#include "rtf/RtfKept.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QFile>
#include <QTest>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>

using namespace plinder::rtf;

namespace {

// On failure the reader's error message is logged before false is returned, so a failed QVERIFY
// around this call also shows why the reader refused the input.
bool read(const QByteArray &rtf, QTextDocument &document)
{
    QString error;
    const bool ok = ReadRtf(rtf, document, &error);
    if (!ok)
        qWarning() << error;
    return ok;
}

// Each paragraph as "[its words]" and its runs as "text{their words}".
QString describeWords(const QTextDocument &document)
{
    QStringList paragraphs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Paragraph words come from the block format's KeptParagraphWords property and run words
        // from each fragment's KeptWords property, both held as Latin-1 bytes; for example
        // "\pard\foo\bar3 Hello\par" gives "[\foo\bar3]Hello{}".
        QString line = u'[' + QString::fromLatin1(block.blockFormat().property(KeptParagraphWords).toByteArray()) + u']';
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A group kept in the text sits there as U+FFFC and is shown as '#', so the expected
            // strings stay readable.
            line += fragment.text().replace(QChar(0xFFFC), u'#') + u'{'
                + QString::fromLatin1(fragment.charFormat().property(KeptWords).toByteArray()) + u'}';
        }
        paragraphs.append(line);
    }
    // Paragraphs are joined by '|', so a document of three blocks gives three bracketed parts.
    return paragraphs.join(u'|');
}

// Builds `count` distinct unknown words numbered from zero; for example, 3 gives "\kw0\kw1\kw2".
QByteArray manyWords(int count)
{
    QByteArray words;
    for (int i = 0; i < count; ++i)
        words += "\\kw" + QByteArray::number(i);
    return words;
}

} // namespace

class tst_RtfKeptWords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unknownWords_data();
    void unknownWords();
    void wordsOverTheBound();
    void wordsSurviveEditing();
    void paragraphGroups_data();
    void paragraphGroups();
    void paragraphGroupsOfACorpusFile();
};

void tst_RtfKeptWords::unknownWords_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("words");    // as describeWords has them
    QTest::addColumn<QByteArray>("inPlace"); // a piece of the written RTF: the words where they were

    QTest::newRow("paragraph") << QByteArray("\\pard\\foo\\bar3 Hello\\par") << "[\\foo\\bar3]Hello{}"
                               << QByteArray("\\pard\\foo\\bar3");
    // Paragraph words carry over to the following paragraphs until the next \pard, so B inherits
    // \foo and C, after \pard, has none.
    QTest::newRow("paragraph words last to \\pard")
        << QByteArray("\\pard\\foo A\\par B\\par\\pard C\\par") << "[\\foo]A{}|[\\foo]B{}|[]C{}"
        << QByteArray("\\pard\\foo B");
    QTest::newRow("run") << QByteArray("\\pard Hello \\foo-2 world\\par") << "[]Hello {}world{\\foo-2}"
                         << QByteArray("Hello \\foo-2 world");
    // \plain ends the run's words: B keeps \foo, while C gets only \bar.
    QTest::newRow("after plain") << QByteArray("\\pard A\\foo B\\plain\\bar C\\par")
                                 << "[]A{}B{\\foo}C{\\bar}" << QByteArray("\\plain\\bar C");
    // Formatting words the reader knows are not kept; of the unknown ones, \nowidctlpar goes to
    // the paragraph and \alang1025 and \kerning2 go to the run, and the writer puts the paragraph
    // word back after \pard.
    QTest::newRow("run words after formatting words")
        << QByteArray("\\pard\\plain\\qj\\nowidctlpar\\rtlch\\alang1025\\ltrch\\b0\\kerning2 A\\par")
        << "[\\nowidctlpar]A{\\alang1025\\kerning2}" << QByteArray("\\pard\\nowidctlpar\\qj");
    // A word after a formatting word at a paragraph's start belongs to the run, not to the
    // paragraph.
    QTest::newRow("run words at a paragraph's start") << QByteArray("\\pard\\b0\\foo A\\par") << "[]A{\\foo}"
                                                      << QByteArray("\\pard\\b0\\foo A");
    QTest::newRow("after a kept group") << QByteArray("\\pard{\\*\\xyz 1}\\foo A\\par") << "[]#{}A{\\foo}"
                                        << QByteArray("{\\*\\xyz 1}\\foo A");
    // Words gather inward through nested groups and are dropped as each group closes, so C has
    // both words and E has none.
    QTest::newRow("nested groups") << QByteArray("\\pard A{\\foo B{\\bar C}D}E\\par")
                                   << "[]A{}B{\\foo}C{\\foo\\bar}D{\\foo}E{}" << QByteArray("B\\bar C");
    QTest::newRow("paragraph word in a group") << QByteArray("\\pard{\\foo A}\\par") << "[\\foo]A{}"
                                               << QByteArray("\\pard\\foo A");
    QTest::newRow("many in a row") << QByteArray("\\pard A" + manyWords(50) + " B\\par")
                                   << "[]A{}B{" + QString::fromLatin1(manyWords(50)) + u'}'
                                   << QByteArray("A" + manyWords(50));
    QTest::newRow("in a table cell") << QByteArray("\\trowd\\cellx2000\\pard\\intbl\\foo A\\cell\\row\\pard B\\par")
                                     << "[]|[\\foo]A{}|[]B{}" << QByteArray("\\intbl\\foo A");
    QTest::newRow("revision marks dropped")
        << QByteArray("\\pard\\pararsid12 A\\insrsid5\\delrsid8\\rsidroot3 B\\par") << "[]AB{}" << QByteArray("AB");
    QTest::newRow("row definitions dropped")
        << QByteArray("\\pard A\\b\\irow1\\lastrow\\trleft-75\\clvertalt\\brdrtbl\\tblind0 B\\par") << "[]A{}B{}"
        << QByteArray("A\\b B");
    // A \* in the middle of a group drops the word that follows it instead of keeping it.
    QTest::newRow("star word mid-group dropped") << QByteArray("\\pard A\\*\\foo B\\par") << "[]AB{}"
                                                 << QByteArray("AB");
}

// The round trip has to reach a fixed point: the second read describes the same words, and the
// second write gives the same bytes as the first.
void tst_RtfKeptWords::unknownWords()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, words);
    QFETCH(QByteArray, inPlace);

    QTextDocument first;
    QVERIFY(read("{\\rtf1\\ansi " + body + "}", first));
    QCOMPARE(describeWords(first), words);

    const QByteArray written = WriteRtf(first);
    QVERIFY2(written.contains(inPlace), written.constData());
    QTextDocument second;
    QVERIFY(read(written, second));
    QCOMPARE(describeWords(second), words);
    QCOMPARE(WriteRtf(second), written);
}

void tst_RtfKeptWords::wordsOverTheBound()
{
    // The words \kw0 to \kw999 take 40 + 450 + 5400 = 5890 bytes, which is over MaxKeptWords.
    const QByteArray words = manyWords(1000); // about 6 KiB
    QTextDocument document;
    QVERIFY(read("{\\rtf1\\ansi\\pard A" + words + " B\\par}", document));
    // The words follow A, so A's run holds none of them.
    const QByteArray kept = document.begin().begin().fragment().charFormat().property(KeptWords).toByteArray();
    QTextBlock::iterator it = document.begin().begin();
    ++it;
    const QByteArray keptB = it.fragment().charFormat().property(KeptWords).toByteArray();
    QVERIFY(kept.isEmpty());
    // B's run is filled to within 16 bytes of the bound but never past it, and it holds only whole
    // words taken from the start.
    QVERIFY(keptB.size() <= MaxKeptWords);
    QVERIFY(keptB.size() > MaxKeptWords - 16);
    QVERIFY(words.startsWith(keptB)); // the first ones, whole
    // The words that did not fit are counted in a document property.
    QVERIFY(document.property(DroppedWordsProperty).toLongLong() > 0);

    const QByteArray written = WriteRtf(document);
    QVERIFY(written.contains("A" + keptB));
    QTextDocument again;
    QVERIFY(read(written, again));
    QCOMPARE(WriteRtf(again), written);
    // The written file already fits the bound, so reading it back drops nothing and never sets the
    // property.
    QVERIFY(!again.property(DroppedWordsProperty).isValid());
}

// Typing in a run keeps its words; text after a plain run gets none.
void tst_RtfKeptWords::wordsSurviveEditing()
{
    QTextDocument document;
    QVERIFY(read("{\\rtf1\\ansi\\pard A\\foo B\\plain C\\par}", document));
    QTextCursor cursor(&document);
    // Position 2 is right after "AB"; text inserted there takes the format of B's run, \foo
    // included.
    cursor.setPosition(2); // after B
    cursor.insertText(QStringLiteral("b"));
    QCOMPARE(describeWords(document), QStringLiteral("[]A{}Bb{\\foo}C{}"));
    const QByteArray written = WriteRtf(document);
    QVERIFY2(written.contains("\\foo Bb\\plain"), written.constData());
}

void tst_RtfKeptWords::paragraphGroups_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArrayList>("groups"); // of each paragraph

    // Both listtag groups of the first paragraph, the one inside {\b ...} included, are kept on
    // its block in order and kept out of its text.
    QTest::newRow("listtag in runs") << QByteArray("{\\rtf1\\ansi\\pard{\\*\\listtag0}A{\\b{\\*\\listtag0}\\par}"
                                                   "\\pard{\\*\\listtag0}B\\par}")
                                     << "A\nB" << QByteArrayList{"{\\*\\listtag0}{\\*\\listtag0}", "{\\*\\listtag0}"};
    // A group read before the first \pard goes to the first paragraph's groups.
    QTest::newRow("rdf in the head") << QByteArray("{\\rtf1\\ansi{\\*\\rdf}\\pard A\\par}") << "A"
                                     << QByteArrayList{"{\\*\\rdf}"};
    // Other destination groups stay in the text as U+FFFC, and the paragraph's groups are empty.
    QTest::newRow("other groups stay in the text")
        << QByteArray("{\\rtf1\\ansi\\pard A{\\*\\xyz 1}B\\par}") << QString(QStringLiteral("A") + QChar(0xFFFC) + u'B') << QByteArrayList{""};
}

void tst_RtfKeptWords::paragraphGroups()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QFETCH(QByteArrayList, groups);

    QTextDocument document;
    QVERIFY(read(rtf, document));
    QCOMPARE(document.toPlainText(), text);
    // characterCount includes the final paragraph separator; subtracting it shows that no hidden
    // characters were added beside the text.
    QCOMPARE(document.characterCount() - 1, text.size()); // no stops for the cursor but the text's
    QByteArrayList kept;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        kept.append(block.blockFormat().property(ParagraphGroups).toByteArray());
    QCOMPARE(kept, groups);

    const QByteArray written = WriteRtf(document);
    for (const QByteArray &group : groups)
        QVERIFY2(written.contains(group), written.constData());
    QTextDocument again;
    QVERIFY(read(written, again));
    QCOMPARE(again.toPlainText(), text);
    QCOMPARE(WriteRtf(again), written);
}

// The corpus file comes from the directory named by PLINDER_CORPUS_DIR, and the test is skipped
// when that file cannot be opened.
void tst_RtfKeptWords::paragraphGroupsOfACorpusFile()
{
    QFile file(qEnvironmentVariable("PLINDER_CORPUS_DIR") + QStringLiteral("/rtf/striprtf-r_abiword.rtf"));
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("the shared RTF corpus is not here");
    const QByteArray rtf = file.readAll();
    QTextDocument document;
    QVERIFY(read(rtf, document));
    int tags = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        tags += int(block.blockFormat().property(ParagraphGroups).toByteArray().count("listtag"));
    // Each "listtag" in the raw bytes has to end up in some paragraph's groups, and none may be
    // left in the text as U+FFFC.
    QCOMPARE(tags, int(rtf.count("listtag")));
    QVERIFY(!document.toPlainText().contains(QChar(0xFFFC)));
    QTextDocument again;
    QVERIFY(read(WriteRtf(document), again));
    QCOMPARE(again.toPlainText(), document.toPlainText());
}

QTEST_GUILESS_MAIN(tst_RtfKeptWords)
#include "tst_RtfKeptWords.moc"
