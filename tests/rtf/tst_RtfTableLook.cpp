// How tables look: column widths, gaps, borders, shading, alignment and
// padding read into Qt's table formats, and the words written back as read.
#include "rtf/reader/RtfReader.h"
#include "rtf/reader/RtfTableLook.h"
#include "rtf/writer/RtfWriter.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace {

using plinder::rtf::ReadRtf;
using plinder::rtf::WriteRtf;

// Wraps body in a head with one font and a colour table whose entry 1 is red and entry 2 blue.
// Then comes a paragraph "after", so text follows the table.
QByteArray document(const QByteArray &body)
{
    return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n"
        + body + "\\pard after\\par}";
}

// One row of two cells: `row` after \trowd, `first` before the first \cellx.
QByteArray oneRow(const QByteArray &row, const QByteArray &first)
{
    // The edges are at 2000 and 5000 twips, so the second column is 3000 twips wide in every row.
    // The first words go after the row words and before the first edge, so they belong to the
    // first cell only.
    return "\\trowd" + row + first + "\\cellx2000\\cellx5000\n\\pard\\intbl A\\cell B\\cell\\row\n";
}

// Only the root frame's direct children are searched, so a table nested in a cell is never
// returned; gives nullptr when there is no table.
QTextTable *firstTable(QTextDocument &doc)
{
    for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame))
            return table;
    }
    return nullptr;
}

// The formats that show, without the words kept.
QTextTableCellFormat shown(QTextTableCellFormat f)
{
    // RowWords and CellWords hold the words read for the row and the cell. Clearing them leaves
    // only what is drawn, so two reads are compared by look.
    f.clearProperty(plinder::rtf::RowWords);
    f.clearProperty(plinder::rtf::CellWords);
    return f;
}

} // namespace

class tst_RtfTableLook : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableFormat_data();
    void tableFormat();
    void cellFormat_data();
    void cellFormat();
    void headerRowsLead();
    void wordsComeBackAsRead_data();
    void wordsComeBackAsRead();
    void paragraphBordersStayParagraphs();
    void nestedAndMergedCellsKeepTheirLook();
    void newTablesGetWordsGap();
};

void tst_RtfTableLook::tableFormat_data()
{
    QTest::addColumn<QByteArray>("row");
    // Widths, padding and margin are in pixels, at 15 twips a pixel as the expected values
    // compute.
    QTest::addColumn<double>("firstWidth"); // pixels
    QTest::addColumn<double>("padding");
    QTest::addColumn<double>("leftMargin");
    QTest::addColumn<int>("alignment");

    // \cellx edges include the gap: the first cell starts at \trleft.
    // Word's outdent into the margin would cut the first cell off in the
    // editor: the table starts at the text's edge.
    QTest::newRow("Word's gap") << QByteArray("\\trgaph108\\trleft-108") << (2108 / 15.0) << 7.2 << 0.0
                                << int(Qt::AlignLeft);
    // With no \trgaph the cells have no padding, and the first column is the full 2000 twips,
    // 2000/15 pixels.
    QTest::newRow("no gap") << QByteArray() << (2000 / 15.0) << 0.0 << 0.0 << int(Qt::AlignLeft);
    // The first cell runs from \trleft to its edge: 2000 − 600 = 1400 twips. The gap of 60 gives 4
    // pixels of padding, and the expected margin of 36 equals (600 − 60) / 15.
    QTest::newRow("indented") << QByteArray("\\trgaph60\\trleft600") << (1400 / 15.0) << 4.0 << 36.0
                              << int(Qt::AlignLeft);
    // Centring moves no edge: the first column stays 2000/15 and the gap still pads 108/15 = 7.2.
    QTest::newRow("centred") << QByteArray("\\trgaph108\\trqc") << (2000 / 15.0) << 7.2 << 0.0
                             << int(Qt::AlignHCenter);
    // \trqr with no \trgaph aligns right with no padding.
    QTest::newRow("right") << QByteArray("\\trqr") << (2000 / 15.0) << 0.0 << 0.0 << int(Qt::AlignRight);
}

void tst_RtfTableLook::tableFormat()
{
    QFETCH(QByteArray, row);
    QFETCH(double, firstWidth);
    QFETCH(double, padding);
    QFETCH(double, leftMargin);
    QFETCH(int, alignment);
    QTextDocument doc;
    // A row with no words of its own before its first edge.
    QVERIFY(ReadRtf(document(oneRow(row, {})), doc));
    QTextTable *table = firstTable(doc);
    QVERIFY(table);
    const QTextTableFormat f = table->format();
    const QList<QTextLength> widths = f.columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    QCOMPARE(widths[0].type(), QTextLength::FixedLength);
    QCOMPARE(widths[0].rawValue(), firstWidth);
    // 5000 − 2000 = 3000 twips for the second column.
    QCOMPARE(widths[1].rawValue(), 3000 / 15.0);
    QCOMPARE(f.cellPadding(), padding);
    QCOMPARE(f.cellSpacing(), 0.0);
    QCOMPARE(f.border(), 0.0); // no grid the file does not draw
    QCOMPARE(f.leftMargin(), leftMargin);
    // Only the horizontal part of the alignment is compared.
    QCOMPARE(int(f.alignment() & Qt::AlignHorizontal_Mask), alignment);
    // Gaps are left and right only.
    const QTextTableCellFormat cell = table->cellAt(0, 0).format().toTableCellFormat();
    QCOMPARE(cell.leftPadding(), padding);
    QCOMPARE(cell.rightPadding(), padding);
    QCOMPARE(cell.topPadding(), 0.0);
}

void tst_RtfTableLook::cellFormat_data()
{
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<QByteArray>("check"); // which property to check
    QTest::addColumn<QVariant>("expected");

    // A solid top border 30 twips wide in colour 1, which document() makes red; 30/15 gives the
    // 2-pixel width below.
    const QByteArray single = "\\clbrdrt\\brdrs\\brdrw30\\brdrcf1";
    QTest::newRow("top border width") << single << QByteArray("top") << QVariant(2.0);
    QTest::newRow("top border colour") << single << QByteArray("topBrush") << QVariant(QColor(Qt::red));
    QTest::newRow("top border style") << single << QByteArray("topStyle")
                                      << QVariant(int(QTextFrameFormat::BorderStyle_Solid));
    // A border given for the top alone leaves the left side at 0.
    QTest::newRow("side left without border") << single << QByteArray("left") << QVariant(0.0);
    // \brdrs with no \brdrw gets a 10-twip width, 10/15 pixels.
    QTest::newRow("width unset") << QByteArray("\\clbrdrb\\brdrs") << QByteArray("bottom") << QVariant(10 / 15.0);
    // \brdrnone makes the side 0 even though a width is given.
    QTest::newRow("none") << QByteArray("\\clbrdrl\\brdrnone\\brdrw30") << QByteArray("left") << QVariant(0.0);
    QTest::newRow("double") << QByteArray("\\clbrdrr\\brdrdb\\brdrw15") << QByteArray("rightStyle")
                            << QVariant(int(QTextFrameFormat::BorderStyle_Double));
    QTest::newRow("dotted") << QByteArray("\\clbrdrr\\brdrdot") << QByteArray("rightStyle")
                            << QVariant(int(QTextFrameFormat::BorderStyle_Dotted));
    QTest::newRow("background") << QByteArray("\\clcbpat2") << QByteArray("background")
                                << QVariant(QColor(Qt::blue));
    // 5000 shades half black over white: 255 × 0.5 = 127.5, which becomes 127.
    QTest::newRow("shading mixes black into white") << QByteArray("\\clshdng5000") << QByteArray("background")
                                                    << QVariant(QColor(127, 127, 127));
    // 25 % of the pattern colour (1, red) over the background (2, blue): red 255 × 0.25 = 63.75 →
    // 63, blue 255 × 0.75 = 191.25 → 191.
    QTest::newRow("shading mixes pattern colour") << QByteArray("\\clcfpat1\\clcbpat2\\clshdng2500")
                                                  << QByteArray("background") << QVariant(QColor(63, 0, 191));
    // Shading 0 with no background colour sets no brush, which cellFormat reads as an empty
    // QVariant.
    QTest::newRow("no background") << QByteArray("\\clshdng0") << QByteArray("background") << QVariant();
    QTest::newRow("centred") << QByteArray("\\clvertalc") << QByteArray("valign")
                             << QVariant(int(QTextCharFormat::AlignMiddle));
    QTest::newRow("bottom") << QByteArray("\\clvertalb") << QByteArray("valign")
                            << QVariant(int(QTextCharFormat::AlignBottom));
    // Word's "left" and "top" cell paddings are each other's.
    QTest::newRow("cell padding left") << QByteArray("\\clpadt300\\clpadft3\\clpadl150\\clpadfl3")
                                       << QByteArray("leftPadding") << QVariant(20.0);
    // \clpadl150 becomes the top padding, 150/15 = 10, while \clpadt300 gives the left padding,
    // 300/15 = 20.
    QTest::newRow("cell padding top") << QByteArray("\\clpadt300\\clpadft3\\clpadl150\\clpadfl3")
                                      << QByteArray("topPadding") << QVariant(10.0);
    // \clpadr90 gives 90/15 = 6 pixels on the right.
    QTest::newRow("cell padding right") << QByteArray("\\clpadr90\\clpadfr3") << QByteArray("rightPadding")
                                        << QVariant(6.0);
    // The row's \trpaddl300 reaches the first cell's left padding: 20 pixels.
    QTest::newRow("row padding") << QByteArray("\\trpaddl300\\trpaddfl3") << QByteArray("leftPadding")
                                 << QVariant(20.0);
    // Without a unit word, the 300 still counts as 20 pixels.
    QTest::newRow("padding without unit") << QByteArray("\\clpadt300") << QByteArray("leftPadding")
                                          << QVariant(20.0);
    // With unit 0 the 300 is dropped, and the row's gap, 108/15 = 7.2, stays as left padding.
    QTest::newRow("padding unit 0 keeps the gap") << QByteArray("\\clpadt300\\clpadft0")
                                                  << QByteArray("leftPadding") << QVariant(7.2);
}

void tst_RtfTableLook::cellFormat()
{
    QFETCH(QByteArray, words);
    QFETCH(QByteArray, check);
    QFETCH(QVariant, expected);
    QTextDocument doc;
    // Every case uses \trgaph108, so a padding that is not set shows the gap's 7.2; the words
    // apply to the first cell only.
    QVERIFY(ReadRtf(document(oneRow("\\trgaph108", words)), doc));
    QTextTable *table = firstTable(doc);
    QVERIFY(table);
    const QTextTableCellFormat f = table->cellAt(0, 0).format().toTableCellFormat();
    QVariant actual;
    // check names the one property to read; a name not listed leaves actual empty.
    if (check == "top")
        actual = f.topBorder();
    else if (check == "bottom")
        actual = f.bottomBorder();
    else if (check == "left")
        actual = f.leftBorder();
    else if (check == "topBrush")
        actual = f.topBorderBrush().color();
    else if (check == "topStyle")
        actual = int(f.topBorderStyle());
    else if (check == "rightStyle")
        actual = int(f.rightBorderStyle());
    else if (check == "background")
        actual = f.hasProperty(QTextFormat::BackgroundBrush) ? QVariant(f.background().color()) : QVariant();
    else if (check == "valign")
        actual = int(f.verticalAlignment());
    else if (check == "leftPadding")
        actual = f.leftPadding();
    else if (check == "topPadding")
        actual = f.topPadding();
    else if (check == "rightPadding")
        actual = f.rightPadding();
    // Doubles go through QCOMPARE as doubles, which compares them fuzzily, e.g. a computed 10/15.
    if (expected.userType() == QMetaType::Double)
        QCOMPARE(actual.toDouble(), expected.toDouble());
    else
        QCOMPARE(actual, expected);
    // The second cell has words of its own: none.
    const QTextTableCellFormat second = table->cellAt(0, 1).format().toTableCellFormat();
    // The second cell gets nothing from the first cell's words: no background and no top border.
    QVERIFY(!second.hasProperty(QTextFormat::BackgroundBrush));
    QCOMPARE(second.topBorder(), 0.0);
}

void tst_RtfTableLook::headerRowsLead()
{
    // Header, header, plain, header: four one-row definitions that read as one table.
    const QByteArray rtf = document(oneRow("\\trhdr", {}) + oneRow("\\trhdr", {}) + oneRow({}, {})
                                    + oneRow("\\trhdr", {}));
    QTextDocument doc;
    QVERIFY(ReadRtf(rtf, doc));
    QTextTable *table = firstTable(doc);
    QVERIFY(table);
    QCOMPARE(table->rows(), 4);
    // Only the leading header rows count, so the fourth row's \trhdr does not make three.
    QCOMPARE(table->format().headerRowCount(), 2);
    // Yet all three \trhdr words are written back.
    QCOMPARE(WriteRtf(doc).count("\\trhdr"), 3);
}

void tst_RtfTableLook::wordsComeBackAsRead_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QByteArray>("first");

    // A row with height, borders, padding and autofit, and a first cell with alignment, borders,
    // shading, padding and width words.
    QTest::newRow("Word's row") << QByteArray("\\trgaph108\\trleft-108\\trrh-400\\trbrdrt\\brdrs\\brdrw10\\trpaddl108"
                                              "\\trpaddfl3\\trautofit1")
                                << QByteArray("\\clvertalc\\clbrdrt\\brdrs\\brdrw10\\brdrcf1\\clbrdrl\\brdrnone"
                                              "\\clcbpat2\\clshdng1000\\clpadt80\\clpadft3\\clwWidth2000\\clftsWidth3");
    QTest::newRow("exact height, centred") << QByteArray("\\trqc\\trrh300\\trkeep") << QByteArray("\\clvertalb");
    QTest::newRow("diagonal kept") << QByteArray("\\trgaph70") << QByteArray("\\cldglu\\brdrs\\brdrw5");
    QTest::newRow("horizontal merge kept, no gap") << QByteArray() << QByteArray("\\clmgf");
}

void tst_RtfTableLook::wordsComeBackAsRead()
{
    QFETCH(QByteArray, row);
    QFETCH(QByteArray, first);
    QTextDocument read;
    QVERIFY(ReadRtf(document(oneRow(row, first)), read));
    const QByteArray written = WriteRtf(read);
    // Newlines are removed before searching, so the check holds wherever the writer breaks lines.
    // The row and first-cell words must come back in the order read, right before the first edge.
    QVERIFY2(QByteArray(written).replace('\n', "").contains("\\trowd" + row + first + "\\cellx2000"),
             written.constData());
    QTextDocument back;
    QVERIFY(ReadRtf(written, back));
    QTextTable *a = firstTable(read);
    QTextTable *b = firstTable(back);
    QVERIFY(a && b);
    // The reread table format must match, and so must each cell's look once the kept words are
    // cleared.
    QCOMPARE(b->format(), a->format());
    for (int c = 0; c < 2; ++c)
        QCOMPARE(shown(b->cellAt(0, c).format().toTableCellFormat()), shown(a->cellAt(0, c).format().toTableCellFormat()));
    // A second save is byte for byte the first.
    QCOMPARE(WriteRtf(back), written);
}

void tst_RtfTableLook::paragraphBordersStayParagraphs()
{
    // The paragraph's border words after the row definition are not the cell's.
    const QByteArray rtf = document("\\trowd\\clbrdrb\\brdrs\\cellx2000\n\\pard\\intbl\\brdrb\\brdrdb\\brdrw40 A\\cell\\row\n");
    QTextDocument doc;
    QVERIFY(ReadRtf(rtf, doc));
    QTextTable *table = firstTable(doc);
    QVERIFY(table);
    const QTextTableCellFormat f = table->cellAt(0, 0).format().toTableCellFormat();
    QCOMPARE(f.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    QCOMPARE(f.bottomBorder(), 10 / 15.0);
    // The row definition is written back as it was read.
    QVERIFY(WriteRtf(doc).contains("\\trowd\\clbrdrb\\brdrs\\cellx2000"));

    // A group of a row word unknown to us, marked as one to skip, stays skipped.
    QTextDocument skipped;
    // \* marks the group as one to skip when its word is unknown, so its text never reaches the
    // document.
    QVERIFY(ReadRtf(document("{\\*\\trnewword1 not text}A\\par\n"), skipped));
    QVERIFY(!skipped.toPlainText().contains(QLatin1String("not text")));
}

void tst_RtfTableLook::nestedAndMergedCellsKeepTheirLook()
{
    // A nested row: text x in a cell at level 2, then a \nesttableprops row with gap 50 and
    // background colour 1. The \nonesttables group holds only a paragraph mark.
    const QByteArray inner = "\\pard\\intbl\\itap2 x\\nestcell{\\*\\nesttableprops\\trowd\\trgaph50\\clcbpat1"
                             "\\cellx1500\\nestrow}{\\nonesttables\\par}\n";
    // Outer row 1 starts a vertical merge in its first cell, and row 2 continues it with an empty
    // cell; both rows carry the same top border words.
    const QByteArray rtf = document("\\trowd\\trgaph108\\clvmgf\\clbrdrt\\brdrs\\cellx2000\\cellx4000\n"
                                    + inner + "\\pard\\intbl\\itap1 A\\cell B\\cell\\row\n"
                                    "\\trowd\\trgaph108\\clvmrg\\clbrdrt\\brdrs\\cellx2000\\cellx4000\n"
                                    "\\pard\\intbl\\cell C\\cell\\row\n");
    QTextDocument doc;
    QVERIFY(ReadRtf(rtf, doc));
    QTextTable *outer = firstTable(doc);
    QVERIFY(outer);
    // The merge makes the first cell two rows high.
    QCOMPARE(outer->cellAt(0, 0).rowSpan(), 2);
    QCOMPARE(outer->cellAt(0, 0).format().toTableCellFormat().topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    QTextTable *nested = nullptr;
    for (QTextFrame *f : outer->childFrames())
        nested = nested ? nested : qobject_cast<QTextTable *>(f);
    QVERIFY(nested);
    // The nested gap of 50 gives 50/15 pixels of padding, and its cell takes colour 1, red.
    QCOMPARE(nested->format().cellPadding(), 50 / 15.0);
    QCOMPARE(nested->cellAt(0, 0).format().background().color(), QColor(Qt::red));
    const QByteArray written = WriteRtf(doc);
    // The merges are the structure's, not repeated from the words kept.
    QCOMPARE(written.count("\\clvmrg"), 1);
    QCOMPARE(written.count("\\clvmgf"), 1);
    // The nested row definition is written back as it was read.
    QVERIFY(written.contains("\\trowd\\trgaph50\\clcbpat1\\cellx1500\\nestrow"));
    QTextDocument back;
    QVERIFY(ReadRtf(written, back));
    // After one more round trip the output is stable.
    QCOMPARE(WriteRtf(back), written);
}

void tst_RtfTableLook::newTablesGetWordsGap()
{
    QTextDocument doc;
    // A 1x2 table built in the editor, with no words read for it.
    QTextCursor(&doc).insertTable(1, 2);
    const QByteArray written = WriteRtf(doc);
    // Such a table is written with \trgaph108 right after \trowd and before its edges.
    QVERIFY(written.contains("\\trowd\\trgaph108\\cellx"));
}

QTEST_GUILESS_MAIN(tst_RtfTableLook)
#include "tst_RtfTableLook.moc"
