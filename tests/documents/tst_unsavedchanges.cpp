// Unsaved changes: the modified state and its mark, and the question asked
// before a modified document is closed or replaced, answered by a script.
#include "AppFixture.h"
#include "TestFiles.h"

#include "documents/RichTextBox.h"
#include "documents/UnsavedChanges.h"
#include "documents/frmDocument.h"
#include "documents/DocumentFile.h"
#include "frame/frmMain.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <QWindow>

#include <unistd.h>

using namespace plinder;
using namespace plinder::test;

namespace {

// Answers written one letter each: S(ave), D(iscard), C(ancel).
QList<SaveAnswer> answers(const QString &letters)
{
    // Any letter other than S or D becomes Cancel, so a typo in a row reads as Cancel.
    QList<SaveAnswer> list;
    for (QChar c : letters)
        list << (c == u'S' ? SaveAnswer::Save : c == u'D' ? SaveAnswer::Discard : SaveAnswer::Cancel);
    return list;
}

QString question(const QString &caption)
{
    // The exact wording that the message box must record for a document with this caption.
    return QStringLiteral("Save changes to %1?").arg(caption);
}

QStringList questions(const QStringList &captions)
{
    QStringList list;
    for (const QString &c : captions)
        list << question(c);
    return list;
}

QString fileText(const QString &path)
{
    // Yields an empty string for a missing file, so a check can read a file that was never written
    // without loading a path that does not exist.
    return QFile::exists(path) ? LoadDocument(path)->toPlainText() : QString();
}

void type(frmDocument *document, const QString &text)
{
    // Moving to the end first means the text is appended after anything already there, and going
    // through the editor is what marks the document modified.
    document->rtfText->moveCursor(QTextCursor::End);
    document->rtfText->insertPlainText(text);
}

void processDeletes()
{
    // Runs pending deleteLater deletions now, so a QPointer to a closed window reads null without
    // spinning an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// `count` documents; those whose letter in `modified` is 'M' get typed into.
// Each is named after a file in the fixture's folder unless it stays untitled.
QList<frmDocument *> openDocuments(AppFixture &app, int count, const QString &modified, bool named = true)
{
    // The first document is the one the fixture starts with; each later one comes from
    // CreateDocumentWindow and is read back as the active window. A `modified` string shorter than
    // `count` leaves the rest untouched, e.g. ".M" with two documents types "typed 2" into the
    // second only.
    QList<frmDocument *> list;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            app.main()->CreateDocumentWindow();
        frmDocument *document = app.active();
        if (named)
            document->setCaption(app.dir.filePath(QStringLiteral("doc%1.cfg").arg(i + 1)));
        if (i < modified.size() && modified[i] == u'M')
            type(document, QStringLiteral("typed %1").arg(i + 1));
        list << document;
    }
    return list;
}

} // namespace

// Each row builds documents or windows, queues scripted answers and dialog results, runs one
// command, and checks what was asked, saved and kept.
class tst_UnsavedChanges : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void decisions_data();
    void decisions();
    void modifiedStateAndMark_data();
    void modifiedStateAndMark();
    void captionStaysExact_data();
    void captionStaysExact();
    void closeOneDocument_data();
    void closeOneDocument();
    void exitAsksInTurn_data();
    void exitAsksInTurn();
    void askedDocumentIsInView_data();
    void askedDocumentIsInView();
    void openIntoModifiedDocument_data();
    void openIntoModifiedDocument();
    void saveThatDoesNotHappen_data();
    void saveThatDoesNotHappen();
    void sessionEnd_data();
    void sessionEnd();
    void undo_data();
    void undo();
};

// The decision alone, without a window: whom it asks, what it saves, where
// it stops.
void tst_UnsavedChanges::decisions_data()
{
    QTest::addColumn<QString>("modified");   // one letter per document: M or .
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("saveWorks");  // one letter per document: y or n
    QTest::addColumn<QStringList>("asked");  // captions, in order
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<bool>("mayClose");

    // Walking the rows: "three, cancel on second" asks A, which saves, then asks B, where Cancel
    // stops everything. C is never asked, only A is saved, and closing is refused.
    QTest::newRow("none") << "" << "" << "" << QStringList() << QStringList() << true;
    QTest::newRow("none modified") << "..." << "" << "yyy" << QStringList() << QStringList() << true;
    QTest::newRow("one, discard") << ".M." << "D" << "yyy" << QStringList{"B"} << QStringList() << true;
    QTest::newRow("one, save") << ".M." << "S" << "yyy" << QStringList{"B"} << QStringList{"B"} << true;
    QTest::newRow("one, cancel") << ".M." << "C" << "yyy" << QStringList{"B"} << QStringList() << false;
    // B's save callback reports failure, so the question sequence stops there just as it does on
    // Cancel, and nothing counts as saved.
    QTest::newRow("one, save fails") << ".M." << "S" << "yny" << QStringList{"B"} << QStringList() << false;
    QTest::newRow("three, all discard") << "MMM" << "DDD" << "yyy" << QStringList{"A", "B", "C"} << QStringList()
                                        << true;
    QTest::newRow("three, mixed") << "MMM" << "SDS" << "yyy" << QStringList{"A", "B", "C"}
                                  << QStringList{"A", "C"} << true;
    QTest::newRow("three, cancel on second") << "MMM" << "SCS" << "yyy" << QStringList{"A", "B"}
                                             << QStringList{"A"} << false;
    QTest::newRow("three, second save fails") << "MMM" << "SSS" << "yny" << QStringList{"A", "B"}
                                              << QStringList{"A"} << false;
}

void tst_UnsavedChanges::decisions()
{
    QFETCH(QString, modified);
    QFETCH(QString, answers);
    QFETCH(QString, saveWorks);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, saved);
    QFETCH(bool, mayClose);

    // The answers are handed out in order, one per question; the test later compares `asked` with
    // the expected questions and expects `shown` to stay empty.
    RecordingMessageBox messages;
    messages.answers = ::answers(answers);
    QStringList savedNow, shownNow;
    QList<PendingDocument> documents;
    for (int i = 0; i < modified.size(); ++i) {
        // Documents are captioned A, B, C… by index, matching the letters used in the `asked` and
        // `saved` columns.
        const QString caption(QChar(u'A' + i));
        const bool works = saveWorks[i] == u'y';
        // The save callback records a caption only when its save works, and it returns that result
        // so ConfirmUnsavedChanges can stop on a failed save. The show callback records every
        // document brought forward.
        documents << PendingDocument{caption, modified[i] == u'M',
                                     [&savedNow, caption, works] {
                                         if (works)
                                             savedNow << caption;
                                         return works;
                                     },
                                     [&shownNow, caption] { shownNow << caption; }};
    }
    QCOMPARE(ConfirmUnsavedChanges(documents, messages), mayClose);
    QCOMPARE(messages.asked, questions(asked));
    // Equal lists mean the show callback ran for exactly the documents asked about, in the same
    // order.
    QCOMPARE(shownNow, asked); // each one is in front while it is asked about
    QCOMPARE(savedNow, saved);
    // Nothing besides questions is shown, even on a failed save, because the callbacks here report
    // nothing.
    QVERIFY(messages.shown.isEmpty());
}

void tst_UnsavedChanges::modifiedStateAndMark_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("modified");

    // Modified tracks the difference from the last save or open, not whether anything happened.
    // Undoing back to the saved text, as in "saved, typed, undone", reads as unmodified again.
    QTest::newRow("new") << "" << false;
    QTest::newRow("typed") << "type" << true;
    QTest::newRow("saved, then formatted") << "type save bold" << true;
    QTest::newRow("typed, undone") << "type undo" << false;
    QTest::newRow("typed, saved") << "type save" << false;
    QTest::newRow("typed, saved, typed") << "type save type" << true;
    QTest::newRow("saved, typed, undone") << "type save type undo" << false;
    QTest::newRow("typed, opened") << "type open" << false;
    QTest::newRow("opened, typed") << "open type" << true;
    QTest::newRow("typed, save as") << "type saveas" << false;
}

void tst_UnsavedChanges::modifiedStateAndMark()
{
    QFETCH(QString, steps);
    QFETCH(bool, modified);
    AppFixture app;
    frmMain *main = app.main();
    const QString path = app.dir.filePath(QStringLiteral("a.cfg"));
    // Steps run in order on whichever document is active; SkipEmptyParts lets the empty "new" row
    // run no step at all.
    for (const QString &step : steps.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        frmDocument *document = app.active();
        if (step == QLatin1String("type")) {
            type(document, QStringLiteral("x"));
        } else if (step == QLatin1String("bold")) {
            document->rtfText->selectAll();
            document->rtfText->setSelBold(SelAttr::Set);
        } else if (step == QLatin1String("undo")) {
            main->mnuEditUndo->trigger();
        } else if (step == QLatin1String("save")) {
            // The caption is set to the path, and the path is also queued as a dialog answer, so
            // the save writes there whether or not a file dialog comes up.
            app.dialogs.fileAnswers << path;
            document->setCaption(path);
            main->mnuFileSave->trigger();
        } else if (step == QLatin1String("saveas")) {
            app.dialogs.fileAnswers << path;
            main->mnuFileSaveAs->trigger();
        } else if (step == QLatin1String("open")) {
            // An empty file is written first so the open has something to load; after loading, the
            // document counts as unmodified.
            QVERIFY(writeFile(path, {}));
            app.dialogs.fileAnswers << path;
            main->mnuFileOpen->trigger();
        }
    }
    QVERIFY(app.messages.shown.isEmpty());
    frmDocument *document = app.active();
    // The modified state is checked at three levels: the editor, the document widget and its MDI
    // subwindow. They must all agree.
    QCOMPARE(document->rtfText->IsModified(), modified);
    QCOMPARE(document->isWindowModified(), modified);
    QMdiSubWindow *sub = main->mdiArea->activeSubWindow();
    QVERIFY(sub);
    QCOMPARE(sub->isWindowModified(), modified);
}

// The mark lives in the window title only; a "[*]" in a path stays text.
void tst_UnsavedChanges::captionStaysExact_data()
{
    // The [*] rows guard against Qt's window title placeholder: a caption that contains "[*]" must
    // show those characters as text and not turn them into the modified mark.
    QTest::addColumn<QString>("caption");
    QTest::newRow("untitled") << "Document 1";
    QTest::newRow("path") << "/home/me/app.cfg";
    QTest::newRow("path with [*]") << "/home/me/odd[*].cfg";
    QTest::newRow("path ending in [*]") << "/home/me/odd[*]";
    QTest::newRow("path with &") << "/home/me/a&b.cfg";
}

void tst_UnsavedChanges::captionStaysExact()
{
    QFETCH(QString, caption);
    AppFixture app;
    frmDocument *document = app.active();
    document->setCaption(caption);
    // The maximised document's title is in the main window's, as the
    // desktop shows it.
    const auto shownTitle = [&] { return app.main()->windowHandle()->title(); };
    QCOMPARE(document->Caption(), caption);
    QCOMPARE(shownTitle(), QStringLiteral("Plinder - [%1]").arg(caption));
    type(document, QStringLiteral("x"));
    QCOMPARE(document->Caption(), caption);
    // After typing, the mark appears after the caption inside the brackets, while Caption() itself
    // stays unchanged.
    QCOMPARE(shownTitle(), QStringLiteral("Plinder - [%1*]").arg(caption));
    // The Window menu lists the caption, not the title with its mark.
    Q_EMIT app.main()->mnuWindow->aboutToShow();
    const QString listed = app.main()->mnuWindow->actions().constLast()->text();
    // An & in a caption is escaped in the action's text, so that row skips the exact comparison
    // and keeps only the [*] check that follows.
    if (!caption.contains(u'&')) // an & is escaped there
        QCOMPARE(listed, caption);
    // The listed text may end in "[*]" only when the caption itself does, so no modified mark
    // leaks into the menu.
    QVERIFY(!listed.endsWith(QLatin1String("[*]")) || caption.endsWith(QLatin1String("[*]")));
    // Cancel keeps the window open, which lets the undo that follows check that the title drops
    // its mark.
    app.messages.answers = answers(QStringLiteral("C"));
    document->parentWidget()->close();
    QCOMPARE(app.messages.asked, QStringList{question(caption)});
    document->rtfText->undo();
    QCOMPARE(shownTitle(), QStringLiteral("Plinder - [%1]").arg(caption));
}

// The close button, Ctrl+F4 and Ctrl+W close one document window: asked about only
// when it is modified; Cancel, or a Save that does not happen, keeps it.
void tst_UnsavedChanges::closeOneDocument_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("written");

    // Three ways of closing times four answers gives twelve rows; the Ctrl+W row name matches what
    // the test sends.
    for (const char *how : {"close button", "Ctrl+F4", "Ctrl+W"}) {
        QTest::addRow("%s, unmodified", how) << how << false << "" << true << false;
        QTest::addRow("%s, save", how) << how << true << "S" << true << true;
        QTest::addRow("%s, discard", how) << how << true << "D" << true << false;
        QTest::addRow("%s, cancel", how) << how << true << "C" << false << false;
    }
}

void tst_UnsavedChanges::closeOneDocument()
{
    QFETCH(QString, how);
    QFETCH(bool, modified);
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(bool, written);
    AppFixture app;
    // Two documents are opened so that closing one leaves another behind; only the second is typed
    // into, and only in the modified rows.
    const QList<frmDocument *> docs = openDocuments(app, 2, modified ? QStringLiteral(".M") : QString());
    // A QPointer reads null once the window is deleted, which is how the test tells a closed
    // window from a kept one.
    QPointer<frmDocument> document = docs[1];
    const QString path = document->Caption();
    app.messages.answers = answers(answer);
    if (how == QLatin1String("close button")) {
        app.main()->mdiArea->activeSubWindow()->close();
    } else {
        // The key rows first make the main window active and wait for it, so the shortcut is
        // delivered to the document's editor inside it.
        app.main()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.main()));
        QTest::keyClick(document->rtfText, how == QLatin1String("Ctrl+W") ? Qt::Key_W : Qt::Key_F4,
                        Qt::ControlModifier);
    }
    // Deferred deletes are run before checking, so a window that closed is really gone when the
    // QPointer is read.
    processDeletes();
    QCOMPARE(app.messages.asked, modified ? QStringList{question(path)} : QStringList());
    QCOMPARE(document.isNull(), closed);
    QCOMPARE(app.main()->documents().size(), closed ? 1 : 2);
    // A file exists only after a Save, and it must hold the second document's typed text.
    QCOMPARE(QFile::exists(path), written);
    if (written)
        QCOMPARE(fileText(path), QStringLiteral("typed 2"));
    if (!closed) {
        QCOMPARE(document->rtfText->toPlainText(), QStringLiteral("typed 2"));
        QVERIFY(document->rtfText->IsModified());
    }
    QVERIFY(app.messages.shown.isEmpty());
}

// File > Exit and closing the main window: every modified document is asked
// about in turn; one Cancel stops the whole Exit.
void tst_UnsavedChanges::exitAsksInTurn_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("modified");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QList<int>>("asked"); // document numbers, in order
    QTest::addColumn<QList<int>>("written");
    QTest::addColumn<bool>("ended");

    using L = QList<int>;
    for (const char *how : {"Exit", "close main window"}) {
        // "cancel first" answers only C, so documents 2 and 3 are never asked. In "cancel last",
        // document 2 is already saved before the Cancel on document 3, so its file stays written
        // even though Exit stops.
        QTest::addRow("%s, none modified", how) << how << "..." << "" << L{} << L{} << true;
        QTest::addRow("%s, one, save", how) << how << ".M." << "S" << L{2} << L{2} << true;
        QTest::addRow("%s, one, discard", how) << how << ".M." << "D" << L{2} << L{} << true;
        QTest::addRow("%s, one, cancel", how) << how << ".M." << "C" << L{2} << L{} << false;
        QTest::addRow("%s, three, save all", how) << how << "MMM" << "SSS" << L{1, 2, 3} << L{1, 2, 3} << true;
        QTest::addRow("%s, three, discard all", how) << how << "MMM" << "DDD" << L{1, 2, 3} << L{} << true;
        QTest::addRow("%s, three, save discard save", how) << how << "MMM" << "SDS" << L{1, 2, 3} << L{1, 3}
                                                           << true;
        QTest::addRow("%s, three, cancel first", how) << how << "MMM" << "C" << L{1} << L{} << false;
        QTest::addRow("%s, three, cancel last", how) << how << "MMM" << "DSC" << L{1, 2, 3} << L{2} << false;
    }
}

void tst_UnsavedChanges::exitAsksInTurn()
{
    QFETCH(QString, how);
    QFETCH(QString, modified);
    QFETCH(QString, answers);
    QFETCH(QList<int>, asked);
    QFETCH(QList<int>, written);
    QFETCH(bool, ended);
    AppFixture app;
    const QList<frmDocument *> docs = openDocuments(app, 3, modified);
    // The guards let the test see which document windows were deleted by the Exit.
    QList<QPointer<frmDocument>> guards(docs.begin(), docs.end());
    app.messages.answers = ::answers(answers);
    if (how == QLatin1String("Exit"))
        app.main()->mnuFileExit->trigger();
    else
        app.main()->close();
    processDeletes();

    QStringList expected;
    for (int n : asked)
        expected << question(app.dir.filePath(QStringLiteral("doc%1.cfg").arg(n)));
    QCOMPARE(app.messages.asked, expected);
    // A finished Exit hides the main window, while a cancelled one leaves it showing.
    QCOMPARE(app.main()->isVisible(), !ended);
    for (int i = 0; i < 3; ++i) {
        const QString path = app.dir.filePath(QStringLiteral("doc%1.cfg").arg(i + 1));
        QCOMPARE(QFile::exists(path), written.contains(i + 1));
        QCOMPARE(guards[i].isNull(), ended);
        if (!ended) // everything stays as it was: the text and its modified state
            QCOMPARE(guards[i]->rtfText->IsModified(), modified[i] == u'M' && !written.contains(i + 1));
    }
    QVERIFY(app.messages.shown.isEmpty());
}

void tst_UnsavedChanges::askedDocumentIsInView_data()
{
    QTest::addColumn<QString>("layout");   // how the other documents are shown
    QTest::addColumn<QString>("minimised"); // 'm' for each document made an icon

    QTest::newRow("tiled, the middle one an icon") << "tile" << ".m.";
    QTest::newRow("tiled, all icons") << "tile" << "mmm";
    QTest::newRow("the last maximised, the first an icon") << "maximised" << "m..";
}

// The question about a document shows that document: an icon is restored
// and made active before it is asked about, whatever the others look like.
void tst_UnsavedChanges::askedDocumentIsInView()
{
    QFETCH(QString, layout);
    QFETCH(QString, minimised);
    AppFixture app;
    frmMain *main = app.main();
    // Gives the workspace enough room for the tiled layout to place all three windows.
    main->resize(900, 700);
    const QList<frmDocument *> docs = openDocuments(app, 3, QStringLiteral("MMM"));
    if (layout == QLatin1String("tile"))
        main->mnuWindowTileVertical->trigger();
    QList<QMdiSubWindow *> subs;
    // Each document's parent widget is its MDI subwindow, and that is what gets minimised.
    for (frmDocument *document : docs)
        subs << qobject_cast<QMdiSubWindow *>(document->parentWidget());
    for (int i = 0; i < 3; ++i) {
        if (minimised[i] == u'm')
            subs[i]->showMinimized();
    }
    // Lets the tiling and the minimising take effect before Exit begins asking.
    QCoreApplication::processEvents();

    // The visible area of the workspace; a subwindow placed entirely outside it would not count as
    // shown.
    const QRect workspace = main->mdiArea->viewport()->rect();
    QStringList seen; // per question: the active document's caption and how it was shown
    // Runs whenever a question is asked. It records the caption of the active document and adds "
    // hidden" if that document is minimised, invisible or outside the workspace, so a failure
    // shows which document was not in view.
    app.messages.onQuestion = [&](const QString &) {
        QMdiSubWindow *active = main->mdiArea->activeSubWindow();
        const frmDocument *document = active ? qobject_cast<frmDocument *>(active->widget()) : nullptr;
        const bool shown = active && !active->isMinimized() && active->isVisible() &&
                           active->geometry().intersects(workspace) && document->rtfText->isVisible();
        seen << (document ? document->Caption() : QString()) + (shown ? QString() : QStringLiteral(" hidden"));
    };
    QStringList expected;
    for (frmDocument *document : docs)
        expected << document->Caption();
    // Discarding all three lets Exit ask about every document, in document order, with nothing
    // written.
    app.messages.answers = answers(QStringLiteral("DDD"));
    main->mnuFileExit->trigger();

    QCOMPARE(seen, expected);
    QCOMPARE(app.messages.asked, questions(expected));
}

// Open asks only once a file is chosen, and only about a modified document.
void tst_UnsavedChanges::openIntoModifiedDocument_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("chooseFile");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("written");

    // In the "dialog cancelled" row an empty file answer means no file is chosen, so a modified
    // document is not even asked about. Only a Cancel on the question keeps the old text and its
    // changes.
    QTest::newRow("unmodified") << false << "" << true << false << true << false;
    QTest::newRow("modified, dialog cancelled") << true << "" << false << false << false << false;
    QTest::newRow("modified, save") << true << "S" << true << true << true << true;
    QTest::newRow("modified, discard") << true << "D" << true << true << true << false;
    QTest::newRow("modified, cancel") << true << "C" << true << true << false << false;
}

void tst_UnsavedChanges::openIntoModifiedDocument()
{
    QFETCH(bool, modified);
    QFETCH(QString, answer);
    QFETCH(bool, chooseFile);
    QFETCH(bool, asked);
    QFETCH(bool, loaded);
    QFETCH(bool, written);
    AppFixture app;
    // The unmodified row passes an empty string, so nothing is typed and the document stays blank.
    frmDocument *document = openDocuments(app, 1, modified ? QStringLiteral("M") : QString()).first();
    const QString own = document->Caption();
    const QString other = app.dir.filePath(QStringLiteral("other.cfg"));
    QVERIFY(writeFile(other, "other text"));
    app.dialogs.fileAnswers << (chooseFile ? other : QString());
    app.messages.answers = answers(answer);
    app.main()->mnuFileOpen->trigger();

    QCOMPARE(app.messages.asked, asked ? QStringList{question(own)} : QStringList());
    // The file is loaded into the same window, not a new one, so the active document is still the
    // original one.
    QCOMPARE(app.active(), document);
    QCOMPARE(document->Caption(), loaded ? other : own);
    QCOMPARE(document->rtfText->toPlainText(),
             loaded ? QStringLiteral("other text") : modified ? QStringLiteral("typed 1") : QString());
    // A document that was loaded reads as unmodified; one that kept its text after Cancel stays
    // modified.
    QCOMPARE(document->rtfText->IsModified(), modified && !loaded);
    QCOMPARE(QFile::exists(own), written);
    if (written)
        QCOMPARE(fileText(own), QStringLiteral("typed 1"));
    QVERIFY(app.messages.shown.isEmpty());
}

// Save answered, but no file is written: an untitled document whose file
// dialog is cancelled, or a path that cannot be written. The close, Exit or
// Open stops and the document keeps its text and its changes.
void tst_UnsavedChanges::saveThatDoesNotHappen_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("target"); // "untitled, cancelled", "folder" or "read-only folder"
    QTest::addColumn<bool>("reported");

    for (const char *command : {"close button", "Exit", "Open"}) {
        QTest::addRow("%s, untitled, dialog cancelled", command) << command << "untitled, cancelled" << false;
        QTest::addRow("%s, path is a folder", command) << command << "folder" << true;
        QTest::addRow("%s, untitled, chosen path is a folder", command) << command << "untitled, folder" << true;
        if (geteuid() != 0) // root writes into any folder
            QTest::addRow("%s, read-only folder", command) << command << "read-only folder" << true;
    }
}

void tst_UnsavedChanges::saveThatDoesNotHappen()
{
    QFETCH(QString, command);
    QFETCH(QString, target);
    QFETCH(bool, reported);
    AppFixture app;
    // Targets beginning with "untitled" keep an untitled caption, so Save has to ask for a path
    // through the file dialog.
    const bool untitled = target.startsWith(QLatin1String("untitled"));
    QPointer<frmDocument> document = openDocuments(app, 1, QStringLiteral("M"), !untitled).first();
    // A folder created under the name folder.cfg makes any write to that path fail.
    QString failing = app.dir.filePath(QStringLiteral("folder.cfg"));
    QVERIFY(QDir(app.dir.path()).mkdir(QStringLiteral("folder.cfg")));
    if (target == QLatin1String("read-only folder")) {
        QVERIFY(QDir(app.dir.path()).mkdir(QStringLiteral("locked")));
        // With read and search permission but no write permission, a file cannot be created inside
        // "locked", so a save to locked/a.cfg fails.
        QVERIFY(QFile::setPermissions(app.dir.filePath(QStringLiteral("locked")),
                                      QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        failing = app.dir.filePath(QStringLiteral("locked/a.cfg"));
    }
    if (!untitled)
        document->setCaption(failing);
    const QString caption = document->Caption();
    // Open's own file dialog comes first, so its answer is queued first. The question about saving
    // then stops the Open, and this file is never read.
    if (command == QLatin1String("Open"))
        app.dialogs.fileAnswers << app.dir.filePath(QStringLiteral("never-read.cfg"));
    if (untitled)
        app.dialogs.fileAnswers << (target.endsWith(QLatin1String("cancelled")) ? QString() : failing);
    app.messages.answers = answers(QStringLiteral("S"));

    if (command == QLatin1String("close button"))
        app.main()->mdiArea->activeSubWindow()->close();
    else if (command == QLatin1String("Exit"))
        app.main()->mnuFileExit->trigger();
    else
        app.main()->mnuFileOpen->trigger();
    processDeletes();

    QCOMPARE(app.messages.asked, QStringList{question(caption)});
    // A cancelled dialog ends quietly, whereas a write that fails shows exactly one message.
    QCOMPARE(app.messages.shown.size(), reported ? 1 : 0); // the failing save says why
    QVERIFY(document);
    QVERIFY(app.main()->isVisible());
    QCOMPARE(document->Caption(), caption);
    QCOMPARE(document->rtfText->toPlainText(), QStringLiteral("typed 1"));
    QVERIFY(document->rtfText->IsModified());
    QVERIFY(!QFile::exists(app.dir.filePath(QStringLiteral("locked/a.cfg"))));
    // Gives the locked folder its write permission back before the fixture's folder is removed;
    // this call is made in every row, including rows with no locked folder.
    QFile::setPermissions(app.dir.filePath(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                                          | QFileDevice::ExeOwner);
}

// The desktop session ending asks as Exit does; once answered, the window
// closes without asking a second time.
void tst_UnsavedChanges::sessionEnd_data()
{
    QTest::addColumn<QString>("answers");
    QTest::addColumn<bool>("goOn");
    // "cancel second" still asks both documents, since the first is discarded before the second is
    // cancelled.
    QTest::newRow("discard both") << "DD" << true;
    QTest::newRow("save both") << "SS" << true;
    QTest::newRow("cancel second") << "DC" << false;
}

void tst_UnsavedChanges::sessionEnd()
{
    QFETCH(QString, answers);
    QFETCH(bool, goOn);
    AppFixture app;
    openDocuments(app, 2, QStringLiteral("MM"));
    app.messages.answers = ::answers(answers);
    // QueryEndSession returns whether the session may end: true once every document has been
    // answered without a Cancel.
    QCOMPARE(app.main()->QueryEndSession(), goOn);
    processDeletes();
    // Exactly two questions even after the deferred deletes run, so the window closing afterwards
    // does not ask again.
    QCOMPARE(app.messages.asked.size(), 2);
    QCOMPARE(app.main()->isVisible(), !goOn);
    QCOMPARE(app.main()->documents().size(), goOn ? 0 : 2);
}

// Edit > Undo is the editor's own undo, one step each time; with nothing to
// undo, or no document, it does nothing and shows nothing.
void tst_UnsavedChanges::undo_data()
{
    // Words are separated by |, and each word becomes its own undo step; "-" means there is no
    // document at all.
    QTest::addColumn<QString>("typed"); // words typed, each its own step
    QTest::addColumn<int>("undos");
    QTest::addColumn<QString>("left");

    QTest::newRow("nothing to undo") << "" << 1 << "";
    QTest::newRow("one step") << "ab" << 1 << "";
    QTest::newRow("two steps, one undone") << "ab|cd" << 1 << "ab";
    QTest::newRow("more undos than steps") << "ab|cd" << 5 << "";
    QTest::newRow("no document") << "-" << 2 << "-";
}

void tst_UnsavedChanges::undo()
{
    QFETCH(QString, typed);
    QFETCH(int, undos);
    QFETCH(QString, left);
    AppFixture app;
    if (typed == QLatin1String("-")) {
        // The fresh document is unmodified, so closing every window asks nothing and leaves Undo
        // with no document to act on.
        app.main()->mdiArea->closeAllSubWindows();
        processDeletes();
    } else {
        RichTextBox *editor = app.active()->rtfText;
        for (const QString &word : typed.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
            // Typing elsewhere starts a new step: each word goes in front.
            editor->moveCursor(QTextCursor::Start);
            QTest::keyClicks(editor, word);
        }
    }
    for (int i = 0; i < undos; ++i)
        app.main()->mnuEditUndo->trigger();
    QVERIFY(app.messages.shown.isEmpty());
    QVERIFY(app.messages.asked.isEmpty());
    // The no-document row skips the text check, since there is no active document to read.
    if (left != QLatin1String("-"))
        QCOMPARE(app.active()->rtfText->toPlainText(), left);
}

QTEST_MAIN(tst_UnsavedChanges)
#include "tst_unsavedchanges.moc"
