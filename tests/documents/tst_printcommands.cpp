// File > Print and Page Setup, printing to PDF files that poppler reads back.
#include "AppFixture.h"
#include "EditorSetup.h"
#include "TestProcess.h"

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "platform/AppError.h"
#include "platform/CommonDialog.h"
#include "frame/frmMain.h"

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

QString run(const QString &program, const QStringList &args)
{
    const ProcessResult r = runProcess(program, args);
    if (!r.succeeded())
        return QStringLiteral("<%1 failed: %2%3>").arg(program, r.failure, QString::fromUtf8(r.err));
    return QString::fromUtf8(r.out);
}

QString pdfText(const QString &pdf)
{
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

// The printed words of a one-page printout, without its page number.
QString onePageText(const QString &pdf)
{
    return pdfText(pdf).simplified().remove(QRegularExpression(QStringLiteral(" 1$")));
}


// "Intro" left-aligned, a centred paragraph with a bold word, then enough
// numbered lines to need a second page.
void fillDocument(RichTextBox *editor)
{
    editor->clear();
    QTextCursor c(editor->document());
    QTextCharFormat plain, bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Intro paragraph"), plain);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred);
    c.insertText(QStringLiteral("Middle "), plain);
    c.insertText(QStringLiteral("Strong"), bold);
    c.insertText(QStringLiteral(" words"), plain);
    for (int i = 1; i <= 120; ++i) {
        c.insertBlock(QTextBlockFormat());
        c.insertText(QStringLiteral("Line number %1").arg(i), plain);
    }
}

} // namespace

class TestPrintCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void printsSelectionOrAll_data();
    void printsSelectionOrAll();
    void printIgnoresTheDialogsRange();
    void cancelPrintsNothing();
    void noDocument();
    void flagsPersist_data();
    void flagsPersist();
    void qtPrintDialogFollowsTheFlags_data();
    void qtPrintDialogFollowsTheFlags();
};

void TestPrintCommands::initTestCase()
{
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
    app.dialogs.printerAnswers << true;

    app.main()->mnuFilePrint->trigger();

    QVERIFY(app.messages.shown.isEmpty());
    QCOMPARE(app.dialogs.asked.size(), 1);
    QCOMPARE(app.dialogs.asked[0].kind, QStringLiteral("printer"));
    QCOMPARE(app.dialogs.asked[0].request.title, QStringLiteral("Print"));
    QCOMPARE(app.dialogs.asked[0].request.flags, selection ? 265 : 264);
    QCOMPARE(app.main()->dlgCommonDialog.CancelError, true);
    QVERIFY2(QFile::exists(pdf), "nothing was printed");

    const QString text = pdfText(pdf);
    const QString fonts = run(QStringLiteral("pdffonts"), {pdf});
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
    const QString bbox = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"),
                                                           QStringLiteral("1"), QStringLiteral("-l"),
                                                           QStringLiteral("1"), pdf, QStringLiteral("-")});
    const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\""));
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>Strong</word>"));
    const auto pageMatch = page.match(bbox), wordMatch = word.match(bbox);
    QVERIFY2(pageMatch.hasMatch() && wordMatch.hasMatch(), qPrintable(bbox.left(400)));
    QVERIFY2(wordMatch.captured(1).toDouble() > pageMatch.captured(1).toDouble() * 0.3,
             "the centred paragraph is printed flush left");
}

void TestPrintCommands::printIgnoresTheDialogsRange()
{
    AppFixture app;
    ScriptedDialogs &dialogs = app.dialogs;
    // The user also turns the printer to page 2 in the dialog.
    dialogs.onPrinterAccepted = [](QPrinter &printer) {
        printer.setPrintRange(QPrinter::PageRange);
        QPageRanges ranges;
        ranges.addPage(2);
        printer.setPageRanges(ranges);
    };
    RichTextBox *editor = app.active()->rtfText;
    fillDocument(editor);
    SelectRange(editor, 0, 5);
    dialogs.printToPdf = app.dir.filePath(QStringLiteral("range.pdf"));
    dialogs.printerAnswers << true;
    app.main()->mnuFilePrint->trigger();
    // The selection alone decides: not page 2 of the document.
    QCOMPARE(onePageText(dialogs.printToPdf), QStringLiteral("Intro"));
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!app.main()->ActiveForm());
    app.dialogs.printerAnswers << true << false;
    app.dialogs.printToPdf = app.dir.filePath(QStringLiteral("none.pdf"));

    app.main()->mnuFilePrint->trigger();
    QVERIFY(app.dialogs.asked.isEmpty());

    // Page Setup still asks, confirmed or cancelled, and says nothing.
    app.main()->mnuFilePageSetup->trigger();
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
    const qint32 flags = selection ? 265 : 264;
    app.dialogs.printToPdf = app.dir.filePath(QStringLiteral("flags.pdf"));

    // Before any Print, Page Setup shows the dialog's initial flags.
    app.dialogs.printerAnswers << false << accepted << true;
    app.main()->mnuFilePageSetup->trigger();
    app.main()->mnuFilePrint->trigger();
    app.main()->mnuFilePageSetup->trigger();
    app.dialogs.fileAnswers << QString();
    app.main()->mnuFileOpen->trigger();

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
    QTest::newRow("264: all") << 264;
    QTest::newRow("265: selection") << 265;
}

// The real print dialog behind the shared dialog: no page range to choose,
// the selection option chosen for 265.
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
    bool rangeEnabled = true, selectionChecked = false, allChecked = false;
    QTimer::singleShot(0, [&] {
        auto *print = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!print)
            return;
        inspected = true;
        title = print->windowTitle();
        if (auto *range = print->findChild<QRadioButton *>(QStringLiteral("printRange")))
            rangeEnabled = range->isEnabled() && range->isVisible();
        if (auto *sel = print->findChild<QRadioButton *>(QStringLiteral("printSelection")))
            selectionChecked = sel->isChecked();
        if (auto *all = print->findChild<QRadioButton *>(QStringLiteral("printAll")))
            allChecked = all->isChecked();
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
    QVERIFY(!rangeEnabled);
    QCOMPARE(selectionChecked, flags == 265);
    QCOMPARE(allChecked, flags == 264);
}

QTEST_MAIN(TestPrintCommands)
#include "tst_printcommands.moc"
