// The RTF writer: what it writes, and that the reader gets the document back.
#include "DocumentText.h"

#include "rtf/RtfKept.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QGuiApplication>
#include <QRect>
#include <QRegularExpression>

#include <algorithm>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextList>
#include <QTextTable>

using plinder::test::describe;
using plinder::test::describeFull;

namespace {

QTextCharFormat fmt(bool b, bool i = false, bool u = false)
{
    QTextCharFormat f;
    f.setFontWeight(b ? QFont::Bold : QFont::Normal);
    f.setFontItalic(i);
    f.setFontUnderline(u);
    return f;
}

// A document of one paragraph holding `text` in the default format.
void setText(QTextDocument &document, const QString &text)
{
    document.clear();
    QTextCursor(&document).insertText(text);
}

QByteArray write(const QString &text)
{
    QTextDocument document;
    setText(document, text);
    return plinder::rtf::WriteRtf(document);
}

// The document as the reader gets it back from the writer's output.
QString roundTrip(const QTextDocument &document)
{
    QTextDocument back;
    if (!plinder::rtf::ReadRtf(plinder::rtf::WriteRtf(document), back))
        return QStringLiteral("<failed>");
    return describeFull(back);
}

} // namespace

class tst_RtfWriter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void header();
    void output_data();
    void output();
    void sevenBitAndShortLines();
    void attributesTurnedOffExplicitly();
    void deterministic();
    void roundTripOfReadDocuments_data();
    void roundTripOfReadDocuments();
    void roundTripOfEveryCharacterKind();
    void roundTripOfBuiltFormatting();
    void roundTripKeepsOddCharacters_data();
    void roundTripKeepsOddCharacters();
    void objectsAreNotWritten();
    void keptGroupsWrittenWhereTheyStood_data();
    void keptGroupsWrittenWhereTheyStood();
    void linksMadeInTheEditorAreWritten();
    void fieldsInALinkStayInTheLink_data();
    void fieldsInALinkStayInTheLink();
    void listsAreWrittenAndReadBack_data();
    void listsAreWrittenAndReadBack();
    void listStylesMadeInTheEditorComeBack_data();
    void listStylesMadeInTheEditorComeBack();
    void rangeWritesOnlyTheRange();
    void rangeEndsInsideLongRun();
    void rangeEndingOnAControlWordLeavesTheHeadAlone();
    void tablesLongerThanUsual();
    void tablesWrittenAndReadBack_data();
    void tablesWrittenAndReadBack();
    void rangeStartsInsideTable();
    void nestedTablesComeBack_data();
    void nestedTablesComeBack();
    void nestedTableMadeInTheEditor();
    void verticallyMergedCellsKeepTheirPlace();
    void cellsOfDifferentEdgesComeBack();
    void edgesNeedingTooManyMergesKeepEveryCell();
    void rowsOfOnlyMergedCellsAreWritten_data();
    void rowsOfOnlyMergedCellsAreWritten();
    void longColourTablesKeepTheirColours();
};

void tst_RtfWriter::initTestCase()
{
    // Documents made here show their text in RTF's own default size, as
    // read files do: text with no size of its own is then written with none.
    QFont font = QGuiApplication::font();
    font.setPointSizeF(12);
    QGuiApplication::setFont(font);
}

void tst_RtfWriter::header()
{
    const QByteArray rtf = write(QStringLiteral("x"));
    QVERIFY2(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0"), rtf.constData());
    QVERIFY(rtf.contains("{\\fonttbl{\\f0"));
    QVERIFY(rtf.contains("{\\colortbl;"));
    QVERIFY(rtf.trimmed().endsWith('}'));
    // Braces balance, so peers see one complete document.
    int depth = 0;
    for (qsizetype i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        QVERIFY(depth >= 0);
    }
    QCOMPARE(depth, 0);
}

void tst_RtfWriter::output_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("specials escaped") << QStringLiteral("a\\b{c}") << QByteArray("a\\\\b\\{c\\}");
    QTest::newRow("windows-1252 as hex") << QString::fromUtf8("é€") << QByteArray("\\'e9\\'80");
    QTest::newRow("other as u with fallback") << QString::fromUtf8("中") << QByteArray("\\u20013?");
    QTest::newRow("u is signed 16-bit") << QString(QChar(0xF700)) << QByteArray("\\u-2304?");
    QTest::newRow("beyond the BMP as a pair") << QString::fromUtf8("💩") << QByteArray("\\u-10179?\\u-9047?");
    QTest::newRow("line break") << QStringLiteral("a\u2028b") << QByteArray("a\\line b");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QByteArray("a\\tab b");
    QTest::newRow("nbsp and hyphens") << QStringLiteral("a\u00A0b\u00ADc\u2011d") << QByteArray("a\\~b\\-c\\_d");
    QTest::newRow("control characters") << (QStringLiteral("a") + QChar(0x0C) + u'b') << QByteArray("a\\'0cb");
}

void tst_RtfWriter::output()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    const QByteArray rtf = write(text);
    QVERIFY2(rtf.contains(expected), rtf.constData());
    // And back.
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(rtf, back));
    QCOMPARE(describe(back), text);
}

void tst_RtfWriter::sevenBitAndShortLines()
{
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QString::fromUtf8(i % 3 ? "word " : "wörd中 ") + QString(QChar(0x20 + i % 90));
    text += QString(5000, QChar(u'x')); // no space to break at
    const QByteArray rtf = write(text);
    QVERIFY2(std::all_of(rtf.cbegin(), rtf.cend(), [](char c) { return (unsigned char)c < 0x80; }),
             "output is 7-bit");
    for (const QByteArray &line : rtf.split('\n'))
        QVERIFY2(line.size() <= 140, line.constData());
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(rtf, back));
    QCOMPARE(describe(back), text);
}

void tst_RtfWriter::attributesTurnedOffExplicitly()
{
    QTextDocument document;
    QTextCursor c(&document);
    c.insertText(QStringLiteral("b"), fmt(true));
    c.insertText(QStringLiteral("i"), fmt(false, true));
    c.insertText(QStringLiteral("u"), fmt(false, false, true));
    c.insertText(QStringLiteral("n"), fmt(false));
    const QByteArray rtf = plinder::rtf::WriteRtf(document);
    QVERIFY2(rtf.contains("\\b b\\b0\\i i\\i0\\ul u\\ulnone n"), rtf.constData());
}

void tst_RtfWriter::deterministic()
{
    const auto build = [](QTextDocument &d) {
        QTextCursor c(&d);
        QTextCharFormat red = fmt(true);
        red.setForeground(QColor(200, 0, 0));
        red.setFontFamilies({QStringLiteral("Serif X")});
        c.insertText(QStringLiteral("one "), red);
        c.insertText(QStringLiteral("two"), fmt(false));
        QTextBlockFormat centre;
        centre.setAlignment(Qt::AlignHCenter);
        c.insertBlock(centre);
        c.insertText(QStringLiteral("three"), red);
    };
    QTextDocument a;
    QTextDocument b;
    build(a);
    build(b);
    const QByteArray first = plinder::rtf::WriteRtf(a);
    QCOMPARE(plinder::rtf::WriteRtf(a), first);
    QCOMPARE(plinder::rtf::WriteRtf(b), first);
}

void tst_RtfWriter::roundTripOfReadDocuments_data()
{
    QTest::addColumn<QByteArray>("rtf");
    const char *const cases[] = {
        R"({\rtf1 one\par two\par})",
        R"({\rtf1 one\par two})",
        R"({\rtf1\par\par a\par\par})",
        R"({\rtf1})",
        R"({\rtf1\qc c\par\pard\qr r\par\pard\qj j\par\pard l\par\qc})",
        R"({\rtf1 a{\b b{\i c}{\ul d}}{\i\ul e}\b\i\ul f})",
        R"({\rtf1{\fonttbl{\f0 Times;}{\f1 Arial;}{\f2 Courier New;}}\f1\fs40 big\f2\fs17 small\plain plain})",
        R"({\rtf1\fs1 half a point\fs3 one and a half\fs2 one})",
        R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf1 red\cf2\highlight1 blue\cf0 auto\highlight0 x})",
        R"({\rtf1\ansicpg1251 \'c0\u20013?\u-10179?\u-9047?\~\_\-\tab\line\{\}\\})",
        R"({\rtf1\intbl A\cell B\cell\row\qc\b centred bold\par})",
        // Tables and code pages set again inside a group kept whole were read
        // where they stood; the copy must not set them again.
        R"({\rtf1\ansi\deff0{\fonttbl{\f0 Times;}}{\field{\fonttbl{\f0\fcharset128 Mincho;}}}\'93\'fa)"
        R"({\fonttbl{\f0 Times;}}\'93\'fa})",
        R"({\rtf1\ansi{\colortbl;\red255\green0\blue0;}{\field{\colortbl;\red0\green0\blue255;}}\cf1 x)"
        R"({\colortbl;\red255\green0\blue0;}\cf1 y})",
        // A document-wide group named after hidden text of its own: that
        // text stays hidden where it stood, not at the head of the copy.
        R"({\rtf1 a{\v{hidden\generator b}}c\par})",
        // A symbol font's name written after a run in that font: still its
        // name, so the symbols read back as symbols.
        R"({\rtf1{\fonttbl{\f2 Wingdings;}}a\f2\'e8\par})",
        R"({\rtf1{\fonttbl{\f2\fcharset1 Wingdings;}}\f2\'e8\ansicpg932\par})",
        // Text in an unknown font reads in the code page; the copy writes it
        // in the default font, a symbol font, where its bytes would draw symbols.
        R"({\rtf{\fonttbl\f0 Symbol;}\f4\'b3\'e0\par})",
        // A field whose result is only a paragraph mark shows the mark; kept
        // whole as well, the copy would end that paragraph twice.
        R"({\rtf{\field\fldrslt\par})",
        R"({\rtf1 a{\field{\*\fldinst PAGE}{\fldrslt\par}}b\par})",
        "{\\itap2\\cell\\\n\\\r\\row",
    };
    for (const char *c : cases)
        QTest::newRow(c) << QByteArray(c);
}

void tst_RtfWriter::roundTripOfReadDocuments()
{
    QFETCH(QByteArray, rtf);
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(rtf, document));
    QCOMPARE(roundTrip(document), describeFull(document));
}

void tst_RtfWriter::roundTripOfEveryCharacterKind()
{
    // A sample from every plane and block that matters, control characters
    // included: the text must come back exactly.
    QString text;
    for (char32_t c = 1; c < 0x3000; c += (c < 0x300 ? 1 : 7)) {
        if (c == u'\r' || c == u'\n')
            continue;
        text += QString::fromUcs4(&c, 1);
    }
    for (char32_t c : {0xFFFDu, 0xFEFFu, 0xE000u, 0xF8FFu, 0x10000u, 0x1F4A9u, 0x10FFFDu}) {
        text += QString::fromUcs4(&c, 1);
    }
    QTextDocument document;
    setText(document, text);
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(plinder::rtf::WriteRtf(document), back));
    QCOMPARE(back.toPlainText(), document.toPlainText());
}

void tst_RtfWriter::roundTripOfBuiltFormatting()
{
    // Formats as the editor makes them: Qt's own alignment flags, fonts
    // with spaces and non-ASCII names, sizes in half points, colours.
    QTextDocument document;
    QTextCursor c(&document);
    QTextCharFormat f = fmt(true, true, true);
    f.setFontFamilies({QString::fromUtf8("ＭＳ ゴシック")});
    f.setFontPointSize(10.5);
    f.setForeground(QColor(1, 2, 3));
    f.setBackground(QColor(250, 251, 252));
    c.insertText(QStringLiteral("all"), f);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    c.insertBlock(right);
    c.insertText(QStringLiteral("plain"), QTextCharFormat());
    QTextBlockFormat justify;
    justify.setAlignment(Qt::AlignJustify);
    c.insertBlock(justify);
    c.insertBlock(QTextBlockFormat()); // empty last paragraph
    QCOMPARE(roundTrip(document), describeFull(document));
}

void tst_RtfWriter::roundTripKeepsOddCharacters_data()
{
    // Characters that once vanished or changed on save: the loaded text is
    // what the user sees, and a save must keep it.
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("text");
    const QChar nul(0);
    const QChar fffc(QChar::ObjectReplacementCharacter);
    const QChar fffd(QChar::ReplacementCharacter);
    QTest::newRow("NUL in plain text") << QByteArray("a\0b\0", 4) << QString(u'a') + nul + u'b' + nul;
    QTest::newRow("NUL from \\'00") << QByteArray(R"({\rtf1 a\'00b})") << QString(u'a') + nul + u'b';
    QTest::newRow("NUL from \\u0") << QByteArray(R"({\rtf1 a\u0?b})") << QString(u'a') + nul + u'b';
    QTest::newRow("U+FFFC from \\u-4") << QByteArray(R"({\rtf1 a\u-4?b\u-4?})") << QString(u'a') + fffc + u'b' + fffc;
    QTest::newRow("U+FFFC in plain text") << QByteArray("a\xEF\xBF\xBC") << QString(u'a') + fffc;
    QTest::newRow("UTF-16LE lone high surrogate")
        << QByteArray("\xFF\xFE" "a\0" "\x00\xD8" "b\0", 8) << QString(u'a') + fffd + u'b';
    QTest::newRow("UTF-16LE lone low surrogate last")
        << QByteArray("\xFF\xFE" "a\0" "\x00\xDC", 6) << QString(u'a') + fffd;
    QTest::newRow("UTF-16BE reversed pair")
        << QByteArray("\xFE\xFF" "\xDC\x00" "\xD8\x00", 6) << QString(fffd) + fffd;
    QTest::newRow("UTF-16LE pair kept")
        << QByteArray("\xFF\xFE" "\x3D\xD8" "\xA9\xDC", 6) << QString::fromUtf8("\xF0\x9F\x92\xA9");
}

void tst_RtfWriter::roundTripKeepsOddCharacters()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, text);
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(input, document));
    QCOMPARE(document.toPlainText(), text);
    QCOMPARE(roundTrip(document), describeFull(document));
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(plinder::rtf::WriteRtf(document), back));
    QCOMPARE(back.toPlainText(), text);
}

void tst_RtfWriter::objectsAreNotWritten()
{
    // An image's U+FFFC is the object, not text; a U+FFFC of the text beside
    // it is kept.
    QTextDocument document;
    QTextCursor c(&document);
    c.insertText(QStringLiteral("a"));
    QTextImageFormat image;
    image.setName(QStringLiteral("picture.png"));
    c.insertImage(image);
    c.insertText(QString(QChar(QChar::ObjectReplacementCharacter)) + u'b', QTextCharFormat());
    const QByteArray rtf = plinder::rtf::WriteRtf(document);
    QCOMPARE(rtf.count("\\u-4?"), 1);
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(rtf, back));
    QCOMPARE(back.toPlainText(), QStringLiteral("a\uFFFCb"));
}

void tst_RtfWriter::keptGroupsWrittenWhereTheyStood_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QByteArray>("written"); // must appear in the output as it is
    const auto row = [](const char *name, const char *rtf, const char *written) {
        QTest::newRow(name) << QByteArray(rtf) << QByteArray(written);
    };
    row("header", R"({\rtf1{\header \pard H\par}a\par})", R"({\header \pard H\par}a)");
    row("footnote with its mark", R"({\rtf1 a{\super\chftn}{\footnote \pard N}b\par})",
        R"(\super\chftn \nosupersub{\footnote \pard N}b)");
    row("comment", R"({\rtf1 a{\*\atnid X}{\*\atnauthor Y}\chatn{\*\annotation C}\par})",
        R"({\*\atnid X}{\*\atnauthor Y}\chatn {\*\annotation C})");
    row("bookmark", R"({\rtf1 a{\*\bkmkstart m}b{\*\bkmkend m}\par})", R"(a{\*\bkmkstart m}b{\*\bkmkend m})");
    row("unknown starred group", R"({\rtf1 a{\*\foo bar}\par})", R"(a{\*\foo bar})");
    row("8-bit bytes as escapes", "{\\rtf1 a{\\header \xe9}\\par}", R"({\header \'e9})");
    row("binary data as hex", "{\\rtf1 {\\pict\\wmetafile8 {\\bin2 \x01\xff}}\\par}", R"({\pict\wmetafile8 01ff})");
    // Hex digits joined to the word before would become its parameter.
    row("binary data right after a word", "{\\rtf1 {\\pict\\wmetafile8\\bin2 \x89\xff}\\par}", R"({\pict\wmetafile8 89ff})");
    row("binary data right after a parameter", "{\\rtf1 {\\pict\\picscalex50\\bin2 \x01\xff}\\par}",
        R"({\pict\picscalex50 01ff})");
    row("hidden text", R"({\rtf1 a{\v hid\{den}b\par})", R"(a{\v hid\{den}b)");
    row("document groups", R"({\rtf1{\stylesheet{\s1 H;}}{\info{\title T}}a\par})", R"({\stylesheet{\s1 H;}}{\info{\title T}})");
    row("field without result", R"({\rtf1 a{\field{\*\fldinst PAGE}}b\par})", R"(a{\field{\*\fldinst PAGE}}b)");
    row("hyperlink", R"({\rtf1 a{\field{\*\fldinst HYPERLINK "http://x.org/"}{\fldrslt link}}b\par})",
        R"({\field{\*\fldinst HYPERLINK "http://x.org/"}{\fldrslt link}}b)");
    row("symbol font characters go as its bytes", R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}}\f1 a\'b7\par})",
        R"(\f1 a\'b7)");
    // A code page or font table dropped between two words: the words stay
    // apart and do not join into another one.
    row("words around a dropped code page", R"({\rtf1 a{\*\ht\ansi0mltag}\par})", R"({\*\ht mltag})");
    row("words around a dropped font table", R"({\rtf1 a{\*\foo{\fonttbl{\f0 T;}}bar}\par})", R"({\*\foo bar})");
    row("font numbers kept", R"({\rtf1{\fonttbl{\f5\fcharset2 Symbol;}}{\header\f5 x}a\par})", R"({\f5\fnil\fcharset2 Symbol;})");
    // Far more than the room made for the text: the output grows around it.
    const QByteArray big = "{\\*\\foo " + QByteArray("0123456789abcdef").repeated(20000) + "}";
    QTest::newRow("group larger than the text's room") << "{\\rtf1 a" + big + "b\\par}" << "a" + big;
    // Section formatting: headers and footers need it (\headerf shows only
    // with \titlepg).
    row("section formatting after \\sectd",
        R"({\rtf1\sectd\ltrsect\linex0\headery567\footery1304\colsx708\endnhere\titlepg\pgnstarts3)"
        R"({\footerf \pard F\par}a\par})",
        "\\sectd\\linex0\\headery567\\footery1304\\colsx708\\endnhere\\titlepg\\pgnstarts3\n");
    row("a word given again counts once, as given last", R"({\rtf1\sectd\headery100\titlepg\headery200 a\par})",
        "\\sectd\\headery200\\titlepg\n");
    row("\\sectd after fields resets nothing",
        R"({\rtf1\sectd\titlepg a{\field{\*\fldinst PAGE}{\fldrslt 1}}\sectd\linex0 b\par})",
        "\\sectd\\titlepg\\linex0\n");
    row("the first section's only", R"({\rtf1\sectd\pgnstarts3 a\sect\sectd\pgnstarts9\titlepg b\par})",
        "\\sectd\\pgnstarts3\n");
    row("not from kept groups", R"({\rtf1\sectd\linex0{\header\sectd\titlepg H}a\par})", "\\sectd\\linex0\n");
}

void tst_RtfWriter::keptGroupsWrittenWhereTheyStood()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QByteArray, written);
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(rtf, document));
    const QByteArray out = plinder::rtf::WriteRtf(document);
    QVERIFY2(out.contains(written), out.constData());
    // Read again, the same groups are there.
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(out, back));
    QCOMPARE(describe(back), describe(document));
}

void tst_RtfWriter::linksMadeInTheEditorAreWritten()
{
    QTextDocument document;
    QTextCursor c(&document);
    c.insertText(QStringLiteral("see "));
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org/a b\\c"));
    c.insertText(QStringLiteral("here"), link);
    link.setAnchorHref(QStringLiteral("#mark"));
    c.insertText(QStringLiteral("there"), link);
    const QByteArray rtf = plinder::rtf::WriteRtf(document);
    const QByteArray web = R"({\field{\*\fldinst HYPERLINK "https://example.org/a%20b%5Cc"}{\fldrslt here}})";
    const QByteArray mark = R"({\field{\*\fldinst HYPERLINK \\l "mark"}{\fldrslt)";
    QVERIFY2(rtf.contains(web), rtf.constData());
    QVERIFY2(rtf.contains(mark), rtf.constData());
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(rtf, back));
    QCOMPARE(back.toPlainText(), QStringLiteral("see herethere"));
    QCOMPARE(QTextCursor(back.find(QStringLiteral("here"))).charFormat().anchorHref(),
             QStringLiteral("https://example.org/a%20b%5Cc"));
    QCOMPARE(QTextCursor(back.find(QStringLiteral("there"))).charFormat().anchorHref(), QStringLiteral("#mark"));
}

namespace {

// "style indent text" per list item, "- text" for other paragraphs.
QStringList listItems(const QTextDocument &document)
{
    QStringList items;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const QTextList *list = b.textList();
        items.append(list ? QStringLiteral("%1 %2 %3").arg(int(list->format().style())).arg(plinder::test::listDepth(list->format())).arg(b.text())
                          : QStringLiteral("- ") + b.text());
    }
    return items;
}

} // namespace

void tst_RtfWriter::fieldsInALinkStayInTheLink_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("linked"); // "text=href" of each run, "text" when it is no link
    QTest::addColumn<QString>("instructions"); // the field instruction of each run, "" for none
    QTest::newRow("page reference as the whole result")
        << QByteArray(R"({\rtf1 Before {\field{\*\fldinst HYPERLINK "#target"}{\fldrslt )"
                      R"({\field{\*\fldinst { PAGEREF "target" } }{\fldrslt 42}}}} after.\par})")
        << QStringLiteral("Before |42=#target| after.") << QStringLiteral("|PAGEREF|");
    QTest::newRow("text around the inner field")
        << QByteArray(R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x.org/"}{\fldrslt see )"
                      R"({\field{\*\fldinst PAGE}{\fldrslt 7}} now}}\par})")
        << QStringLiteral("see =http://x.org/|7=http://x.org/| now=http://x.org/")
        << QStringLiteral("HYPERLINK|PAGE|HYPERLINK");
    QTest::newRow("field in a field that is no link")
        << QByteArray(R"({\rtf1{\field{\*\fldinst REF a}{\fldrslt x{\field{\*\fldinst PAGE}{\fldrslt 7}}}}\par})")
        << QStringLiteral("x|7") << QStringLiteral("REF|PAGE");
}

// What a link is made of, run by run: its text and target, and the field
// each run is the result of.
static std::pair<QString, QString> linkRuns(const QTextDocument &document)
{
    QStringList linked;
    QStringList instructions;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            linked.append(f.anchorHref().isEmpty() ? it.fragment().text()
                                                   : it.fragment().text() + u'=' + f.anchorHref());
            const QString instruction = QString::fromLatin1(f.property(plinder::rtf::FieldInstruction).toByteArray());
            static const QRegularExpression name(QStringLiteral("[A-Z]{3,}"));
            instructions.append(name.match(instruction).captured());
        }
    }
    return {linked.join(u'|'), instructions.join(u'|')};
}

void tst_RtfWriter::fieldsInALinkStayInTheLink()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, linked);
    QFETCH(QString, instructions);
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(rtf, document));
    QCOMPARE(linkRuns(document), std::make_pair(linked, instructions));
    const QByteArray written = plinder::rtf::WriteRtf(document);
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(written, back));
    QCOMPARE(linkRuns(back), std::make_pair(linked, instructions));
}

void tst_RtfWriter::listsAreWrittenAndReadBack_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QStringList>("expected");
    const QByteArray tables = R"({\*\listtable{\list{\listlevel\levelnfc23{\leveltext\'01\'b7;}}{\listlevel\levelnfc0}\listid5})"
                              R"({\list{\listlevel\levelnfc4}\listid6}})"
                              R"({\*\listoverridetable{\listoverride\listid5\ls1}{\listoverride\listid6\ls2}})";
    QTest::newRow("bullets and levels") << QByteArray(R"({\rtf1)") + tables + R"({\listtext\'b7\tab}\ls1 one\par)"
            R"(\pard\ls1\ilvl1{\listtext 1.\tab}two\par\pard after\par})"
        << QStringList{QStringLiteral("%1 1 one").arg(int(QTextListFormat::ListDisc)),
                       QStringLiteral("%1 2 two").arg(int(QTextListFormat::ListDecimal)), QStringLiteral("- after")};
    QTest::newRow("letters") << QByteArray(R"({\rtf1)") + tables + R"(\ls2 a\par b\par})"
        << QStringList{QStringLiteral("%1 1 a").arg(int(QTextListFormat::ListLowerAlpha)),
                       QStringLiteral("%1 1 b").arg(int(QTextListFormat::ListLowerAlpha))};
    // The number as text is for readers without lists; with no list to
    // make it again it is dropped all the same.
    QTest::newRow("list not in the override table is no list")
        << QByteArray(R"({\rtf1{\listtext 1.\tab}\ls9 a\par})") << QStringList{QStringLiteral("- a")};
    QTest::newRow("\\ls0 is a list") << QByteArray(R"({\rtf1)") + QByteArray(tables).replace("\\ls1}", "\\ls0}")
            + R"(\ls0 a\par\pard b\par})"
        << QStringList{QStringLiteral("%1 1 a").arg(int(QTextListFormat::ListDisc)), QStringLiteral("- b")};
    QTest::newRow("last paragraph without a mark") << QByteArray(R"({\rtf1)") + tables + R"(\pard x\par\ls2 a})"
        << QStringList{QStringLiteral("- x"), QStringLiteral("%1 1 a").arg(int(QTextListFormat::ListLowerAlpha))};
    QTest::newRow("file cut short in a list item") << QByteArray(R"({\rtf1)") + tables + R"(\pard x\par\ls2 a)"
        << QStringList{QStringLiteral("- x"), QStringLiteral("%1 1 a").arg(int(QTextListFormat::ListLowerAlpha))};

    // Old-style numbering: {\pntext} is the number as text, {\*\pn} says
    // what it is.
    const auto pn = [](const char *kind, const char *text) {
        return "{\\pntext\\f3 " + QByteArray(text) + "\\tab}{\\*\\pn" + kind + "{\\pntxta .}}";
    };
    QTest::newRow("old-style numbers and bullets")
        << "{\\rtf1\\pard" + pn("\\pnlvlbody\\pnstart1\\pndec", "1.") + "one\\par" + pn("\\pnlvlbody\\pndec", "2.")
            + "two\\par\\pard" + pn("\\pnlvlblt\\pnf3", "\\'b7") + "dot\\par\\pard after\\par}"
        << QStringList{QStringLiteral("%1 1 one").arg(int(QTextListFormat::ListDecimal)),
                       QStringLiteral("%1 1 two").arg(int(QTextListFormat::ListDecimal)),
                       QStringLiteral("%1 1 dot").arg(int(QTextListFormat::ListDisc)), QStringLiteral("- after")};
    QTest::newRow("old-style letters and roman numbers")
        << "{\\rtf1\\pard" + pn("\\pnlvlbody\\pnlcltr", "a.") + "a\\par\\pard" + pn("\\pnlvlbody\\pnucrm", "I.") + "b\\par}"
        << QStringList{QStringLiteral("%1 1 a").arg(int(QTextListFormat::ListLowerAlpha)),
                       QStringLiteral("%1 1 b").arg(int(QTextListFormat::ListUpperRoman))};
    QTest::newRow("old-style outline levels are no list")
        << "{\\rtf1\\pard" + pn("\\pnlvl2\\pnlcltr", "a)") + "x\\par\\pard" + pn("\\pnlvlcont", "") + "y\\par}"
        << QStringList{QStringLiteral("- x"), QStringLiteral("- y")};
    // The later of \ls and {\*\pn} counts; an \ls with no list is none.
    QTest::newRow("\\ls after old-style numbering")
        << "{\\rtf1\\pard" + pn("\\pnlvlbody\\pndec\\ls3", "1.") + "\\ls3 x\\par\\pard\\ls3"
            + pn("\\pnlvlbody\\pndec", "1.") + "y\\par}"
        << QStringList{QStringLiteral("- x"), QStringLiteral("%1 1 y").arg(int(QTextListFormat::ListDecimal))};

    // Paragraph styles that carry a list number their paragraphs.
    const QByteArray styles = R"({\stylesheet{\s0 Normal;}{\s1\ls1\ilvl1 Sub;}{\s2\ls2 Letters;}{\s3\ls9 Nothing;})"
                              R"({\*\cs4\ls2 Characters;}})";
    QTest::newRow("style-numbered") << QByteArray(R"({\rtf1)") + styles + tables
            + R"(\pard\s1 a\par\pard\s2 b\par\pard\s1\ilvl0 c\par\pard\s3 d\par\pard\ls2\s0 e\par\pard\s4 f\par})"
        << QStringList{QStringLiteral("%1 2 a").arg(int(QTextListFormat::ListDecimal)),
                       QStringLiteral("%1 1 b").arg(int(QTextListFormat::ListLowerAlpha)),
                       QStringLiteral("%1 1 c").arg(int(QTextListFormat::ListDisc)), QStringLiteral("- d"),
                       QStringLiteral("%1 1 e").arg(int(QTextListFormat::ListLowerAlpha)), QStringLiteral("- f")};

    QTest::newRow("in table cells") << QByteArray(R"({\rtf1)") + tables
            + R"(\trowd\cellx1000\cellx2000\pard\intbl\ls1 a\cell\pard\intbl\ls2 b\cell\row)"
              R"(\trowd\cellx1000\cellx2000\pard\intbl\ls1 c\cell\pard\intbl x\cell\row\pard after\par})"
        << QStringList{QStringLiteral("- "), // the paragraph a document has before a table
                       QStringLiteral("%1 1 a").arg(int(QTextListFormat::ListDisc)),
                       QStringLiteral("%1 1 b").arg(int(QTextListFormat::ListLowerAlpha)),
                       QStringLiteral("%1 1 c").arg(int(QTextListFormat::ListDisc)), QStringLiteral("- x"),
                       QStringLiteral("- after")};
}

void tst_RtfWriter::listsAreWrittenAndReadBack()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QStringList, expected);
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(rtf, document));
    QCOMPARE(listItems(document), expected);
    const QByteArray written = plinder::rtf::WriteRtf(document);
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(written, back));
    QCOMPARE(listItems(back), expected);

    // The same lists made in the editor are written with tables of their own.
    QTextDocument made;
    QTextCursor c(&made);
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        if (b != document.begin())
            c.insertBlock(QTextBlockFormat()); // not in the list before
        c.insertText(b.text());
        if (const QTextList *list = b.textList()) {
            QTextListFormat f;
            f.setStyle(list->format().style());
            f.setIndent(plinder::test::listDepth(list->format()));
            c.createList(f);
        }
    }
    const QByteArray madeRtf = plinder::rtf::WriteRtf(made);
    if (madeRtf.contains("\\ls"))
        QVERIFY2(madeRtf.contains("{\\*\\listtable") && madeRtf.contains("{\\*\\listoverridetable"), madeRtf.constData());
    QTextDocument madeBack;
    QVERIFY(plinder::rtf::ReadRtf(madeRtf, madeBack));
    QCOMPARE(listItems(madeBack), expected);
}

void tst_RtfWriter::listStylesMadeInTheEditorComeBack_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("indent");
    QTest::newRow("decimal") << int(QTextListFormat::ListDecimal) << 1;
    QTest::newRow("lower alpha") << int(QTextListFormat::ListLowerAlpha) << 1;
    QTest::newRow("upper alpha") << int(QTextListFormat::ListUpperAlpha) << 1;
    QTest::newRow("lower roman") << int(QTextListFormat::ListLowerRoman) << 1;
    QTest::newRow("upper roman") << int(QTextListFormat::ListUpperRoman) << 1;
    QTest::newRow("no number") << int(QTextListFormat::ListStyleUndefined) << 1;
    // The bullets share a number kind: each shows at the depth it is read at.
    QTest::newRow("disc") << int(QTextListFormat::ListDisc) << 1;
    QTest::newRow("circle") << int(QTextListFormat::ListCircle) << 2;
    QTest::newRow("square") << int(QTextListFormat::ListSquare) << 3;
    QTest::newRow("disc again, deeper") << int(QTextListFormat::ListDisc) << 4;
}

void tst_RtfWriter::listStylesMadeInTheEditorComeBack()
{
    QFETCH(int, style);
    QFETCH(int, indent);
    QTextDocument made;
    QTextCursor c(&made);
    c.insertText(QStringLiteral("item"));
    QTextListFormat f;
    f.setStyle(QTextListFormat::Style(style));
    f.setIndent(indent);
    c.createList(f);
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(plinder::rtf::WriteRtf(made), back));
    QCOMPARE(listItems(back), QStringList{QStringLiteral("%1 %2 item").arg(style).arg(indent)});
}

void tst_RtfWriter::rangeWritesOnlyTheRange()
{
    QTextDocument document;
    QTextCursor c(&document);
    c.insertText(QStringLiteral("ab"), fmt(false));
    c.insertText(QStringLiteral("cd"), fmt(true));
    c.insertBlock();
    c.insertText(QStringLiteral("ef"), fmt(false));
    QTextDocument back;
    // "bc": one paragraph, no paragraph mark.
    QVERIFY(plinder::rtf::ReadRtfFragment(plinder::rtf::WriteRtfRange(document, 1, 3), back));
    QCOMPARE(describe(back), QStringLiteral("b[b]c"));
    // "d¶e": the mark inside the range is kept.
    QVERIFY(plinder::rtf::ReadRtfFragment(plinder::rtf::WriteRtfRange(document, 3, 6), back));
    QCOMPARE(describe(back), QStringLiteral("[b]d\ne"));
    // Nothing: a valid document without text.
    const QByteArray empty = plinder::rtf::WriteRtfRange(document, 2, 2);
    QVERIFY(empty.startsWith("{\\rtf1"));
    QVERIFY(plinder::rtf::ReadRtf(empty, back));
    QCOMPARE(back.toPlainText(), QString());
}

void tst_RtfWriter::rangeEndsInsideLongRun()
{
    // The text past either end of the range is read but never written.
    QTextDocument document;
    QString text;
    for (int i = 0; i < 600; ++i)
        text += QChar(u'a' + i % 26);
    setText(document, text);
    for (const auto &[start, end] : {std::pair{0, 1}, {3, 11}, {5, 200}, {17, 599}, {0, 600}}) {
        QTextDocument back;
        QVERIFY(plinder::rtf::ReadRtfFragment(plinder::rtf::WriteRtfRange(document, start, end), back));
        QCOMPARE(back.toPlainText(), text.mid(start, end - start));
    }
}

void tst_RtfWriter::rangeEndingOnAControlWordLeavesTheHeadAlone()
{
    // The head is written after the body: what the body ends on must not
    // reach into the font table.
    QTextDocument document;
    setText(document, QStringLiteral("a\tb\u2028c"));
    const auto fontTable = [](const QByteArray &rtf) { return rtf.split('\n').value(1); };
    const QByteArray whole = fontTable(plinder::rtf::WriteRtf(document));
    QVERIFY2(whole.startsWith("{\\fonttbl"), whole.constData());
    for (const int end : {2, 4})
        QCOMPARE(fontTable(plinder::rtf::WriteRtfRange(document, 0, end)), whole);
}

void tst_RtfWriter::tablesLongerThanUsual()
{
    // Hundreds of fonts and colours: the header outgrows the room kept for
    // it before the body and still comes first.
    QTextDocument document;
    QTextCursor c(&document);
    for (int i = 0; i < 300; ++i) {
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("Family %1").arg(i)});
        f.setForeground(QColor(i % 256, i / 256, 7));
        c.insertText(QStringLiteral("w%1 ").arg(i), f);
    }
    const QByteArray rtf = plinder::rtf::WriteRtf(document);
    QVERIFY(rtf.startsWith("{\\rtf1\\ansi"));
    QVERIFY(rtf.indexOf("\\f299\\fnil") < rtf.indexOf("\\pard"));
    QVERIFY(rtf.endsWith("}\n"));
    QCOMPARE(roundTrip(document), describeFull(document));
}

void tst_RtfWriter::tablesWrittenAndReadBack_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("cells"); // as describe() shows them, after the round trip
    const auto row = [](const char *name, const char *rtf, const char *cells) {
        QTest::newRow(name) << QByteArray(rtf) << QString::fromUtf8(cells);
    };
    row("one row", R"({\rtf1\intbl A\cell B\cell\row\pard after\par})", "\n|A|B|\nafter");
    row("rows", R"({\rtf1\intbl A\cell B\cell\row\intbl C\cell D\cell\row\intbl E\cell F\cell\row})",
        "\n|A|B|\n|C|D|\n|E|F|\n");
    row("empty cells", R"({\rtf1\intbl\cell B\cell\cell\row})", "\n||B||\n");
    row("paragraphs in a cell", R"({\rtf1\intbl A\par B\par C\cell D\cell\row})", "\n|A\u00b6B\u00b6C|D|\n");
    row("empty last paragraph of a cell", R"({\rtf1{\pard\intbl A\par}\cell{\pard\intbl B\par\par}\cell\row})",
        "\n|A|B\u00b6|\n");
    // The reader joins the missing cells of a short row into its last.
    row("short row spans the rest", R"({\rtf1\intbl A\cell B\cell C\cell\row\intbl D\cell\row\intbl E\cell F\cell G\cell\row})",
        "\n|A|B|C|\n|D|\n|E|F|G|\n");
    row("tables one after the other",
        R"({\rtf1\intbl A\cell\row\pard x\par\intbl B\cell C\cell\row\pard y\par\intbl D\cell\row\pard})",
        "\n|A|\nx\n|B|C|\ny\n|D|\n");
}

void tst_RtfWriter::tablesWrittenAndReadBack()
{
    // The writer steps through the cells as the paragraphs come: each row,
    // cell and paragraph mark must come back where it was.
    QFETCH(QByteArray, rtf);
    QFETCH(QString, cells);
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(rtf, document));
    const QByteArray out = plinder::rtf::WriteRtf(document);
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(out, back));
    QCOMPARE(describe(back), cells);
    QCOMPARE(describeFull(back), describeFull(document));
}

void tst_RtfWriter::rangeStartsInsideTable()
{
    // A range from the middle of a table: its rows from the cell it starts in.
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(QByteArray(R"({\rtf1\intbl A\cell B\cell\row\intbl C\cell D\cell\row\pard after\par})"),
                                  document));
    const int b = document.toPlainText().indexOf(u'B');
    QVERIFY(b > 0);
    const QByteArray rtf = plinder::rtf::WriteRtfRange(document, b, document.characterCount() - 1);
    QCOMPARE(rtf.count("\\row"), 2);
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtfFragment(rtf, back));
    QCOMPARE(back.toPlainText().remove(QChar::ParagraphSeparator).remove(u'\n'), QStringLiteral("BCDafter"));
}

void tst_RtfWriter::nestedTablesComeBack_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("tables");
    const QByteArray props = R"({\*\nesttableprops\trowd\cellx1000\cellx2000\nestrow})";
    QTest::newRow("table in a cell") << QByteArray(R"({\rtf1\intbl A\cell\pard\intbl\itap2 x\nestcell y\nestcell)")
                                            + props + R"(\pard\intbl\cell\row})"
                                     << QStringLiteral("[A|\u00b6[x|y]\u00b6]");
    QTest::newRow("paragraphs around, empty ones too")
        << QByteArray(R"({\rtf1\intbl a\par\par\pard\intbl\itap2 x\nestcell)") + props
               + R"(\pard\intbl\par b\par\cell\row})"
        << QStringLiteral("[a\u00b6\u00b6[x]\u00b6\u00b6b]");
    QTest::newRow("three deep, two rows inside")
        << QByteArray(R"({\rtf1\intbl\itap2 two\par\pard\intbl\itap3 A\nestcell B\nestcell)") + props
               + R"(\pard\intbl\itap3 C\nestcell D\nestcell)" + props
               + R"(\pard\intbl\itap2\nestcell{\*\nesttableprops\nestrow}\pard\intbl out\cell\row})"
        << QStringLiteral("[\u00b6[two\u00b6A\u00b6B\u00b6C\u00b6D\u00b6]\u00b6out]"); // deeper than shown
}

// Read, written and read again: the same tables, and the second writing the
// same bytes as the first.
void tst_RtfWriter::nestedTablesComeBack()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, tables);
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(rtf, document));
    QCOMPARE(plinder::test::describeTables(document), tables);
    const QByteArray written = plinder::rtf::WriteRtf(document);
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(written, back));
    QCOMPARE(plinder::test::describeTables(back), tables);
    QCOMPARE(plinder::rtf::WriteRtf(back), written);
}

// A cell merged down: the rows below keep a cell of their own where it lies,
// so that the cells after it keep their columns.
void tst_RtfWriter::verticallyMergedCellsKeepTheirPlace()
{
    QTextDocument document;
    QTextTable *table = QTextCursor(&document).insertTable(3, 3);
    const char *texts[3][3] = {{"A", "B", "C"}, {nullptr, "D", "E"}, {nullptr, "F", nullptr}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if (texts[r][c])
                table->cellAt(r, c).firstCursorPosition().insertText(QString::fromLatin1(texts[r][c]));
    table->mergeCells(0, 0, 3, 1); // A down the first column
    table->mergeCells(1, 2, 2, 1); // E down the last two rows
    const QByteArray rtf = plinder::rtf::WriteRtf(document);
    const QList<QByteArray> rows = rtf.split('\n');
    QStringList definitions;
    for (const QByteArray &line : rows)
        if (line.startsWith("\\trowd"))
            definitions.append(QString::fromLatin1(line.trimmed()));
    QCOMPARE(definitions, (QStringList{
                              QStringLiteral("\\trowd\\trgaph108\\clvmgf\\cellx3120\\cellx6240\\cellx9360"),
                              QStringLiteral("\\trowd\\trgaph108\\clvmrg\\cellx3120\\cellx6240\\clvmgf\\cellx9360"),
                              QStringLiteral("\\trowd\\trgaph108\\clvmrg\\cellx3120\\cellx6240\\clvmrg\\cellx9360"),
                          }));
    // Three cells in every row, the merged ones empty.
    QCOMPARE(rtf.count("\\cell "), 9);
    QVERIFY2(rtf.contains("\\pard\\intbl\\cell \n\\pard\\intbl D\\cell \n\\pard\\intbl E\\cell"), rtf.constData());
    QVERIFY2(rtf.contains("\\pard\\intbl\\cell \n\\pard\\intbl F\\cell \n\\pard\\intbl\\cell \n\\row"), rtf.constData());
}

// Rows with cells of their own widths and cells merged down, as a header
// over finer columns is drawn: each cell keeps its edge and its merge, and
// the copy of the copy is the copy.
void tst_RtfWriter::cellsOfDifferentEdgesComeBack()
{
    const QByteArray original = R"({\rtf1\trowd\clvmgf\cellx1000\cellx3000\clvmgf\cellx4000\intbl A\cell B\cell C\cell\row)"
                                R"(\trowd\clvmrg\cellx1000\cellx2000\cellx3000\clvmrg\cellx4000)"
                                R"(\intbl\cell D\cell E\cell\cell\row)"
                                R"(\trowd\cellx1000\cellx2007\cellx3000\cellx4000\intbl 1\cell 2\cell 3\cell 4\cell\row})";
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(original, document));
    const QByteArray rtf = plinder::rtf::WriteRtf(document);
    // No gap read, none written.
    QVERIFY2(rtf.contains("\\trowd\\clvmgf\\cellx1000\\cellx3000\\clvmgf\\cellx4000 \n"), rtf.constData());
    QVERIFY2(rtf.contains("\\trowd\\clvmrg\\cellx1000\\cellx2000\\cellx3000\\clvmrg\\cellx4000 \n"),
             rtf.constData());
    QVERIFY2(rtf.contains("\\cellx2007"), rtf.constData());
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(rtf, back));
    QCOMPARE(plinder::test::describeTables(back), QStringLiteral("[(2x1)A|(1x2)B|(2x1)C/D|E/1|2|3|4]"));
    QCOMPARE(plinder::rtf::WriteRtf(back), rtf);
}

// Rows whose edges interleave, past the bound on merges: the cells are
// placed one after the other, and each comes back as one cell.
void tst_RtfWriter::edgesNeedingTooManyMergesKeepEveryCell()
{
    QByteArray original = "{\\rtf1 ";
    int cells = 0;
    for (int r = 0; r < 140; ++r) {
        const int count = r % 2 ? 31 : 32;
        original += "\\trowd";
        for (int c = 1; c <= count; ++c)
            original += "\\cellx" + QByteArray::number(c * 200 + (r % 2) * 100);
        original += "\\intbl " + QByteArray("x\\cell ").repeated(count) + "\\row\n";
        cells += count;
    }
    original += '}';
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf(original, document));
    const QByteArray rtf = plinder::rtf::WriteRtf(document);
    QCOMPARE(rtf.count("\\cell "), cells);
    QVERIFY(rtf.contains("\\cellx6400"));
    QVERIFY(rtf.contains("\\cellx6300"));
}

void tst_RtfWriter::rowsOfOnlyMergedCellsAreWritten_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<QRect>("merge"); // columns across, rows down
    QTest::addColumn<int>("cellMarks");
    QTest::newRow("a row inside a merged block") << 2 << QRect(0, 0, 2, 2) << 4;
    QTest::newRow("the last row") << 2 << QRect(0, 1, 2, 2) << 4;
    QTest::newRow("a column merged all the way down") << 1 << QRect(0, 0, 1, 3) << 3;
}

// Every row of three goes out, also those with no cell of their own left,
// and comes back as a row.
void tst_RtfWriter::rowsOfOnlyMergedCellsAreWritten()
{
    QFETCH(int, columns);
    QFETCH(QRect, merge);
    QFETCH(int, cellMarks);
    QTextDocument document;
    QTextTable *table = QTextCursor(&document).insertTable(3, columns);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("A"));
    table->mergeCells(merge.y(), merge.x(), merge.height(), merge.width());
    const QByteArray rtf = plinder::rtf::WriteRtf(document);
    QCOMPARE(rtf.count("\\trowd"), 3);
    QCOMPARE(rtf.count("\\row"), 3);
    QCOMPARE(rtf.count("\\cell "), cellMarks);
    QCOMPARE(rtf.count("\\clvmgf"), 1);
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(rtf, back));
    QTextTable *read = QTextCursor(back.firstBlock()).currentTable();
    if (!read)
        read = QTextCursor(back.firstBlock().next()).currentTable();
    QVERIFY(read);
    QCOMPARE(read->rows(), 3);
}

void tst_RtfWriter::nestedTableMadeInTheEditor()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTable *outer = cursor.insertTable(1, 2);
    outer->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("left"));
    cursor = outer->cellAt(0, 1).firstCursorPosition();
    cursor.insertText(QStringLiteral("above"));
    QTextTable *inner = cursor.insertTable(2, 2);
    inner->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("a"));
    inner->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("d"));
    const QString tables = plinder::test::describeTables(document);
    QCOMPARE(tables, QStringLiteral("[left|above\u00b6[a|/|d]\u00b6]"));

    const QByteArray rtf = plinder::rtf::WriteRtf(document);
    // Each inner cell is a paragraph at depth 2; each inner row ends with its
    // definition, and a paragraph for readers without tables in cells.
    QCOMPARE(rtf.count("\\itap2"), 4);
    QCOMPARE(rtf.count("\\nestcell"), 4);
    QCOMPARE(rtf.count("{\\*\\nesttableprops\\trowd"), 2);
    QCOMPARE(rtf.count("\\nestrow}{\\nonesttables\\par}"), 2);
    QCOMPARE(rtf.count("\\row"), 1);
    QTextDocument back;
    QVERIFY(plinder::rtf::ReadRtf(rtf, back));
    QCOMPARE(plinder::test::describeTables(back), tables);
}

void tst_RtfWriter::longColourTablesKeepTheirColours()
{
    // More colours than 13 bits number: each run keeps its own on save.
    QTextDocument document;
    QTextCursor c(&document);
    c.beginEditBlock(); // one layout, not one per run
    for (int i = 0; i < 8300; ++i) {
        QTextCharFormat f;
        f.setBackground(QColor(i & 0xFF, i >> 8, 2));
        c.insertText(QStringLiteral("%1 ").arg(i), f);
    }
    c.endEditBlock();
    QCOMPARE(roundTrip(document), describeFull(document));
}

QTEST_MAIN(tst_RtfWriter)
#include "tst_RtfWriter.moc"
