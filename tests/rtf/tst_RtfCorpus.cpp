// Real-world RTF from word processors, office suites and converters. The
// files belong to others and stay in the shared corpus folder; this test
// reads them from there and skips when the folder is absent.
#include "DocumentText.h"

#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

using plinder::test::describe;
using plinder::test::describeFull;
using plinder::test::describeText;

namespace {

QString corpusDir()
{
    // Gives an empty string when the variable is unset, so that initTestCase can skip instead of
    // looking under "/rtf".
    const QString base = qEnvironmentVariable("PLINDER_CORPUS_DIR");
    return base.isEmpty() ? QString() : base + QStringLiteral("/rtf");
}

std::unique_ptr<QTextDocument> load(const QString &name)
{
    return plinder::test::readRtfFile(corpusDir() + u'/' + name);
}

} // namespace

class tst_RtfCorpus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyFileLoadsClean_data();
    void everyFileLoadsClean();
    void expectedText_data();
    void expectedText();
    void expectedParagraphs_data();
    void expectedParagraphs();
    void colours();
    // The writer tests reuse the same rows: every .rtf file in the corpus.
    void everyFileSurvivesTheWriter_data() { everyFileLoadsClean_data(); }
    void everyFileSurvivesTheWriter();
    void everyFileWrittenInStepsIsTheSame_data() { everyFileLoadsClean_data(); }
    void everyFileWrittenInStepsIsTheSame();
};

void tst_RtfCorpus::initTestCase()
{
    // A skip in initTestCase skips every test of the class, so a missing corpus reports skips, not
    // failures.
    if (corpusDir().isEmpty() || !QDir(corpusDir()).exists())
        QSKIP("the shared RTF corpus (../shared/corpus/rtf, via PLINDER_CORPUS_DIR) is not here");
}

void tst_RtfCorpus::everyFileLoadsClean_data()
{
    QTest::addColumn<QString>("name");
    // The rows are the folder's .rtf files sorted by name. Requiring at least 100 makes a partly
    // copied corpus fail instead of passing on a few files.
    const QStringList files = QDir(corpusDir()).entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    QVERIFY(files.size() >= 100);
    for (const QString &f : files)
        QTest::newRow(qPrintable(f)) << f;
}

void tst_RtfCorpus::everyFileLoadsClean()
{
    QFETCH(QString, name);
    const std::unique_ptr<QTextDocument> document = load(name);
    const QString text = describeText(*document);

    // Nothing of the markup may show: control words, font-table entries,
    // picture or object hex, \bin payloads.
    static const QRegularExpression controlWord(QStringLiteral("\\\\[a-z]{2,}-?[0-9]*"));
    // pandoc's own test suite holds LaTeX, which is text.
    if (name != QLatin1String("pandoc_writer.rtf")) {
        const QRegularExpressionMatch m = controlWord.match(text);
        QVERIFY2(!m.hasMatch(), qPrintable(m.captured()));
    }
    // Thirty-two or more hex digits in a row, as unparsed picture or object data would leave in
    // the text.
    static const QRegularExpression hex(QStringLiteral("[0-9a-fA-F]{32,}"));
    QVERIFY2(!hex.match(text).hasMatch(), qPrintable(hex.match(text).captured()));
    // A font name followed by ";" is what a font-table entry looks like when it leaks into the
    // text.
    static const QRegularExpression fontEntry(
        QStringLiteral("(Times New Roman|Arial|Calibri|Courier New|Symbol|MS Mincho|SimSun);"));
    QVERIFY2(!fontEntry.match(text).hasMatch(), qPrintable(fontEntry.match(text).captured()));
    QVERIFY(!text.contains(QLatin1String("MUST NOT IMPORT")));
    QVERIFY(!text.contains(QLatin1String("NONESTTABLES")));
    // Decoding: no character came out unreadable, except where the file
    // holds broken UTF-16 on purpose.
    if (name != QLatin1String("tika_testRTFInvalidUnicode.rtf"))
        QVERIFY2(!text.contains(QChar(0xFFFD)), qPrintable(text.left(text.indexOf(QChar(0xFFFD)) + 1).right(40)));
    // Control bytes never reach the text.
    const auto control = std::find_if(text.cbegin(), text.cend(),
                                      [](QChar c) { return c.unicode() < 0x20 && c != u'\t' && c != u'\n'; });
    if (control != text.cend())
        QFAIL(qPrintable(QStringLiteral("control character %1 in the text").arg(control->unicode())));
}

void tst_RtfCorpus::expectedText_data()
{
    // Texts the upstream projects' tests (or the files themselves) give.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    // Builds one row: the tag is the bare name, the file is that name plus ".rtf", and the strings
    // are read as UTF-8.
    const auto row = [](const char *file, std::initializer_list<const char *> texts) {
        QStringList list;
        for (const char *t : texts)
            list.append(QString::fromUtf8(t));
        QTest::newRow(file) << QString::fromUtf8(file) + QStringLiteral(".rtf") << list;
    };
    // Code pages, by document, by font and by \cpg.
    row("striprtf-r_europe", {"¡Hola", "Liga española", "Les Misérables", "München", "Österreich"});
    row("striprtf-py_ansicpg1250", {"Proszę o zapoznanie się z poniższą klauzulą informacyjną."});
    row("tika_testRTFWindowsCodepage1250", {"zażółć gęślą jaźń", "ZAŻÓŁĆ GĘŚLĄ JAŹŃ"});
    row("tika_testRTFWordPadCzechCharacters", {"Článek týdne"});
    row("striprtf-py_bytes", {"УХВАЛА", "27 грудня 2018 року", "м. Київ"});
    row("tika_testFontAfterBufferedText", {"Уважаемый клиент!"});
    row("striprtf-r_cp932", {"This is a test file.", "これはテストです", "1234567890"});
    row("tika_testRTF-ms932", {"こんにちは"});
    row("rtfparserkit_testMultiByteHex", {"お元気ですか？"});
    row("rtfjs_infer-double-width", {"要やフぎば要立クモフ刑香カルオ洋"});
    row("striprtf-py_issue_28", {"印刷情况反映：\n201-003-00155 (Multiple)\n\n市政府情况反映：\n022-021-00768 (Multiple)"});
    row("striprtf-py_issue_11", {"测试"});
    row("striprtf-r_chinese-sas", {"阿尔弗雷德", "爱丽丝"});
    row("rtfparserkit_test950Encoding", {"Test Text", "Copyright © 2004-2013 Test Project"});
    row("rtfparserkit_testKoreanEncoding", {"MS Project Addin ProjectPlus"});
    row("rtfparserkit_test874Encoding", {"1. Test Heading", "Some test text", "Some more test text"});
    row("striprtf-py_issue_55_1", {"ü  เ ü  ü เ"});
    row("rtfparserkit_testGreekEncoding", {"Unicode €", "Ω"});
    row("rtfparserkit_testJapaneseUtf8Encoding", {"中國"});
    row("rtfparserkit_test10001Encoding", {"お読みください"});
    row("rtfparserkit_test10007Encoding", {"Комманда разработчиков"});
    row("lo_fdo85889-mac", {"ÒÚÛ"});
    row("lo_fdo85889-pc", {"±≥≤"});
    row("striprtf-py_issue_20", {"Test"});
    row("tika_testRTFTIKA_1713", {"For discussion"});
    row("pandoc_accent", {"le café où on ne fume pas"});
    row("tika_testRTFHexEscapeInsideWord", {"ESPÍRITO"});
    // Unicode escapes, fallbacks, surrogates.
    row("pandoc_unicode", {"“hi”‘hi’\uF0B7αä"});
    row("lo_invalid-hex", {"xřx"});
    row("rtfjs_pile-of-poo", {"Iñtërnâtiônàlizætiøn☃💩"});
    row("tika_testRTFUnicodeGothic", {"𐌲𐌿𐍄𐌹𐍃𐌺"});
    // The expected text has one U+FFFD for each unpaired surrogate and two for a mismatched pair.
    row("tika_testRTFInvalidUnicode",
        {"Unpaired hi \uFFFD here", "Unpaired lo \uFFFD here", "Mismatched pair \uFFFD\uFFFD here"});
    row("rtfparserkit_testNegativeUnicode", {"F700\uF700\uF701\uF702\uF703\uF704\uF705\uF706\uF707\uF708\uF709"
                                             "\uF70A\uF70B\uF70C\uF70D\uF70E\uF70F"});
    // Each of these characters must appear once. A character repeated from the fallback text would
    // break the match.
    row("tika_testRTFUnicodeUCNControlWordCharacterDoubling", {"年", "念", "0 ", "abc"});
    row("striprtf-r_abiword", {"このファイルはアビワードを用いて作りました。", "コードページ１２５２に基づいています。"});
    row("striprtf-r_libre", {"リブレオフィスで作ったＲＴＦファイルです。", "アンダーラインを引いています。", "イタリックです。",
                             "太字です。"});
    row("striprtf-r_mac", {"This file", "このファイル", "此文件是由", "이 파일은"});
    row("striprtf-r_eastasia", {"これは２つめのテストです！！", "中国語は？　　你好", "韓国語は？　　안녕하세요"});
    row("striprtf-r_special-chars", {"Documents with special characters.", "特殊文字を使用している文書", "•", "—", "–",
                                     "‘", "’", "“", "”"});
    row("striprtf-py_unicode", {"柔道"});
    row("striprtf-py_french", {"10‘000", "a 10'000  b.", "a 10‘000 b c!", "a a a 10´000 d?"});
    row("tika_testRTFControls", {"Thiswordhasanem—dash", "en–dash", "non‑breakinghyphen", "nonbreaking\u00A0space",
                                 "optional\u00ADhyphen", "‘Single quoted text’", "“Double quoted text”"});
    // Destinations, fields, shapes, tables, damage.
    row("lo_bin-skipping", {"text"});
    row("tika_testRTFJapanese", {"（ＧＨＱ）", "東京都三鷹市"});
    // The text box is kept with its shape, unshown.
    row("tika_testRTFVarious", {"Suddenly some Japanese text:", "（ＧＨＱ）",
                                "Row 1 Col 1\nRow 1 Col 2\nRow 1 Col 3"});
    row("rtfparserkit_testGitHubIssue6", {"INNEN. KÜCHE - TAG", "Ein Absatz mit Line-Separator:\u2028Der geht hier",
                                          "Hier ist die zweite Szene."});
    row("striprtf-r_brace_mismatch_1", {"This file contains mismatched braces."});
    row("striprtf-r_brace_mismatch_2", {"This file contains an extra brace in the middle.\n\nTest line."});
    row("tika_testRTFIgnoredControlWord", {"The quick brown fox jumps over the lazy dog"});
    row("tika_testRTFWithCurlyBraces", {"{ some text inside curly brackets }"});
    row("tika_testRTFTIKA_2150", {"TO\tFROM"});
    row("tika_testRTFTIKA_2500", {"Level1"});
    // The "10." is a \listtext of a list the file does not define: no text.
    row("striprtf-py_issue_63", {"Trade and other receivables\t\t"});
    row("striprtf-py_sample_3", {"A\tproduto de RTU de bexiga", "B\turetra  prostática", "C\tassoalho vesical",
                                 "D\tbase da lesão de assoalho"});
    row("rtfparser-rs_google-docs", {"Lorem ipsum odor amet"});
    row("lo_hyperlink", {"Helloworld!"});
    row("lo_hyperlink_empty", {"foobar"});
    row("lo_hyperlink-with-backslashes", {"link"});
    row("tika_testRTF_nestedHyperlinkPageRef", {"Before", "42", "after."});
    row("tika_testRTF_parInsideHyperlink", {"line1\nline2"});
    row("tika_testRTFHyperlinkAndStyles", {"DIP: Dip, Caesar.doc"});
    row("rtfjs_implicit-par", {"    LINE1 - APPLE\n    LINE2 - BANANA\n    LINE3 - CLEAN"});
    row("striprtf-py_BVWGT_20241227_W258_2227269_1_00_01", {"Bundesverwaltungsgericht", "Entscheidungsdatum",
                                                            "27.12.2024"});
    row("striprtf-py_issue_29_bad", {"Таблиця розподілу номерного ресурсу", "Львівська область"});
    // Each cell's text is followed by a space in the expected text.
    row("pandoc_table_simple", {"A \nB \nC \nD \nE \nF \nG \nH "});
    row("pandoc_table_nested", {"Deep A", "Deep C"});
    row("pandoc_table_nested_malformed_itap", {"Parent before", "Child at skipped level", "Parent after",
                                               "Outer cell"});
    row("striprtf-r_table-specialchars", {"a\tb\tc", "d\ne\nf", "“foo”", "‘bar’"});
    row("striprtf-r_table-cell-outside", {"AAA \nBBB \nCCC "});
    row("rtfjs_hyperlink", {"This is a document with\u2028a hyperlink to this project."});
    row("pandoc_footnote", {"Mead's landmark study"});
    row("striprtf-py_mac_textedit_hyperlink", {"First one is: striprtf.dev", "Second one is: github"});
    row("striprtf-py_nested_table", {"Gesamt DLP: 382.75 mGy.cm.", "Calcium-Score"});
    row("rtfparserkit_testDefaultEncodingParse", {"Test1"});
    row("lo_column-break", {"hello"});
    row("rtfjs_superscript-subscript", {"Normalsupersub and normal once again."});
    row("tika_testRTF", {"Test", "indexation Word"});
    row("tika_testRTFCorruptListOverride", {"apple"});
    row("tika_testRTFListOverride", {"Body"});
    row("rtfjs_colors", {"Normal Line 1\nNormal Line 2\nColored Line\nHighlighted Line\nColored & Highlighted Line"});
    row("lo_page-break-emptyparas", {"BBBBBBBBBBBBBB", "CCCCCCCCCCCCCCCC"});
    row("pandoc_tables-fragment", {"Right\nLeft\nCenter\nDefault"});
    row("rtfparser-rs_RTF-test", {"Je suis un document RTF"});
}

void tst_RtfCorpus::expectedText()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    // Only containment is checked, so any text around or between the expected strings is allowed.
    // On failure the message shows the first 400 characters.
    const QString text = describeText(*load(name));
    for (const QString &e : expected)
        QVERIFY2(text.contains(e), qPrintable(QStringLiteral("missing \"%1\" in \"%2\"").arg(e, text.left(400))));
}

void tst_RtfCorpus::expectedParagraphs_data()
{
    // Whole documents where the source states paragraphs, alignment or runs.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // The expected values use the describe form: "<c>", "<r>" and "<j>" for alignment, "[bu]"
    // where bold and underline begin, and "[]" where all three end.
    QTest::newRow("empty paragraphs") << "tika_testRTFNewlines.rtf" << "one\n\ntwo\n\n\nthree\n\n\n\nfour";
    QTest::newRow("alignment and runs")
        << "rtfjs_paragraph-properties.rtf"
        << QStringLiteral("This is a [b]simple [bu]five [biu]paragraph [i]document[].\n"
                          "<c>This is the second paragraph with a\u2028line break and it is centered.\n"
                          "This is the third paragraph.\n"
                          "<r>This is the fourth paragraph and it is right aligned.\n"
                          "And this paragraph is left aligned again.");
    QTest::newRow("toggles") << "rtfjs_simple1.rtf"
                             << "This is a [b]simple [bu]one [biu]paragraph [i]document[].";
    // Both distributed (\qd) and justified (\qj) paragraphs must come out justified.
    QTest::newRow("distributed and justified") << "lo_para-adjust-distribute.rtf"
                                               << "<j>This is qd.\n<j>This is qj.";
    // "{v}" marks a character that keeps RTF whose group starts with \v.
    QTest::newRow("hidden line breaks") << "lo_hidden-linebreaks.rtf" << "{v}Lorem ipsum dolor sit amet ";
    // A file with no body text must describe as the empty string.
    QTest::newRow("no body") << "lo_custom-doc-props.rtf" << "";
}

void tst_RtfCorpus::expectedParagraphs()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const std::unique_ptr<QTextDocument> document = load(name);
    QString got = describe(*document);
    // The files' own trailing spaces and empty paragraphs are not the point.
    if (name == QLatin1String("tika_testRTFNewlines.rtf")) {
        got = describeText(*document).trimmed();
        QStringList lines = got.split(u'\n');
        for (QString &l : lines)
            l = l.trimmed();
        got = lines.join(u'\n');
    }
    QCOMPARE(got, expected);
}

void tst_RtfCorpus::colours()
{
    const std::unique_ptr<QTextDocument> document = load(QStringLiteral("rtfjs_colors.rtf"));
    // The cursor from find() ends at the end of the match, so charFormat() gives the format of the
    // found text's last character.
    const auto formatOf = [&](const QString &text) {
        const QTextCursor found = document->find(text);
        return found.charFormat();
    };
    // Uncoloured text must carry no foreground at all, not even an explicit black.
    QVERIFY(!formatOf(QStringLiteral("Normal Line 1")).hasProperty(QTextFormat::ForegroundBrush));
    QCOMPARE(formatOf(QStringLiteral("Colored Line")).foreground().color(), QColor(0, 255, 0));
    QCOMPARE(formatOf(QStringLiteral("Highlighted Line")).background().color(), QColor(255, 0, 0));
    const QTextCharFormat both = formatOf(QStringLiteral("Colored & Highlighted"));
    QCOMPARE(both.foreground().color(), QColor(255, 255, 255));
    QCOMPARE(both.background().color(), QColor(0, 0, 255));
}

void tst_RtfCorpus::everyFileSurvivesTheWriter()
{
    QFETCH(QString, name);
    const std::unique_ptr<QTextDocument> document = load(name);
    QTextDocument back;
    // Each file is written and read back. Everything describeFull shows (runs, fonts, sizes,
    // colours, alignment) must match the first reading.
    QVERIFY(plinder::rtf::ReadRtf(plinder::rtf::WriteRtf(*document), back));
    // Line by line, so that a failure shows the paragraph that differs.
    QCOMPARE(describeFull(back).split(u'\n'), describeFull(*document).split(u'\n'));
}

// A paragraph a step: the writer's state carried across steps (open tables,
// lists, fonts met so far) must make the very bytes of one go.
void tst_RtfCorpus::everyFileWrittenInStepsIsTheSame()
{
    QFETCH(QString, name);
    const std::unique_ptr<QTextDocument> document = load(name);
    plinder::rtf::RtfStepWriter writer(*document);
    // With a zero time budget each writeFor call stops after a step and gives false while output
    // remains. The loop therefore relies on each call making progress, and it counts the calls.
    int steps = 1;
    while (!writer.writeFor(std::chrono::milliseconds(0)))
        ++steps;
    // A document of two or more paragraphs must take at least two steps, so the step writer cannot
    // write everything in a single call.
    QVERIFY(steps >= std::min(document->blockCount(), 2));
    // The joined steps must give exactly WriteRtf's bytes, so nothing the writer keeps between
    // steps may change the output.
    QCOMPARE(writer.take(), plinder::rtf::WriteRtf(*document));
}

QTEST_MAIN(tst_RtfCorpus)
#include "tst_RtfCorpus.moc"
