// rtfdump, the command-line view of the reader and writer.
#include "TestFiles.h"
#include "TestProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QMap>
#include <QPointF>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <QTest>

namespace {

using plinder::test::writeFile;
using Result = plinder::test::ProcessResult;

// Runs the program named by the PLINDER_RTFDUMP environment variable with these arguments and
// returns what runProcess gathered; the tests read its exitCode, out (standard output) and err
// (standard error).
Result rtfdump(const QStringList &args)
{
    return plinder::test::runProcess(qEnvironmentVariable("PLINDER_RTFDUMP"), args);
}

} // namespace

// Each test writes its input into the shared temporary folder, runs the tool as a separate
// process, and checks only the exit code and the two output streams. Rows of a data-driven test
// reuse one file name, so each row overwrites the previous input.
class tst_Rtfdump : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // QSKIP in initTestCase skips every test in the class, so a build without the tool reports
        // skips instead of failures.
        if (qEnvironmentVariable("PLINDER_RTFDUMP").isEmpty())
            QSKIP("PLINDER_RTFDUMP is not set");
        // Every input and output path below is built from m_dir, so a folder that could not be
        // created would make every test fail for an unrelated reason.
        QVERIFY(m_dir.isValid());
    }

    void printsParagraphsAndMergedRuns()
    {
        const QString path = m_dir.filePath(QStringLiteral("in.rtf"));
        QVERIFY(writeFile(path, R"({\rtf1\qc a{\b b}\b c\i d\par\pard\qr "q"\line\u233?\tab\par)"
                                R"(\qj\b0\i0\ul u\par\pard\par})"));
        const Result r = rtfdump({path});
        QCOMPARE(r.exitCode, 0);
        // This compares the exact bytes: one paragraph per line with a two-space indent. Adjacent
        // runs with equal b, i and u merge, so "b" (bold in a group) and "c" (bold outside) become
        // the single run "bc".
        QCOMPARE(QString::fromUtf8(r.out),
                 QString::fromUtf8(
                     "{\"paragraphs\": [\n"
                     "  {\"text\": \"abcd\", \"align\": \"center\", \"runs\": ["
                     "{\"text\": \"a\", \"b\": false, \"i\": false, \"u\": false}, "
                     "{\"text\": \"bc\", \"b\": true, \"i\": false, \"u\": false}, "
                     "{\"text\": \"d\", \"b\": true, \"i\": true, \"u\": false}]},\n"
                     "  {\"text\": \"\\\"q\\\"\u2028é\\t\", \"align\": \"right\", \"runs\": ["
                     "{\"text\": \"\\\"q\\\"\u2028é\\t\", \"b\": true, \"i\": true, \"u\": false}]},\n"
                     "  {\"text\": \"u\", \"align\": \"justify\", \"runs\": ["
                     "{\"text\": \"u\", \"b\": false, \"i\": false, \"u\": true}]},\n"
                     "  {\"text\": \"\", \"align\": \"left\", \"runs\": []}\n"
                     "]}\n"));
        // It is JSON.
        QJsonParseError error;
        // The text comparison above does not prove the output parses, so it is also read back as
        // JSON.
        const QJsonDocument json = QJsonDocument::fromJson(r.out, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // The count is four: three paragraphs with text plus the trailing empty one.
        QCOMPARE(json.object().value(QStringLiteral("paragraphs")).toArray().size(), 4);
    }

    void printsTablesListsLinksAndKeptGroups()
    {
        const QString path = m_dir.filePath(QStringLiteral("structure.rtf"));
        // \ls1 maps through the override table to \listid3, and \ilvl1 picks that list's second
        // \listlevel, the one with \levelnfc0. The {\header H} group sits inside the list
        // paragraph, and the field's instruction carries the link target while its result carries
        // the text.
        QVERIFY(writeFile(path, R"({\rtf1{\stylesheet{\s0 Normal;}})"
                                R"({\*\listtable{\list{\listlevel\levelnfc23}{\listlevel\levelnfc0}\listid3}})"
                                R"({\*\listoverridetable{\listoverride\listid3\ls1}})"
                                R"({\header H}\ls1\ilvl1 item\par\pard)"
                                R"({\field{\*\fldinst HYPERLINK "http://x.org/"}{\fldrslt link}}\par)"
                                R"(\trowd\cellx100\cellx200\intbl A\cell B\cell\row\pard end\par})"));
        const Result r = rtfdump({path});
        QCOMPARE(r.exitCode, 0);
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(r.out, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        const QJsonArray paragraphs = json.value(QStringLiteral("paragraphs")).toArray();
        // QJsonObject keeps its keys sorted, so the compact text puts keys in alphabetical order,
        // which is why the expected strings list column before row and href before text.
        const auto object = [](const QJsonValue &v) { return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact); };
        const QByteArray list = R"({"kind":"number","level":1})";
        const QByteArray link = R"({"href":"http://x.org/","text":"link"})";
        const QByteArray cell = R"({"column":1,"row":0})";
        // Paragraph 0 is the list item, and the header group inside it is reported in that
        // paragraph's "kept" array.
        QCOMPARE(object(paragraphs[0].toObject().value(QStringLiteral("list"))), list);
        QCOMPARE(paragraphs[0].toObject().value(QStringLiteral("kept")).toArray().first().toString(), QStringLiteral("header"));
        QCOMPARE(object(paragraphs[1].toObject().value(QStringLiteral("links")).toArray().first()), link);
        // Paragraph 2 is cell A and paragraph 3 is cell B, so index 3 is column 1 of row 0.
        QCOMPARE(object(paragraphs[3].toObject().value(QStringLiteral("table"))), cell);
        QCOMPARE(paragraphs[3].toObject().value(QStringLiteral("text")).toString(), QStringLiteral("B"));
        // The three header-level tables are reported in the order they appear. The header group is
        // not in this list, since the comparison requires exactly these three names.
        QCOMPARE(json.value(QStringLiteral("documentGroups")).toArray().toVariantList(),
                 (QVariantList{QStringLiteral("stylesheet"), QStringLiteral("listtable"),
                               QStringLiteral("listoverridetable")}));
    }

    // A cell of a table in a cell names the cells around it, the outermost first.
    void printsTheCellsAroundNestedCells()
    {
        const QString path = m_dir.filePath(QStringLiteral("nested.rtf"));
        // x is at nesting depth 2 (\itap2) inside the outer row's second cell, which the final
        // \cell closes. y and z are at depth 3, and each \nestcell closes a nested cell. Each
        // {\*\nesttableprops\nestrow} closes a nested row, the first at depth 3 and the second at
        // depth 2.
        QVERIFY(writeFile(path, R"({\rtf1\intbl A\cell\pard\intbl\itap2 x\par\pard\intbl\itap3 y\nestcell z\nestcell)"
                                R"({\*\nesttableprops\nestrow}\pard\intbl\itap2\nestcell{\*\nesttableprops\nestrow})"
                                R"(\pard\intbl\cell\row})"));
        const Result r = rtfdump({path});
        QCOMPARE(r.exitCode, 0);
        const QJsonArray paragraphs =
            QJsonDocument::fromJson(r.out).object().value(QStringLiteral("paragraphs")).toArray();
        // Paragraphs are keyed by their text, and empty paragraphs are left out. The texts here
        // are distinct, so no entry overwrites another.
        QMap<QString, QByteArray> cells;
        for (const QJsonValue &p : paragraphs) {
            const QJsonObject o = p.toObject();
            if (!o.value(QStringLiteral("text")).toString().isEmpty())
                cells.insert(o.value(QStringLiteral("text")).toString(),
                             QJsonDocument(o.value(QStringLiteral("table")).toObject()).toJson(QJsonDocument::Compact));
        }
        QCOMPARE(cells.value(QStringLiteral("A")), QByteArray(R"({"column":0,"row":0})"));
        // "outer" lists the enclosing cells. Here there is one: column 1, row 0 of the top-level
        // table.
        QCOMPARE(cells.value(QStringLiteral("x")), QByteArray(R"({"column":0,"outer":[{"column":1,"row":0}],"row":0})"));
        // Too deep to show: a paragraph of the deepest cell shown.
        QCOMPARE(cells.value(QStringLiteral("z")), cells.value(QStringLiteral("x")));
    }

    void convertWritesRtfThatReadsTheSame()
    {
        const QString in = m_dir.filePath(QStringLiteral("c.rtf"));
        QVERIFY(writeFile(in, R"({\rtf1\ansicpg1251\qc \'c0{\b\ul x}\par\pard\qr\i\u20013?\par})"));
        const QString out = m_dir.filePath(QStringLiteral("c.out.rtf"));
        const Result convert = rtfdump({QStringLiteral("--convert"), in, out});
        QCOMPARE(convert.exitCode, 0);
        QVERIFY(convert.err.isEmpty());
        // The dumps are compared rather than the files, so the written RTF may differ in text from
        // the input as long as it reads back to the same paragraphs and runs.
        QCOMPARE(rtfdump({out}).out, rtfdump({in}).out);
    }

    void failuresGoToStandardError_data()
    {
        // Each row gives the arguments, the exact standard error, and the exit code: 1 when a
        // named file cannot be used, 2 when the command line itself is wrong.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("missing") << QStringList{QStringLiteral("/nonexistent/x.rtf")}
                                 << "rtfdump: /nonexistent/x.rtf: not found\n" << 1;
        QTest::newRow("folder") << QStringList{QStringLiteral("/")} << "rtfdump: /: is a folder\n" << 1;
        // /dev/null exists but is not a regular file. The error names the input, and nothing is
        // reported about the output path "/".
        QTest::newRow("device as input")
            << QStringList{QStringLiteral("--convert"), QStringLiteral("/dev/null"), QStringLiteral("/")}
            << "rtfdump: /dev/null: is not a file\n" << 1;
        // Every malformed command line prints this whole text, not a message about the specific
        // mistake.
        const QString usage = QStringLiteral("usage: rtfdump FILE\n       rtfdump --convert IN OUT\n"
                                             "       rtfdump --pdf [--page-defaults W,H,L,R,T,B] IN OUT\n"
                                             "       rtfdump --page [--page-defaults W,H,L,R,T,B] IN\n");
        QTest::newRow("no arguments") << QStringList{} << usage << 2;
        QTest::newRow("--pdf without its output") << QStringList{QStringLiteral("--pdf"), QStringLiteral("x.rtf")}
                                                  << usage << 2;
        QTest::newRow("--page with an unknown option")
            << QStringList{QStringLiteral("--page"), QStringLiteral("--margins"), QStringLiteral("x.rtf")} << usage << 2;
        // "1,2,3" gives three numbers where six are wanted. This is a usage error with its own
        // message and exit code 2, not the generic usage text.
        QTest::newRow("bad page defaults")
            << QStringList{QStringLiteral("--page"), QStringLiteral("--page-defaults"), QStringLiteral("1,2,3"),
                           QStringLiteral("x.rtf")}
            << "rtfdump: --page-defaults wants W,H,L,R,T,B in twips, each from 144 to 172800 (margins from 0)\n" << 2;
        QTest::newRow("--page of a missing file")
            << QStringList{QStringLiteral("--page"), QStringLiteral("/nonexistent/x.rtf")}
            << "rtfdump: /nonexistent/x.rtf: not found\n" << 1;

    }

    void failuresGoToStandardError()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, message);
        QFETCH(int, exitCode);
        const Result r = rtfdump(args);
        QCOMPARE(r.exitCode, exitCode);
        QCOMPARE(QString::fromUtf8(r.err), message);
        // On failure, nothing at all may reach standard output.
        QVERIFY(r.out.isEmpty());
    }

    void pagePrintsTheFilesPage_data()
    {
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<QString>("defaults"); // empty: none given
        QTest::addColumn<QByteArray>("page");
        // The order is W,H,L,R,T,B, which is why the row that gives only these defaults prints the
        // same six numbers back.
        const QString a4 = QStringLiteral("11906,16838,1000,1100,1200,1300");
        // The output is width, height, then left, right, top and bottom margins in twips,
        // space-separated on one line.
        QTest::newRow("the file's page") << QByteArray(R"(\paperw11906\paperh16838\margl1134\margr850\margt1417\margb1134)")
                                         << QString() << QByteArray("11906 16838 1134 850 1417 1134\n");
        // The section's \pgwsxn, \pghsxn, \margrsxn and \margbsxn replace the document's values.
        // The document's \margl1440 still gives the left margin, and the top margin, set nowhere,
        // comes out as 1440.
        QTest::newRow("the section's page wins")
            << QByteArray(R"(\paperw12240\margl1440\sectd\pgwsxn11906\pghsxn16838\margrsxn900\margbsxn700)") << QString()
            << QByteArray("11906 16838 1440 900 1440 700\n");
        QTest::newRow("none: LibreOffice's") << QByteArray() << QString()
                                            << QByteArray("12240 15840 1440 1440 1440 1440\n");
        QTest::newRow("none: the defaults given") << QByteArray() << a4 << QByteArray("11906 16838 1000 1100 1200 1300\n");
        // Only the height and top margin come from the file (15000 and 100). The width and the
        // left, right and bottom margins are taken from the defaults given.
        QTest::newRow("some: the rest from the defaults")
            << QByteArray(R"(\paperh15000\margt100)") << a4 << QByteArray("11906 15000 1000 1100 100 1300\n");
    }

    void pagePrintsTheFilesPage()
    {
        QFETCH(QByteArray, words);
        QFETCH(QString, defaults);
        QFETCH(QByteArray, page);
        const QString in = m_dir.filePath(QStringLiteral("page.rtf"));
        // A space follows \ansi so the first control word of words stays separate. With empty
        // words the body is just " Text".
        QVERIFY(writeFile(in, R"({\rtf1\ansi )" + words + R"( Text\par})"));
        QStringList args{QStringLiteral("--page")};
        if (!defaults.isEmpty())
            args << QStringLiteral("--page-defaults") << defaults;
        const Result r = rtfdump(args << in);
        // Standard error is checked before the exit code so that a failing run shows the tool's
        // message.
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.out, page);
    }

    void pdfIsLaidOutOnTheFilesPage_data()
    {
        QTest::addColumn<QByteArray>("words");
        QTest::addColumn<QString>("defaults");
        QTest::addColumn<QSizeF>("paper"); // points
        QTest::addColumn<QPointF>("text"); // the top left of the margins, points
        // At 20 twips per point, 8391 by 11906 twips is 419.55 by 595.3 points, and the 2880 left
        // and 2000 top margins put the text at 144, 100.
        QTest::newRow("A5 with wide margins") << QByteArray(R"(\paperw8391\paperh11906\margl2880\margt2000)") << QString()
                                              << QSizeF(419.55, 595.3) << QPointF(144, 100);
        // 15840 by 12240 twips is 792 by 612 points, and 720-twip margins are 36 points.
        QTest::newRow("landscape Letter") << QByteArray(R"(\landscape\paperw15840\paperh12240\margl720\margt720)")
                                          << QString() << QSizeF(792, 612) << QPointF(36, 36);
        // With no page words in the file, the defaults decide: 567/20 = 28.35 for the left margin
        // and 1134/20 = 56.7 for the top.
        QTest::newRow("none: the defaults given") << QByteArray() << QStringLiteral("11906,16838,567,567,1134,567")
                                                  << QSizeF(595.3, 841.9) << QPointF(28.35, 56.7);
    }

    // The paper is the file's, the text starts at its margins, and there is
    // no page number.
    void pdfIsLaidOutOnTheFilesPage()
    {
        QFETCH(QByteArray, words);
        QFETCH(QString, defaults);
        QFETCH(QSizeF, paper);
        QFETCH(QPointF, text);
        // Only pdftotext is probed, though pdfinfo is run below as well.
        if (plinder::test::runProcess(QStringLiteral("pdftotext"), {QStringLiteral("-v")}).exitCode != 0)
            QSKIP("pdftotext (poppler-utils) is not installed");
        const QString in = m_dir.filePath(QStringLiteral("pdf.rtf"));
        const QString pdf = m_dir.filePath(QStringLiteral("pdf.pdf"));
        QVERIFY(writeFile(in, R"({\rtf1\ansi)" + words + R"({\fonttbl{\f0 DejaVu Serif;}}\f0\fs24 Hello world\par})"));
        QStringList args{QStringLiteral("--pdf")};
        if (!defaults.isEmpty())
            args << QStringLiteral("--page-defaults") << defaults;
        const Result r = rtfdump(args << in << pdf);
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(r.err.contains(" ms="), r.err.constData()); // how long it took, for the layout measurements

        const QString info = QString::fromUtf8(plinder::test::runProcess(QStringLiteral("pdfinfo"), {pdf}).out);
        // pdfinfo reports the size in points. The tolerance of one point allows for rounding of
        // values such as 419.55.
        const auto size = QRegularExpression(QStringLiteral("Page size:\\s*([0-9.]+) x ([0-9.]+) pts")).match(info);
        QVERIFY2(size.hasMatch(), qPrintable(info));
        QVERIFY2(qAbs(size.captured(1).toDouble() - paper.width()) < 1 && qAbs(size.captured(2).toDouble() - paper.height()) < 1,
                 qPrintable(info));
        const QString bbox = QString::fromUtf8(
            plinder::test::runProcess(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")}).out);
        QStringList printed;
        // pdftotext -bbox prints one word element per word. The first one's xMin and yMin are
        // taken as the top left of the printed text.
        const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
        QPointF first;
        for (auto it = word.globalMatch(bbox); it.hasNext();) {
            const auto m = it.next();
            if (printed.isEmpty())
                first = QPointF(m.captured(1).toDouble(), m.captured(2).toDouble());
            printed << m.captured(3);
        }
        // Exactly these two words means nothing else, such as a page number, was printed.
        QCOMPARE(printed, (QStringList{QStringLiteral("Hello"), QStringLiteral("world")}));
        // Up to a point of the glyph's side bearing and the line's leading.
        QVERIFY2(qAbs(first.x() - text.x()) < 1.5 && first.y() >= text.y() - 0.5 && first.y() < text.y() + 4,
                 qPrintable(QStringLiteral("%1,%2").arg(first.x()).arg(first.y())));
    }

    void pdfThatCannotBeWrittenFails()
    {
        const QString in = m_dir.filePath(QStringLiteral("fine.rtf"));
        QVERIFY(writeFile(in, R"({\rtf1 Text\par})"));
        // The output folder does not exist, so the PDF cannot be created.
        const Result r = rtfdump({QStringLiteral("--pdf"), in, QStringLiteral("/nonexistent/x.pdf")});
        QCOMPARE(r.exitCode, 1);
        // contains is used so that any other lines on standard error do not affect the check.
        QVERIFY2(r.err.contains("rtfdump: /nonexistent/x.pdf: The printer cannot be opened\n"), r.err.constData());
        // A failed run must not leave a partial PDF behind.
        QVERIFY(!QFile::exists(QStringLiteral("/nonexistent/x.pdf")));
    }

private:
    // All tests share this folder, and it is removed with its contents when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

// No GUI application is needed, since the layout and PDF output happen in the separate rtfdump
// process.
QTEST_GUILESS_MAIN(tst_Rtfdump)
#include "tst_Rtfdump.moc"
