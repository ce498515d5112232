// What Paste takes from a clipboard of several formats, and what a drop on a
// document or on the workspace does.
#include "AppFixture.h"
#include "DocumentText.h"
#include "EditorSetup.h"
#include "TestFiles.h"

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "frame/StatusBar.h"
#include "frame/frmMain.h"

#include <QDropEvent>
#include <QImage>
#include <QMdiArea>
#include <QMimeData>
#include <QTest>
#include <QUrl>

using namespace plinder;
using namespace plinder::test;

namespace {

QByteArray png(const QColor &color)
{
    return pngOf(color, QSize(3, 2));
}

const QByteArray BoldRtf = "{\\rtf1 {\\b from rtf}}";
const QString NothingToPaste = QStringLiteral("The clipboard holds nothing that can be pasted.");

// A drag over `target` and a drop on it, as a program elsewhere makes them:
// `proposed` is what the dragging program would like. The action the drop
// was answered with, or IgnoreAction when it was refused.
Qt::DropAction dragAndDrop(QWidget *target, const QMimeData &data, Qt::DropAction proposed)
{
    const QPointF at = QRectF(target->rect()).center();
    // The desktop proposes a move while Shift is held.
    const Qt::KeyboardModifiers keys = proposed == Qt::MoveAction ? Qt::ShiftModifier : Qt::ControlModifier;
    const Qt::DropActions possible = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at.toPoint(), possible, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(at.toPoint(), possible, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(at, possible, &data, Qt::LeftButton, keys);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

QMimeData *filesDrop(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    QString text;
    for (const QString &path : paths) {
        urls << QUrl::fromLocalFile(path);
        text += QUrl::fromLocalFile(path).toString() + u'\n';
    }
    data->setUrls(urls);
    data->setText(text); // as file managers offer it beside the list
    return data;
}

QStringList captions(const frmMain &main)
{
    QStringList result;
    for (frmDocument *document : main.documents())
        result << document->Caption();
    return result;
}

} // namespace

class TestTransfers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pasteTakesTheFirstFormatItCan_data();
    void pasteTakesTheFirstFormatItCan();
    void pastedHtmlReadsNoFiles();
    void droppedFilesOpenInNewWindows_data();
    void droppedFilesOpenInNewWindows();
    void droppedTextIsCopied();
};

void TestTransfers::pasteTakesTheFirstFormatItCan_data()
{
    QTest::addColumn<QStringList>("formats"); // format=content; "png" a red picture
    QTest::addColumn<QString>("pasted");      // the document after Paste, as describeStructure/describe
    QTest::addColumn<bool>("said");           // the status bar says nothing could be pasted

    const QString rtf = QStringLiteral("text/rtf=") + QString::fromLatin1(BoldRtf);
    const QString html = QStringLiteral("text/html=<p>from <b>html</b></p>");
    const QString text = QStringLiteral("text/plain=from text");
    QTest::newRow("rtf before html and text") << QStringList{text, html, rtf} << "x[b]from rtf[]y" << false;
    QTest::newRow("richtext") << QStringList{text, QStringLiteral("text/richtext=") + QString::fromLatin1(BoldRtf)}
                              << "x[b]from rtf[]y" << false;
    QTest::newRow("rtf that is not RTF") << QStringList{text, QStringLiteral("text/rtf=garbage")}
                                         << "xfrom texty" << false;
    QTest::newRow("html before text") << QStringList{text, html} << "xfrom [b]html[]y" << false;
    QTest::newRow("html alone") << QStringList{html} << "xfrom [b]html[]y" << false;
    QTest::newRow("html of a picture only, and the picture")
        << QStringList{QStringLiteral("text/html=<img src=\"pic.png\">"), QStringLiteral("png")} << "x{pict}y"
        << false;
    QTest::newRow("text before a picture") << QStringList{text, QStringLiteral("png")} << "xfrom texty" << false;
    QTest::newRow("picture alone") << QStringList{QStringLiteral("png")} << "x{pict}y" << false;
    QTest::newRow("picture that is no picture") << QStringList{QStringLiteral("image/png=not a png")} << "xy"
                                                << true;
    QTest::newRow("empty clipboard") << QStringList{} << "xy" << true;
    QTest::newRow("empty text") << QStringList{QStringLiteral("text/plain=")} << "xy" << true;
    QTest::newRow("a format we do not take")
        << QStringList{QStringLiteral("application/x-unknown=data")} << "xy" << true;
}

void TestTransfers::pasteTakesTheFirstFormatItCan()
{
    QFETCH(QStringList, formats);
    QFETCH(QString, pasted);
    QFETCH(bool, said);

    AppFixture app;
    ScriptedClipboard clipboard;
    app.clipboard.use(&clipboard);
    auto *data = new QMimeData;
    for (const QString &format : formats) {
        if (format == QLatin1String("png")) {
            data->setData(QStringLiteral("image/png"), png(Qt::red));
            continue;
        }
        const qsizetype eq = format.indexOf(u'=');
        data->setData(format.left(eq), format.mid(eq + 1).toUtf8());
    }
    clipboard.setMimeData(data);

    RichTextBox *editor = app.active()->rtfText;
    editor->setPlainText(QStringLiteral("xy"));
    SelectRange(editor, 1, 1);
    app.main()->mnuEditPaste->trigger();
    app.clipboard.use(nullptr);

    QCOMPARE(describe(*editor->document()), pasted);
    QCOMPARE(app.main()->sbStatusBar->panelText(1), said ? NothingToPaste : QStringLiteral("Status"));
    QVERIFY(app.messages.shown.isEmpty());
    if (formats.contains(QStringLiteral("png")) && pasted.contains(QLatin1String("pict")))
        QCOMPARE(describeStructure(*editor->document()), QStringLiteral("x{picture #ff0000}y"));
}

// HTML names pictures and style sheets by file; a paste reads none of them
// (a device would never end, a private file would land in the document).
void TestTransfers::pastedHtmlReadsNoFiles()
{
    AppFixture app;
    const QString picture = app.dir.filePath(QStringLiteral("secret.png"));
    QVERIFY(writeFile(picture, png(Qt::blue)));
    ScriptedClipboard clipboard;
    app.clipboard.use(&clipboard);
    auto *data = new QMimeData;
    data->setHtml(QStringLiteral("<p>see <img src=\"%1\"><img src=\"/dev/zero\"> here</p>")
                      .arg(QUrl::fromLocalFile(picture).toString()));
    clipboard.setMimeData(data);
    RichTextBox *editor = app.active()->rtfText;
    app.main()->mnuEditPaste->trigger();
    app.clipboard.use(nullptr);
    QCOMPARE(describeText(*editor->document()), QStringLiteral("see  here"));
    QVERIFY(!describeStructure(*editor->document()).contains(QLatin1String("#0000ff")));
}

void TestTransfers::droppedFilesOpenInNewWindows_data()
{
    QTest::addColumn<bool>("onWorkspace"); // else on the document's editor
    QTest::newRow("on the editor") << false;
    QTest::newRow("on the empty workspace") << true;
}

void TestTransfers::droppedFilesOpenInNewWindows()
{
    QFETCH(bool, onWorkspace);
    AppFixture app;
    const QString first = app.dir.filePath(QStringLiteral("first.cfg"));
    const QString second = app.dir.filePath(QStringLiteral("second.cfg"));
    const QString missing = app.dir.filePath(QStringLiteral("missing.cfg"));
    QVERIFY(writeFile(first, "{\\rtf1 {\\b one}}"));
    QVERIFY(writeFile(second, "port = 80"));

    RichTextBox *editor = app.active()->rtfText;
    editor->setPlainText(QStringLiteral("typed"));
    QWidget *target = editor->viewport();
    QStringList before = captions(*app.main());
    if (onWorkspace) {
        app.main()->mdiArea->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(app.main()->documents().isEmpty());
        target = app.main()->mdiArea->viewport();
        before.clear();
    }

    const std::unique_ptr<QMimeData> data(filesDrop({first, missing, second}));
    QCOMPARE(dragAndDrop(target, *data, Qt::MoveAction), Qt::CopyAction);
    // The files open once the drop is over.
    QCOMPARE(captions(*app.main()), before);
    const QStringList opened = before + QStringList{first, second};
    QTRY_COMPARE(captions(*app.main()), opened);

    const QList<frmDocument *> documents = app.main()->documents();
    QCOMPARE(describe(*documents.at(documents.size() - 2)->rtfText->document()), QStringLiteral("[b]one"));
    QCOMPARE(documents.last()->rtfText->toPlainText(), QStringLiteral("port = 80"));
    QCOMPARE(app.active(), documents.last());
    // The file that could not be opened is reported as Open reports it, and
    // leaves no empty window behind.
    QCOMPARE(app.messages.shown.size(), 1);
    QVERIFY2(app.messages.shown[0].startsWith(QStringLiteral("Cannot open ")) &&
                 app.messages.shown[0].contains(missing),
             qPrintable(app.messages.shown[0]));
    if (!onWorkspace)
        QCOMPARE(editor->toPlainText(), QStringLiteral("typed")); // no file:// text went in
}

// Text dropped from another program goes in as a paste would, and the
// program is told it was copied: a move would have it delete its own text.
void TestTransfers::droppedTextIsCopied()
{
    AppFixture app;
    RichTextBox *editor = app.active()->rtfText;
    QMimeData text;
    text.setText(QStringLiteral("€ dropped"));
    QCOMPARE(dragAndDrop(editor->viewport(), text, Qt::MoveAction), Qt::CopyAction);
    QCOMPARE(editor->toPlainText(), QStringLiteral("€ dropped"));

    QMimeData rtf;
    rtf.setData(QStringLiteral("text/rtf"), BoldRtf);
    rtf.setText(QStringLiteral("not this"));
    editor->clear();
    QCOMPARE(dragAndDrop(editor->viewport(), rtf, Qt::CopyAction), Qt::CopyAction);
    QCOMPARE(describe(*editor->document()), QStringLiteral("[b]from rtf"));
    QCOMPARE(app.main()->documents().size(), 1);
}

QTEST_MAIN(TestTransfers)
#include "tst_transfers.moc"
