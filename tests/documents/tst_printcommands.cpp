// File > Print and Page Setup, printing to PDF files that poppler reads back.
#include "AppFixture.h"
#include "EditorSetup.h"
#include "TestProcess.h"

#include "documents/PagePrinter.h"
#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "platform/AppError.h"
#include "platform/CommonDialog.h"
#include "frame/frmMain.h"
#include "rtf/reader/RtfReader.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

using namespace plinder;
using namespace plinder::test;

namespace {

// Runs the program and hands back its standard output as text. On failure it returns a bracketed
// message with the program, the failure and its standard error, so a later comparison fails with
// that message in view instead of stopping the test.
QString run(const QString &program, const QStringList &args)
{
    const ProcessResult r = runProcess(program, args);
    if (!r.succeeded())
        return QStringLiteral("<%1 failed: %2%3>").arg(program, r.failure, QString::fromUtf8(r.err));
    return QString::fromUtf8(r.out);
}

QString pdfText(const QString &pdf)
{
    // The whole printout as laid-out text, written to standard output by the "-" argument.
    // printsSelectionOrAll counts the form feeds in this text as page breaks.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// The words on page `page` (from 1) of a printout, without its page number.
QString pageText(const QString &pdf, int page)
{
    // Giving -f and -l the same number limits pdftotext to that one page. simplified() folds the
    // layout into single spaces, and the pattern then drops a trailing space and digits. For
    // example, "Line number 40 Line number 41 2" on page 2 becomes "Line number 40 Line number
    // 41".
    const QString number = QString::number(page);
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), number,
                                             QStringLiteral("-l"), number, pdf, QStringLiteral("-")})
        .simplified()
        .remove(QRegularExpression(QStringLiteral(" \\d+$")));
}

// One line of pdfinfo's report, such as "Pages" or "Page size".
QString pdfInfo(const QString &pdf, const QString &field)
{
    // MultilineOption lets ^ and $ match at each line of the report. The field goes into the
    // pattern as it is. A failed run or a missing field gives an empty string.
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
    return line.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).trimmed();
}

int pageCount(const QString &pdf)
{
    // An empty answer converts to 0, so a missing or unreadable file counts as having no pages.
    return pdfInfo(pdf, QStringLiteral("Pages")).toInt();
}

// "595.276 x 841.89 pts (A4)" -> the width and height in points.
QSizeF pageSizePoints(const QString &pdf)
{
    // Only the two leading numbers are read. Anything else, such as run's failure message, gives
    // an invalid QSizeF, which no size comparison matches.
    const QRegularExpression size(QStringLiteral("^([0-9.]+) x ([0-9.]+) pts"));
    const auto m = size.match(pdfInfo(pdf, QStringLiteral("Page size")));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

// One word of pdftotext's -bbox output with its box; the tests use the list order to find the
// first word and the page number.
struct Word {
    QString text;
    QRectF box; // in points, from the paper's top left corner
};

// The words on page `page` of a printout, where pdftotext finds them.
QList<Word> pageWords(const QString &pdf, int page)
{
    // Same one-page limit as pageText, but -bbox gives an XHTML report with one word element per
    // word, each with its corners.
    const QString number = QString::number(page);
    const QString bbox = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), number,
                                                           QStringLiteral("-l"), number, pdf, QStringLiteral("-")});
    // Static, so the pattern is built once and reused by every call. The attributes must appear in
    // exactly this order and form to be matched. The word text is taken raw from between the tags.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"));
    QList<Word> words;
    for (auto it = word.globalMatch(bbox); it.hasNext();) {
        const auto m = it.next();
        // (xMin, yMin) and (xMax, yMax) are opposite corners, so the QRectF spans the word's box
        // with y growing down the page.
        words << Word{m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                            QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))};
    }
    return words;
}

// 72 points to the inch and 25.4 mm to the inch give about 2.835 points per millimetre. For
// example, 20 mm is 56.7 points and 40 mm is 113.4 points.
constexpr double kPointsPerMm = 72 / 25.4;

// The printed words of a one-page printout, without its page number.
QString onePageText(const QString &pdf)
{
    // Strips the " 1" that ends a one-page printout. It is meant only for printouts expected to
    // fit on one page.
    return pdfText(pdf).simplified().remove(QRegularExpression(QStringLiteral(" 1$")));
}


// "Intro" left-aligned, a centred paragraph with a bold word, then enough
// numbered lines to need a second page.
void fillDocument(RichTextBox *editor)
{
    // Clearing first leaves the fixture's editor empty, so block 0 is "Intro paragraph", block 1
    // the centred one and blocks 2 to 121 the numbered lines.
    editor->clear();
    QTextCursor c(editor->document());
    QTextCharFormat plain, bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Intro paragraph"), plain);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // insertBlock gives the new block the centred format. The later
    // insertBlock(QTextBlockFormat()) calls start plain blocks, so only block 1 is centred.
    c.insertBlock(centred);
    c.insertText(QStringLiteral("Middle "), plain);
    // Each insertText names its own format, so the bold face stays on "Strong" and does not carry
    // into " words".
    c.insertText(QStringLiteral("Strong"), bold);
    c.insertText(QStringLiteral(" words"), plain);
    for (int i = 1; i <= 120; ++i) {
        c.insertBlock(QTextBlockFormat());
        c.insertText(QStringLiteral("Line number %1").arg(i), plain);
    }
}

} // namespace

// Each case builds an AppFixture and queues answers for its scripted dialogs. It triggers the main
// window's menu actions, expects the output in the file named by printToPdf, and reads that file
// back with poppler's tools.
class TestPrintCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void printsSelectionOrAll_data();
    void printsSelectionOrAll();
    void printFollowsTheDialog_data();
    void printFollowsTheDialog();
    void printsInsideTheChosenMargins_data();
    void printsInsideTheChosenMargins();
    void pageSetupShapesTheNextPrint_data();
    void pageSetupShapesTheNextPrint();
    void printStartsFromTheDocumentsPage_data();
    void printStartsFromTheDocumentsPage();
    void qtPageSetupDialog();
    void cancelPrintsNothing();
    void noteMarksArePrinted();
    void noDocument();
    void flagsPersist_data();
    void flagsPersist();
    void qtPrintDialogFollowsTheFlags_data();
    void qtPrintDialogFollowsTheFlags();
};

void TestPrintCommands::initTestCase()
{
    // QSKIP in initTestCase skips every test of the class when pdftotext cannot be found on the
    // path.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed; scripts/setup installs it");
}

void TestPrintCommands::printsSelectionOrAll_data()
{
    QTest::addColumn<bool>("selection");
    QTest::newRow("nothing selected: the whole document") << false;
    QTest::newRow("a selection: only it") << true;
}

void TestPrintCommands::printsSelectionOrAll()
{
    // Each row makes a fresh fixture.
    QFETCH(bool, selection);
    AppFixture app;
    RichTextBox *editor = app.active()->rtfText;
    fillDocument(editor);
    // From inside the centred paragraph to the end of its bold word.
    const int middle = editor->document()->findBlockByNumber(1).position();
    if (selection)
        SelectRange(editor, middle + 3, middle + 13); // "dle Strong"
    const QString pdf = app.dir.filePath(QStringLiteral("out.pdf"));
    app.dialogs.printToPdf = pdf;
    // One queued answer: the printer dialog is accepted once.
    app.dialogs.printerAnswers << true;

    app.main()->mnuFilePrint->trigger();

    QVERIFY(app.messages.shown.isEmpty());
    // Print must ask exactly one dialog. The flags passed are 257 with a selection and 256
    // without, and the shared dialog is left with CancelError set.
    QCOMPARE(app.dialogs.asked.size(), 1);
    QCOMPARE(app.dialogs.asked[0].kind, QStringLiteral("printer"));
    QCOMPARE(app.dialogs.asked[0].request.title, QStringLiteral("Print"));
    QCOMPARE(app.dialogs.asked[0].request.flags, selection ? 257 : 256);
    QCOMPARE(app.main()->dlgCommonDialog.CancelError, true);
    QVERIFY2(QFile::exists(pdf), "nothing was printed");

    const QString text = pdfText(pdf);
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
    // A selection prints alone on one page. Without one, all 122 blocks print, from the first line
    // to the 120th numbered line.
    if (selection) {
        QCOMPARE(onePageText(pdf), QStringLiteral("dle Strong"));
    } else {
        for (const QString &expected : {QStringLiteral("Intro paragraph"), QStringLiteral("Middle Strong words"),
                                        QStringLiteral("Line number 1"), QStringLiteral("Line number 120")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        // Paginated: the lines flow onto further pages.
        QVERIFY2(text.count(QLatin1Char('\f')) >= 2, qPrintable(text.left(200)));
    }
    // Printed with the document's formatting: bold face, centred paragraph.
    QVERIFY2(fonts.contains(QLatin1String("Bold")), qPrintable(fonts));
    // Page 1 only. The page element gives the paper width, and the word element gives where
    // "Strong" starts.
    const QString bbox = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                           QStringLiteral("1"), QStringLiteral("-l"),
                                                           QStringLiteral("1"), pdf, QStringLiteral("-")});
    const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\""));
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>Strong</word>"));
    const auto pageMatch = page.match(bbox), wordMatch = word.match(bbox);
    QVERIFY2(pageMatch.hasMatch() && wordMatch.hasMatch(), qPrintable(bbox.left(400)));
    // On A4, 595.3 points wide, the threshold is 178.6 points. A flush-left line behind a 20 mm
    // margin would start near 57, well below it.
    QVERIFY2(wordMatch.captured(1).toDouble() > pageMatch.captured(1).toDouble() * 0.3,
             "the centred paragraph is printed flush left");
}

void TestPrintCommands::printFollowsTheDialog_data()
{
    QTest::addColumn<bool>("selection");
    // Stored as int so the rows can stream the enum values; the test turns it back into
    // QPrinter::PrintRange.
    QTest::addColumn<int>("range"); // QPrinter::PrintRange
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<bool>("reverse"); // the dialog's last-page-first order
    // The pages of the whole document that come out, in order; 0 stands for
    // the selection alone.
    QTest::addColumn<QList<int>>("pages");
    // The document has three pages, so a range past page 3 stops at 3. Collated copies repeat the
    // page run, uncollated copies repeat each page, and reverse turns the run around, so "1 to 2,
    // 2 copies uncollated, reverse" gives 2, 2, 1, 1.
    const int all = QPrinter::AllPages, sel = QPrinter::Selection, range = QPrinter::PageRange;
    QTest::newRow("All, text selected: the whole document")
        << true << all << 0 << 0 << 1 << true << false << QList<int>{1, 2, 3};
    QTest::newRow("Selection") << true << sel << 0 << 0 << 1 << true << false << QList<int>{0};
    QTest::newRow("pages 2 to 3") << false << range << 2 << 3 << 1 << true << false << QList<int>{2, 3};
    QTest::newRow("page 2, text selected") << true << range << 2 << 2 << 1 << true << false << QList<int>{2};
    QTest::newRow("pages 3 to 9: as far as there are")
        << false << range << 3 << 9 << 1 << true << false << QList<int>{3};
    QTest::newRow("All, 2 copies collated")
        << false << all << 0 << 0 << 2 << true << false << QList<int>{1, 2, 3, 1, 2, 3};
    QTest::newRow("pages 1 to 2, 2 copies uncollated")
        << false << range << 1 << 2 << 2 << false << false << QList<int>{1, 1, 2, 2};
    QTest::newRow("Selection, 3 copies") << true << sel << 0 << 0 << 3 << true << false << QList<int>{0, 0, 0};
    QTest::newRow("All, reverse") << false << all << 0 << 0 << 1 << true << true << QList<int>{3, 2, 1};
    QTest::newRow("pages 2 to 9, reverse") << false << range << 2 << 9 << 1 << true << true << QList<int>{3, 2};
    QTest::newRow("All, 2 copies collated, reverse")
        << false << all << 0 << 0 << 2 << true << true << QList<int>{3, 2, 1, 3, 2, 1};
    QTest::newRow("pages 1 to 2, 2 copies uncollated, reverse")
        << false << range << 1 << 2 << 2 << false << true << QList<int>{2, 2, 1, 1};
    QTest::newRow("Selection, reverse") << true << sel << 0 << 0 << 1 << true << true << QList<int>{0};
}

// The user's choices in the print dialog, printed to PDF: the pages that come
// out are those of the whole document that the choice names.
void TestPrintCommands::printFollowsTheDialog()
{
    QFETCH(bool, selection);
    QFETCH(int, range);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(bool, reverse);
    QFETCH(QList<int>, pages);
    AppFixture app;
    RichTextBox *editor = app.active()->rtfText;
    fillDocument(editor);
    // Thirty more lines bring the document to exactly three pages, as the reference print checks,
    // so that ranges up to page 9 have something to cut off.
    for (int i = 121; i <= 150; ++i)
        editor->append(QStringLiteral("Line number %1").arg(i));

    // The whole document, as the reference.
    const QString whole = app.dir.filePath(QStringLiteral("whole.pdf"));
    // The reference is printed before any selection is made and before the printer hook is set, so
    // it always holds the whole document.
    app.dialogs.printToPdf = whole;
    app.dialogs.printerAnswers << true;
    app.main()->mnuFilePrint->trigger();
    QCOMPARE(pageCount(whole), 3);

    const int middle = editor->document()->findBlockByNumber(1).position();
    if (selection)
        SelectRange(editor, middle + 3, middle + 13); // "dle Strong"
    // The hook captures the row's values by reference. Only this second print sees it. setFromTo
    // is used only for a page range, so the other rows keep the printer's own range.
    app.dialogs.onPrinterAccepted = [&](QPrinter &printer) {
        printer.setPrintRange(QPrinter::PrintRange(range));
        if (range == QPrinter::PageRange)
            printer.setFromTo(from, to);
        printer.setCopyCount(copies);
        printer.setCollateCopies(collate);
        printer.setPageOrder(reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
    };
    const QString pdf = app.dir.filePath(QStringLiteral("chosen.pdf"));
    app.dialogs.printToPdf = pdf;
    app.dialogs.printerAnswers << true;
    app.main()->mnuFilePrint->trigger();

    QVERIFY(app.messages.shown.isEmpty());
    // pageText strips page numbers on both sides. Page 3 of the whole document therefore matches
    // even when it comes out first in the chosen printout with a different number.
    QCOMPARE(pageCount(pdf), int(pages.size()));
    for (int i = 0; i < pages.size(); ++i) {
        const QString expected = pages[i] == 0 ? QStringLiteral("dle Strong") : pageText(whole, pages[i]);
        QCOMPARE(pageText(pdf, i + 1), expected);
    }
}

void TestPrintCommands::printsInsideTheChosenMargins_data()
{
    // Without Page Setup, Print starts from the default page. That row only forces A4 in the
    // printer hook and expects 20 mm margins all round.
    QTest::addColumn<bool>("pageSetup"); // else Print starts from the default page
    // Stored as int for the rows; cast back to QPageSize::PageSizeId when used.
    QTest::addColumn<int>("size");       // QPageSize::PageSizeId
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QMarginsF>("margins"); // millimetres: left, top, right, bottom
    QTest::newRow("no Page Setup: 20 mm all round") << false << int(QPageSize::A4) << false << QMarginsF(20, 20, 20, 20);
    QTest::newRow("A5 landscape, 30 mm") << true << int(QPageSize::A5) << true << QMarginsF(30, 30, 30, 30);
    QTest::newRow("A4, each margin its own") << true << int(QPageSize::A4) << false << QMarginsF(12, 25, 40, 15);
    QTest::newRow("Letter, 5 mm: closer than 2 cm") << true << int(QPageSize::Letter) << false << QMarginsF(5, 5, 5, 5);
}

// The text starts at the top left corner of the margins chosen, fills the
// width between them and stays inside them, page number and all.
void TestPrintCommands::printsInsideTheChosenMargins()
{
    QFETCH(bool, pageSetup);
    QFETCH(int, size);
    QFETCH(bool, landscape);
    QFETCH(QMarginsF, margins);
    AppFixture app;
    RichTextBox *editor = app.active()->rtfText;
    fillDocument(editor);
    // A paragraph long enough to wrap at the right margin.
    QTextCursor(editor->document()).insertText(QStringLiteral("wrapped words ").repeated(60) + QLatin1Char('\n'));
    if (pageSetup) {
        // The page setup hook sets paper, orientation and margins in millimetres on the dialog's
        // printer. With one accepted answer queued, the next Print is expected to use them.
        app.dialogs.onPageSetup = [&](QPrinter &printer) {
            printer.setPageSize(QPageSize(QPageSize::PageSizeId(size)));
            printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
            printer.setPageMargins(margins, QPageLayout::Millimeter);
        };
        app.dialogs.pageSetupAnswers << true;
        app.main()->mnuFilePageSetup->trigger();
    } else {
        app.dialogs.onPrinterAccepted = [](QPrinter &printer) { printer.setPageSize(QPageSize(QPageSize::A4)); };
    }
    const QString pdf = app.dir.filePath(QStringLiteral("margins.pdf"));
    app.dialogs.printToPdf = pdf;
    app.dialogs.printerAnswers << true;
    app.main()->mnuFilePrint->trigger();
    QVERIFY(app.messages.shown.isEmpty());

    const QSizeF paper = pageSizePoints(pdf);
    const QSizeF expectedPaper = QPageSize(QPageSize::PageSizeId(size)).size(QPageSize::Point);
    // toSize() rounds to whole points, so 595.276 and 841.89 compare equal to what pdfinfo
    // reports. Landscape swaps width and height.
    QCOMPARE(paper.toSize(), landscape ? expectedPaper.transposed().toSize() : expectedPaper.toSize());
    // For A4 with 20 mm margins (56.7 points each), the text area runs from (56.7, 56.7) to
    // (538.6, 785.2).
    const QRectF inside = QRectF(QPointF(0, 0), paper)
                              .marginsRemoved(QMarginsF(margins.left() * kPointsPerMm, margins.top() * kPointsPerMm,
                                                        margins.right() * kPointsPerMm,
                                                        margins.bottom() * kPointsPerMm));
    // Pages 1 and 2 are both checked, so the margins must hold on a continuation page as well as
    // the first.
    for (int page = 1; page <= 2; ++page) {
        const QList<Word> words = pageWords(pdf, page);
        QVERIFY2(words.size() > 2, qPrintable(QString::number(page)));
        QRectF all;
        for (const Word &w : words)
            all |= w.box;
        const QString where = QStringLiteral("page %1: text at %2,%3 to %4,%5 pt; margins from %6,%7 to %8,%9 pt")
                                  .arg(page)
                                  .arg(all.left()).arg(all.top()).arg(all.right()).arg(all.bottom())
                                  .arg(inside.left()).arg(inside.top()).arg(inside.right()).arg(inside.bottom());
        // Up to a point of the glyphs' own side bearings and line spacing.
        QVERIFY2(qAbs(all.left() - inside.left()) < 1.5, qPrintable(where));
        QVERIFY2(qAbs(all.top() - inside.top()) < 3, qPrintable(where));
        // The right edge may pass the margin by only half a point but must come within 3 points of
        // it. On page 1 the wrapped paragraph and the page number reach that far.
        QVERIFY2(all.right() <= inside.right() + 0.5 && all.right() > inside.right() - 3, qPrintable(where));
        // The bottom must be within 6 points of the bottom margin, because the page number sits on
        // the last line.
        QVERIFY2(all.bottom() <= inside.bottom() + 0.5 && all.bottom() > inside.bottom() - 6, qPrintable(where));
        // The page number is the word at the bottom right.
        const Word &last = words.last();
        // pdftotext lists the words in reading order, so the last one is the page number: at the
        // right margin and level with the lowest text.
        QCOMPARE(last.text, QString::number(page));
        QVERIFY2(qAbs(last.box.right() - inside.right()) < 1 && qAbs(last.box.bottom() - all.bottom()) < 0.5,
                 qPrintable(where));
    }
    // The first words are those of the document's start.
    QCOMPARE(pageWords(pdf, 1).first().text, QStringLiteral("wrapped"));
}

void TestPrintCommands::pageSetupShapesTheNextPrint_data()
{
    QTest::addColumn<bool>("accepted");
    QTest::newRow("confirmed: A5 landscape, 40 mm left margin") << true;
    QTest::newRow("cancelled: nothing changes") << false;
}

void TestPrintCommands::pageSetupShapesTheNextPrint()
{
    QFETCH(bool, accepted);
    AppFixture app;
    fillDocument(app.active()->rtfText);
    // This print uses the fixture's starting page and gives the baseline for both rows.
    const QString before = app.dir.filePath(QStringLiteral("before.pdf"));
    app.dialogs.printToPdf = before;
    app.dialogs.printerAnswers << true;
    app.main()->mnuFilePrint->trigger();

    app.dialogs.onPageSetup = [](QPrinter &printer) {
        printer.setPageSize(QPageSize(QPageSize::A5));
        printer.setPageOrientation(QPageLayout::Landscape);
        printer.setPageMargins(QMarginsF(40, 10, 10, 10), QPageLayout::Millimeter);
    };
    // Row "confirmed" accepts the dialog after the hook reshapes the printer; row "cancelled"
    // rejects it, and the printer must keep its earlier page.
    app.dialogs.pageSetupAnswers << accepted;
    app.main()->mnuFilePageSetup->trigger();
    // Page Setup asks a dialog of its own kind with title "Page Setup".
    QCOMPARE(app.dialogs.asked.last().kind, QStringLiteral("page setup"));
    QCOMPARE(app.dialogs.asked.last().request.title, QStringLiteral("Page Setup"));

    // The next Print starts from that page, and so does the one after it.
    for (const char *name : {"after.pdf", "again.pdf"}) {
        // Two prints in a row show the page setting outlasts one Print.
        const QString pdf = app.dir.filePath(QLatin1String(name));
        app.dialogs.printToPdf = pdf;
        app.dialogs.printerAnswers << true;
        app.main()->mnuFilePrint->trigger();
        const QSizeF size = pageSizePoints(pdf);
        if (!accepted) {
            QCOMPARE(size, pageSizePoints(before));
            QCOMPARE(pageText(pdf, 1), pageText(before, 1));
            continue;
        }
        // A5 is 148 x 210 mm: 419.5 x 595.3 points, turned on its side.
        QVERIFY2(qAbs(size.width() - 595.3) < 1 && qAbs(size.height() - 419.5) < 1,
                 qPrintable(pdfInfo(pdf, QStringLiteral("Page size"))));
        // Less room on a smaller page: more pages, and the text starts at
        // the 40 mm margin (113.4 points).
        QVERIFY(pageCount(pdf) > pageCount(before));
        const QString bbox = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                               QStringLiteral("1"), QStringLiteral("-l"),
                                                               QStringLiteral("1"), pdf, QStringLiteral("-")});
        const auto intro = QRegularExpression(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>Intro</word>")).match(bbox);
        QVERIFY2(intro.hasMatch(), qPrintable(bbox.left(400)));
        // The first word must start at the 40 mm left margin, 113.4 points, within 1.5 points.
        QVERIFY2(qAbs(intro.captured(1).toDouble() - 40 * kPointsPerMm) < 1.5, qPrintable(intro.captured(1)));
    }
    QVERIFY(app.messages.shown.isEmpty());
}

// The real page set-up dialog behind the shared dialog: titled as asked, and
// its Cancel is a cancel.
void TestPrintCommands::printStartsFromTheDocumentsPage_data()
{
    // RTF page sizes are in twips, 20 to the point. \paperw8391 is 419.55 points, \paperh11906 is
    // 595.3 points and \margl2880 is 144 points, which is 2 inches. Confirming Page Setup gives A4
    // with a 40 mm left margin, 113.4 points.
    QTest::addColumn<bool>("pageSetup"); // confirmed before Print: A4, 40 mm left margin
    QTest::addColumn<QSizeF>("paper");   // points
    QTest::addColumn<double>("left");    // where the text starts, points
    QTest::newRow("the file's A5, 2 inch left margin") << false << QSizeF(419.55, 595.3) << 144.0;
    QTest::newRow("Page Setup's answer wins") << true << QSizeF(595.3, 841.9) << 40 * kPointsPerMm;
}

// A document read from a file that names its page prints on that page, and
// Page Setup offers it first; what Page Setup confirms wins from then on.
void TestPrintCommands::printStartsFromTheDocumentsPage()
{
    QFETCH(bool, pageSetup);
    QFETCH(QSizeF, paper);
    QFETCH(double, left);
    AppFixture app;
    RichTextBox *editor = app.active()->rtfText;
    QString error;
    // The RTF is read straight into the editor's document; the page it names is what this test
    // expects Print and Page Setup to start from.
    QVERIFY(rtf::ReadRtf(R"({\rtf1\ansi\paperw8391\paperh11906\margl2880\margr720\margt1440 Intro words\par})",
                         *editor->document(), &error));
    if (pageSetup) {
        QPageLayout offered;
        app.dialogs.onPageSetup = [&](QPrinter &printer) {
            // Records the layout the dialog was opened with, before the hook changes it. Only the
            // width and left margin are checked, not the height.
            offered = printer.pageLayout();
            printer.setPageSize(QPageSize(QPageSize::A4));
            printer.setPageMargins(QMarginsF(40, 10, 10, 10), QPageLayout::Millimeter);
        };
        app.dialogs.pageSetupAnswers << true;
        app.main()->mnuFilePageSetup->trigger();
        // Page Setup must offer the file's page: 419.55 points wide with a 144-point left margin.
        QVERIFY(qAbs(offered.fullRect(QPageLayout::Point).width() - 419.55) < 1);
        QVERIFY(qAbs(offered.margins(QPageLayout::Point).left() - 144) < 0.5);
    }
    const QString pdf = app.dir.filePath(QStringLiteral("page.pdf"));
    app.dialogs.printToPdf = pdf;
    app.dialogs.printerAnswers << true;
    app.main()->mnuFilePrint->trigger();
    QVERIFY(app.messages.shown.isEmpty());
    const QSizeF size = pageSizePoints(pdf);
    QVERIFY2(qAbs(size.width() - paper.width()) < 1 && qAbs(size.height() - paper.height()) < 1,
             qPrintable(pdfInfo(pdf, QStringLiteral("Page size"))));
    // The first word's left edge shows which margin was used: 144 from the file, or 113.4 after
    // Page Setup.
    const QList<Word> words = pageWords(pdf, 1);
    QVERIFY(!words.isEmpty());
    QCOMPARE(words.first().text, QStringLiteral("Intro"));
    QVERIFY2(qAbs(words.first().box.left() - left) < 1.5, qPrintable(QString::number(words.first().box.left())));
}

void TestPrintCommands::qtPageSetupDialog()
{
    QWidget parent;
    // The real Qt dialogs, not the fixture's scripted ones, so a true modal page setup dialog
    // opens.
    QtDialogBackend qtDialogs;
    CommonDialog dialog(qtDialogs, &parent);
    dialog.DialogTitle = QStringLiteral("Page Setup");
    dialog.CancelError = true;
    QString title;
    // A zero timer fires once the dialog's own event loop is running. It reads the modal widget's
    // title and rejects the dialog. If no modal widget is active, title stays empty and the
    // comparison fails.
    QTimer::singleShot(0, [&] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            title = modal->windowTitle();
            qobject_cast<QDialog *>(modal)->reject();
        }
    });
    int number = 0;
    try {
        // With CancelError set, rejecting is expected to throw AppError with the Cancel number
        // instead of returning.
        dialog.ShowPageSetup();
    } catch (const AppError &e) {
        number = e.number();
    }
    QCOMPARE(title, QStringLiteral("Page Setup"));
    QCOMPARE(number, ErrorNumber::Cancel);
}

void TestPrintCommands::cancelPrintsNothing()
{
    AppFixture app;
    fillDocument(app.active()->rtfText);
    const QString pdf = app.dir.filePath(QStringLiteral("cancelled.pdf"));
    app.dialogs.printToPdf = pdf;
    // A Print with an earlier printer at hand still prints nothing on cancel.
    app.dialogs.printerAnswers << true << false;
    app.main()->mnuFilePrint->trigger();
    // Removing the file both proves the first print made it and lets the check after the cancelled
    // print see whether anything was written again.
    QVERIFY(QFile::remove(pdf));
    app.main()->mnuFilePrint->trigger();
    QCOMPARE(app.dialogs.asked.size(), 2);
    QVERIFY(!QFile::exists(pdf));
    QVERIFY(app.messages.shown.isEmpty());
}

void TestPrintCommands::noDocument()
{
    AppFixture app;
    app.main()->mdiArea->closeAllSubWindows();
    // Closed subwindows are deleted later. Delivering the DeferredDelete events now removes them,
    // so ActiveForm() is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!app.main()->ActiveForm());
    app.dialogs.printerAnswers << true << false;
    app.dialogs.pageSetupAnswers << true << false;
    app.dialogs.printToPdf = app.dir.filePath(QStringLiteral("none.pdf"));

    app.main()->mnuFilePrint->trigger();
    // With no document, Print asks no dialog and leaves its queued answers unused.
    QVERIFY(app.dialogs.asked.isEmpty());

    // Page Setup still asks, confirmed or cancelled, and says nothing.
    app.main()->mnuFilePageSetup->trigger();
    // Page Setup is asked twice, once confirmed and once cancelled; neither shows a message or
    // creates a document.
    app.main()->mnuFilePageSetup->trigger();
    QCOMPARE(app.dialogs.asked.size(), 2);
    QCOMPARE(app.dialogs.asked[0].request.title, QStringLiteral("Page Setup"));
    QVERIFY(app.messages.shown.isEmpty());
    QVERIFY(!QFile::exists(app.dialogs.printToPdf));
    QVERIFY(app.main()->documents().isEmpty());
}

void TestPrintCommands::flagsPersist_data()
{
    QTest::addColumn<bool>("selection");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("nothing selected, printed") << false << true;
    QTest::newRow("a selection, printed") << true << true;
    QTest::newRow("a selection, cancelled") << true << false;
}

void TestPrintCommands::flagsPersist()
{
    QFETCH(bool, selection);
    QFETCH(bool, accepted);
    AppFixture app;
    RichTextBox *editor = app.active()->rtfText;
    editor->setPlainText(QStringLiteral("some text"));
    if (selection)
        SelectRange(editor, 0, 4);
    // 257 when text is selected, 256 otherwise, as in printsSelectionOrAll.
    const qint32 flags = selection ? 257 : 256;
    app.dialogs.printToPdf = app.dir.filePath(QStringLiteral("flags.pdf"));

    // Before any Print, Page Setup shows the dialog's initial flags.
    app.dialogs.pageSetupAnswers << false << true;
    app.dialogs.printerAnswers << accepted;
    app.main()->mnuFilePageSetup->trigger();
    app.main()->mnuFilePrint->trigger();
    app.main()->mnuFilePageSetup->trigger();
    // The open dialog gets an empty answer; the editor text is then checked as unchanged.
    app.dialogs.fileAnswers << QString();
    app.main()->mnuFileOpen->trigger();

    // The four dialogs in order: Page Setup, Print, Page Setup, Open. The cancelled Page Setup
    // before Print passes 0. Print's flags then carry into both later dialogs and stay on
    // dlgCommonDialog, even when Print was cancelled.
    QCOMPARE(app.dialogs.asked.size(), 4);
    QCOMPARE(app.dialogs.asked[0].request.flags, 0);
    QCOMPARE(app.dialogs.asked[1].request.flags, flags);
    QCOMPARE(app.dialogs.asked[2].request.title, QStringLiteral("Page Setup"));
    QCOMPARE(app.dialogs.asked[2].request.flags, flags);
    QCOMPARE(app.dialogs.asked[3].request.flags, flags);
    QCOMPARE(app.main()->dlgCommonDialog.Flags, flags);
    QVERIFY(app.messages.shown.isEmpty());
    QCOMPARE(editor->toPlainText(), QStringLiteral("some text"));
}

void TestPrintCommands::qtPrintDialogFollowsTheFlags_data()
{
    QTest::addColumn<qint32>("flags");
    QTest::newRow("256: all") << 256;
    QTest::newRow("257: selection") << 257;
}

// The real print dialog behind the shared dialog: pages to choose from, the
// selection option chosen for 257.
void TestPrintCommands::qtPrintDialogFollowsTheFlags()
{
    QFETCH(qint32, flags);
    QWidget parent;
    QtDialogBackend qtDialogs;
    CommonDialog dialog(qtDialogs, &parent);
    dialog.DialogTitle = QStringLiteral("Print");
    dialog.CancelError = true;
    dialog.Flags = flags;

    bool inspected = false;
    QString title;
    bool rangeEnabled = false, selectionChecked = false, allChecked = false;
    QTimer::singleShot(0, [&] {
        // The cast fails unless the active modal widget is a QPrintDialog; inspected stays false
        // then.
        auto *print = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!print)
            return;
        inspected = true;
        title = print->windowTitle();
        // The radio buttons are found by object name. A missing one leaves its value false.
        if (auto *range = print->findChild<QRadioButton *>(QStringLiteral("printRange")))
            rangeEnabled = range->isEnabled();
        if (auto *sel = print->findChild<QRadioButton *>(QStringLiteral("printSelection")))
            selectionChecked = sel->isChecked();
        if (auto *all = print->findChild<QRadioButton *>(QStringLiteral("printAll")))
            allChecked = all->isChecked();
        // Rejecting with CancelError set is expected to make ShowPrinter throw AppError with the
        // Cancel number.
        print->reject();
    });
    int number = 0;
    try {
        dialog.ShowPrinter();
    } catch (const AppError &e) {
        number = e.number();
    }
    QVERIFY2(inspected, "no print dialog appeared");
    QCOMPARE(number, ErrorNumber::Cancel);
    QCOMPARE(title, QStringLiteral("Print"));
    // The page range choice must be enabled. The selection option is checked exactly for 257, and
    // All exactly for 256.
    QVERIFY(rangeEnabled);
    QCOMPARE(selectionChecked, flags == 257);
    QCOMPARE(allChecked, flags == 256);
}

// The marks of notes print as they show: numbered where they stand.
void TestPrintCommands::noteMarksArePrinted()
{
    QTextDocument document;
    // A bare QTextDocument with no editor or fixture. Two notes carry \chftn marks after "Alpha"
    // and "Beta"; the third, after "Gamma", has none and uses \ftnalt.
    QVERIFY(rtf::ReadRtf("{\\rtf1\\ansi Alpha\\chftn{\\footnote First.} Beta\\chftn{\\footnote Second.}"
                         " Gamma{\\footnote\\ftnalt The end.}\\par}",
                         document));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("notes.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // PrintPages is called directly on a high-resolution printer writing a PDF, without any
    // dialog.
    PrintPages(document, printer);
    const QString text = onePageText(pdf);
    // The pattern is anchored at both ends, so the page holds only the words and marks: 1, 2 and
    // i. It allows an optional space before each mark.
    QVERIFY2(QRegularExpression(QStringLiteral("^Alpha ?1 Beta ?2 Gamma ?i$")).match(text).hasMatch(), qPrintable(text));
}

// QTEST_MAIN supplies main() and the application object. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPrintCommands)
#include "tst_printcommands.moc"
