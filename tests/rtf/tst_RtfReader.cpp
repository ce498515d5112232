// The RTF reader through the document model: one small fixture per feature.
#include "DocumentText.h"
#include "TestPictures.h"

#include "rtf/RtfKept.h"
#include "rtf/reader/RtfReader.h"

#include <QBrush>
#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>
#include <QUrl>

using plinder::test::describe;
using plinder::test::describeFull;
using plinder::test::readAndDescribe;

// Table-driven checks of the reader. Most rows compare readAndDescribe's rendering of an RTF input
// with an expected string; the others check formats, tables, pictures and bounds directly.
class tst_RtfReader : public QObject {
    Q_OBJECT

private:
    // Adds one row of RTF bytes and expected text, decoded from UTF-8 so rows can hold non-ASCII
    // characters. It needs the columns that columns() adds.
    static void row(const char *name, const char *rtf, const char *expected)
    {
        QTest::newRow(name) << QByteArray(rtf) << QString::fromUtf8(expected);
    }

private Q_SLOTS:
    void paragraphsAndAlignment_data();
    // Slots that only call check() share the rtf and expected columns and compare with
    // readAndDescribe.
    void paragraphsAndAlignment() { check(); }
    void characterFormatting_data();
    void characterFormatting() { check(); }
    void characterClasses_data();
    void characterClasses();
    void escapesAndUnicode_data();
    void escapesAndUnicode() { check(); }
    void codePages_data();
    void codePages() { check(); }
    void destinations_data();
    void destinations() { check(); }
    void picturesShowAtTheirSize_data();
    void picturesShowAtTheirSize();
    void tables_data();
    void tables() { check(); }
    void nestedTables_data();
    void nestedTables();
    void cellsOnTheEdgesOfAllRows_data();
    // Uses nestedTables' body: the same columns, compared with describeTables.
    void cellsOnTheEdgesOfAllRows() { nestedTables(); }
    void nestingDeeperThanTheBound();
    void deepNestingStaysBounded();
    void damagedInput_data();
    void damagedInput() { check(); }
    void plainText_data();
    void plainText();

    void fontsSizesAndColours();
    void fontNamesDecodedByTheirCharset();
    void longTablesKeepWholeIndexes_data();
    void longTablesKeepWholeIndexes();
    void deepNestingLoads();
    void hostileInputStaysLinear_data();
    void hostileInputStaysLinear();
    void replacesContentWithoutUndo();
    void fragmentKeepsFinalParagraphMark();
    void tooLargeFailsCleanly();
    void textLimitIsWhatIsBuilt_data();
    void textLimitIsWhatIsBuilt();
    void paragraphsAndCellsAreBounded_data();
    void paragraphsAndCellsAreBounded();
    void formatsDifferingInListsHashApart_data();
    void formatsDifferingInListsHashApart();

private:
    void check()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, expected);
        QCOMPARE(readAndDescribe(rtf), expected);
    }
    void columns()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");
    }
};

void tst_RtfReader::paragraphsAndAlignment_data()
{
    columns();
    row("par", R"({\rtf1 one\par two\par})", "one\ntwo");
    row("last paragraph without par", R"({\rtf1 one\par two})", "one\ntwo");
    row("empty paragraphs kept", R"({\rtf1 a\par\par\par b\par})", "a\n\n\nb");
    // A final \par adds no empty paragraph after it, so a lone \par reads as an empty document.
    // The first row likewise ends in "two", not "two\n".
    row("only a par", R"({\rtf1\par})", "");
    row("empty document", R"({\rtf1})", "");
    // \line is a break inside the paragraph, shown as U+2028, not a new block.
    row("line is not a paragraph", R"({\rtf1 a\line b\par})", "a\u2028b");
    row("tab", R"({\rtf1 a\tab b})", "a\tb");
    // Raw CR and LF in the source are skipped; only a backslash before them (next row) makes a
    // paragraph.
    row("newlines in source are not text", "{\\rtf1 ab\r\ncd\nef\rg}", "abcdefg");
    row("backslash newline is a paragraph", "{\\rtf1 a\\\nb\\\r\nc}", "a\nb\nc");
    row("sect ends a paragraph", R"({\rtf1 a\sect b})", "a\nb");
    // The markers show centred, right and justified; a left-aligned paragraph has none.
    row("alignments", R"({\rtf1\qc c\par\pard\qr r\par\pard\qj j\par\pard l\par})", "<c>c\n<r>r\n<j>j\nl");
    row("distributed reads as justified", R"({\rtf1\qd d\par})", "<j>d");
    // \ql without \pard still switches back to left alignment.
    row("ql after qc", R"({\rtf1\qc a\par\ql b\par})", "<c>a\nb");
    row("alignment is scoped to its group", R"({\rtf1{\qc a\par}b\par})", "<c>a\nb");
    row("pard resets alignment", R"({\rtf1\qr a\par\pard b\par})", "<r>a\nb");
    // An alignment set after the last \par still applies to the unterminated paragraph that
    // follows.
    row("alignment of an unterminated last paragraph", R"({\rtf1 a\par\qc b})", "a\n<c>b");
    // As LibreOffice reads it: the text after the break starts a paragraph.
    row("page break ends the paragraph, adding no text", R"({\rtf1 a\page b\par})", "a\nb");
}

void tst_RtfReader::characterFormatting_data()
{
    columns();
    // [b], [i] and [u] mark runs; [] marks a run with none of them.
    row("bold on and off", R"({\rtf1 a\b b\b0 c})", "a[b]b[]c");
    row("b1 is on", R"({\rtf1\b1 x})", "[b]x");
    row("italic and underline", R"({\rtf1\i i\i0\ul u\ulnone n\ul x\ul0 y})", "[i]i[u]u[]n[u]x[]y");
    row("underline kinds read as underline", R"({\rtf1\uldb d\ulnone\ulwave w\ulnone\ulw x\ulnone\uldash y\ulnone z})",
        "[u]dwxy[]z");
    row("underline colour alone is no underline", R"({\rtf1\ulc1 c})", "c");
    row("groups restore formatting", R"({\rtf1 a{\b b{\i c}d}e})", "a[b]b[bi]c[b]d[]e");
    row("plain resets", R"({\rtf1\b\i\ul a\plain b})", "[biu]a[]b");
    // \pard resets paragraph properties only: the bold carries on into b.
    row("pard keeps character formatting", R"({\rtf1\b a\par\pard b})", "[b]a\n[b]b");
    // Hidden runs are kept in the document but described as {v} in place of their text.
    row("hidden text is kept, not shown", R"({\rtf1 a{\v hidden}b\v c\v0 d})", "a{v}b{v}d");
    row("formatting across paragraphs", R"({\rtf1{\b a\par b}c})", "[b]a\n[b]b[]c");
}

// Weight, slant, size and font, plain (\b) or associated (\ab), go to the
// properties of the character class in effect; the high-ANSI and
// right-to-left classes have the complex-script ones, which Latin and East
// Asian text does not show. Rows follow what LibreOffice shows for each.
void tst_RtfReader::characterClasses_data()
{
    columns();
    // In describeFull's markers the first field shows bold or italic, the second the font family
    // and the third the size in points.
    row("associated bold with no class shows", R"(\ab x)", "[b||||]x");
    row("associated bold in the Latin class shows", R"(\loch\ab x)", "[b||||]x");
    row("associated bold in the double-byte class shows", R"(\dbch\ab x)", "[b||||]x");
    // \b0 after \ab turns the bold off whatever class word came before.
    row("a later b0 turns associated bold off", R"(\dbch\ab\b0 x)", "x");
    row("a later ab0 turns bold off", R"(\b\dbch\ab0 x)", "x");
    row("bold in the high-ANSI class does not show", R"(\hich\b x)", "x");
    row("associated bold in the high-ANSI class does not show", R"(\hich\ab x)", "x");
    row("right-to-left bold does not show", R"(\rtlch\ab\ltrch\b0 x)", "x");
    row("left-to-right after right-to-left shows", R"(\rtlch\fcs1\ab0\ltrch\fcs0\b x)", "[b||||]x");
    row("the last class word counts", R"(\rtlch\dbch\ab x)", "[b||||]x");
    row("associated italic", R"(\dbch\ai x\hich\ai0 y)", "[i||||]xy");
    // Sizes are half-points: \afs40 gives 20 pt, and \fs30 gives 15. \hich\afs20 changes nothing
    // that shows, so y keeps 20.
    row("associated size", R"(\afs40 x\hich\afs20 y\loch\fs30 z)", "[||20||]xy[||15||]z");
    row("associated underline changes nothing", R"(\aul x\ul\aulnone y)", "x[u||||]y");
    row("plain ends the class", R"(\hich\plain\b x)", "[b||||]x");
    row("a group starts with no class", R"(\hich{\b x})", "[b||||]x");
    // \pard does not end the class, so bold under \hich still does not show.
    row("pard keeps the class", R"(\hich\pard\b x)", "x");
    row("associated font in the Latin class", R"(\af1 x\loch\af0 y)", "[|Arial|||]x[|Times|||]y");
    row("high-ANSI fonts are the Latin ones", R"(\hich\af1 x)", "[|Arial|||]x");
    row("right-to-left fonts do not show", R"(\f0\rtlch\f1\af1 x)", "[|Times|||]x");
    row("a double-byte run shows its own font", R"(\loch\f0\hich\af0\dbch\af2 x\loch y)",
        "[|Mincho|||]x[|Times|||]y");
    // The same two bytes decode as one character while \f2, with charset 128, is the font, and as
    // two separate characters once \f0 is back.
    row("the decoding font is the last f whatever the class", "\\dbch\\f2 \\'93\\'fa\\loch\\f0 \\'93\\'fa",
        "[|Mincho|||]\u65e5[|Times|||]\u201c\u00fa");
    // \af2 sets the font shown but not how bytes decode: they still decode by the default font's
    // page.
    row("an associated font never decodes", "\\dbch\\af2 \\'93\\'fa", "[|Mincho|||]\u201c\u00fa");
}

void tst_RtfReader::characterClasses()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument document;
    // Every row gets the same header: Times as f0, Arial as f1 and Mincho with charset 128 as f2.
    QVERIFY(plinder::rtf::ReadRtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}{\\f1 Arial;}{\\f2\\fcharset128 Mincho;}}"
                                  + rtf + '}',
                                  document));
    QCOMPARE(describeFull(document), expected);
}

void tst_RtfReader::escapesAndUnicode_data()
{
    columns();
    row("escaped specials", R"({\rtf1 \{x\} \\ y})", "{x} \\ y");
    row("nbsp, nonbreaking hyphen, soft hyphen", R"({\rtf1 a\~b\_c\-d})", "a\u00A0b\u2011c\u00ADd");
    row("typographic words", R"({\rtf1\emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet})", "—–‘’“”•");
    row("u with fallback", R"({\rtf1 \u233?t})", "ét");
    row("uc2 skips two", R"({\rtf1\uc2 \u8364 xyz})", "€z");
    row("uc0 skips none", R"({\rtf1\uc0\u8364 x})", "€x");
    // A negative parameter is taken plus 65536: -3913 + 65536 = 61623, which is U+F0B7.
    row("negative u", R"({\rtf1 \u-3913?})", "\uF0B7");
    row("u above 32767", R"({\rtf1 \u57344?})", "\uE000");
    // -10179 and -9047 plus 65536 are 0xD83D and 0xDCA9, a high and low surrogate that join into
    // one character.
    row("surrogate pair", R"({\rtf1 \u-10179?\u-9047?})", "💩");
    // A surrogate with no partner becomes U+FFFD, as does a pair in the wrong order.
    row("lone high surrogate", R"({\rtf1\uc0 a\u-10179 b})", "a\uFFFDb");
    row("lone low surrogate", R"({\rtf1\uc0\u-9047 x})", "\uFFFDx");
    row("reversed surrogates", R"({\rtf1\uc0\u-9047\u-10179 x})", "\uFFFD\uFFFDx");
    row("uc is scoped to its group", R"({\rtf1{\uc2\u228\'e8a}\u233?b})", "äéb");
    row("hex escape counts as one", R"({\rtf1\u8212\'97x})", "—x");
    row("control symbol counts as one", R"({\rtf1\u8212\~x})", "—x");
    // After \bin3 and its space, the three bytes "}{x" are data: they count as one skipped
    // character and their braces open or close nothing.
    row("bin counts as one", R"({\rtf1\u8212\bin3 }{x y})", "— y");
    row("skipping ends with the group", R"({\rtf1\uc3{\u8212 a}bc})", "—bc");
    // Control words are not skipped characters: \b applies and the ? after it is the one skipped.
    row("control words do not count", R"({\rtf1\u8212\b ?x})", "—[b]x");
    // The malformed \'3? is consumed as the one skipped character, and the x after it shows.
    row("broken hex is the fallback", R"({\rtf1 x\u345\'3?x})", "xřx");
    row("hex inside a word", R"({\rtf1 ESP\'cdRITO})", "ESPÍRITO");
    row("u without parameter", R"({\rtf1 a\u b})", "ab");
    row("huge u parameter", R"({\rtf1\uc0 \u99999999999999 x})", "\uFFFDx");
}

void tst_RtfReader::codePages_data()
{
    columns();
    row("1250", R"({\rtf1\ansi\ansicpg1250 \'b9\'e6})", "ąć");
    row("1251", R"({\rtf1\ansi\ansicpg1251 \'c0\'e1})", "Аб");
    row("1252", R"({\rtf1\ansi\ansicpg1252 \'80\'e9})", "€é");
    row("1253", R"({\rtf1\ansi\ansicpg1253 \'c1\'e2})", "Αβ");
    row("1254", R"({\rtf1\ansi\ansicpg1254 \'f0})", "ğ");
    row("1255", R"({\rtf1\ansi\ansicpg1255 \'e0})", "א");
    row("1256", R"({\rtf1\ansi\ansicpg1256 \'c7})", "ا");
    row("1257", R"({\rtf1\ansi\ansicpg1257 \'e0})", "ą");
    row("1258", R"({\rtf1\ansi\ansicpg1258 \'f5})", "ơ");
    row("874", R"({\rtf1\ansi\ansicpg874 \'a1})", "ก");
    row("932", R"({\rtf1\ansi\ansicpg932 \'82\'a0\'83\'65})", "あテ");
    // Only the lead byte is hex; the plain e after it is the trail byte of the same character.
    row("932 literal trail byte", R"({\rtf1\ansi\ansicpg932 \'83e})", "テ");
    row("932 half-width katakana", R"({\rtf1\ansi\ansicpg932 \'b1})", "ｱ");
    row("936", R"({\rtf1\ansi\ansicpg936 \'c4\'e3\'ba\'c3})", "你好");
    row("949", R"({\rtf1\ansi\ansicpg949 \'c7\'d1})", "한");
    row("950", R"({\rtf1\ansi\ansicpg950 \'a4\'a4})", "中");
    row("mac roman", R"({\rtf1\mac \'8e\'f1})", "éÒ");
    row("ansicpg10000", R"({\rtf1\ansi\ansicpg10000 \'8e})", "é");
    row("pc", R"({\rtf1\pc \'82})", "é");
    row("ansicpg65001", "{\\rtf1\\ansi\\ansicpg65001 \\'e4\\'b8\\'ad}", "中");
    // \ansicpg0 names no known page, so bytes still decode as 1252.
    row("unknown ansicpg keeps 1252", R"({\rtf1\ansi\ansicpg0 \'e9})", "é");
    // \'c0 decodes by f1's charset 204 as Cyrillic, and by the document's 1252 under f0.
    row("font charset overrides the document page",
        R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset204 Cyr;}}\f1\'c0\f0\'c0})", "АÀ");
    row("western font in a 932 document",
        R"({\rtf1\ansi\ansicpg932{\fonttbl{\f0\fcharset128 Mincho;}{\f1\fcharset0 Times;}}\f1 \'e9\f0\'82\'a0})",
        "éあ");
    // \cpg65001 on a font wins over its \fcharset128, so the three bytes decode as UTF-8.
    row("cpg overrides charset", R"({\rtf1{\fonttbl{\f0\fcharset128\cpg65001 U;}}\f0\'e4\'b8\'ad})", "中");
    // \deff1 makes f1's charset 238 apply to text that never sets \f.
    row("default font charset", R"({\rtf1\ansicpg1252\deff1{\fonttbl{\f1\fcharset238 X;}}\'b9})", "ą");
    row("thai font in a western document", R"({\rtf1\ansi{\fonttbl{\f0 A;}{\f1\fcharset222 T;}}\'e0\f1\'e0})", "àเ");
    row("symbol bullet", R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}}{\f1\'b7\tab}item})", "•\titem");
    row("symbol letters and signs", R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}}\f1 a+b\'b3\'a5})", "α+β≥∞");
    // A font named Symbol decodes as a symbol font even without \fcharset2.
    row("symbol font by name alone", R"({\rtf1{\fonttbl{\f1 Symbol;}}\f1 p})", "π");
    row("wingdings shapes", R"({\rtf1{\fonttbl{\f2\fcharset2 Wingdings;}}\f2\'a7\'d8\'fc l})", "▪➢✓ ●");
    // In a symbol font other than Symbol or Wingdings the bytes stay as they are, except the
    // bullet byte.
    row("other symbol font keeps its bytes but the bullet",
        R"({\rtf1{\fonttbl{\f3\fcharset2 Marlett;}}\f3 ab\'b7})", "ab•");
    // A lead byte with nothing after it, and bytes that are not UTF-8, each become U+FFFD.
    row("lead byte without trail", R"({\rtf1\ansi\ansicpg932 \'82})", "\uFFFD");
    row("invalid utf-8", "{\\rtf1\\ansi\\ansicpg65001 \\'ff\\'e4x}", "\uFFFD\uFFFDx");
}

void tst_RtfReader::destinations_data()
{
    columns();
    row("tables and info", R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red255\green0\blue0;}{\stylesheet{\s0 Normal;}})"
                           R"({\info{\title T}{\author A}}a})",
        "a");
    // Skipped destinations show as {name}; the picture's hex digits are not text.
    row("picture hex", R"({\rtf1 a{\pict\pngblip 89504e470d0a}b})", "a{pict}b");
    // The six bytes after \bin6 are data, braces and backslash included, so the next brace closes
    // the picture.
    row("picture with bin holding braces", R"({\rtf1{\pict\bin6 }{\par}b})", "{pict}b");
    // An unknown destination marked with \* is kept whole, nested groups included. Without the
    // star (next row) its text is shown.
    row("unknown starred destination", R"({\rtf1 a{\*\foo bar{\baz x}}b})", "a{foo}b");
    row("unknown word without star", R"({\rtf1 a{\foo bar}b})", "abarb");
    // \* after another word in the group does not make a destination, so the text is read.
    row("star in the middle of a group", R"({\rtf1 {\b0\*\cs7 kept}})", "kept");
    row("star before a known word", R"({\rtf1 {\*\b x}})", "[b]x");
    row("headers footers footnotes annotations",
        R"({\rtf1{\header H}{\footerl F}a{\footnote N}{\*\annotation C}b})", "{header}{footerl}a{footnote}{annotation}b");
    // Only the field's result shows; the instruction is not text.
    row("field shows its result", R"({\rtf1 a{\field{\*\fldinst HYPERLINK "x"}{\fldrslt link}}b})", "alinkb");
    row("field without star", R"({\rtf1{\field{\fldinst PAGE}{\fldrslt 3}}})", "3");
    row("nested field", R"({\rtf1{\field{\*\fldinst A}{\fldrslt x{\field{\*\fldinst PAGEREF}{\fldrslt 42}}}}})", "x42");
    row("field result with paragraphs", R"({\rtf1{\field{\*\fldinst A}{\fldrslt one\par two}}})", "one\ntwo");
    // Objects and shapes are kept whole as one item, and their result text is not shown.
    row("object kept whole", R"({\rtf1{\object\objemb{\*\objclass P}{\*\objdata 0102}{\result R}}})", "{object}");
    row("shape kept whole", R"({\rtf1{\shp{\*\shpinst{\sp{\sn a}{\sv b}}{\shptxt box}}{\shprslt dup}}})", "{shp}");
    row("unicode twin of upr", R"({\rtf1{\upr{ansi}{\*\ud{uni}}}})", "uni");
    row("nonesttables", R"({\rtf1 a{\nonesttables x}b})", "ab");
    // Numbers as text for readers without lists: dropped even where no list
    // makes them again, as LibreOffice does.
    row("list numbers as text are dropped",
        R"({\rtf1{\listtext 1.\tab}a\par{\pntext 2.\tab}{\*\pn\pnlvl3{\pntxtb x}}b})", "a\nb");
    row("bookmarks", R"({\rtf1 a{\*\bkmkstart m}b{\*\bkmkend m}})", "a{bkmkstart}b{bkmkend}");
    // The \htmltag group is dropped, but text under \htmlrtf is still read.
    row("html tags of encapsulated html", R"({\rtf1{\*\htmltag84 <p>}\htmlrtf x\htmlrtf0 y})", "xy");
    // A nested \rtf1 is read as an ordinary group.
    row("nested rtf header", R"({\rtf1 a{\rtf1 b}c})", "abc");
}

namespace {

// A picture of 2 by 2 pixels in a format Qt reads.
QByteArray pictureBytes(const char *format)
{
    // 2 by 2 pixels, filled red, encoded by Qt in the given format.
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

void tst_RtfReader::picturesShowAtTheirSize_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    const QByteArray png = pictureBytes("PNG");
    const QByteArray jpeg = pictureBytes("JPG");
    const QByteArray bin = "\\bin" + QByteArray::number(png.size()) + ' ' + png;
    // Without a goal size a pixel is 15 twips.
    QTest::newRow("png as hex") << "{\\rtf1{\\pict\\pngblip " + png.toHex() + "}}" << "2x2 px, 1.5x1.5 pt";
    // Goal 600 by 300 twips is 30 by 15 pt; scaled 50 and 200 percent that is 15 by 30 pt. The
    // pixels stay 2x2.
    QTest::newRow("goal size, scaled")
        << "{\\rtf1{\\pict\\pngblip\\picwgoal600\\pichgoal300\\picscalex50\\picscaley200 " + png.toHex() + "}}"
        << "2x2 px, 15x30 pt";
    // The hex digits inside the \blipuid group belong to that group, not to the image data.
    QTest::newRow("hex digits of a group inside are not the picture's")
        << "{\\rtf1{\\pict\\pngblip{\\*\\blipuid 0123abcd}" + png.toHex() + "}}" << "2x2 px, 1.5x1.5 pt";
    QTest::newRow("binary data in a group of its own") << "{\\rtf1{\\pict\\pngblip {" + bin + "}}}"
                                                      << "2x2 px, 1.5x1.5 pt";
    // The binary data starts straight after \bin's parameter and its space. \picscalex200 doubles
    // the width from 1.5 to 3 pt.
    QTest::newRow("binary data right after a word with a parameter")
        << "{\\rtf1{\\pict\\jpegblip\\picscalex200\\bin" + QByteArray::number(jpeg.size()) + ' ' + jpeg + "}}"
        << "2x2 px, 3x1.5 pt";
    QTest::newRow("in a shape") << "{\\rtf1{\\*\\shppict{\\pict\\pngblip " + png.toHex() + "}}}"
                                << "2x2 px, 1.5x1.5 pt";
    // A format Qt cannot decode is kept as read and described as kept.
    QTest::newRow("a format Qt does not read is kept") << QByteArray("{\\rtf1{\\pict\\wmetafile8 0100}}") << "kept";
}

void tst_RtfReader::picturesShowAtTheirSize()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(rtf, document));
    QCOMPARE(plinder::test::describePictures(document), expected);
}

void tst_RtfReader::tables_data()
{
    columns();
    // A table starts after the paragraph before it (an empty one at the
    // start of a document); the paragraph after it may stay empty.
    row("one row", R"({\rtf1\trowd\cellx1\cellx2\intbl A\cell B\cell\row\pard after\par})", "\n|A|B|\nafter");
    // | marks cell edges; the empty line before the table is the paragraph every table has before
    // it.
    row("empty cell", R"({\rtf1\intbl A\cell\cell C\cell\row})", "\n|A||C|\n");
    row("trailing empty cell", R"({\rtf1\intbl A\cell B\cell\cell\row})", "\n|A|B||\n");
    // A paragraph break inside a cell shows as ¶.
    row("paragraph in a cell", R"({\rtf1\intbl A\par B\cell C\cell\row})", "\n|A\u00b6B|C|\n");
    // A \par straight before \cell adds no paragraph to the cell; the second of two (cell B) does.
    row("paragraph mark ending a cell", R"({\rtf1{\pard\intbl A\par}\cell{\pard\intbl B\par\par}\cell\row})",
        "\n|A|B\u00b6|\n");
    row("two rows", R"({\rtf1\intbl A\cell B\cell\row\intbl C\cell D\cell\row})", "\n|A|B|\n|C|D|\n");
    // \row with no cell yet is ignored, and the spaces before \cell stay in the cells' text.
    row("row before any cell", R"({\rtf1\trowd \row A \cell B \cell\row})", "\n|A |B |\n");
    // \cell without \intbl still makes a table.
    row("cells without intbl", R"({\rtf1 x\par A\cell B\cell\row C\par})", "x\n|A|B|\nC");
    row("short row spans the rest", R"({\rtf1\intbl A\cell B\cell\row\intbl C\cell\row\pard})", "\n|A|B|\n|C|\n");
    // 70 cells in one row: cells 1 to 62 take a column each, and the 63rd column holds cells 63 to
    // 70 as eight paragraphs, x and then ¶x seven times.
    QTest::newRow("more cells than columns join the last")
        << QByteArray(R"({\rtf1\intbl )") + QByteArray("x\\cell ").repeated(70) + QByteArray(R"(\row\pard})")
        << QStringLiteral("\n|") + QStringLiteral("x|").repeated(62) + QStringLiteral("x")
            + QStringLiteral("\u00b6x").repeated(7) + QStringLiteral("|\n");
    row("formatting of cells", R"({\rtf1\intbl{\b A}\cell B\cell\row})", "\n|[b]A|B|\n");
    row("text after the last row", R"({\rtf1\intbl A\cell\row\pard B})", "\n|A|\nB");
    // An empty first paragraph of the first cell is the cell's once the
    // row is defined; without a row an empty \intbl paragraph is no table.
    row("empty first paragraph of a defined row", R"({\rtf1\trowd\cellx1\pard\intbl\par\pard\intbl c\cell\row})",
        "\n|\u00b6c|\n");
    row("empty in-table paragraph with no row", R"({\rtf1\pard\intbl\par\pard x\par})", "\nx");
    // B after \row is outside the table even with no \pard before it.
    row("text after the last row that no cell ends", R"({\rtf1\intbl A\cell\row B\par\pard C})", "\n|A|\nB\nC");
}

void tst_RtfReader::nestedTables_data()
{
    columns();
    // A table at the start of a cell has an empty paragraph before it, as
    // every table has; the paragraph after it ends the outer cell.
    const char *props = R"({\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow}{\nonesttables x\par})";
    // [ ] is a table, | separates cells, / separates rows and (r x c) is a span. The inner table
    // sits between two empty paragraphs of the outer cell.
    QTest::newRow("table in a cell")
        << QByteArray(R"({\rtf1\pard\intbl A\cell\pard\intbl\itap2 x\nestcell y\nestcell)") + props
               + R"(\pard\intbl\itap1\cell\row})"
        << QStringLiteral("[A|\u00b6[x|y]\u00b6]");
    QTest::newRow("two rows, text around the table")
        << QByteArray(R"({\rtf1\pard\intbl before\par\pard\intbl\itap2 a\nestcell b\nestcell)") + props
               + R"(\pard\intbl\itap2 c\nestcell d\nestcell)" + props + R"(\pard\intbl after\cell\row})"
        << QStringLiteral("[before\u00b6[a|b/c|d]\u00b6after]");
    // The third level is not made into a table: its cell appears as paragraphs of the second
    // level's cell.
    QTest::newRow("three deep") << QByteArray(R"({\rtf1\pard\intbl\itap2 two\par\pard\intbl\itap3 A\nestcell)"
                                              R"({\*\nesttableprops\nestrow}\pard\intbl\itap2 \nestcell)"
                                              R"({\*\nesttableprops\nestrow}\pard\intbl out\cell\row})")
                                << QStringLiteral("[\u00b6[two\u00b6A\u00b6]\u00b6out]"); // deeper than shown
    // Word's older output: cells of the inner table without \itap.
    QTest::newRow("nestcell without itap")
        << QByteArray(R"({\rtf1\intbl a\nestcell b\nestcell{\*\nesttableprops\nestrow}c\cell d\cell\row})")
        << QStringLiteral("[\u00b6[a|b]\u00b6c|d]");
    // As in an outer table, text belongs to an open row until it ends.
    QTest::newRow("row of the inner table left open")
        << QByteArray(R"({\rtf1\intbl\itap2 x\nestcell\pard\intbl y\cell\row})")
        << QStringLiteral("[\u00b6[x|y]\u00b6]");
    // The inner second row has one cell, which spans both inner columns.
    QTest::newRow("short inner row spans the rest")
        << QByteArray(R"({\rtf1\intbl\itap2 a\nestcell b\nestcell{\*\nesttableprops\nestrow})"
                      R"(\itap2 c\nestcell{\*\nesttableprops\nestrow}\pard\intbl\cell\row})")
        << QStringLiteral("[\u00b6[a|b/(1x2)c]\u00b6]");
    // The inner row's definition is not the outer row's.
    QTest::newRow("inner row definition")
        << QByteArray(R"({\rtf1\trowd\cellx5000\cellx9000\intbl\itap2 a\nestcell{\*\nesttableprops\trowd\cellx700)"
                      R"(\nestrow}\pard\intbl\cell z\cell\row})")
        << QStringLiteral("[\u00b6[a]\u00b6|z]");
    QTest::newRow("fallback text is not read") << QByteArray(R"({\rtf1\intbl\itap2 a\nestcell)") + props
                                                      + R"(\pard\intbl\cell\row\pard end})"
                                               << QStringLiteral("[\u00b6[a]\u00b6]");
}

void tst_RtfReader::cellsOnTheEdgesOfAllRows_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    // Does what the member row() does; defined locally here.
    const auto row = [](const char *name, const char *rtf, const char *expected) {
        QTest::newRow(name) << QByteArray(rtf) << QString::fromUtf8(expected);
    };
    // A wide cell spans the columns that the narrower cells of other rows make.
    row("a cell over two", R"({\rtf1\trowd\cellx2000\cellx6000\intbl A\cell B\cell\row)"
                           R"(\trowd\cellx2000\cellx4000\cellx6000\intbl C\cell D\cell E\cell\row})",
        "[A|(1x2)B/C|D|E]");
    // Edges 10 twips apart count as one edge, so there are still two columns.
    row("edges a few twips apart are one", R"({\rtf1\trowd\cellx2000\cellx6000\intbl A\cell B\cell\row)"
                                           R"(\trowd\cellx2010\cellx6020\intbl C\cell D\cell\row})",
        "[A|B/C|D]");
    // Edges at 1000, 2000, 3000 and 4000 make four columns. A and B span two each, and D, the last
    // of its row, spans from 1000 to the end.
    row("a row that ends early spans the rest", R"({\rtf1\trowd\cellx2000\cellx4000\intbl A\cell B\cell\row)"
                                                R"(\trowd\cellx1000\cellx3000\intbl C\cell D\cell\row})",
        "[(1x2)A|(1x2)B/C|(1x3)D]");
    // Cells narrower than the edges' tolerance: placed one after the other.
    row("cells thinner than the tolerance", R"({\rtf1\trowd\cellx1000\cellx1010\intbl A\cell B\cell\row)"
                                            R"(\trowd\cellx2000\intbl C\cell\row})",
        "[A|B/(1x2)C]");
    // Cells merged with the one above: the header of the file this comes
    // from, two header rows over three columns.
    row("merged down", R"({\rtf1\trowd\clvmgf\cellx1000\cellx3000\intbl A\cell B\cell\row)"
                       R"(\trowd\clvmrg\cellx1000\cellx2000\cellx3000\intbl\cell C\cell D\cell\row})",
        "[(2x1)A|(1x2)B/C|D]");
    // \clvmgf starts a vertical merge and each \clvmrg below extends it; A spans three rows.
    row("merged down over three rows", R"({\rtf1\trowd\clvmgf\cellx1000\cellx2000\intbl A\cell B\cell\row)"
                                       R"(\trowd\clvmrg\cellx1000\cellx2000\intbl\cell C\cell\row)"
                                       R"(\trowd\clvmrg\cellx1000\cellx2000\intbl\cell D\cell\row})",
        "[(3x1)A|B/C/D]");
    // Text in a merged cell would move into the cell above: it keeps its own.
    row("merged cell with text of its own", R"({\rtf1\trowd\clvmgf\cellx1000\cellx2000\intbl A\cell B\cell\row)"
                                            R"(\trowd\clvmrg\cellx1000\cellx2000\intbl x\cell C\cell\row})",
        "[A|B/x|C]");
    // The merged cell is narrower than A (1000 against 2000 twips), so it is not joined to A and
    // stays an empty cell.
    row("merged with a cell of another width", R"({\rtf1\trowd\clvmgf\cellx2000\intbl A\cell\row)"
                                               R"(\trowd\clvmrg\cellx1000\cellx2000\intbl\cell C\cell\row})",
        "[(1x2)A/|C]");
    // The second \trowd clears the \clvmrg before it, so the row's one cell is empty, not merged.
    row("trowd forgets a merge", R"({\rtf1\trowd\cellx1000\intbl A\cell\row\trowd\clvmrg\trowd\cellx1000)"
                                 R"(\intbl\cell\row})",
        "[A/]");
}

void tst_RtfReader::nestedTables()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(rtf, document));
    QCOMPARE(plinder::test::describeTables(document), expected);
}

// Tables nested past the bound: their cells are paragraphs of the deepest
// cell shown, none lost.
void tst_RtfReader::nestingDeeperThanTheBound()
{
    QTextDocument document;
    // Cells at \itap12 and \itap8 are past the bound: a, b and c all become paragraphs of the
    // deepest cell shown.
    QVERIFY(plinder::rtf::ReadRtf(R"({\rtf1\intbl\itap12 a\nestcell b\nestcell{\*\nesttableprops\nestrow})"
                                  R"(\pard\intbl\itap8 c\nestcell{\*\nesttableprops\nestrow}\pard\intbl\cell\row})",
                                  document));
    QCOMPARE(plinder::test::describeTables(document), QStringLiteral("[\u00b6[a\u00b6b\u00b6c\u00b6]\u00b6]"));
}

// Cells that step one table deeper each, over and over: the tables stay
// within the bound and every cell's text is there.
void tst_RtfReader::deepNestingStaysBounded()
{
    // Each repeat steps from depth 2 to 12, one \nestcell each, and then closes the outer cell and
    // row: 12 x per repeat.
    QByteArray stairs;
    for (int depth = 2; depth <= 12; ++depth)
        stairs += "\\pard\\intbl\\itap" + QByteArray::number(depth) + " x\\nestcell ";
    stairs += "\\pard\\intbl x\\cell\\row ";
    const int repeats = 2000;
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf("{\\rtf1 " + stairs.repeated(repeats) + "}", document));
    // 12 times 2000 x's: none is lost however deep the input goes.
    QCOMPARE(document.toPlainText().count(u'x'), 12 * repeats);
    // Tables go no deeper than ShownNesting, even after 2000 climbs.
    QCOMPARE(plinder::test::deepestTables(document), plinder::rtf::ShownNesting);
}

void tst_RtfReader::damagedInput_data()
{
    columns();
    // The text after the root's early close is still read.
    row("root closes early", R"({\rtf1 a\par}\pard b\par})", "a\nb");
    row("one brace too many", R"({\rtf1 a}})", "a");
    row("binary garbage after the end", "{\\rtf1 a}\x01\x02zz\xff", "a");
    row("bare text after the end", R"({\rtf1 a} tail)", "a");
    row("truncated in a group", R"({\rtf1 {\b abc)", "[b]abc");
    row("truncated in a control word", R"({\rtf1 ab\pa)", "ab");
    row("truncated in a hex escape", R"({\rtf1 ab\'e)", "ab");
    row("truncated after a backslash", "{\\rtf1 ab\\", "ab");
    // \bin asks for more bytes than remain, so the rest is taken as data and nothing after a
    // shows.
    row("truncated in bin data", R"({\rtf1 a\bin999999 xyz)", "a");
    // A negative \bin count reads no data.
    row("negative bin", R"({\rtf1 a\bin-5 b})", "ab");
    row("NUL after the end", QByteArray("{\\rtf1 a}\0", 10).constData(), "a");
    // Raw control bytes are dropped, but 0x7F is kept as a character.
    row("raw control bytes are not text", "{\\rtf1 a\x01\x02\x7f" "b}", "a\x7f" "b");
    row("raw tab is a tab", "{\\rtf1 a\tb}", "a\tb");
    // Whitespace before \rtf1 still reads as RTF.
    row("indented header", "{\n   \\rtf1 x}", "x");
    row("fragment without header", R"({\pard frag\par}{\pard two\par})", "frag\ntwo");
    // A long unknown control word is skipped whole, along with its delimiting space.
    row("long control word", "{\\rtf1 a\\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz b}", "ab");
    row("huge parameters", R"({\rtf1\fs999999999999\f-99999999999\cf99999999 x})", "x");
    // Colour indexes past the table set no colour.
    row("colour index outside the table", R"({\rtf1{\colortbl;}\cf7\highlight9 x})", "x");
    // Font entries that are not in groups still separate; the \tab after them is a tab.
    row("font table without groups", R"({\rtf1{\fonttbl\f0\fnil Mono;\f1\fnil Sans;}\f1 TO\tab FROM})", "TO\tFROM");
}

void tst_RtfReader::plainText_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    // CRLF, LF and CR each end a line.
    QTest::newRow("line ends") << QByteArray("a\r\nb\nc\rd") << QStringLiteral("a\nb\nc\nd");
    // Unlike a final \par, a final newline in plain text keeps an empty last line.
    QTest::newRow("trailing newline") << QByteArray("a\n") << QStringLiteral("a\n");
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9 \xe4\xb8\xad") << QString::fromUtf8("café 中");
    QTest::newRow("utf-8 with bom") << QByteArray("\xef\xbb\xbfx=1") << QStringLiteral("x=1");
    // With a byte-order mark the data reads as UTF-16, little- or big-endian.
    QTest::newRow("utf-16le bom") << QByteArray("\xff\xfe" "a\0\n\0\xe9\0", 8) << QString::fromUtf8("a\né");
    QTest::newRow("utf-16be bom") << QByteArray("\xfe\xff\0a\0\r\0\n\x4e\x2d", 10) << QString::fromUtf8("a\n中");
    // Bytes that are not valid UTF-8 decode as Windows-1252.
    QTest::newRow("not utf-8: windows-1252") << QByteArray("caf\xe9 \x80") << QString::fromUtf8("café €");
    // 0x81 and 0x8D, which 1252 leaves undefined, become the code points of the same value.
    QTest::newRow("every byte shows") << QByteArray("\x81\x8d") << QString::fromUtf8("\u0081\u008d");
    QTest::newRow("braces and backslashes") << QByteArray("{not rtf}\n\\par") << QStringLiteral("{not rtf}\n\\par");
    // A brace then a backslash alone is not read as RTF here, though the headerless fragment above
    // is.
    QTest::newRow("brace then backslash, not rtf") << QByteArray("{\\x y}") << QStringLiteral("{\\x y}");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("tabs kept") << QByteArray("k\tv") << QStringLiteral("k\tv");
}

void tst_RtfReader::plainText()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(data, document));
    QCOMPARE(document.toPlainText(), expected);
    // Plain text carries no formatting.
    QCOMPARE(describe(document), expected);
}

void tst_RtfReader::fontsSizesAndColours()
{
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(R"({\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}{\f1\fswiss Arial;}})"
                                  R"({\colortbl;\red255\green0\blue0;\red0\green128\blue0;}plain )"
                                  R"({\f1\fs44\cf1\highlight2 big}{\cb1 bg}{\cf1\cf0 auto})",
                                  document));
    QCOMPARE(document.toPlainText(), QStringLiteral("plain bigbgauto"));
    // A cursor reports the format of the character before it, hence position + 1.
    const auto formatAt = [&](int position) {
        QTextCursor c(&document);
        c.setPosition(position + 1);
        return c.charFormat();
    };
    const QTextCharFormat plain = formatAt(0);
    // Text in no chosen font takes the document's default, the \deff font.
    QVERIFY(!plain.hasProperty(QTextFormat::FontFamilies));
    // The \deff font becomes the document's default font rather than a run property.
    QCOMPARE(document.defaultFont().families().value(0), QStringLiteral("Times New Roman"));
    QVERIFY(!plain.hasProperty(QTextFormat::FontPointSize));
    QVERIFY(!plain.hasProperty(QTextFormat::ForegroundBrush));

    const QTextCharFormat big = formatAt(6);
    QCOMPARE(big.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    // \fs44 is half-points: 22 pt.
    QCOMPARE(big.fontPointSize(), 22.0);
    QCOMPARE(big.foreground().color(), QColor(255, 0, 0));
    // \highlight2 (green) is read as the background.
    QCOMPARE(big.background().color(), QColor(0, 128, 0));

    // "plain " is 0 to 5, "big" 6 to 8 and "bg" starts at 9, where \cb1 gave red.
    QCOMPARE(formatAt(9).background().color(), QColor(255, 0, 0));
    const QTextCharFormat autoColour = formatAt(11);
    // \cf0 is the automatic colour: the run gets no foreground at all.
    QVERIFY(!autoColour.hasProperty(QTextFormat::ForegroundBrush));
}

void tst_RtfReader::fontNamesDecodedByTheirCharset()
{
    QTextDocument document;
    // f0's name bytes decode by its charset 128, not by \ansicpg1252. In f1 the \panose and \falt
    // groups are not part of the name, which reads as "Courier New".
    QVERIFY(plinder::rtf::ReadRtf(R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset128 \'82\'6c\'82\'72 Mincho;})"
                                  R"({\f1{\*\panose 0102}Courier{\*\falt Mono} New;}}\f0 a\f1 b})",
                                  document));
    QTextCursor c(&document);
    c.setPosition(1);
    QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0), QString::fromUtf8("ＭＳ Mincho"));
    c.setPosition(2);
    QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
}

namespace {

// Table entry i in the generated tables below.
QString familyNumber(int i)
{
    return QStringLiteral("Family%1").arg(i);
}
QColor colourNumber(int i)
{
    // The index is split into bytes: red is the lowest, then green, then blue. 69999 is 0x01116F,
    // so red 111, green 17, blue 1; each index below 2^24 gets its own colour.
    return QColor(i & 0xFF, (i >> 8) & 0xFF, (i >> 16) & 0xFF);
}

// A document whose font table holds fonts 0..count-1 and whose colour table
// holds colours 1..count, followed by `body`.
QByteArray withLongTables(int count, const QByteArray &body)
{
    // Font entry i is named familyNumber(i).
    QByteArray rtf("{\\rtf1\\ansi\\deff0{\\fonttbl");
    for (int i = 0; i < count; ++i)
        rtf += "{\\f" + QByteArray::number(i) + ' ' + familyNumber(i).toLatin1() + ";}";
    // The colour table starts with an empty entry, so colour index i is colourNumber(i).
    rtf += "}{\\colortbl;";
    for (int i = 1; i <= count; ++i) {
        const QColor c = colourNumber(i);
        rtf += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
            + QByteArray::number(c.blue()) + ';';
    }
    return rtf + "}" + body + "}";
}

} // namespace

void tst_RtfReader::longTablesKeepWholeIndexes_data()
{
    // Table sizes past what 13 or 16 bits hold, as long tables of real
    // documents reach; an index past the table's end keeps the fallback.
    QTest::addColumn<QByteArray>("control");
    QTest::addColumn<QString>("family");
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    // An invalid QColor stands for no brush property at all.
    const QColor none;
    QTest::newRow("font 69999") << QByteArray("\\f69999") << familyNumber(69999) << none << none;
    QTest::newRow("foreground 69999") << QByteArray("\\cf69999") << QString() << colourNumber(69999) << none;
    QTest::newRow("cb 9000") << QByteArray("\\cb9000") << QString() << none << colourNumber(9000);
    QTest::newRow("highlight 8193") << QByteArray("\\highlight8193") << QString() << none << colourNumber(8193);
    QTest::newRow("font past the table") << QByteArray("\\f70000") << QString() << none << none;
    // 4294967297 is 2^32 + 1; cut to 32 bits it would be 1, a valid index, yet it must set
    // nothing.
    QTest::newRow("colours past the table") << QByteArray("\\cf70001\\highlight4294967297") << QString() << none
                                            << none;
}

void tst_RtfReader::longTablesKeepWholeIndexes()
{
    QFETCH(QByteArray, control);
    QFETCH(QString, family);
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QTextDocument document;
    // 70000 fonts and 70000 colours, more than 16 bits can index.
    QVERIFY(plinder::rtf::ReadRtf(withLongTables(70000, control + " x"), document));
    QCOMPARE(document.toPlainText(), QStringLiteral("x"));
    QTextCursor c(&document);
    c.setPosition(1);
    const QTextCharFormat f = c.charFormat();
    QCOMPARE(f.fontFamilies().toStringList().value(0), family);
    // A missing brush maps to an invalid colour, to compare with the row's none.
    QCOMPARE(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : QColor(), foreground);
    QCOMPARE(f.hasProperty(QTextFormat::BackgroundBrush) ? f.background().color() : QColor(), background);
}

void tst_RtfReader::deepNestingLoads()
{
    // Far deeper than any call stack would survive.
    const int depth = 100000;
    QByteArray rtf("{\\rtf1 a");
    // 100000 groups open and close around \b deep; the bold ends with the groups.
    rtf += QByteArray(depth, '{') + "\\b deep" + QByteArray(depth, '}') + "b}";
    QCOMPARE(readAndDescribe(rtf), QStringLiteral("a[b]deep[]b"));

    // Unclosed groups, too, and groups deeper than the reader keeps apart.
    QByteArray open("{\\rtf1 x");
    // 1.5 million groups never closed: the text is read as far as it goes.
    open += QByteArray(1500000, '{') + "y";
    QCOMPARE(readAndDescribe(open), QStringLiteral("xy"));
}

void tst_RtfReader::hostileInputStaysLinear_data()
{
    // Inputs that make naive readers quadratic or recursive; each reads to
    // one character repeated, and the sizes keep any blow-up visible.
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QChar>("character");
    QTest::addColumn<int>("count");
    // 2,000,000 backslashes are 1,000,000 escaped backslashes.
    QTest::newRow("escaped backslashes") << "{\\rtf1 " + QByteArray(2000000, '\\') << QChar(u'\\') << 1000000;
    // The first } closes the root and the rest are ignored: no text.
    QTest::newRow("closing braces") << "{\\rtf1 " + QByteArray(2000000, '}') << QChar() << 0;
    QTest::newRow("lone surrogates") << "{\\rtf1 " + QByteArray("\\u-10179 ").repeated(200000) << QChar(0xFFFD)
                                     << 200000;
    QTest::newRow("long skip counts") << "{\\rtf1\\uc255 " + QByteArray("\\u233 ").repeated(200000)
                                      << QChar(0xE9) << 200000;
    QTest::newRow("nested unknown destinations") << "{\\rtf1 " + QByteArray("{\\*\\x ").repeated(200000) << QChar()
                                                 << 0;
    // 300000 lead bytes pair up under page 932 into 150000 characters.
    QTest::newRow("double-byte pairs") << "{\\rtf1\\ansicpg932 " + QByteArray("\\'82").repeated(300000)
                                       << QChar(0xFF42) << 150000;
    // 200000 \par make 200000 paragraphs, since the last adds no empty one, joined by 199999
    // newlines.
    QTest::newRow("paragraphs") << "{\\rtf1 " + QByteArray("\\par ").repeated(200000) << QChar(u'\n') << 199999;
    // Each field's result finds the link it is in.
    QTest::newRow("fields nested in results")
        << "{\\rtf1 " + QByteArray("{\\field{\\*\\fldinst PAGE}{\\fldrslt x").repeated(50000) << QChar(u'x') << 50000;
    QTest::newRow("section formatting repeated") << "{\\rtf1 " + QByteArray("\\sectd\\headery1 ").repeated(200000) + "a}"
                                                 << QChar(u'a') << 1;
    // A table of one row: the cells past the 63rd join the last one, one
    // paragraph each, between the paragraphs before and after the table.
    QTest::newRow("cells of one row") << "{\\rtf1 " + QByteArray("\\intbl\\cell ").repeated(200000) + "\\row}"
                                      << QChar(u'\n') << 200001;
}

void tst_RtfReader::hostileInputStaysLinear()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QChar, character);
    QFETCH(int, count);
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(rtf, document));
    const QString text = document.toPlainText();
    // Checks the length first, then that every character is the expected one.
    QCOMPARE(text.size(), count);
    QCOMPARE(text, QString(count, character));
}

void tst_RtfReader::replacesContentWithoutUndo()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("old"));
    QVERIFY(plinder::rtf::ReadRtf(R"({\rtf1 new})", document));
    QCOMPARE(document.toPlainText(), QStringLiteral("new"));
    // The read replaces the old text and leaves nothing to undo.
    QVERIFY(!document.isUndoAvailable());
}

void tst_RtfReader::fragmentKeepsFinalParagraphMark()
{
    QTextDocument document;
    // A fragment keeps its final \par as a trailing empty paragraph, unlike ReadRtf; without the
    // \par there is none.
    QVERIFY(plinder::rtf::ReadRtfFragment(R"({\rtf1 a\par})", document));
    QCOMPARE(describe(document), QStringLiteral("a\n"));
    QVERIFY(plinder::rtf::ReadRtfFragment(R"({\rtf1 a})", document));
    QCOMPARE(describe(document), QStringLiteral("a"));
}

void tst_RtfReader::tooLargeFailsCleanly()
{
    // A view of more than the limit: the reader must refuse it before
    // touching the bytes (they are never read).
    static const char byte = '{';
    // One real byte but a size past MaxInputSize, so the size must be checked before any byte is
    // read.
    const QByteArrayView huge(&byte, plinder::rtf::MaxInputSize + 1);
    QTextDocument document;
    document.setPlainText(QStringLiteral("kept"));
    QString error;
    QVERIFY(!plinder::rtf::ReadRtf(huge, document, &error));
    QCOMPARE(error, QStringLiteral("file too large"));
    // A refused input leaves the document as it was.
    QCOMPARE(document.toPlainText(), QStringLiteral("kept"));
}

void tst_RtfReader::textLimitIsWhatIsBuilt_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("one run") << QByteArray(R"({\rtf1 abcdefgh})");
    QTest::newRow("runs and paragraphs") << QByteArray(R"({\rtf1 ab{\b cd}\par\par e\line f})");
    QTest::newRow("table cells") << QByteArray(R"({\rtf1\intbl a\cell\cell b\par c\cell\row d})");
    QTest::newRow("escapes") << QByteArray(R"({\rtf1 \u20013?\u20014?\'e9\tab\{})");
    QTest::newRow("markup far longer than its text") << QByteArray(R"({\rtf1{\fonttbl{\f0 Arial;}}{\*\x )")
                                                            + QByteArray(5000, 'x') + "}\\f0\\fs30 a}";
    QTest::newRow("plain text") << QByteArray("ab\ncd\n\nef");
}

void tst_RtfReader::textLimitIsWhatIsBuilt()
{
    // The limit is on the text built, whatever the size of the input: a
    // limit of exactly the text's length reads, one less is refused.
    QFETCH(QByteArray, input);
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(input, document));
    const QString text = document.toPlainText();
    // The fourth argument bounds the characters built. At exactly the text's length the read
    // succeeds.
    QVERIFY(plinder::rtf::ReadRtf(input, document, nullptr, text.size()));
    QCOMPARE(document.toPlainText(), text);
    QString error;
    QVERIFY(!plinder::rtf::ReadRtf(input, document, &error, text.size() - 1));
    QCOMPARE(error, QStringLiteral("file too large"));
    // A refusal on the text bound leaves the document empty, unlike the input-size refusal, which
    // leaves it untouched.
    QVERIFY(document.isEmpty());
}

void tst_RtfReader::paragraphsAndCellsAreBounded_data()
{
    // Each paragraph and cell costs memory whatever its text: an input is
    // refused when it would make more than the bound, before it is built.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("refusedAt"); // a bound that refuses the input
    QTest::addColumn<int>("readsAt");   // one that reads it
    // 1000 \par: a bound of 900 refuses them and 1000 reads them.
    QTest::newRow("empty paragraphs") << "{\\rtf1 " + QByteArray("\\par ").repeated(1000) + "}" << 900 << 1000;
    // 1000 lines ending in newlines make 1001 paragraphs, the last empty, so the bound must be
    // 1001.
    QTest::newRow("plain text lines") << QByteArray("a\n").repeated(1000) << 1000 << 1001;
    // Each repeat holds one CRLF and one CR, 1000 line ends in all, again 1001 paragraphs.
    QTest::newRow("plain text CR LF and CR") << QByteArray("a\r\nb\r").repeated(500) << 1000 << 1001;
    // A table's cells are gathered, then placed: twice.
    QTest::newRow("table cells") << "{\\rtf1\\trowd\\cellx500\\cellx1000 "
            + QByteArray("\\intbl a\\cell b\\cell\\row ").repeated(300) + "}" << 1000 << 1300;
    // A row of one cell in a table of more columns still makes each column.
    QByteArray wide = "{\\rtf1\\trowd";
    for (int edge = 1; edge <= 60; ++edge)
        wide += "\\cellx" + QByteArray::number(edge * 100);
    // The first row defines 60 columns; the short rows after it still make a cell for each of
    // them.
    wide += "\\intbl " + QByteArray("x\\cell ").repeated(60) + "\\row ";
    QTest::newRow("short rows of a wide table")
        << wide + QByteArray("\\trowd\\cellx100\\intbl x\\cell\\row ").repeated(20) + "}" << 1200 << 1500;
    QTest::newRow("tables in cells") << "{\\rtf1 " + QByteArray("\\intbl\\itap2 a\\nestcell{\\*\\nesttableprops"
            "\\trowd\\cellx500\\nestrow}\\cell\\row ").repeated(200) + "}" << 800 << 1500;
}

void tst_RtfReader::paragraphsAndCellsAreBounded()
{
    QFETCH(QByteArray, input);
    QFETCH(int, refusedAt);
    QFETCH(int, readsAt);
    QTextDocument document;
    // The text bound stays at its maximum so that only the fifth argument, the paragraph and cell
    // bound, varies.
    const auto limit = plinder::rtf::MaxTextLength;
    QVERIFY(plinder::rtf::ReadRtf(input, document, nullptr, limit, readsAt));
    const QString text = describe(document);
    QString error;
    QVERIFY(!plinder::rtf::ReadRtf(input, document, &error, limit, refusedAt));
    QCOMPARE(error, QStringLiteral("too many paragraphs and table cells"));
    QVERIFY(document.isEmpty());
    // A refused read in between leaves nothing behind: the next read describes exactly as the
    // first.
    QVERIFY(plinder::rtf::ReadRtf(input, document, nullptr, limit, readsAt));
    QCOMPARE(describe(document), text);
}

void tst_RtfReader::formatsDifferingInListsHashApart_data()
{
    // Qt hashes byte arrays and string lists in formats all alike: formats
    // that differ only in them must differ in an int too, or each new one
    // is compared with all the others. Each input has two that differ only
    // there, and one the same as the first.
    QTest::addColumn<QByteArray>("rtf");
    QTest::newRow("bookmarks") << QByteArray(
        R"({\rtf1{\*\bkmkstart one}a{\*\bkmkstart two}b{\*\bkmkstart one}})");
    QTest::newRow("notes") << QByteArray(R"({\rtf1 a{\footnote one}b{\footnote two}c{\footnote one}})");
    QTest::newRow("field instructions") << QByteArray(
        R"({\rtf1{\field{\*\fldinst PAGE}{\fldrslt 1}}{\field{\*\fldinst NUMPAGES}{\fldrslt 2}})"
        R"({\field{\*\fldinst PAGE}{\fldrslt 3}}})");
    QTest::newRow("font families") << QByteArray(
        R"({\rtf1{\fonttbl{\f0 Arial;}{\f1 Courier New;}{\f2 Arial;}}\f0 a\f1 b\f2 c})");
}

void tst_RtfReader::formatsDifferingInListsHashApart()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(rtf, document));
    // Collects the four properties that hold byte arrays or string lists: kept RTF, the field
    // instruction, the font families and the anchor name.
    const auto listed = [](const QTextFormat &f) {
        QVariantList values;
        for (const int p : {int(plinder::rtf::KeptRtf), int(plinder::rtf::FieldInstruction),
                            int(QTextFormat::FontFamilies), int(QTextFormat::AnchorName)})
            values.append(f.property(p));
        return values;
    };
    QList<QTextCharFormat> formats;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            const QVariantList values = listed(f);
            // Only fragments carrying any of those properties are compared.
            if (std::any_of(values.begin(), values.end(), [](const QVariant &v) { return v.isValid(); }))
                formats.append(f);
        }
    }
    // Each input has exactly three such runs: two that differ only in the list values, and a third
    // like the first.
    QCOMPARE(formats.size(), 3);
    const auto digest = [](const QTextFormat &f) { return f.property(plinder::rtf::ContentDigest); };
    QVERIFY(digest(formats[0]).isValid());
    QVERIFY(listed(formats[0]) != listed(formats[1]));
    // Runs that differ only in the list values must also differ in ContentDigest, while equal runs
    // (next lines) share it.
    QVERIFY(digest(formats[0]) != digest(formats[1]));
    QCOMPARE(listed(formats[0]), listed(formats[2]));
    QCOMPARE(digest(formats[0]), digest(formats[2]));
}

QTEST_MAIN(tst_RtfReader)
#include "tst_RtfReader.moc"
