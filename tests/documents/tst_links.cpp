// Links in the editor: Ctrl+click follows one, to a bookmark of the document
// or out to the desktop; the pointer shows where a Ctrl+click would follow.
// Targets the desktop may not open are refused quietly.
#include "AppFixture.h"

#include "documents/Links.h"
#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "rtf/reader/RtfReader.h"

#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

using namespace plinder;
using namespace plinder::test;

namespace {

// Links of every kind, a bookmark at the end. Positions: "web" 1-3, "bad" 5-7,
// "top" 9-11, "gone" 13-16, the bookmark 18.
const QByteArray LinkedText =
    R"({\rtf1 x{\field{\*\fldinst HYPERLINK "https://example.com/a?b=1"}{\fldrslt web}} )"
    R"({\field{\*\fldinst HYPERLINK "cmd.exe /c calc"}{\fldrslt bad}} )"
    R"({\field{\*\fldinst HYPERLINK \\l "end"}{\fldrslt top}} )"
    R"({\field{\*\fldinst HYPERLINK \\l "nowhere"}{\fldrslt gone}}\par )"
    R"({\*\bkmkstart end}here})";

// Where the character at `position` is drawn, in the editor's viewport.
QPoint pointAt(RichTextBox &editor, int position)
{
    QTextCursor cursor(editor.document());
    cursor.setPosition(position);
    return editor.cursorRect(cursor).center() + QPoint(3, 0);
}

void ctrlClick(RichTextBox &editor, int position)
{
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(editor, position));
}

void moveOver(RichTextBox &editor, int position, Qt::KeyboardModifiers modifiers)
{
    const QPoint at = pointAt(editor, position);
    QMouseEvent move(QEvent::MouseMove, at, editor.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(editor.viewport(), &move);
}

} // namespace

class tst_links : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolve_data();
    void resolve();
    void follow_data();
    void follow();
    void plainClickOnALinkOnlyMovesTheInsertionPoint();
    void pointerShowsAFollowableLink();
};

void tst_links::resolve_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("opened"); // the URL, or the bookmark's name

    const int refused = int(LinkTarget::Kind::Refused);
    const int external = int(LinkTarget::Kind::External);
    const int bookmark = int(LinkTarget::Kind::Bookmark);
    QTest::newRow("web") << "http://example.com/x" << external << "http://example.com/x";
    QTest::newRow("secure web with fragment") << "https://example.com/#part" << external << "https://example.com/#part";
    QTest::newRow("scheme in capitals") << "HTTPS://example.com" << external << "https://example.com";
    QTest::newRow("mail") << "mailto:someone@example.com" << external << "mailto:someone@example.com";
    QTest::newRow("file") << "file:///home/me/notes.txt" << external << "file:///home/me/notes.txt";
    QTest::newRow("bookmark") << "#Chapter_2" << bookmark << "Chapter_2";
    QTest::newRow("empty bookmark") << "#" << refused << "";
    QTest::newRow("script") << "javascript:alert(1)" << refused << "";
    QTest::newRow("command line") << "cmd.exe /c calc" << refused << "";
    QTest::newRow("windows path") << R"(C:\Windows\System32\calc.exe)" << refused << "";
    QTest::newRow("other scheme") << "ftp://example.com/file" << refused << "";
    QTest::newRow("data") << "data:text/html,<b>x</b>" << refused << "";
    QTest::newRow("relative") << "notes.html" << refused << "";
    QTest::newRow("web without a host") << "http:notes" << refused << "";
    QTest::newRow("empty") << "" << refused << "";
}

void tst_links::resolve()
{
    QFETCH(QString, href);
    QFETCH(int, kind);
    QFETCH(QString, opened);
    const LinkTarget target = ResolveLink(href);
    QCOMPARE(int(target.kind), kind);
    QCOMPARE(target.kind == LinkTarget::Kind::Bookmark ? target.bookmark : target.url.toString(), opened);
}

// Ctrl+click in the document window of the running program: the desktop gets
// the web link and nothing else; a bookmark link moves the insertion point.
void tst_links::follow_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<int>("insertionPoint"); // -1: where the click left it

    QTest::newRow("web link") << 2 << QStringList{"https://example.com/a?b=1"} << -1;
    QTest::newRow("command as target") << 6 << QStringList() << -1;
    QTest::newRow("bookmark") << 10 << QStringList() << 18;
    QTest::newRow("missing bookmark") << 14 << QStringList() << -1;
    QTest::newRow("no link") << 0 << QStringList() << -1;
}

void tst_links::follow()
{
    QFETCH(int, position);
    QFETCH(QStringList, opened);
    QFETCH(int, insertionPoint);

    AppFixture app;
    RichTextBox &editor = *app.active()->rtfText;
    QVERIFY(rtf::ReadRtf(LinkedText, *editor.document()));
    QTextCursor start = editor.textCursor();
    start.setPosition(1);
    editor.setTextCursor(start);
    const int before = editor.textCursor().position();

    ctrlClick(editor, position);

    QStringList urls;
    for (const QUrl &url : std::as_const(app.openedUrls.opened))
        urls << url.toString();
    QCOMPARE(urls, opened);
    if (insertionPoint >= 0)
        QCOMPARE(editor.textCursor().position(), insertionPoint);
    else if (position != 0)
        QCOMPARE(editor.textCursor().position(), before); // a Ctrl+click on a link moves nothing
}

void tst_links::plainClickOnALinkOnlyMovesTheInsertionPoint()
{
    RichTextBox editor;
    editor.resize(400, 200);
    editor.show();
    QVERIFY(rtf::ReadRtf(LinkedText, *editor.document()));
    QSignalSpy activated(&editor, &RichTextBox::LinkActivated);
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(editor, 2));
    QCOMPARE(activated.count(), 0);
    QVERIFY(editor.textCursor().position() >= 2 && editor.textCursor().position() <= 3);
    ctrlClick(editor, 2);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().toString(), QStringLiteral("https://example.com/a?b=1"));
}

void tst_links::pointerShowsAFollowableLink()
{
    RichTextBox editor;
    editor.resize(400, 200);
    editor.show();
    QVERIFY(rtf::ReadRtf(LinkedText, *editor.document()));
    const auto pointer = [&] { return editor.viewport()->cursor().shape(); };

    moveOver(editor, 2, Qt::ControlModifier);
    QCOMPARE(pointer(), Qt::PointingHandCursor);
    moveOver(editor, 2, Qt::NoModifier);
    QCOMPARE(pointer(), Qt::IBeamCursor);
    moveOver(editor, 10, Qt::ControlModifier); // to a bookmark
    QCOMPARE(pointer(), Qt::PointingHandCursor);
    moveOver(editor, 0, Qt::ControlModifier); // no link
    QCOMPARE(pointer(), Qt::IBeamCursor);
    moveOver(editor, 6, Qt::ControlModifier); // a command line: refused
    QCOMPARE(pointer(), Qt::IBeamCursor);

    // Ctrl pressed and let go with the pointer resting on a link.
    QCursor::setPos(editor.viewport()->mapToGlobal(pointAt(editor, 2)));
    QTest::keyPress(&editor, Qt::Key_Control, Qt::ControlModifier);
    QCOMPARE(pointer(), Qt::PointingHandCursor);
    QTest::keyRelease(&editor, Qt::Key_Control, Qt::NoModifier);
    QCOMPARE(pointer(), Qt::IBeamCursor);
}

QTEST_MAIN(tst_links)
#include "tst_links.moc"
