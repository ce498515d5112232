// How runs look beyond font, size, colour and weight (strike-through, raised
// and lowered text, capitals, spacing, scaling, outline effects, tracked
// changes), and the default font: read, shown, and written back.
#include "rtf/CharLooks.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace plinder::rtf;

namespace {

using Properties = QMap<int, QVariant>;

// The format of the character at `position`.
QTextCharFormat formatAt(const QTextDocument &document, int position)
{
    // QTextCursor::charFormat gives the format of the character before the cursor, so the cursor
    // goes one past `position`: position 1 of "axb" puts it at 2 and yields the format of "x". The
    // const_cast is there only because the cursor takes a non-const document; it only reads here.
    QTextCursor c(const_cast<QTextDocument *>(&document));
    c.setPosition(position + 1);
    return c.charFormat();
}

// Gives an empty string when every expected property matches. An invalid QVariant in `expected`
// demands that the property be unset, since property() of an unset key is an invalid QVariant.
// Each mismatch reads "property <key>: <got>, not <wanted>", joined by "; ".
QString differences(const QTextCharFormat &f, const Properties &expected)
{
    QStringList out;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (f.property(it.key()) != it.value())
            out << QStringLiteral("property %1: %2, not %3")
                       .arg(it.key())
                       .arg(f.property(it.key()).toString(), it.value().toString());
    return out.join(u"; ");
}

// Every property a look sets, to see that none leaks into plain text.
const int LookProperties[] = {
    QTextFormat::FontStrikeOut, QTextFormat::TextVerticalAlignment, QTextFormat::FontCapitalization,
    QTextFormat::FontLetterSpacing, QTextFormat::FontStretch, QTextFormat::TextUnderlineStyle,
    CharDoubleStrike, CharBaselineOffset, CharEffects, RevisionMarks, RevisionUnderline, RevisionStrike,
};

// The family the reader falls back to when the file names no usable default font, and the name the
// writer gives a nameless default, as the tests below check.
const QString Default = QStringLiteral("Times New Roman");

} // namespace

class tst_RtfCharLooks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void looks_data();
    void looks();
    void defaultFontAndSize_data();
    void defaultFontAndSize();
    void noEmptyFontName();
    void paragraphMarksStayOnTheBaseline_data();
    void paragraphMarksStayOnTheBaseline();
    void trackedChangesOfTheCorpus();
};

// Each row gives control words placed in a group around "x", the properties "x" must then carry
// (an invalid value means unset), and a fragment the writer's output must contain; an empty
// fragment leaves the output unchecked.
void tst_RtfCharLooks::looks_data()
{
    QTest::addColumn<QByteArray>("words");
    QTest::addColumn<Properties>("expected");
    QTest::addColumn<QByteArray>("written"); // what the writer must give back

    using F = QTextFormat;
    // Vertical alignment is compared as an int, the form the expected maps hold it in.
    const QVariant super = int(QTextCharFormat::AlignSuperScript);
    const QVariant sub = int(QTextCharFormat::AlignSubScript);
    QTest::newRow("strike") << QByteArray("\\strike") << Properties{{F::FontStrikeOut, true}} << QByteArray("\\strike");
    QTest::newRow("double strike")
        << QByteArray("\\striked1") << Properties{{F::FontStrikeOut, true}, {CharDoubleStrike, true}}
        << QByteArray("\\striked1");
    QTest::newRow("strike turned off") << QByteArray("\\strike\\strike0") << Properties{{F::FontStrikeOut, QVariant()}}
                                       << QByteArray();
    QTest::newRow("superscript") << QByteArray("\\super") << Properties{{F::TextVerticalAlignment, super}}
                                 << QByteArray("\\super");
    QTest::newRow("subscript") << QByteArray("\\sub") << Properties{{F::TextVerticalAlignment, sub}}
                               << QByteArray("\\sub");
    QTest::newRow("nosupersub") << QByteArray("\\super\\up4\\nosupersub")
                                << Properties{{F::TextVerticalAlignment, QVariant()}, {CharBaselineOffset, QVariant()}}
                                << QByteArray();
    // A raise also sets superscript alignment and keeps its amount in CharBaselineOffset; a
    // lowering sets subscript and stores the amount negated, \dn4 giving -4.
    QTest::newRow("raised") << QByteArray("\\up6")
                            << Properties{{F::TextVerticalAlignment, super}, {CharBaselineOffset, 6}}
                            << QByteArray("\\up6");
    QTest::newRow("lowered") << QByteArray("\\dn4")
                             << Properties{{F::TextVerticalAlignment, sub}, {CharBaselineOffset, -4}}
                             << QByteArray("\\dn4");
    QTest::newRow("all capitals") << QByteArray("\\caps") << Properties{{F::FontCapitalization, int(QFont::AllUppercase)}}
                                  << QByteArray("\\caps");
    QTest::newRow("small capitals") << QByteArray("\\scaps")
                                    << Properties{{F::FontCapitalization, int(QFont::SmallCaps)}}
                                    << QByteArray("\\scaps");
    // \expnd counts quarter points, so 4 gives 1.0 point of absolute spacing. The writer also
    // emits the twips form, 1 point being 20 twips, hence \expndtw20. In the next row both words
    // agree on -0.5 point: -2 quarter points and -10 twips.
    QTest::newRow("spacing in quarter points")
        << QByteArray("\\expnd4")
        << Properties{{F::FontLetterSpacingType, int(QFont::AbsoluteSpacing)}, {F::FontLetterSpacing, 1.0}}
        << QByteArray("\\expnd4\\expndtw20");
    QTest::newRow("condensed in twips")
        << QByteArray("\\expnd-2\\expndtw-10")
        << Properties{{F::FontLetterSpacingType, int(QFont::AbsoluteSpacing)}, {F::FontLetterSpacing, -0.5}}
        << QByteArray("\\expnd-2\\expndtw-10");
    QTest::newRow("scaled") << QByteArray("\\charscalex150") << Properties{{F::FontStretch, 150}}
                            << QByteArray("\\charscalex150");
    // The four effect words combine into one CharEffects value, CharLooks::Effects.
    QTest::newRow("effects") << QByteArray("\\outl\\shad\\embo\\impr")
                             << Properties{{CharEffects, int(CharLooks::Effects)}}
                             << QByteArray("\\outl\\shad\\embo\\impr");
    // \plain drops every look set before it in the group, the tracked insertion included, so the
    // row expects all of them unset and no fragment in the output.
    QTest::newRow("plain resets all")
        << QByteArray("\\strike\\caps\\up6\\expndtw20\\charscalex80\\outl\\revised\\plain")
        << Properties{{F::FontStrikeOut, QVariant()}, {F::FontCapitalization, QVariant()},
                      {CharBaselineOffset, QVariant()}, {F::FontLetterSpacing, QVariant()},
                      {F::FontStretch, QVariant()}, {CharEffects, QVariant()}, {RevisionMarks, QVariant()}}
        << QByteArray();
    // A tracked deletion is also struck through so that it shows. RevisionStrike records that the
    // strike comes from the revision, which lets the writer leave out \strike. The next row gives
    // its own \strike as well, so RevisionStrike stays unset and \strike is written.
    QTest::newRow("tracked deletion")
        << QByteArray("\\deleted\\revauthdel2\\revdttmdel-1488851789")
        << Properties{{RevisionMarks, int(CharLooks::Deleted)}, {RevisionDeletingAuthor, 2},
                      {RevisionDeletionTime, -1488851789}, {F::FontStrikeOut, true}, {RevisionStrike, true}}
        << QByteArray("\\deleted\\revauthdel2\\revdttmdel-1488851789");
    QTest::newRow("deleted and struck of its own")
        << QByteArray("\\strike\\deleted\\revauthdel1")
        << Properties{{F::FontStrikeOut, true}, {RevisionStrike, QVariant()}}
        << QByteArray("\\strike\\deleted\\revauthdel1");
    QTest::newRow("tracked insertion")
        << QByteArray("\\revised\\revauth1\\revdttm1234")
        << Properties{{RevisionMarks, int(CharLooks::Inserted)}, {RevisionAuthor, 1}, {RevisionTime, 1234},
                      {F::TextUnderlineStyle, int(QTextCharFormat::SingleUnderline)},
                      {F::TextUnderlineColor, RevisionAuthorColor(1)}, {RevisionUnderline, true}}
        << QByteArray("\\revised\\revauth1\\revdttm1234");
    QTest::newRow("inserted and underlined of its own")
        << QByteArray("\\ul\\revised\\revauth1")
        << Properties{{F::TextUnderlineStyle, int(QTextCharFormat::SingleUnderline)}, {RevisionUnderline, QVariant()}}
        << QByteArray("\\ul\\revised\\revauth1");
}

void tst_RtfCharLooks::looks()
{
    QFETCH(QByteArray, words);
    QFETCH(Properties, expected);
    QFETCH(QByteArray, written);

    // The revision table lists three authors, so the author indexes 1 and 2 used by the rows name
    // entries of it. Only "x" is inside the group: positions 0 and 2 ("a" and "b") are checked
    // below for having none of the looks.
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Times New Roman;}}"
                           "{\\*\\revtbl{Unknown;}{Ann;}{Bo;}}a{" + words + " x}b}";
    QTextDocument document;
    QVERIFY(ReadRtf(rtf, document));
    QCOMPARE(document.toPlainText(), QStringLiteral("axb"));
    QString wrong = differences(formatAt(document, 1), expected);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // The text around the group looks plain.
    for (const int at : {0, 2})
        for (const int property : LookProperties)
            QVERIFY2(!formatAt(document, at).hasProperty(property), qPrintable(QString::number(property)));

    // The saved file is read back and checked again. Writing that copy must give the very same
    // bytes, and the revision table must pass through whole.
    const QByteArray saved = WriteRtf(document);
    if (!written.isEmpty())
        QVERIFY2(saved.contains(written), saved.constData());
    QTextDocument back;
    QVERIFY(ReadRtf(saved, back));
    QCOMPARE(back.toPlainText(), QStringLiteral("axb"));
    wrong = differences(formatAt(back, 1), expected);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    // After the round trip only the strike is checked on "b"; the full list of looks is checked on
    // the first reading.
    QVERIFY(!formatAt(back, 2).hasProperty(QTextFormat::FontStrikeOut));
    // Saving what was read back gives the same bytes.
    QCOMPARE(WriteRtf(back), saved);
    QVERIFY2(saved.contains("{\\*\\revtbl{Unknown;}{Ann;}{Bo;}}"), saved.constData());
}

// The rows cover no font table, a \deff naming no font in the table, a valid \deff, and a \deff
// naming a font that has no name. Only the valid one yields its family; the others fall back to
// Default.
void tst_RtfCharLooks::defaultFontAndSize_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("family");

    QTest::newRow("no font table") << QByteArray("{\\rtf1\\ansi text}") << Default;
    QTest::newRow("deff names none") << QByteArray("{\\rtf1\\ansi\\deff3{\\fonttbl{\\f0 Arial;}} text}") << Default;
    QTest::newRow("deff") << QByteArray("{\\rtf1\\ansi\\deff1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}} text}")
                          << QStringLiteral("Courier New");
    QTest::newRow("deff of no name") << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil;}} text}") << Default;
}

void tst_RtfCharLooks::defaultFontAndSize()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, family);

    QTextDocument document;
    // The preset 9-point font must be replaced by the read: the point size comes out 12 although
    // no row sets a size.
    document.setDefaultFont(QFont(QStringLiteral("Sans"), 9)); // an editor's own font, which the file replaces
    QVERIFY(ReadRtf(rtf, document));
    QCOMPARE(document.defaultFont().family(), family);
    QCOMPARE(document.defaultFont().pointSizeF(), 12.0);
    if (family == Default)
        QCOMPARE(document.defaultFont().styleHint(), QFont::Serif);
    const QTextCharFormat text = formatAt(document, 0);
    // The default reaches the text only through the document's default font; the runs themselves
    // carry no size and no families.
    QVERIFY(!text.hasProperty(QTextFormat::FontPointSize));
    QVERIFY(!text.hasProperty(QTextFormat::FontFamilies));

    QTextDocument back;
    // The default family and size survive a write and a read without moving into the runs.
    QVERIFY(ReadRtf(WriteRtf(document), back));
    QCOMPARE(back.defaultFont().family(), family);
    QCOMPARE(back.defaultFont().pointSizeF(), 12.0);
    QVERIFY(!formatAt(back, 0).hasProperty(QTextFormat::FontPointSize));
}

void tst_RtfCharLooks::noEmptyFontName()
{
    // A file with no font table, and a document whose default font has no
    // name: the default font is named in the table written.
    QTextDocument read;
    QVERIFY(ReadRtf("{\\rtf1 text}", read));
    QTextDocument nameless;
    QFont font;
    // Both the families list and the family are cleared, so the font has no name at all.
    font.setFamilies({});
    font.setFamily(QString());
    nameless.setDefaultFont(font);
    QTextCursor(&nameless).insertText(QStringLiteral("text"));
    // Matches a font-table entry with an empty name: "\f" and a number, characters other than
    // braces, "\fcharset" and digits, an optional space, and then ";}" at once.
    const QRegularExpression empty(QStringLiteral(R"(\{\\f-?\d+[^{}]*\\fcharset\d+ ?;\})"));
    for (const QTextDocument *document : {&read, &nameless}) {
        const QByteArray saved = WriteRtf(*document);
        QVERIFY2(!empty.match(QString::fromLatin1(saved)).hasMatch(), saved.constData());
    }
    // Read from a file that named none, the default is left unnamed, as LibreOffice reads the file;
    // made here, it is named.
    QVERIFY2(!WriteRtf(read).contains("\\fonttbl"), WriteRtf(read).constData());
    QVERIFY(WriteRtf(nameless).contains("\\fcharset0 Times New Roman;}"));
    QTextDocument back;
    QVERIFY(ReadRtf(WriteRtf(read), back));
    // Read back, the unnamed default falls back to Default, and writing that copy gives the first
    // file's bytes again, so it stays unnamed in the output.
    QCOMPARE(back.defaultFont().family(), Default);
    QCOMPARE(WriteRtf(back), WriteRtf(read));
}

void tst_RtfCharLooks::paragraphMarksStayOnTheBaseline_data()
{
    QTest::addColumn<QByteArray>("rtf");
    // The fragment is how the first paragraph's last run must end: \nosupersub just before \par,
    // or before \cell inside a table.
    QTest::addColumn<QByteArray>("written"); // the first paragraph's end
    QTest::newRow("superscript") << QByteArray("{\\rtf1 x{\\super up}\\par y\\par}") << QByteArray("up\\nosupersub\\par");
    QTest::newRow("subscript") << QByteArray("{\\rtf1 x{\\sub down}\\par y\\par}") << QByteArray("down\\nosupersub\\par");
    QTest::newRow("raised") << QByteArray("{\\rtf1 x{\\up6 up}\\par y\\par}") << QByteArray("up\\nosupersub\\par");
    QTest::newRow("in a cell")
        << QByteArray("{\\rtf1\\trowd\\cellx2000\\pard\\intbl x{\\super up}\\cell\\row\\pard y\\par}")
        << QByteArray("up\\nosupersub\\cell");
}

// LibreOffice drops the text of a paragraph whose mark is raised or
// lowered: a run that ends a paragraph so is put back on the baseline first,
// and the next paragraph's text is as it was.
void tst_RtfCharLooks::paragraphMarksStayOnTheBaseline()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, written);
    QTextDocument read;
    QVERIFY(ReadRtf(rtf, read));
    const QByteArray saved = WriteRtf(read);
    QVERIFY2(saved.contains(written), saved.constData());
    QTextDocument back;
    QVERIFY(ReadRtf(saved, back));
    QCOMPARE(back.toPlainText(), read.toPlainText());
    // "y" opens the next paragraph, and it must sit on the baseline after the round trip.
    const QTextCursor y = back.find(QStringLiteral("y"));
    QVERIFY(!y.isNull());
    QCOMPARE(y.charFormat().verticalAlignment(), QTextCharFormat::AlignNormal);
    QCOMPARE(WriteRtf(back), saved);
}

void tst_RtfCharLooks::trackedChangesOfTheCorpus()
{
    // The file lives in the shared corpus outside this tree, so the test is skipped, not failed,
    // when the folder cannot be opened.
    QFile file(qEnvironmentVariable("PLINDER_CORPUS_DIR") + QStringLiteral("/rtf/lo_redline.rtf"));
    if (!file.open(QIODevice::ReadOnly))
        QSKIP("the shared RTF corpus (via PLINDER_CORPUS_DIR) is not here");
    QTextDocument document;
    QVERIFY(ReadRtf(file.readAll(), document));
    // In "abc\ndef" the line break is position 3, so position 1 is "b" and position 5 is "e".
    QCOMPARE(document.toPlainText(), QStringLiteral("abc\ndef"));
    // The deleted letters are shown, struck through; those around are not.
    const auto deletedBy = [](const QTextDocument &d, int at) {
        const QTextCharFormat f = formatAt(d, at);
        return f.fontStrikeOut() && f.intProperty(RevisionMarks) == CharLooks::Deleted
            ? f.intProperty(RevisionDeletingAuthor)
            : -1;
    };
    QCOMPARE(deletedBy(document, 1), 1);
    QCOMPARE(deletedBy(document, 5), 2);
    QCOMPARE(deletedBy(document, 0), -1);
    QCOMPARE(deletedBy(document, 2), -1);
    QCOMPARE(deletedBy(document, 4), -1);

    const QByteArray saved = WriteRtf(document);
    // The deletion's words and the author's name from the file's revision table come back out in
    // the writer's output.
    QVERIFY(saved.contains("\\deleted\\revauthdel1\\revdttmdel-1488851789"));
    QVERIFY(saved.contains("{Rebecca Lopez;}"));
    QTextDocument back;
    QVERIFY(ReadRtf(saved, back));
    QCOMPARE(deletedBy(back, 1), 1);
    QCOMPARE(deletedBy(back, 5), 2);
}

QTEST_MAIN(tst_RtfCharLooks)
#include "tst_RtfCharLooks.moc"
