// The Recover Documents window over a main window: what it lists, what
// Restore, Discard and Later do, and that Save of a restored file whose disk
// version moved on asks before writing over it.
#include "AppFixture.h"
#include "TestFiles.h"

#include "documents/DocumentFile.h"
#include "documents/RecoveryCopies.h"
#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "frame/frmMain.h"
#include "frame/frmRecover.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace plinder;
using namespace plinder::test;

namespace {

frmRecover *recoverWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<frmRecover *>(w); window && window->isVisible())
            return window;
    }
    return nullptr;
}

// Copies left by an instance that has ended: a titled file, saved again
// after the copy was made, an untitled document, and a damaged copy.
struct LeftCopies {
    explicit LeftCopies(const QString &dir)
        : recovery(dir + QStringLiteral("/recovery")), file(dir + QStringLiteral("/kept.cfg"))
    {
        writeFile(file, "{\\rtf1\\ansi before\\par}");
        RecoveryFolder gone(recovery);
        QString reason;
        gone.prepare(&reason);
        gone.lockInstance(&reason);
        RecoveryRecord titled;
        titled.caption = titled.path = file;
        titled.stamp = StampOf(file);
        titled.written = QDateTime::currentDateTimeUtc().addSecs(-60);
        RecoveryRecord untitled;
        untitled.caption = QStringLiteral("Document 3");
        untitled.untitled = 3;
        untitled.written = QDateTime::currentDateTimeUtc().addSecs(-30);
        ids << gone.newCopyId() << gone.newCopyId() << gone.newCopyId();
        gone.write(ids[0], "{\\rtf1\\ansi typed in the file\\par}", titled);
        gone.write(ids[1], "{\\rtf1\\ansi never saved\\par}", untitled);
        gone.write(ids[2], "{\\rtf1\\ansi x\\par}", untitled);
        writeFile(gone.recordPathOf(ids[2]), "damaged");
        // Saved again by someone after the copy.
        writeFile(file, "{\\rtf1\\ansi saved later, by another program\\par}");
    }
    QString recovery, file;
    QStringList ids;
};

// A main window started with those copies left, its recovery on.
struct StartedWithCopies {
    StartedWithCopies() : left(app.dir.path()), folder(left.recovery), copies(folder)
    {
        StartRecovery(copies, *app.main(), app.messages);
        window = recoverWindow();
    }
    AppFixture app;
    const LeftCopies left;
    RecoveryFolder folder;
    RecoveryCopies copies;
    QPointer<frmRecover> window;
};

QString stateOf(const frmRecover &window, const QString &name)
{
    for (int i = 0; i < window.lstDocuments->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = window.lstDocuments->topLevelItem(i);
        if (item->text(0) == name)
            return item->text(2);
    }
    return QStringLiteral("(not listed)");
}

} // namespace

class tst_RecoverWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingLeftShowsNothing();
    void restoreBringsBackWhatCanBe();
    void discardAsksThenRemoves();
};

void tst_RecoverWindow::nothingLeftShowsNothing()
{
    AppFixture app;
    RecoveryFolder folder(app.dir.filePath(QStringLiteral("recovery")));
    RecoveryCopies copies(folder);
    StartRecovery(copies, *app.main(), app.messages);
    QVERIFY(!recoverWindow());
    // The first document is watched from the start.
    QVERIFY(app.active()->findChild<RecoverySchedule *>());
}

void tst_RecoverWindow::restoreBringsBackWhatCanBe()
{
    StartedWithCopies started;
    auto &[app, left, folder, copies, window] = started;
    QVERIFY(window);
    QCOMPARE(window->lstDocuments->topLevelItemCount(), 3);
    QCOMPARE(stateOf(*window, left.file), QStringLiteral("file saved after this copy was made"));
    QCOMPARE(stateOf(*window, QStringLiteral("Document 3")), QStringLiteral("never saved"));
    QVERIFY(stateOf(*window, QStringLiteral("(unknown document)")).startsWith(QStringLiteral("damaged")));
    QVERIFY(window->cmdRestore->isEnabled());

    window->cmdRestore_Click();
    // The damaged copy stays listed, and can only be discarded.
    QVERIFY(window);
    QCOMPARE(window->lstDocuments->topLevelItemCount(), 1);
    QVERIFY(!window->cmdRestore->isEnabled());
    const QList<frmDocument *> documents = app.main()->documents();
    QCOMPARE(documents.size(), 2);
    // Newest first: the untitled one went into the empty first document.
    QCOMPARE(documents[0]->Caption(), QStringLiteral("Document 1"));
    QCOMPARE(documents[0]->rtfText->toPlainText(), QStringLiteral("never saved"));
    QCOMPARE(documents[1]->Caption(), left.file);
    QCOMPARE(documents[1]->rtfText->toPlainText(), QStringLiteral("typed in the file"));
    for (frmDocument *d : documents)
        QVERIFY(d->rtfText->IsModified() && d->isWindowModified());

    // Save asks before writing over the later version; No leaves it.
    app.main()->Activate(documents[1]);
    app.messages.confirmAnswers = {false};
    app.main()->mnuFileSave_Click();
    QCOMPARE(app.messages.confirmations.size(), 1);
    QVERIFY(app.messages.confirmations[0].contains(QStringLiteral("changed on disk")));
    QCOMPARE(readFile(left.file), QByteArray("{\\rtf1\\ansi saved later, by another program\\par}"));
    // Yes writes the restored text to the file.
    app.messages.confirmAnswers = {true};
    app.main()->mnuFileSave_Click();
    QCOMPARE(LoadDocument(left.file)->toPlainText(), QStringLiteral("typed in the file"));

    window->cmdLater_Click();
    QVERIFY(!recoverWindow());
    copies.waitForWrites();
    // Later kept the damaged one; the restored ones are this run's now.
    QVERIFY(QFile::exists(folder.recordPathOf(left.ids[2])));
    QVERIFY(!QFile::exists(folder.rtfPathOf(left.ids[0])));
    QVERIFY(!QFile::exists(folder.rtfPathOf(left.ids[1])));
    copies.finish();
}

void tst_RecoverWindow::discardAsksThenRemoves()
{
    StartedWithCopies started;
    auto &[app, left, folder, copies, window] = started;
    QVERIFY(window);
    // No, the default, keeps them.
    window->cmdDiscard_Click();
    QCOMPARE(app.messages.confirmations.size(), 1);
    QVERIFY(window && window->isVisible());
    QVERIFY(QFile::exists(folder.rtfPathOf(left.ids[0])));
    app.messages.confirmAnswers = {true};
    window->cmdDiscard_Click();
    QVERIFY(!recoverWindow());
    QCOMPARE(QDir(left.recovery).entryList({QStringLiteral("*.rtf"), QStringLiteral("*.json")}, QDir::Files),
             QStringList());
    // Nothing was opened.
    QCOMPARE(app.main()->documents().size(), 1);
    QVERIFY(!app.active()->rtfText->IsModified());
}

QTEST_MAIN(tst_RecoverWindow)
#include "tst_recoverwindow.moc"
