// Links in the editor: Ctrl+click follows one, to a bookmark of the document
// or out to the desktop; the pointer shows where a Ctrl+click would follow.
// Web and mail links open at once, a file of this computer once the user
// agreed; folders, programs, launchers, other computers' files and mail
// that attaches a file are refused with a word why; the rest quietly.
#include "AppFixture.h"
#include "TestFiles.h"

#include "documents/Links.h"
#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "rtf/reader/RtfReader.h"

#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolTip>

#include <sys/stat.h>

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
    // cursorRect gives the caret's thin box before the character. Its centre moved 3 pixels right
    // lands inside that character, not on the border with the one before.
    QTextCursor cursor(editor.document());
    cursor.setPosition(position);
    return editor.cursorRect(cursor).center() + QPoint(3, 0);
}

void ctrlClick(RichTextBox &editor, int position)
{
    // Sent to the viewport, where the editor takes its mouse input; both press and release carry
    // Ctrl.
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt(editor, position));
}

void moveOver(RichTextBox &editor, int position, Qt::KeyboardModifiers modifiers)
{
    const QPoint at = pointAt(editor, position);
    // The move is built by hand so that it carries the modifiers with no button held, the way a
    // hover with or without Ctrl arrives.
    QMouseEvent move(QEvent::MouseMove, at, editor.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, modifiers);
    QCoreApplication::sendEvent(editor.viewport(), &move);
}

// One link in a document of its own, at positions 1-4: "x" then "link".
QByteArray linkDocument(const QString &href)
{
    // The href goes in raw, as UTF-8 between the quotes, so capitals and percent escapes reach the
    // reader as written.
    return R"({\rtf1 x{\field{\*\fldinst HYPERLINK ")" + href.toUtf8() + R"("}{\fldrslt link}}})";
}

// Files of every kind a link may name, in a folder of their own.
struct LinkedFiles {
    // Each instance makes a fresh temporary folder, which is removed with everything in it when
    // the instance is destroyed.
    LinkedFiles()
    {
        const QString d = dir.path();
        writeFile(d + "/notes.txt", "plain notes");
        // run.sh and script have the same content, but only run.sh gets mode 0755 below, so script
        // can be caught by its content alone.
        writeFile(d + "/run.sh", "#!/bin/sh\necho run\n");
        ::chmod(QFile::encodeName(d + "/run.sh").constData(), 0755);
        // A launcher by suffix and by content, with no executable mode.
        writeFile(d + "/app.desktop", "[Desktop Entry]\nType=Application\nExec=xterm\n");
        // Programs by content alone: no suffix, no mode to give them away.
        writeFile(d + "/elf", QByteArray("\x7f" "ELF\x02\x01\x01", 7) + QByteArray(120, '\0'));
        writeFile(d + "/script", "#!/bin/sh\necho run\n");
        QDir(d).mkdir(QStringLiteral("folder"));
        // innocent.txt is a symbolic link to the launcher: a text name whose real target is a
        // program.
        QFile::link(d + "/app.desktop", d + "/innocent.txt");
        ::mkfifo(QFile::encodeName(d + "/pipe").constData(), 0644);
    }
    // Gives a path in the folder whether or not the file exists, so names of missing files can be
    // tested too.
    QString path(const char *name) const { return dir.path() + u'/' + QLatin1String(name); }
    QTemporaryDir dir;
};

} // namespace

class tst_links : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolve_data();
    void resolve();
    void refusedLocalFiles_data();
    void refusedLocalFiles();
    void follow_data();
    void follow();
    void fileLinks_data();
    void fileLinks();
    void fileReplacedWhileAsked();
    void tooltipShowsTheRealTarget();
    void plainClickOnALinkOnlyMovesTheInsertionPoint();
    void pointerShowsAFollowableLink();
};

void tst_links::resolve_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("opened"); // the URL as handed over, or the bookmark's name
    QTest::addColumn<QString>("shown");  // what the user is shown of the target

    // Kinds go in as int, so the enum needs no metatype to travel in a data column.
    const int refused = int(LinkTarget::Kind::Refused);
    const int external = int(LinkTarget::Kind::External);
    const int bookmark = int(LinkTarget::Kind::Bookmark);
    const int ask = int(LinkTarget::Kind::AskFirst);
    const int blocked = int(LinkTarget::Kind::Blocked);
    QTest::newRow("web") << "http://example.com/x" << external << "http://example.com/x" << "http://example.com/x";
    QTest::newRow("secure web with fragment") << "https://example.com/#part" << external << "https://example.com/#part"
                                              << "https://example.com/#part";
    // The opened URL has the scheme in lower case, while the shown text keeps it as written.
    QTest::newRow("scheme in capitals") << "HTTPS://example.com" << external << "https://example.com"
                                        << "HTTPS://example.com";
    QTest::newRow("mail") << "mailto:someone@example.com" << external << "mailto:someone@example.com"
                          << "mailto:someone@example.com";
    // Subject and body are fine; only attaching a file blocks a mail link.
    QTest::newRow("mail with subject and body") << "mailto:a@example.com?subject=Hi&body=see%20attached"
                                                << external << "mailto:a@example.com?subject=Hi&body=see%20attached"
                                                << "mailto:a@example.com?subject=Hi&body=see%20attached";
    // Mail that sends a file of this computer along, however it is spelt.
    for (const char *mail : {"mailto:a@example.com?attach=/etc/passwd", "MAILTO:a@example.com?Attachment=/etc/passwd",
                             "mailto:a@example.com?subject=x&ATTACH=%2Fetc%2Fpasswd",
                             "mailto:a@example.com?%61ttach=/etc/passwd", "mailto:a@example.com?%2561ttach=/etc/passwd",
                             "mailto:a@example.com%3Fattach=/etc/passwd", "mailto:a@example.com?x=1;attachment=a"})
        QTest::newRow(mail) << mail << blocked << "" << mail;
    // Files ask first; the question shows the path decoded, with nothing
    // hidden or turned around.
    QTest::newRow("file") << "file:///home/me/notes.txt" << ask << "file:///home/me/notes.txt"
                          << "/home/me/notes.txt";
    QTest::newRow("file in capitals") << "FILE:///usr/bin/xterm" << ask << "file:///usr/bin/xterm"
                                      << "/usr/bin/xterm";
    // localhost counts as this computer and is dropped from the URL, which leaves the three
    // slashes of a local file.
    QTest::newRow("file on localhost") << "file://localhost/etc/shadow" << ask << "file:///etc/shadow"
                                       << "/etc/shadow";
    QTest::newRow("file percent-encoded") << "file:///usr/bin/%78term" << ask << "file:///usr/bin/xterm"
                                          << "/usr/bin/xterm";
    // The query and the fragment are dropped from both what is opened and what is shown.
    QTest::newRow("file with query and fragment") << "file:///tmp/a.txt?x=1#y" << ask << "file:///tmp/a.txt"
                                                  << "/tmp/a.txt";
    // Unlike the row above, these escapes stay encoded in both columns.
    QTest::newRow("file name turned around") << "file:///tmp/%E2%80%AEtxt.exe" << ask
                                             << "file:///tmp/%E2%80%AEtxt.exe" << "/tmp/%E2%80%AEtxt.exe";
    QTest::newRow("file on another computer") << "file://host/share/x.txt" << blocked << "" << "//host/share/x.txt";
    // Blocked rows show their target and, as resolve checks, carry a reason. Here the host is
    // shown in lower case.
    QTest::newRow("FILE on another computer") << "FILE://HOST/share/x.txt" << blocked << "" << "//host/share/x.txt";
    // A NUL, a relative path and a path of 5000 characters are refused quietly: nothing opened,
    // nothing shown.
    QTest::newRow("file with a NUL") << "file:///etc/passwd%00.txt" << refused << "" << "";
    QTest::newRow("relative file") << "file:notes.txt" << refused << "" << "";
    QTest::newRow("file path too long") << "file:///" + QString(5000, u'a') << refused << "" << "";
    // For a bookmark, the opened column holds its name without the leading hash.
    QTest::newRow("bookmark") << "#Chapter_2" << bookmark << "Chapter_2" << "#Chapter_2";
    QTest::newRow("empty bookmark") << "#" << refused << "" << "";
    QTest::newRow("script") << "javascript:alert(1)" << refused << "" << "";
    QTest::newRow("command line") << "cmd.exe /c calc" << refused << "" << "";
    QTest::newRow("windows path") << R"(C:\Windows\System32\calc.exe)" << refused << "" << "";
    QTest::newRow("other scheme") << "ftp://example.com/file" << refused << "" << "";
    QTest::newRow("network share") << "smb://host/share/x" << refused << "" << "";
    QTest::newRow("data") << "data:text/html,<b>x</b>" << refused << "" << "";
    QTest::newRow("relative") << "notes.html" << refused << "" << "";
    QTest::newRow("relative up") << "../bin/xterm" << refused << "" << "";
    // A path without a scheme is refused, even an absolute one.
    QTest::newRow("absolute path without scheme") << "/usr/bin/xterm" << refused << "" << "";
    QTest::newRow("web without a host") << "http:notes" << refused << "" << "";
    QTest::newRow("empty") << "" << refused << "" << "";
}

void tst_links::resolve()
{
    QFETCH(QString, href);
    QFETCH(int, kind);
    QFETCH(QString, opened);
    QFETCH(QString, shown);
    const LinkTarget target = ResolveLink(href);
    QCOMPARE(int(target.kind), kind);
    // Bookmarks compare by name and all other kinds by the fully encoded URL, so refused and
    // blocked rows need an empty URL.
    QCOMPARE(target.kind == LinkTarget::Kind::Bookmark ? target.bookmark : target.url.toString(QUrl::FullyEncoded),
             opened);
    QCOMPARE(target.shown, shown);
    // Only a blocked link carries a reason for the user. Every other kind, refused included,
    // carries none.
    QCOMPARE(target.reason.isEmpty(), target.kind != LinkTarget::Kind::Blocked);
}

void tst_links::refusedLocalFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason"); // "" when the file may be opened
    const QString program = QStringLiteral("is a program or a launcher");
    QTest::newRow("plain text") << "notes.txt" << "";
    // A name with no file behind it is not refused here.
    QTest::newRow("missing") << "missing.txt" << "";
    QTest::newRow("executable script") << "run.sh" << program;
    QTest::newRow("launcher") << "app.desktop" << program;
    QTest::newRow("program by its content") << "elf" << program;
    QTest::newRow("script by its content") << "script" << program;
    QTest::newRow("text name leading to a launcher") << "innocent.txt" << program;
    // gone.DESKTOP is never created. It is refused on its suffix alone, written in capitals, and
    // worded as naming a program rather than being one.
    QTest::newRow("missing launcher") << "gone.DESKTOP" << "names a program or a launcher";
    QTest::newRow("folder") << "folder" << "is a folder";
    // mkfifo made it, so the path exists but is neither an ordinary file nor a folder.
    QTest::newRow("pipe") << "pipe" << "is not an ordinary file";
}

void tst_links::refusedLocalFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const LinkedFiles files;
    const QString path = files.path(qPrintable(name));
    const QString refusal = RefusedLocalFile(path);
    if (reason.isEmpty())
        QCOMPARE(refusal, QString());
    else
        QVERIFY2(refusal.startsWith(path + u' ' + reason), qPrintable(refusal));
}

// Ctrl+click in the document window of the running program: the desktop gets
// the web link and nothing else; a bookmark link moves the insertion point.
void tst_links::follow_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<int>("insertionPoint"); // -1: where the click left it

    // By the positions in LinkedText's comment, 2 is in the web link, 6 in the command, 10 in the
    // link to the bookmark at 18, 14 in the link to the missing bookmark and 0 on the plain x.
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

    // app.openedUrls.opened is read as the list of URLs the program hands to the desktop.
    AppFixture app;
    RichTextBox &editor = *app.active()->rtfText;
    QVERIFY(rtf::ReadRtf(LinkedText, *editor.document()));
    QTextCursor start = editor.textCursor();
    // The insertion point starts at 1, which is none of the clicked positions, so a click that
    // moved it would show.
    start.setPosition(1);
    editor.setTextCursor(start);
    const int before = editor.textCursor().position();

    ctrlClick(editor, position);

    QStringList urls;
    for (const QUrl &url : std::as_const(app.openedUrls.opened))
        urls << url.toString();
    QCOMPARE(urls, opened);
    // A Ctrl+click at 0 lands on no link, so where it leaves the insertion point is not checked.
    if (insertionPoint >= 0)
        QCOMPARE(editor.textCursor().position(), insertionPoint);
    else if (position != 0)
        QCOMPARE(editor.textCursor().position(), before); // a Ctrl+click on a link moves nothing
}

// Ctrl+click on a link to a file: the question names the real target, No
// (also the default) opens nothing, and what may never be opened is refused
// without a question.
void tst_links::fileLinks_data()
{
    QTest::addColumn<QString>("href");     // "%1" stands for the files' folder
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("question"); // "" for none
    QTest::addColumn<QString>("message");  // the start of the refusal, "" for none
    QTest::addColumn<QString>("opened");   // "" for nothing

    // An empty answer list stands for the question box closed without an answer.
    const QList<bool> yes{true}, none;
    const QString notFollowed = QStringLiteral("This link is not followed: ");
    QTest::newRow("file, No") << "file://%1/notes.txt" << QList<bool>{false} << "Open %1/notes.txt?" << ""
                              << "";
    QTest::newRow("file, box closed") << "file://%1/notes.txt" << none << "Open %1/notes.txt?" << "" << "";
    // Only a Yes hands the file over, as a file URL with the folder's absolute path.
    QTest::newRow("file, Yes") << "file://%1/notes.txt" << yes << "Open %1/notes.txt?" << ""
                               << "file://%1/notes.txt";
    // Once the folder's absolute path is put in, localhost is followed by the folder's leading
    // slash. n%6Ftes.txt is asked about and opened as notes.txt.
    QTest::newRow("encoded and in capitals, Yes")
        << "FILE://localhost%1/n%6Ftes.txt" << yes << "Open %1/notes.txt?" << "" << "file://%1/notes.txt";
    // A Yes is queued in each refused row, yet no question is asked and nothing is opened.
    QTest::newRow("executable") << "file://%1/run.sh" << yes << "" << notFollowed + "%1/run.sh is a program" << "";
    QTest::newRow("launcher") << "file://%1/app.desktop" << yes << "" << notFollowed + "%1/app.desktop is a program"
                              << "";
    QTest::newRow("launcher behind a text name")
        << "file://%1/innocent.txt" << yes << "" << notFollowed + "%1/innocent.txt is a program" << "";
    QTest::newRow("folder") << "file://%1/folder" << yes << "" << notFollowed + "%1/folder is a folder" << "";
    // A file on another computer and a mail that attaches a file are refused with the reason and
    // never asked about.
    QTest::newRow("another computer") << "file://server/share/notes.txt" << yes << ""
                                      << notFollowed + "//server/share/notes.txt is on another computer" << "";
    QTest::newRow("mail attaching a file") << "mailto:me@example.com?ATTACH=%2Fetc%2Fpasswd" << yes << ""
                                           << notFollowed + "it asks the mail program to attach a file" << "";
    // Mail and web links open at once, with no question and no message.
    QTest::newRow("mail") << "mailto:me@example.com?subject=Hi" << none << "" << ""
                          << "mailto:me@example.com?subject=Hi";
    QTest::newRow("web") << "https://example.com/docs" << none << "" << "" << "https://example.com/docs";
}

void tst_links::fileLinks()
{
    QFETCH(QString, href);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, question);
    QFETCH(QString, message);
    QFETCH(QString, opened);
    const LinkedFiles files;
    const auto inFolder = [&](QString text) { return text.replace(QLatin1String("%1"), files.dir.path()); };

    AppFixture app;
    app.messages.confirmAnswers = answers;
    RichTextBox &editor = *app.active()->rtfText;
    QVERIFY(rtf::ReadRtf(linkDocument(inFolder(href)), *editor.document()));
    // Position 2 is inside the link text, which runs from 1 to 4.
    ctrlClick(editor, 2);

    // At most one question is asked, worded with the real folder.
    QCOMPARE(app.messages.confirmations, question.isEmpty() ? QStringList() : QStringList{inFolder(question)});
    QCOMPARE(app.messages.shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QVERIFY2(app.messages.shown.first().startsWith(inFolder(message)), qPrintable(app.messages.shown.first()));
    QStringList urls;
    for (const QUrl &url : std::as_const(app.openedUrls.opened))
        urls << url.toString(QUrl::FullyEncoded);
    QCOMPARE(urls, opened.isEmpty() ? QStringList() : QStringList{inFolder(opened)});
}

void tst_links::fileReplacedWhileAsked()
{
    // While the question stands, the file becomes a program: Yes no longer
    // hands it over.
    const LinkedFiles files;
    AppFixture app;
    app.messages.confirmAnswers = {true};
    // onConfirm runs while the question is up, so the file turns executable before the answer
    // comes.
    app.messages.onConfirm = [&](const QString &) {
        ::chmod(QFile::encodeName(files.path("notes.txt")).constData(), 0755);
    };
    RichTextBox &editor = *app.active()->rtfText;
    QVERIFY(rtf::ReadRtf(linkDocument("file://" + files.path("notes.txt")), *editor.document()));
    ctrlClick(editor, 2);
    // One question is asked, then a refusal comes instead of an open: the file is judged again
    // after the Yes, not only before asking.
    QCOMPARE(app.messages.confirmations.size(), 1);
    QCOMPARE(app.messages.shown.size(), 1);
    QVERIFY(app.openedUrls.opened.isEmpty());
}

void tst_links::tooltipShowsTheRealTarget()
{
    // The text says one thing, the tooltip where the link really leads: the
    // decoded path, never read as markup.
    const struct {
        const char *href;
        const char *tooltip;
    } cases[] = {
        {"file:///usr/bin/%78term", "/usr/bin/xterm (Ctrl+click to follow)"},
        {"file:///tmp/%3Cb%3Ebold%3C%2Fb%3E", "/tmp/<b>bold</b> (Ctrl+click to follow)"},
        {"file:///tmp/%E2%80%AEtxt.exe", "/tmp/%E2%80%AEtxt.exe (Ctrl+click to follow)"},
        {"https://example.com/a", "https://example.com/a (Ctrl+click to follow)"},
        {"#end", "#end (Ctrl+click to follow)"},
    };
    // Each case gets its own editor, shown and exposed, so the tooltip has a place on screen.
    for (const auto &c : cases) {
        RichTextBox editor;
        editor.resize(400, 200);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QVERIFY(rtf::ReadRtf(linkDocument(QString::fromUtf8(c.href)), *editor.document()));
        const QPoint at = pointAt(editor, 2);
        // A tooltip event at the link, like the one the platform sends after the pointer rests;
        // sendEvent delivers it at once.
        QHelpEvent help(QEvent::ToolTip, at, editor.viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(editor.viewport(), &help);
        // The tooltip is read as rich text and turned back into plain text. An escaped path comes
        // back as the literal text with its angle brackets, while tags left unescaped would vanish
        // and fail the comparison.
        QTextDocument shown;
        shown.setHtml(QToolTip::text());
        QCOMPARE(shown.toPlainText(), QString::fromUtf8(c.tooltip));
        // Hidden so the next case reads only its own tooltip.
        QToolTip::hideText();
    }
}

void tst_links::plainClickOnALinkOnlyMovesTheInsertionPoint()
{
    RichTextBox editor;
    editor.resize(400, 200);
    editor.show();
    QVERIFY(rtf::ReadRtf(LinkedText, *editor.document()));
    QSignalSpy activated(&editor, &RichTextBox::LinkActivated);
    // A click without Ctrl is an ordinary click. It emits no signal, and the caret lands at the
    // character, at 2 or 3 depending on which half was hit.
    QTest::mouseClick(editor.viewport(), Qt::LeftButton, Qt::NoModifier, pointAt(editor, 2));
    QCOMPARE(activated.count(), 0);
    QVERIFY(editor.textCursor().position() >= 2 && editor.textCursor().position() <= 3);
    // The same spot with Ctrl emits LinkActivated once, carrying the link's URL as the file writes
    // it.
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
    // Reads the pointer shape set on the viewport.
    const auto pointer = [&] { return editor.viewport()->cursor().shape(); };

    moveOver(editor, 2, Qt::ControlModifier);
    QCOMPARE(pointer(), Qt::PointingHandCursor);
    moveOver(editor, 2, Qt::NoModifier);
    QCOMPARE(pointer(), Qt::IBeamCursor);
    moveOver(editor, 10, Qt::ControlModifier); // to a bookmark
    QCOMPARE(pointer(), Qt::PointingHandCursor);
    moveOver(editor, 0, Qt::ControlModifier); // no link
    QCOMPARE(pointer(), Qt::IBeamCursor);
    // The hand shows only for a target a Ctrl+click would follow, so a refused one keeps the text
    // pointer.
    moveOver(editor, 6, Qt::ControlModifier); // a command line: refused
    QCOMPARE(pointer(), Qt::IBeamCursor);

    // Ctrl pressed and let go with the pointer resting on a link.
    QCursor::setPos(editor.viewport()->mapToGlobal(pointAt(editor, 2)));
    // Pressing Ctrl already reports the Ctrl modifier; letting go reports none.
    QTest::keyPress(&editor, Qt::Key_Control, Qt::ControlModifier);
    QCOMPARE(pointer(), Qt::PointingHandCursor);
    QTest::keyRelease(&editor, Qt::Key_Control, Qt::NoModifier);
    QCOMPARE(pointer(), Qt::IBeamCursor);
}

// QTEST_MAIN creates the application object the widgets need and runs each test slot, its _data
// slot first.
QTEST_MAIN(tst_links)
#include "tst_links.moc"
