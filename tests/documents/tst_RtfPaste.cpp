// Copy and paste through SelRTF: what a paste builds, what of it a save
// keeps, and that undo takes it back in one step.
#include "DocumentText.h"

#include "documents/RichTextBox.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using plinder::RichTextBox;
using plinder::test::describeStructure;

namespace {

// A picture of one colour, as RTF.
QByteArray picture(const QColor &color)
{
    // Builds an RTF picture group holding the PNG of pngOf for the given colour, written as hex
    // digits as RTF picture data is, with a declared size of 2 by 2.
    return "{\\pict\\pngblip\\picw2\\pich2 " + plinder::test::pngOf(color).toHex() + "}";
}

// Two lists: \ls1 numbered (1. and a. below it), \ls2 bulleted.
const QByteArray Lists =
    R"({\*\listtable{\list\listtemplateid1{\listlevel\levelnfc0{\leveltext\'02\'00.;}{\levelnumbers\'01;}})"
    R"({\listlevel\levelnfc4{\leveltext\'02\'01.;}{\levelnumbers\'01;}}\listid1})"
    R"({\list\listtemplateid2{\listlevel\levelnfc23{\leveltext\'01\u8226 ?;}{\levelnumbers;}}\listid2}})"
    R"({\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1})"
    R"({\listoverride\listid2\listoverridecount0\ls2}})";

// Writes the document as RTF and reads that back into a fresh document, so the result shows what a
// save and an open keep. A failed read gives "<unreadable>", which fails the comparison.
QString reopened(const QTextDocument &document)
{
    QTextDocument back;
    if (!plinder::rtf::ReadRtf(plinder::rtf::WriteRtf(document), back))
        return QStringLiteral("<unreadable>");
    return describeStructure(back);
}

} // namespace

class tst_RtfPaste : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs this first to fill the table; pasteKeepsStructure then runs once per row.
    void pasteKeepsStructure_data();
    void pasteKeepsStructure();
};

void tst_RtfPaste::pasteKeepsStructure_data()
{
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<int>("from"); // the copied range of the source; -1: all of it
    QTest::addColumn<int>("to");
    QTest::addColumn<QByteArray>("target");
    // Cursor position in the target where the paste goes; nothing is selected there.
    QTest::addColumn<int>("at");
    // Expected describeStructure of the target right after the paste.
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("saved"); // after a save and an open; "" when as pasted

    // Two rows of two cells, B centred, then a paragraph "after" outside the table.
    const QByteArray table2x2 =
        R"({\rtf1\trowd\cellx1000\cellx2000\pard\intbl A\cell\pard\intbl\qc B\cell\row)"
        R"(\trowd\cellx1000\cellx2000\pard\intbl C\cell\pard\intbl D\cell\row\pard after})";
    const QByteArray red = picture(Qt::red);
    const QByteArray blue = picture(Qt::blue);

    QTest::newRow("table into an empty document")
        << table2x2 << -1 << -1 << QByteArray("{\\rtf1 }") << 0
        << "\n|0,0|A\n|0,1|<c>B\n|1,0|C\n|1,1|D\nafter" << "";
    // Position 1 splits "xy": "x" keeps the target's centring, and the trailing "after" joins "y".
    QTest::newRow("table in the middle of a paragraph")
        << table2x2 << -1 << -1 << QByteArray("{\\rtf1\\qc xy}") << 1
        << "<c>x\n|0,0|A\n|0,1|<c>B\n|1,0|C\n|1,1|D\n<c>aftery" << "";
    // The second row has one cell against two in the first, and the expectation has that cell
    // spanning both columns.
    QTest::newRow("row of fewer cells keeps its span")
        << QByteArray(R"({\rtf1\intbl A\cell B\cell\row\intbl C\cell\row\pard})") << -1 << -1
        << QByteArray("{\\rtf1 }") << 0 << "\n|0,0|A\n|0,1|B\n|1,0|span2|C\n" << "";
    // A cell cannot hold a nested table here, so each pasted cell becomes a paragraph of the
    // target cell.
    QTest::newRow("table into a table cell goes in as paragraphs")
        << table2x2 << -1 << -1 << QByteArray(R"({\rtf1\trowd\cellx3000\pard\intbl xy\cell\row\pard z})") << 2
        << "\n|0,0|x\n|0,0|A\n|0,0|<c>B\n|0,0|C\n|0,0|D\n|0,0|aftery\nz" << "";

    // Paragraphs "one", "sub" at level 1 of \ls1, "two", "dot" in \ls2, then "end" outside any
    // list.
    const QByteArray list = "{\\rtf1" + Lists + R"(\pard\ls1 one\par\pard\ls1\ilvl1 sub\par\pard\ls1 two\par)"
                            R"(\pard\ls2 dot\par\pard end})";
    QTest::newRow("lists at two levels")
        << list << -1 << -1 << QByteArray("{\\rtf1 }") << 0
        << "<L1 decimal 1>one\n<L2 alpha 2>sub\n<L1 decimal 1>two\n<L3 disc 1>dot\nend" << "";
    // Positions 0 to 8 cover "one" (0-2), its break (3), "sub" (4-6) and its break (7), so "y"
    // starts its own paragraph with the target's right alignment.
    QTest::newRow("list items into the middle of a paragraph")
        << list << 0 << 8 << QByteArray("{\\rtf1\\qr xy}") << 1 << "<L1 decimal 1>xone\n<L2 alpha 2>sub\n<r>y" << "";
    QTest::newRow("list into a table cell goes in as paragraphs")
        << list << 0 << 8 << QByteArray(R"({\rtf1\trowd\cellx3000\pard\intbl xy\cell\row\pard z})") << 2
        << "\n|0,0|xone\n|0,0|sub\n|0,0|y\nz" << "";
    // The pasted \ls1 named the numbered list of its own document; here \ls1
    // is a list of Roman numbers.
    QTest::newRow("list of another document's numbering")
        << list << 0 << 4 << "{\\rtf1" + QByteArray(Lists).replace("levelnfc0", "levelnfc1") + R"(\pard\ls1 mine\par\pard end})"
        << 5 << "<L1 ROMAN 1>mine\n<L2 decimal 1>one\nend" << "";

    QTest::newRow("link") << QByteArray(R"({\rtf1 see {\field{\*\fldinst HYPERLINK "http://example.com/a"})"
                                        R"({\fldrslt here}} now})")
                          << -1 << -1 << QByteArray("{\\rtf1 xy}") << 1 << "xsee [http://example.com/a|here] nowy"
                          << "";
    // The bookmark and the link to it are pasted together, so the link's target stays in the
    // document.
    QTest::newRow("link to a bookmark and the bookmark")
        << QByteArray(R"({\rtf1{\*\bkmkstart top}x {\field{\*\fldinst HYPERLINK \\l "top"}{\fldrslt up}}})")
        << -1 << -1 << QByteArray("{\\rtf1 }") << 0 << "{bkmkstart}x [#top|up]" << "";
    QTest::newRow("kept groups") << QByteArray(R"({\rtf1 a{\footnote\pard note}b\par c{\*\bkmkend top}})") << -1 << -1
                                 << QByteArray("{\\rtf1 xy}") << 1 << "xa{footnote}b\nc{bkmkend}y" << "";
    // Different colours show which picture came from the source and which from the target.
    QTest::newRow("picture beside a picture of the document")
        << "{\\rtf1 a" + red + "b}" << -1 << -1 << "{\\rtf1 x" + blue + "y}" << 1
        << "xa{picture #ff0000}b{picture #0000ff}y" << "";
    QTest::newRow("picture in a table")
        << R"({\rtf1\trowd\cellx1000\pard\intbl )" + red + R"(\cell\row})" << -1 << -1 << "{\\rtf1 " + blue + "}" << 0
        << "\n|0,0|{picture #ff0000}\n{picture #0000ff}" << "";
    // The last source paragraph has no \par, so "two" joins "y" instead of ending a paragraph.
    QTest::newRow("partial paragraph merges into the paragraph")
        << QByteArray(R"({\rtf1\qc one\par\qr two})") << -1 << -1 << QByteArray("{\\rtf1 xy}") << 1
        << "<c>xone\ntwoy" << "";
}

void tst_RtfPaste::pasteKeepsStructure()
{
    QFETCH(QByteArray, source);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QByteArray, target);
    QFETCH(int, at);
    QFETCH(QString, pasted);
    QFETCH(QString, saved);

    // SelRTF reads the selection of its box, so the selection is set on the box and not only on a
    // cursor copy.
    RichTextBox copied;
    QVERIFY(plinder::rtf::ReadRtf(source, *copied.document()));
    QTextCursor selection = copied.textCursor();
    if (from < 0) {
        selection.select(QTextCursor::Document);
    } else {
        selection.setPosition(from);
        selection.setPosition(to, QTextCursor::KeepAnchor);
    }
    copied.setTextCursor(selection);

    RichTextBox box;
    QVERIFY(plinder::rtf::ReadRtf(target, *box.document()));
    // Taken after loading, so the undo check compares against the loaded target.
    const QString before = describeStructure(*box.document());
    box.document()->setUndoRedoEnabled(true);
    // Clearing the stacks keeps the load itself out of undo, so one undo can only take back the
    // paste.
    box.document()->clearUndoRedoStacks();
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(at);
    box.setTextCursor(cursor);

    box.setSelRTF(copied.SelRTF());
    QCOMPARE(describeStructure(*box.document()), pasted);
    // An empty "saved" means a save and an open must give back the pasted structure unchanged.
    QCOMPARE(reopened(*box.document()), saved.isEmpty() ? pasted : saved);

    // A single undo must restore the whole paste, tables and lists included.
    box.undo();
    QCOMPARE(describeStructure(*box.document()), before);
}

// The class is declared in this .cpp, so its moc output is included here.
QTEST_MAIN(tst_RtfPaste)
#include "tst_RtfPaste.moc"
