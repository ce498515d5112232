// What a reader sees of a file must be the same after Open and Save, even
// where it rests on words that look redundant: a paragraph the file never
// had, a right indent of 0 on a list item, the Latin font of double-byte
// text.
#include "DocumentText.h"

#include "rtf/DoubleByteFonts.h"
#include "rtf/RtfParagraphLook.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

using namespace plinder::rtf;
using plinder::test::readRtf;

namespace {

// The words between the head's tables and the end: what the body says.
QByteArray body(const QByteArray &rtf)
{
    const qsizetype colors = rtf.indexOf("{\\colortbl");
    const qsizetype start = colors < 0 ? -1 : rtf.indexOf('\n', colors);
    return start < 0 ? rtf : rtf.mid(start + 1);
}

QStringList families(const QTextCharFormat &format)
{
    return format.property(QTextFormat::FontFamilies).toStringList();
}

// Each fragment's text with its families, "text=a|b" joined by spaces.
QString describeRuns(const QTextDocument &document)
{
    QStringList runs;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            runs.append(it.fragment().text() + u'=' + families(f).join(u'|')
                        + (f.boolProperty(DoubleByteRun) ? QStringLiteral("*") : QString()));
        }
    }
    return runs.join(u' ');
}

const QByteArray lists =
    "{\\*\\listtable{\\list\\listtemplateid1"
    "{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
    "\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}\n";

} // namespace

class tst_RtfSavedLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyDocumentGetsNoParagraph_data();
    void emptyDocumentGetsNoParagraph();
    void listItemKeepsItsRightIndent_data();
    void listItemKeepsItsRightIndent();
    void doubleByteRunKeepsItsLatinFont_data();
    void doubleByteRunKeepsItsLatinFont();
    void choosingAFontEndsThePair();
    void leftAlignmentIsWrittenOverAnAlignedDefaultStyle_data();
    void leftAlignmentIsWrittenOverAnAlignedDefaultStyle();
};

// A file with no paragraph is laid out on the reader's own page, one with a
// paragraph on RTF's: a paragraph the file did not have changes the page.
void tst_RtfSavedLook::emptyDocumentGetsNoParagraph_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<bool>("paragraph"); // the copy has a paragraph mark

    QTest::newRow("no paragraph") << QByteArray("{\\rtf1{\\*\\userprops{\\propname n}\\proptype3{\\staticval 42}}}")
                                  << false;
    QTest::newRow("nothing at all") << QByteArray("{\\rtf1}") << false;
    // An empty paragraph with a look of its own keeps it.
    QTest::newRow("centred empty paragraph") << QByteArray("{\\rtf1\\pard\\qc\\par}") << true;
    QTest::newRow("indented empty paragraph") << QByteArray("{\\rtf1\\pard\\li720\\par}") << true;
    QTest::newRow("text") << QByteArray("{\\rtf1 a\\par}") << true;
}

void tst_RtfSavedLook::emptyDocumentGetsNoParagraph()
{
    QFETCH(QByteArray, rtf);
    QFETCH(bool, paragraph);
    const auto document = readRtf(rtf);
    const QByteArray saved = WriteRtf(*document);
    QCOMPARE(body(saved).contains("\\par"), paragraph);
    const auto again = readRtf(saved);
    QCOMPARE(again->toPlainText(), document->toPlainText());
    QCOMPARE(again->firstBlock().blockFormat().alignment(), document->firstBlock().blockFormat().alignment());
    QCOMPARE(WriteRtf(*again), saved);
}

// LibreOffice gives a list item indents of its own, rather than its level's,
// only when they come with a right indent: \ri0 goes back with the item.
void tst_RtfSavedLook::listItemKeepsItsRightIndent_data()
{
    QTest::addColumn<QByteArray>("item"); // the item's paragraph words
    QTest::addColumn<bool>("right");      // \ri0 is written back

    QTest::newRow("own indents and right indent 0") << QByteArray("\\fi-360\\li720\\ri0\\ls1") << true;
    QTest::newRow("right indent 0 after the list") << QByteArray("\\fi-360\\li720\\ls1\\rin0\\lin720") << true;
    QTest::newRow("level's indents and right indent 0") << QByteArray("\\ls1\\ri0") << true;
    QTest::newRow("no right indent") << QByteArray("\\fi-360\\li720\\ls1") << false;
    // Not a list item: a right indent of 0 is no look.
    QTest::newRow("plain paragraph") << QByteArray("\\li720\\ri0") << false;
}

void tst_RtfSavedLook::listItemKeepsItsRightIndent()
{
    QFETCH(QByteArray, item);
    QFETCH(bool, right);
    const auto document = readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + lists + "\\pard" + item + " One\\par}");
    const QTextBlockFormat format = document->firstBlock().blockFormat();
    QCOMPARE(format.boolProperty(ListItemRightGiven), right);
    QCOMPARE(format.leftMargin(), 48.0);
    const QByteArray saved = WriteRtf(*document);
    QVERIFY2(body(saved).contains("\\ri0") == right, saved.constData());
    const auto again = readRtf(saved);
    QCOMPARE(again->firstBlock().blockFormat(), format);
    QCOMPARE(bool(again->firstBlock().textList()), bool(document->firstBlock().textList()));
    QCOMPARE(WriteRtf(*again), saved);

    // An item given a right indent in the editor writes that one.
    QTextCursor cursor(document.get());
    QTextBlockFormat indented;
    indented.setRightMargin(24);
    cursor.mergeBlockFormat(indented);
    const QByteArray edited = body(WriteRtf(*document));
    QVERIFY2(edited.contains("\\ri360") && !edited.contains("\\ri0"), edited.constData());
}

// Readers take a font chosen after \dbch for the East Asian one only: the
// Latin one stays what \loch, \hich or a plain \f chose before.
void tst_RtfSavedLook::doubleByteRunKeepsItsLatinFont_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("runs");    // as read, and as read again
    QTest::addColumn<QByteArray>("words"); // the copy's words for the Japanese run

    const QString asian = QStringLiteral("\u3053\u308c");
    QTest::newRow("Latin font by \\loch\\af")
        << QByteArray("\\loch\\af1\\hich\\af1\\dbch\\f2 \\'82\\'b1\\'82\\'ea\\loch\\f1 ab")
        << asian + QStringLiteral("=Mincho|Century* ab=Century")
        << QByteArray("\\loch\\f1\\dbch\\f2\\u12371?\\u12428?\\plain\\f1 ab");
    QTest::newRow("Latin font by \\f")
        << QByteArray("\\f1\\dbch\\f2 \\'82\\'b1\\'82\\'ea") << asian + QStringLiteral("=Mincho|Century*")
        << QByteArray("\\pard\\loch\\f1\\dbch\\f2\\u12371");
    // No Latin font of its own, or the same one: one font is all there is.
    QTest::newRow("no Latin font") << QByteArray("\\dbch\\f2 \\'82\\'b1\\'82\\'ea") << asian + QStringLiteral("=Mincho")
                                   << QByteArray("\\pard\\f2\\u12371");
    QTest::newRow("same font") << QByteArray("\\loch\\af2\\dbch\\f2 \\'82\\'b1\\'82\\'ea")
                               << asian + QStringLiteral("=Mincho") << QByteArray("\\pard\\f2\\u12371");
    // Latin text after \loch is in the Latin font alone.
    QTest::newRow("Latin run") << QByteArray("\\dbch\\af2\\loch\\f1 ab") << QStringLiteral("ab=Century")
                               << QByteArray("\\pard\\f1 ab");
}

void tst_RtfSavedLook::doubleByteRunKeepsItsLatinFont()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, runs);
    QFETCH(QByteArray, words);
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\froman Century;}"
                           "{\\f2\\fnil\\fcharset128 Mincho;}}\\pard\\plain "
        + text + "\\par}";
    const auto document = readRtf(rtf);
    QCOMPARE(describeRuns(*document), runs);
    const QByteArray saved = WriteRtf(*document);
    QVERIFY2(body(saved).contains(words), saved.constData());
    const auto again = readRtf(saved);
    QCOMPARE(describeRuns(*again), runs);
    QCOMPARE(WriteRtf(*again), saved);
}

// A font chosen in the editor is the run's only one: the pair is not written.
void tst_RtfSavedLook::choosingAFontEndsThePair()
{
    const auto document = readRtf("{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0 Arial;}{\\f1 Century;}"
                               "{\\f2\\fcharset128 Mincho;}}\\pard\\loch\\f1\\dbch\\f2 \\'82\\'b1\\par}");
    QTextCursor cursor(document.get());
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat gothic;
    gothic.setFontFamilies(QStringList{QStringLiteral("Gothic")});
    cursor.mergeCharFormat(gothic);
    const QByteArray saved = body(WriteRtf(*document));
    QVERIFY2(!saved.contains("\\dbch") && !saved.contains("\\loch"), saved.constData());
    QCOMPARE(families(readRtf(WriteRtf(*document))->firstBlock().begin().fragment().charFormat()),
             QStringList{QStringLiteral("Gothic")});
}

// Readers give a paragraph that names no style the default style's
// alignment: where the kept style sheet aligns it, left goes as \\ql.
void tst_RtfSavedLook::leftAlignmentIsWrittenOverAnAlignedDefaultStyle_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<bool>("left"); // \\ql is written for the left-aligned paragraph

    QTest::newRow("justified, no number") << QByteArray("{\\stylesheet{\\qj\\fs20 Normal;}{\\s1\\ql h1;}}") << true;
    QTest::newRow("centred \\s0") << QByteArray("{\\stylesheet{\\s1\\ql h1;}{\\s0\\qc Normal;}}") << true;
    QTest::newRow("left default") << QByteArray("{\\stylesheet{\\ql Normal;}{\\s1\\qc h1;}}") << false;
    // Only the default style's own words count, not another style's nor a
    // group inside it.
    QTest::newRow("another style aligned") << QByteArray("{\\stylesheet{\\s2\\qj h2;}{Normal;}}") << false;
    QTest::newRow("character style aligned") << QByteArray("{\\stylesheet{\\*\\cs10\\qj Char;}}") << false;
    QTest::newRow("nested group") << QByteArray("{\\stylesheet{{\\*\\x\\qj}Normal;}}") << false;
    QTest::newRow("no style sheet") << QByteArray("{\\info{\\title \\qj}}") << false;
}

void tst_RtfSavedLook::leftAlignmentIsWrittenOverAnAlignedDefaultStyle()
{
    QFETCH(QByteArray, sheet);
    QFETCH(bool, left);
    const auto document = readRtf("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + sheet + "\n\\pard\\ql a\\par\\pard\\qc b\\par}");
    const QByteArray saved = WriteRtf(*document);
    QVERIFY2(body(saved).contains("\\pard\\ql a\\par") == left, saved.constData());
    QVERIFY2(body(saved).contains("\\pard\\qc b\\par"), saved.constData());
    const auto again = readRtf(saved);
    QCOMPARE(again->firstBlock().blockFormat().alignment(), Qt::AlignLeft);
    QCOMPARE(again->firstBlock().next().blockFormat().alignment(), Qt::AlignHCenter);
    QCOMPARE(WriteRtf(*again), saved);
}

QTEST_MAIN(tst_RtfSavedLook)
#include "tst_RtfSavedLook.moc"
