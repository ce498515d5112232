// How paragraphs look (indents, spacing, line height, tabs, breaks, borders,
// shading, list indents) is read into the block formats, and written back
// as read.
#include "rtf/RtfParagraphLook.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <memory>

using namespace plinder::rtf;

namespace {

// Reads RTF into a new document on the heap. A failed read is reported as a test failure with the
// reader's error text appended, and the document is returned either way.
std::unique_ptr<QTextDocument> read(const QByteArray &rtf)
{
    auto document = std::make_unique<QTextDocument>();
    QString error;
    if (!ReadRtf(rtf, *document, &error))
        QTest::qFail(qPrintable(QStringLiteral("not read: ") + error), __FILE__, __LINE__);
    return document;
}

// Wraps a body in a header with an Arial font table and a colour table. Colour entry 0 is the
// empty automatic one, 1 is red and 2 is blue; these are the indexes that \brdrcf1, \cfpat1 and
// \cbpat2 in the rows refer to.
QByteArray wrap(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n"
        + body + "}";
}

// Six significant digits, so whole pixels print bare (720 twips gives "48") and thirds print as in
// the expected strings (100 twips gives "6.66667").
QString number(double v)
{
    return QString::number(v, 'g', 6);
}

// A block format's look in a compact form; only what is set.
QString describe(const QTextBlockFormat &f)
{
    // Each property is listed only when the format actually holds it, so a look the reader never
    // set prints as nothing after the colon.
    QStringList parts;
    const auto length = [&](int property, const char *name) {
        if (f.hasProperty(property))
            parts.append(QLatin1String(name) + u'=' + number(f.doubleProperty(property)));
    };
    // The margins and the first-line indent are Qt pixels, 15 twips each; \li720 describes as
    // left=48.
    length(QTextFormat::BlockLeftMargin, "left");
    length(QTextFormat::BlockRightMargin, "right");
    length(QTextFormat::TextIndent, "indent");
    length(QTextFormat::BlockTopMargin, "top");
    length(QTextFormat::BlockBottomMargin, "bottom");
    if (f.hasProperty(QTextFormat::LineHeightType)) {
        // Indexed by QTextBlockFormat::LineHeightTypes in enum order. \sl360 gives minimum:24
        // (360/15), \sl-360 gives fixed:24, and \sl276\slmult1 gives proportional:115 (276/240 as
        // a percentage).
        static const char *types[] = {"single", "proportional", "fixed", "minimum", "distance"};
        parts.append(QLatin1String("line=") + QLatin1String(types[f.lineHeightType()]) + u':'
                     + number(f.lineHeight()));
    }
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        parts.append(QStringLiteral("pagebreak"));
    // boolProperty is false when the property is absent, so an unset keep flag and a cleared one
    // describe alike.
    if (f.boolProperty(KeepWithNext))
        parts.append(QStringLiteral("keepnext"));
    if (f.boolProperty(KeepTogether))
        parts.append(QStringLiteral("keep"));
    // Printed as a whole number in twips, as read, not converted to pixels: \fi-360 on a list item
    // shows as listfirst=-360.
    if (f.hasProperty(ListItemFirstIndent))
        parts.append(QStringLiteral("listfirst=") + QString::number(f.intProperty(ListItemFirstIndent)));
    QStringList tabs;
    for (const QTextOption::Tab &tab : f.tabPositions()) {
        // Indexed by QTextOption::TabType: left, right, centre, delimiter. A position prints in
        // pixels, so \tqdec\tx1440 shows as d96.
        static const char kinds[] = {'l', 'r', 'c', 'd'};
        tabs.append(QChar(kinds[tab.type]) + number(tab.position));
    }
    if (!tabs.isEmpty())
        parts.append(QStringLiteral("tabs=") + tabs.join(u','));
    // The colour prints as #rrggbb. For \cfpat1\shading5000, red mixed half and half with white
    // prints as #ff8080.
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        parts.append(QStringLiteral("bg=") + f.background().color().name());
    // The paragraph's control words are kept as raw bytes and printed verbatim; they cover what
    // has no Qt property, such as borders, bar tabs and shading.
    if (f.hasProperty(ParagraphWords))
        parts.append(QStringLiteral("words=") + QString::fromLatin1(f.property(ParagraphWords).toByteArray()));
    return parts.join(u' ');
}

// One line per block, "text:look", joined by newlines; an empty block prints as just the colon and
// its look.
QString describeBlocks(const QTextDocument &document)
{
    QStringList blocks;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next())
        blocks.append(b.text() + u':' + describe(b.blockFormat()));
    return blocks.join(u'\n');
}

} // namespace

class tst_RtfParagraphLook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs each slot once per row that its _data twin adds, fetching the columns by name.
    void readAndWriteBack_data();
    void readAndWriteBack();
    void borderWordsOfOthersAreNotTheParagraphs();
    void defaultTabInterval();
    void listItemsStandAtTheirLevelsIndent_data();
    void listItemsStandAtTheirLevelsIndent();
    void boundedWords();
    void enterKeepsTheLookAndUndoRestoresIt();
};

void tst_RtfParagraphLook::readAndWriteBack_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // describeBlocks of what is read
    QTest::addColumn<QByteArray>("written"); // in the saved RTF

    // Lengths are in twips; Qt's in pixels of 1/96 inch: 15 twips each.
    QTest::newRow("indents") << QByteArray("\\li720\\ri360\\fi-360 a\\par") << "a:left=48 right=24 indent=-24"
                             << QByteArray("\\fi-360\\li720\\ri360 ");
    // The logical \lin and \rin read as plain left and right margins (1440/15 = 96, 15/15 = 1) and
    // are written back as \li and \ri.
    QTest::newRow("logical indents") << QByteArray("\\lin1440\\rin15 a\\par") << "a:left=96 right=1"
                                     << QByteArray("\\li1440\\ri15 ");
    // 100 and 7 twips are not whole pixels (6.66667 and 0.466667), yet the saved RTF must carry
    // \fi7\li100 again. The written order (\fi, \li, \ri) is the writer's own, whatever the
    // input's.
    QTest::newRow("odd twips come back") << QByteArray("\\li100\\fi7 a\\par") << "a:left=6.66667 indent=0.466667"
                                         << QByteArray("\\fi7\\li100 ");
    QTest::newRow("spacing") << QByteArray("\\sb240\\sa120 a\\par") << "a:top=16 bottom=8"
                             << QByteArray("\\sb240\\sa120 ");
    // A positive \sl without \slmult is an at-least height. A negative one (next row) is an exact
    // height, written back without \slmult.
    QTest::newRow("line at least") << QByteArray("\\sl360 a\\par") << "a:line=minimum:24" << QByteArray("\\sl360 ");
    QTest::newRow("line exactly") << QByteArray("\\sl-360\\slmult0 a\\par") << "a:line=fixed:24"
                                  << QByteArray("\\sl-360 ");
    QTest::newRow("line multiple") << QByteArray("\\sl276\\slmult1 a\\par") << "a:line=proportional:115"
                                   << QByteArray("\\sl276\\slmult1 ");
    // Both keep flags come back, written as \keep before \keepn.
    QTest::newRow("keeps") << QByteArray("\\keepn\\keep a\\par") << "a:keepnext keep" << QByteArray("\\keep\\keepn ");
    QTest::newRow("page break before") << QByteArray("\\pagebb a\\par") << "a:pagebreak" << QByteArray("\\pagebb ");
    // \page inside a paragraph ends it without adding text. The text after it starts a paragraph
    // that breaks its page before, written as \pagebb.
    QTest::newRow("page break inside a paragraph")
        << QByteArray("one\\page two\\par") << "one:\ntwo:pagebreak" << QByteArray("\\pard\\pagebb two");
    QTest::newRow("page break after a paragraph mark")
        << QByteArray("one\\par\\page two\\par") << "one:\ntwo:pagebreak" << QByteArray("\\pard\\pagebb two");
    // A paragraph holding only \page stays as an empty paragraph, and the break goes to the next
    // paragraph with text.
    QTest::newRow("page break alone in a paragraph")
        << QByteArray("one\\par\\pard\\page\\par\\pard two\\par") << "one:\n:\ntwo:pagebreak"
        << QByteArray("\\pard\\pagebb two");
    // Here \page in a group is followed by \par, so the paragraph that \par ends is empty and
    // carries the break itself.
    QTest::newRow("page break between paragraphs")
        << QByteArray("one{\\page}\\par two\\par") << "one:\n:pagebreak\ntwo:" << QByteArray("\\pard\\pagebb\\par");
    // Inside a cell \page adds no break and no paragraph. The empty first line is the paragraph
    // before the table.
    QTest::newRow("no page break in a table")
        << QByteArray("\\trowd\\cellx2000\\pard\\intbl one \\page two\\cell\\row\\pard three\\par")
        << ":\none two:\nthree:" << QByteArray("one two\\cell");
    // The tab stops are sorted by position and the bar tab \tb3000 is not among them. The words,
    // leaders included, are kept in input order and written back byte for byte.
    QTest::newRow("tabs sorted, kinds shown, leaders and bar tabs kept")
        << QByteArray("\\tqr\\tldot\\tx5760\\tqc\\tx2880\\tb3000\\tqdec\\tx1440 a\\tab b\\par")
        << "a\tb:tabs=d96,c192,r384 words=\\tqr\\tldot\\tx5760\\tqc\\tx2880\\tb3000\\tqdec\\tx1440"
        << QByteArray("\\tqr\\tldot\\tx5760\\tqc\\tx2880\\tb3000\\tqdec\\tx1440 a");
    // Borders have no Qt property: only the kept words describe them, and they are saved in the
    // order read.
    QTest::newRow("borders in order")
        << QByteArray("\\brdrt\\brdrs\\brdrw10\\brsp20\\brdrcf1\\box\\brdrdb a\\par")
        << "a:words=\\brdrt\\brdrs\\brdrw10\\brsp20\\brdrcf1\\box\\brdrdb"
        << QByteArray("\\brdrt\\brdrs\\brdrw10\\brsp20\\brdrcf1\\box\\brdrdb a");
    QTest::newRow("background colour") << QByteArray("\\cbpat2 a\\par") << "a:bg=#0000ff words=\\cbpat2"
                                       << QByteArray("\\cbpat2 a");
    // \cfpat1 (red) at 50 percent shading over white: each channel is 255 - (255 - c) * 0.5,
    // giving 255, 128, 128, which is #ff8080.
    QTest::newRow("shading mixes the pattern colour in")
        << QByteArray("\\cfpat1\\shading5000 a\\par") << "a:bg=#ff8080 words=\\cfpat1\\shading5000"
        << QByteArray("\\cfpat1\\shading5000 a");
    // 100 twips is top=6.66667 and \tx300 is a left tab at 20 px. \pard then clears all of it,
    // words included, for b.
    QTest::newRow("pard resets") << QByteArray("\\li720\\sb100\\tx300 a\\par\\pard b\\par")
                                 << "a:left=48 top=6.66667 tabs=l20 words=\\tx300\nb:"
                                 << QByteArray("\\pard b");
    QTest::newRow("a group's look ends with it")
        << QByteArray("{\\li720 a\\par}b\\par") << "a:left=48\nb:" << QByteArray("\\pard b");
    // The group closes before the last paragraph ends, yet its indent and centring still become
    // that paragraph's.
    QTest::newRow("last paragraph without a mark") << QByteArray("a\\par{\\qc\\li720 b}") << "a:\nb:left=48"
                                                   << QByteArray("\\pard\\qc\\li720 b");
    // Alignment is not part of describe; only the written RTF shows that \qr was kept.
    QTest::newRow("with alignment") << QByteArray("\\qr\\ri720 a\\par") << "a:right=48"
                                    << QByteArray("\\pard\\qr\\ri720 a");
    // Zero values set nothing, so the paragraph is written as a bare \pard.
    QTest::newRow("defaults are not written") << QByteArray("\\li0\\sb0\\sl0 a\\par") << "a:"
                                              << QByteArray("\\pard a");
}

// Checks a round trip to a fixed point: read and describe, write and look for the expected words,
// read the saved RTF to the same look, then write again to identical bytes. QVERIFY2 prints the
// saved RTF on a miss.
void tst_RtfParagraphLook::readAndWriteBack()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QFETCH(QByteArray, written);
    const auto document = read(wrap(body));
    QCOMPARE(describeBlocks(*document), expected);
    const QByteArray saved = WriteRtf(*document);
    QVERIFY2(saved.contains(written), saved.constData());
    const auto again = read(saved);
    QCOMPARE(describeBlocks(*again), expected);
    QCOMPARE(WriteRtf(*again), saved);
}

// \brdrs and the like after a cell's or a run's border belong to them.
void tst_RtfParagraphLook::borderWordsOfOthersAreNotTheParagraphs()
{
    // \chbrdr opens a run's border, so the \brdrs\brdrw10 after it are not kept on a. On b the
    // kept words stop at \brdrs: the \brdrw10 after the \b is left out.
    const auto document = read(wrap("\\chbrdr\\brdrs\\brdrw10 a\\par\\brdrb\\brdrs\\b\\brdrw10 b\\par"));
    QCOMPARE(describeBlocks(*document), QStringLiteral("a:\nb:words=\\brdrb\\brdrs"));
}

void tst_RtfParagraphLook::defaultTabInterval()
{
    const auto plain = read(wrap("a\\tab b\\par"));
    // With no \deftab the interval is 48 px (720 twips), and that default is not written.
    QCOMPARE(plain->defaultTextOption().tabStopDistance(), 48.0);
    QVERIFY(!WriteRtf(*plain).contains("\\deftab"));

    const auto set = read(wrap("\\deftab360 a\\tab b\\par"));
    // \deftab360 gives 360/15 = 24 px. It is written out and reads back as 24 again.
    QCOMPARE(set->defaultTextOption().tabStopDistance(), 24.0);
    const QByteArray saved = WriteRtf(*set);
    QVERIFY2(saved.contains("\\deftab360"), saved.constData());
    QCOMPARE(read(saved)->defaultTextOption().tabStopDistance(), 24.0);
}

void tst_RtfParagraphLook::listItemsStandAtTheirLevelsIndent_data()
{
    QTest::addColumn<QByteArray>("item"); // the paragraph words of the second level's item
    QTest::addColumn<QString>("expected");
    // What the level gives is not written; the item's own indents follow
    // \\ls, which would give the level's to a reader.
    QTest::addColumn<QByteArray>("written");

    // With no words of its own, the item takes level two's \li1440 (96 px) and \fi-360. The item
    // is written as \pard\ls1\ilvl1 straight before its number group, with no indent words.
    QTest::newRow("level's indents") << QByteArray() << "left=96 listfirst=-360" << QByteArray("\\pard\\ls1\\ilvl1{");
    // Own words are written after the \listtext group, so a reader sees the level's indents first
    // and then the item's. \li2160 is 144 px.
    QTest::newRow("own indent wins") << QByteArray("\\li2160") << "left=144 listfirst=-360"
                                     << QByteArray("\\ls1\\ilvl1{\\listtext a.\\tab}\\li2160 two");
    QTest::newRow("own first-line indent wins") << QByteArray("\\fi-720") << "left=96 listfirst=-720"
                                                << QByteArray("\\ls1\\ilvl1{\\listtext a.\\tab}\\fi-720 two");
}

void tst_RtfParagraphLook::listItemsStandAtTheirLevelsIndent()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, expected);
    QFETCH(QByteArray, written);
    const QByteArray lists =
        "{\\*\\listtable{\\list\\listtemplateid1"
        "{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}"
        "{\\listlevel\\levelnfc4\\leveljc0\\levelstartat1{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\fi-360\\li1440}"
        "\\listid7}}{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}\n";
    // Two items: one at level 0 (\li720, decimal) and one at level 1 (\li1440, \levelnfc4), with
    // the row's words placed right after \ilvl1.
    const auto document = read(wrap(lists + "\\pard\\ls1 one\\par\\pard\\ls1\\ilvl1" + item + " two\\par"));
    const QTextBlock one = document->begin();
    const QTextBlock two = one.next();
    QVERIFY(one.textList() && two.textList());
    QCOMPARE(describe(one.blockFormat()), QStringLiteral("left=48 listfirst=-360"));
    QCOMPARE(describe(two.blockFormat()), expected);
    // Placed by the block's margin, not by Qt's indent steps.
    QCOMPARE(two.textList()->format().indent(), 0);
    // \levelnfc4 on the second level is read as lower-case letters, and it must survive the round
    // trip below.
    QCOMPARE(two.textList()->format().style(), QTextListFormat::ListLowerAlpha);

    const QByteArray saved = WriteRtf(*document);
    QVERIFY2(saved.contains(written), saved.constData());
    const auto again = read(saved);
    QCOMPARE(describe(again->begin().next().blockFormat()), expected);
    QCOMPARE(again->begin().next().textList()->format().style(), QTextListFormat::ListLowerAlpha);
    QCOMPARE(WriteRtf(*again), saved);
}

// A paragraph's kept words stop growing at their bound, and tab stops shown
// at theirs, however many the file repeats.
void tst_RtfParagraphLook::boundedWords()
{
    QByteArray many;
    // 5000 \tx words whose positions cycle through i % 31680, so many repeat.
    for (int i = 0; i < 5000; ++i)
        many += "\\tx" + QByteArray::number(i % 31680);
    const auto document = read(wrap(many + " a\\par b\\par"));
    const QTextBlockFormat f = document->begin().blockFormat();
    // The kept words may grow to at most MaxWords plus 16 bytes, however long the run of words is.
    QVERIFY(f.property(ParagraphWords).toByteArray().size() <= ParagraphLook::MaxWords + 16);
    // The tab stops kept are capped at exactly 64.
    QCOMPARE(f.tabPositions().size(), 64);
    // The long run of words makes no extra paragraphs: a and b only.
    QCOMPARE(document->blockCount(), 2);
}

// The editor's own steps: Enter at the end of an indented paragraph keeps
// its look, and undoing an alignment brings back the look with it.
void tst_RtfParagraphLook::enterKeepsTheLookAndUndoRestoresIt()
{
    // 720 twips left, 240 before, and a right tab at 4000 twips.
    const auto document = read(wrap("\\li720\\sb240\\tqr\\tx4000 a\\par"));
    QTextCursor cursor(document.get());
    cursor.movePosition(QTextCursor::EndOfBlock);
    // insertBlock gives the new block the current block's format, custom properties included, so b
    // must describe exactly like a.
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("b"));
    const QString look = describe(document->begin().blockFormat());
    QCOMPARE(describe(cursor.blockFormat()), look);

    QTextBlockFormat center;
    center.setAlignment(Qt::AlignHCenter);
    // mergeBlockFormat changes only the alignment; every other property, the kept words among
    // them, must stay as it was.
    cursor.mergeBlockFormat(center);
    QCOMPARE(cursor.blockFormat().alignment(), Qt::AlignHCenter);
    QCOMPARE(describe(cursor.blockFormat()), look);
    // Undo reverts the merge, so the last block's alignment matches the first block's again and
    // its look is still whole.
    document->undo();
    QCOMPARE(document->lastBlock().blockFormat().alignment(), document->begin().blockFormat().alignment());
    QCOMPARE(describe(document->lastBlock().blockFormat()), look);

    const QByteArray saved = WriteRtf(*document);
    // Both paragraphs must be written with the same run of words, once each.
    QCOMPARE(saved.count("\\li720\\sb240\\tqr\\tx4000 "), 2);
}

QTEST_MAIN(tst_RtfParagraphLook)
#include "tst_RtfParagraphLook.moc"
