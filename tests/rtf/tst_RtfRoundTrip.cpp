// Documents read from irregular RTF come back from a save as they were read,
// and stay so on every further save.
#include "DocumentText.h"

#include "rtf/RtfKept.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QByteArrayList>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using plinder::test::describeStructure;
using plinder::test::describeText;

namespace {

// Reads rtf into a fresh document. A failed read is recorded with the reader's error text through
// QTest::qFail, and the document is returned either way.
std::unique_ptr<QTextDocument> read(const QByteArray &rtf)
{
    auto document = std::make_unique<QTextDocument>();
    QString error;
    if (!plinder::rtf::ReadRtf(rtf, *document, &error))
        QTest::qFail(qPrintable(QStringLiteral("not read: ") + error), __FILE__, __LINE__);
    return document;
}

// The fields each run is in, the outermost first, as their instructions
// read; then the run's text: "PAGE>HYPERLINK "x"|text".
QString describeFields(const QTextDocument &document)
{
    QStringList runs;
    // Walks every block and every fragment in document order, giving one line per run; a document
    // with no runs gives "".
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // OuterFields holds the enclosing fields' groups, outermost first. The run's own
            // FieldInstruction is appended last, so the list reads outer to inner, e.g. PAGE
            // before the HYPERLINK inside it.
            QByteArrayList fields = f.property(plinder::rtf::OuterFields).value<QByteArrayList>();
            if (const QByteArray own = f.property(plinder::rtf::FieldInstruction).toByteArray(); !own.isEmpty())
                fields.append(own);
            QStringList instructions;
            for (const QByteArray &field : std::as_const(fields)) {
                // Strips a "{\*\fldinst ...}" wrapper and the spaces after the word, so
                // "{\*\fldinst PAGE}" shows as "PAGE". A value not in that form is shown as it is,
                // read as Latin-1.
                static const QRegularExpression group(QStringLiteral(R"(^\{\\\*\\fldinst\s*(.*)\}$)"));
                const QString text = QString::fromLatin1(field);
                const QRegularExpressionMatch m = group.match(text);
                instructions.append(m.hasMatch() ? m.captured(1) : text);
            }
            // U+FFFC, the object character a kept group reads as, shows as '#', as in "A>B|#" for
            // a bookmark inside two fields.
            const QString text = it.fragment().text().replace(QChar(0xFFFC), u'#');
            // A run in no field starts with the bar alone, e.g. "|x" for text after a table.
            runs.append(instructions.join(u'>') + u'|' + text);
        }
    }
    return runs.join(u'\n');
}

QString describeAll(const QTextDocument &document)
{
    // Joins the structure description and the field lines with a "--" line, so one comparison
    // covers both.
    return describeStructure(document) + QStringLiteral("\n--\n") + describeFields(document);
}

} // namespace

class tst_RtfRoundTrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void comesBackAsRead_data();
    void comesBackAsRead();
    void halfDecodedTextStaysInItsDestination_data();
    void halfDecodedTextStaysInItsDestination();
    void fieldsNestedDeepComeBackAsRead();
    void tablesWithoutEdgesKeepTheirCells_data();
    void tablesWithoutEdgesKeepTheirCells();
    void fontNumbersAtTheEndOfInt_data();
    void fontNumbersAtTheEndOfInt();
    void listNumbersAtTheEndOfInt_data();
    void listNumbersAtTheEndOfInt();
};

void tst_RtfRoundTrip::comesBackAsRead_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("fields"); // as describeFields gives them, "" when not checked

    // A field cut off by the end of the file still reads; its text is one '#' run in no field.
    QTest::newRow("lone surrogate in a kept field") << QByteArray(R"({\rtf{\field\u55357})") << QStringLiteral("|#");
    QTest::newRow("page field around a link")
        << QByteArray(R"({\rtf1{\field{\*\fldinst PAGE}{\fldrslt {\field{\*\fldinst HYPERLINK "http://x/"})"
                      R"({\fldrslt link}}}}\par})")
        << QStringLiteral(R"(PAGE>HYPERLINK "http://x/"|link)");
    // The backslashes and quotes in the target come back byte for byte inside the instruction.
    QTest::newRow("link around a page field, with an odd target")
        << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK "\\x\""}{\fldrslt {\field{\*\fldinst PAGE}{\fldrslt 7}}}}\par})")
        << QStringLiteral(R"(HYPERLINK "\\x\"">PAGE|7)");
    // Text before and after the inner field keeps only the outer field, so the inner field splits
    // the outer one's text into three runs.
    QTest::newRow("field in a field that is no link")
        << QByteArray(R"({\rtf1{\field{\*\fldinst REF a}{\fldrslt x{\field{\*\fldinst PAGE}{\fldrslt 7}}y}}\par})")
        << QStringLiteral("REF a|x\nREF a>PAGE|7\nREF a|y");
    // Two equal links nested stay two levels and are not folded into one.
    QTest::newRow("identical links nested")
        << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK "a"}{\fldrslt {\field{\*\fldinst HYPERLINK "a"})"
                      R"({\fldrslt in}} out}}\par})")
        << QStringLiteral("HYPERLINK \"a\">HYPERLINK \"a\"|in\nHYPERLINK \"a\"| out");
    // The \b group around the second inner field does not drop the outer IF from its runs.
    QTest::newRow("sibling fields in a field")
        << QByteArray(R"({\rtf1{\field{\*\fldinst IF}{\fldrslt {\field{\*\fldinst PAGE}{\fldrslt 1}})"
                      R"({\b{\field{\*\fldinst NUMPAGES}{\fldrslt 2}}}}}\par})")
        << QStringLiteral("IF>PAGE|1\nIF>NUMPAGES|2");
    QTest::newRow("kept group in nested fields")
        << QByteArray(R"({\rtf1{\field{\*\fldinst A}{\fldrslt {\field{\*\fldinst B}{\fldrslt x{\*\bkmkstart m}y}}}}\par})")
        << QStringLiteral("A>B|x\nA>B|#\nA>B|y");
    // The fields end with the cell: "b" and the paragraph after the table are in no field.
    QTest::newRow("field ending a table cell")
        << QByteArray(R"({\rtf1\trowd\cellx1000\cellx2000\pard\intbl{\field{\*\fldinst A}{\fldrslt )"
                      R"({\field{\*\fldinst B}{\fldrslt a}}}}\cell b\cell\row\pard x\par})")
        << QStringLiteral("A>B|a\n|b\n|x");
}

// Read, written and read again, then once more: the structure, the text and
// the fields of each run as the first read made them.
void tst_RtfRoundTrip::comesBackAsRead()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, fields);
    const auto first = read(rtf);
    // An empty fields column skips this check; the round trip below still runs.
    if (!fields.isEmpty())
        QCOMPARE(describeFields(*first), fields);
    // written is the first save; reading it must give the same structure, fields and plain text as
    // the first read.
    const QByteArray written = plinder::rtf::WriteRtf(*first);
    const auto second = read(written);
    QCOMPARE(describeAll(*second), describeAll(*first));
    QCOMPARE(second->toPlainText(), first->toPlainText());
    // The second save must equal the first byte for byte, so every further save writes the same
    // file.
    const QByteArray again = plinder::rtf::WriteRtf(*second);
    QCOMPARE(again, written);
}

void tst_RtfRoundTrip::halfDecodedTextStaysInItsDestination_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text"); // describeText of the document read

    // The file ends inside the field, so no text is left and the described text is empty.
    QTest::newRow("surrogate in a kept field, file cut short") << QByteArray(R"({\rtf{\field\u55357})") << QString();
    QTest::newRow("surrogate in a kept field") << QByteArray(R"({\rtf1{\field\u55357}x})") << QStringLiteral("x");
    QTest::newRow("surrogate in a field result")
        << QByteArray(R"({\rtf1{\field{\*\fldinst A}{\fldrslt a\u55357?}}\u56832?x})")
        << QStringLiteral("a\uFFFD\uFFFDx");
    // With code page 932 the \'93 at the end of the field's group has no second byte. It is
    // dropped rather than joined to the 'x' after the group, giving "ax".
    QTest::newRow("lead byte in a field instruction")
        << QByteArray(R"({\rtf1\ansi\ansicpg932{\field{\*\fldinst A}{\fldrslt a}\'93}x})") << QStringLiteral("ax");
    // A skipped bookmark group between the halves does not split them: they join into the one
    // character the expected text holds.
    QTest::newRow("pair around a bookmark")
        << QByteArray(R"({\rtf1 a\u55357?{\*\bkmkstart m}\u56832?b})")
        << QStringLiteral("a") + QString::fromUtf16(u"\U0001F600") + u'b';
    // The high half stays in the font name; the low half in the body stands alone and becomes
    // U+FFFD.
    QTest::newRow("surrogate in a font name")
        << QByteArray(R"({\rtf1{\fonttbl{\f0 Ab\u55357?;}}\u56832?x})") << QStringLiteral("\uFFFDx");
    // A high half after the result but still inside \field is handled the same way, so the body
    // gets 'b', one U+FFFD, then 'c'.
    QTest::newRow("surrogate at the end of a field's own group")
        << QByteArray(R"({\rtf1{\field{\*\fldinst A}{\fldrslt b}\u55357?}\u56832?c})") << QStringLiteral("b\uFFFDc");
}

// A lone surrogate or an unfinished byte sequence belongs to the text it
// was read in: none of it turns up after the group, where a save would keep
// it as text and the next read add to it.
void tst_RtfRoundTrip::halfDecodedTextStaysInItsDestination()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    const auto first = read(rtf);
    QCOMPARE(describeText(*first), text);
    // The first save is read back, then saved and read three more times. Each time the result is
    // compared with the first read.
    auto document = read(plinder::rtf::WriteRtf(*first));
    for (int save = 0; save < 3; ++save) {
        QCOMPARE(describeAll(*document), describeAll(*first));
        document = read(plinder::rtf::WriteRtf(*document));
    }
}

// Fields nest without a bound in a file; each run keeps the 16 around it,
// and a field deeper than that joins the deepest as its result.
void tst_RtfRoundTrip::fieldsNestedDeepComeBackAsRead()
{
    // 100000 nested fields are read. Each level opens with the link prefix, then comes the text
    // "x", then one "}}" per level to close \fldrslt and \field.
    const int depth = 100000;
    const QByteArray link = R"({\field{\*\fldinst HYPERLINK "http://a/"}{\fldrslt )";
    const QByteArray rtf = "{\\rtf1 " + link.repeated(depth) + "x" + QByteArray("}}").repeated(depth) + "\\par}";
    const auto first = read(rtf);
    // All the levels describe as one link around "x".
    QCOMPARE(describeStructure(*first), QStringLiteral("[http://a/|x]"));
    const QByteArray written = plinder::rtf::WriteRtf(*first);
    // The written file holds the link prefix exactly 16 times: the 16 levels a run keeps, written
    // back in the same byte form.
    QCOMPARE(written.count(link), 16);
    const auto second = read(written);
    QCOMPARE(describeAll(*second), describeAll(*first));
    // Saving the reread document gives the same bytes again.
    QCOMPARE(plinder::rtf::WriteRtf(*second), written);
}

void tst_RtfRoundTrip::tablesWithoutEdgesKeepTheirCells_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // Rows are split by '/', cells by '|'. As the rows below show, "(1x2)" marks a cell one row
    // high and two columns wide, and "(2x1)" a cell two rows high.
    QTest::addColumn<QString>("tables"); // as describeTables shows them, after the round trip

    // The second row has two cells under a three-cell row, so its last cell spans the last two
    // columns.
    QTest::newRow("no row has edges")
        << QByteArray(R"({\rtf1\trowd\pard\intbl a\cell b\cell c\cell\row\trowd\pard\intbl d\cell e\cell\row})")
        << QStringLiteral("[a|b|c/d|(1x2)e]");
    QTest::newRow("the first row has none")
        << QByteArray(R"({\rtf1\trowd\pard\intbl a\cell b\cell c\cell\row)"
                      R"(\trowd\cellx1000\cellx5000\pard\intbl d\cell e\cell\row})")
        << QStringLiteral("[a|b|c/d|(1x2)e]");
    QTest::newRow("the second row has none")
        << QByteArray(R"({\rtf1\trowd\cellx1000\cellx2000\cellx3000\pard\intbl a\cell b\cell c\cell\row)"
                      R"(\trowd\pard\intbl d\cell e\cell\row})")
        << QStringLiteral("[a|b|c/d|(1x2)e]");
    // \cellx1500 gives an edge to the first of three cells only. After the save the row still has
    // three single cells.
    QTest::newRow("a row with fewer edges than cells")
        << QByteArray(R"({\rtf1\trowd\cellx1000\cellx2000\cellx3000\pard\intbl a\cell b\cell c\cell\row)"
                      R"(\trowd\cellx1500\pard\intbl d\cell e\cell f\cell\row})")
        << QStringLiteral("[a|b|c/d|e|f]");
    // b runs from 1000 to 3000, over the second row's edges at 2000 and 3000, so it spans two
    // columns. The last row has no edges and takes the three columns.
    QTest::newRow("a merged cell beside a row without edges")
        << QByteArray(R"({\rtf1\trowd\cellx1000\cellx3000\pard\intbl a\cell b\cell\row)"
                      R"(\trowd\cellx1000\cellx2000\cellx3000\pard\intbl c\cell d\cell e\cell\row)"
                      R"(\trowd\pard\intbl f\cell g\cell h\cell\row})")
        << QStringLiteral("[a|(1x2)b/c|d|e/f|g|h]");
    // c starts a merge down with \clvmgf and the cell under it continues it with \clvmrg, so c
    // spans two rows even though the first row has no edges.
    QTest::newRow("cells merged down under a row without edges")
        << QByteArray(R"({\rtf1\trowd\pard\intbl a\cell b\cell\row)"
                      R"(\trowd\clvmgf\cellx1000\cellx2000\pard\intbl c\cell d\cell\row)"
                      R"(\trowd\clvmrg\cellx1000\cellx2000\pard\intbl\cell e\cell\row})")
        << QStringLiteral("[a|b/(2x1)c|d/e]");
}

// Rows without \cellx get edges of their own when written: edges that make
// the reader build the same cells, not cells shifted or split.
void tst_RtfRoundTrip::tablesWithoutEdgesKeepTheirCells()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, tables);
    const auto first = read(rtf);
    const QByteArray written = plinder::rtf::WriteRtf(*first);
    const auto second = read(written);
    // The table description must survive the save and also equal the expected text, not only match
    // the first read.
    QCOMPARE(plinder::test::describeTables(*second), plinder::test::describeTables(*first));
    QCOMPARE(plinder::test::describeTables(*second), tables);
    QCOMPARE(describeAll(*second), describeAll(*first));
    QCOMPARE(plinder::rtf::WriteRtf(*second), written);
}

void tst_RtfRoundTrip::fontNumbersAtTheEndOfInt_data()
{
    QTest::addColumn<QByteArray>("fontTable");
    QTest::newRow("the largest int") << QByteArray(R"({\f2147483647 Kept;})");
    QTest::newRow("one below it") << QByteArray(R"({\f2147483646 Kept;})");
    QTest::newRow("both, and the lowest taken") << QByteArray(R"({\f0 Zero;}{\f2147483646 Kept;}{\f2147483647 Last;})");
}

// Fonts new to the file's table take numbers it does not use, also when it
// already uses the largest; each run keeps its font.
void tst_RtfRoundTrip::fontNumbersAtTheEndOfInt()
{
    QFETCH(QByteArray, fontTable);
    // The one run read uses \f2147483646, which every data row defines, next to the largest int or
    // a lower number.
    const auto document = read("{\\rtf1{\\fonttbl" + fontTable + "}\\f2147483646 kept\\par}");
    QTextCursor cursor(document.get());
    cursor.movePosition(QTextCursor::End);
    // Two runs use families the file's table lacks, so the writer must give them numbers of their
    // own.
    for (const QString &family : {QStringLiteral("New One"), QStringLiteral("New Two")}) {
        QTextCharFormat f;
        f.setFontFamilies({family});
        cursor.insertText(family, f);
    }
    const QByteArray written = plinder::rtf::WriteRtf(*document);
    // Matches \f followed by '-' or by a character that is neither a digit nor a lowercase letter:
    // a negative number or a missing one. Words such as \fonttbl or \fnil do not match.
    static const QRegularExpression noFont(QStringLiteral(R"(\\f(-|[^0-9a-z]))"));
    QVERIFY2(!noFont.match(written).hasMatch(), written.constData());
    const auto back = read(written);
    QStringList families;
    for (QTextBlock b = back->begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            families.append(it.fragment().text() + u'=' + it.fragment().charFormat().fontFamilies().toStringList().value(0));
    }
    // The first run is "kept". Each new run must come back in the family it was given.
    QCOMPARE(families.mid(1), QStringList({"New One=New One", "New Two=New Two"}));
    const auto again = read(plinder::rtf::WriteRtf(*back));
    // One more save and read must keep every format of every run.
    QCOMPARE(plinder::test::describeFull(*again), plinder::test::describeFull(*back));
}

void tst_RtfRoundTrip::listNumbersAtTheEndOfInt_data()
{
    QTest::addColumn<QByteArray>("override"); // of the list read from the file
    QTest::addColumn<int>("list");            // its \ls
    QTest::newRow("the largest int") << QByteArray(R"({\listoverride\listid2147483647\ls2147483647})") << 2147483647;
    QTest::newRow("one below it") << QByteArray(R"({\listoverride\listid2147483647\ls2147483646})") << 2147483646;
    QTest::newRow("the id a new list would take") << QByteArray(R"({\listoverride\listid7006\ls5})") << 5;
}

// A list new to the file (old-style numbering) takes an \ls and a \listid
// that the file's tables do not use, and both lists come back as they were.
void tst_RtfRoundTrip::listNumbersAtTheEndOfInt()
{
    QFETCH(QByteArray, override);
    QFETCH(int, list);
    // The list table has two lists, with \listid 2147483647 and 7006. The first paragraph numbers
    // itself with \pn, so the reader makes a new list for it; the second paragraph uses the data
    // row's \ls.
    const QByteArray rtf = R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc23}\listid2147483647})"
                           R"({\list{\listlevel\levelnfc23}\listid7006}})"
                           "{\\*\\listoverridetable" + override + "}"
                           R"(\pard{\*\pn\pnlvlbody\pndec}one\par\pard\ls)" + QByteArray::number(list) + " two\\par}";
    const auto first = read(rtf);
    // The \pn paragraph becomes L1, decimal, and the \ls paragraph becomes L2 with the file's own
    // level.
    const QString lists = QStringLiteral("<L1 decimal 1>one\n<L2 disc 1>two");
    QCOMPARE(describeStructure(*first), lists);
    const QByteArray written = plinder::rtf::WriteRtf(*first);
    // A negative \ls or \listid would show a number pushed past the end of int.
    static const QRegularExpression negative(QStringLiteral(R"(\\(ls|listid)-)"));
    QVERIFY2(!negative.match(written).hasMatch(), written.constData());
    const auto second = read(written);
    QCOMPARE(describeStructure(*second), lists);
    // The reread document saves to the same bytes as the first.
    QCOMPARE(plinder::rtf::WriteRtf(*second), written);
}

QTEST_MAIN(tst_RtfRoundTrip)
#include "tst_RtfRoundTrip.moc"
