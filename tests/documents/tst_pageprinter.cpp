// Where printed text lands on paper: a file's indents, spacing, tabs and
// column widths in points, as the file gives them in twips.
#include "TestProcess.h"

#include "documents/PagePrinter.h"
#include "rtf/reader/RtfReader.h"

#include <QApplication>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using namespace plinder;
using namespace plinder::test;

namespace {

struct Word {
    QString text;
    QRectF box; // points from the paper's top left corner
};

// Prints `rtf` on US Letter with 1-inch margins (72 points), no page
// numbers, and gives the words pdftotext finds on the first page.
QList<Word> printedWords(const QByteArray &rtf, const QString &pdf)
{
    QTextDocument document;
    if (!rtf::ReadRtf(rtf, document))
        return {};
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageLayout(PageLayoutOf(rtf::PageTwips{12240, 15840, 1440, 1440, 1440, 1440}));
    PrintPages(document, printer, PageNumbers::None);
    const ProcessResult r = runProcess(QStringLiteral("pdftotext"),
                                       {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                        QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" yMax=\"([-0-9.]+)\">([^<]*)</word>"));
    QList<Word> words;
    for (auto it = word.globalMatch(QString::fromUtf8(r.out)); it.hasNext();) {
        const auto m = it.next();
        words << Word{m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
    }
    return words;
}

std::optional<Word> find(const QList<Word> &words, const QString &text)
{
    for (const Word &w : words) {
        if (w.text == text)
            return w;
    }
    return std::nullopt;
}

} // namespace

class TestPagePrinter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void distancesPrintInPoints_data();
    void distancesPrintInPoints();
};

void TestPagePrinter::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed; scripts/setup installs it");
}

void TestPagePrinter::distancesPrintInPoints_data()
{
    QTest::addColumn<QByteArray>("body"); // after the header; 12-point Liberation Serif
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("from"); // a word, or empty for the left margin
    QTest::addColumn<bool>("down");    // measure top to top, else left to left
    QTest::addColumn<double>("points");

    QTest::newRow("left indent") << QByteArray("\\li720 Indented\\par") << "Indented" << "" << false << 36.0;
    QTest::newRow("first-line indent") << QByteArray("\\fi1440 First\\par") << "First" << "" << false << 72.0;
    QTest::newRow("list item at its indent")
        << QByteArray("{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext"
                      "\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li1440}\\listid7}}"
                      "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
                      "\\pard\\ls1 Item\\par")
        << "Item" << "" << false << 72.0;
    QTest::newRow("tab stop") << QByteArray("\\tx2880 A\\tab Tabbed\\par") << "Tabbed" << "" << false << 144.0;
    QTest::newRow("second column of a table")
        << QByteArray("\\trowd\\trgaph0\\cellx2880\\cellx5760 Left\\cell Right\\cell\\row") << "Right" << "Left"
        << false << 144.0;
    // 504 points on a 468-point text width: 18 points out into each margin.
    QTest::newRow("centred table wider than the text")
        << QByteArray("\\trowd\\trqc\\trgaph0\\cellx10080 Wide\\cell\\row") << "Wide" << "" << false << -18.0;
    // 12-point lines 13.8 points apart, and 24 points between the paragraphs.
    QTest::newRow("space after a paragraph") << QByteArray("\\sa480 Upper\\par\\pard Lower\\par") << "Lower"
                                             << "Upper" << true << 37.8;
    QTest::newRow("exact line height") << QByteArray("\\sl-720 Upper\\line Lower\\par") << "Lower" << "Upper"
                                       << true << 36.0;
}

void TestPagePrinter::distancesPrintInPoints()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, word);
    QFETCH(QString, from);
    QFETCH(bool, down);
    QFETCH(double, points);
    QTemporaryDir dir;
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}}\\f0\\fs24 " + body + "}";
    const QList<Word> words = printedWords(rtf, dir.filePath(QStringLiteral("out.pdf")));
    const std::optional<Word> target = find(words, word);
    QVERIFY2(target, qPrintable(word));
    double origin = 72; // the left margin
    if (!from.isEmpty()) {
        const std::optional<Word> start = find(words, from);
        QVERIFY2(start, qPrintable(from));
        origin = down ? start->box.top() : start->box.left();
    }
    const double at = down ? target->box.top() : target->box.left();
    // A point for the glyphs' side bearings and line spacing.
    QVERIFY2(qAbs(at - origin - points) < 1.0,
             qPrintable(QStringLiteral("%1 is %2 pt from %3, not %4").arg(word).arg(at - origin).arg(from).arg(points)));
}

QTEST_MAIN(TestPagePrinter)
#include "tst_pageprinter.moc"
