#include "AppFixture.h"
#include "SysInfoDoubles.h"

#include "about/frmAbout.h"
#include "platform/Twips.h"
#include "frame/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace plinder;

namespace {
const QString kDescription = QStringLiteral(
    "Tired of programs that require you to edit cfg files? Promted to input information at program start-up you dont "
    "want to complete? Plinder edits all cfg files! Plus for programmers that want to make their own cfg files, or "
    "edit ones that your utility made and you dont like, this ones for you!");
const QString kDisclaimer = QStringLiteral(
    "Warning: Plinder saves documents in rich text format. Keep a copy of any configuration file before you save over "
    "it, so that the program that reads it can still do so.");

int aboutWindowCount()
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        n += qobject_cast<frmAbout *>(w) ? 1 : 0;
    return n;
}
} // namespace

class tst_about : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void messageComesFirst();
    void texts();
    void layout_data();
    void layout();
    void etchedSeparator();
    void window();
    void secondHelpAboutBringsBackTheSameWindow();
    void closing_data();
    void closing();
    void systemInfoByAltS();
    void keepsProgramRunningAfterMainWindowCloses();

private:
    QTemporaryDir m_noHive;
};

void tst_about::initTestCase()
{
    // No registry hive: the system information lookups all fail.
    qputenv("PLINDER_REGISTRY_HIVE", m_noHive.filePath(QStringLiteral("none.reg")).toLocal8Bit());
}

void tst_about::cleanup()
{
    frmAbout::Unload();
}

void tst_about::messageComesFirst()
{
    test::AppFixture app;
    bool windowWhileMessage = true;
    app.messages.onShow = [&](const QString &) { windowWhileMessage = frmAbout::isLoaded(); };

    app.main()->mnuHelpAbout->trigger();

    QCOMPARE(app.messages.shown, QStringList{QStringLiteral("Version 1.0.0")});
    QVERIFY(!windowWhileMessage);
    QVERIFY(frmAbout::isLoaded());
    QVERIFY(frmAbout::instance(app.services())->isVisible());
}

void tst_about::texts()
{
    test::AppFixture app;
    app.main()->mnuHelpAbout->trigger();
    frmAbout *about = frmAbout::instance(app.services());
    QCOMPARE(about->windowTitle(), QStringLiteral("About Plinder"));
    QCOMPARE(about->lblTitle->text(), QStringLiteral("Plinder"));
    QCOMPARE(about->lblVersion->text(), QStringLiteral("Version 1.0.0"));
    QCOMPARE(about->lblDescription->text(), kDescription);
    QCOMPARE(about->lblDisclaimer->text(), kDisclaimer);
    QCOMPARE(about->cmdOK->text(), QStringLiteral("OK"));
    QCOMPARE(about->cmdSysInfo->text(), QStringLiteral("&System Info..."));
    QVERIFY(about->lblDescription->wordWrap());
    QVERIFY(about->lblDisclaimer->wordWrap());
    for (QLabel *l : {about->lblTitle, about->lblDescription, about->lblDisclaimer})
        QCOMPARE(l->palette().color(QPalette::WindowText), QColor(Qt::black));
}

void tst_about::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRectF>("twips");
    QTest::newRow("lblTitle") << "lblTitle" << QRectF(1050, 240, 3885, 480);
    QTest::newRow("lblVersion") << "lblVersion" << QRectF(1050, 780, 3885, 225);
    QTest::newRow("lblDescription") << "lblDescription" << QRectF(1050, 1125, 3885, 1170);
    QTest::newRow("lblDisclaimer") << "lblDisclaimer" << QRectF(255, 2625, 3870, 825);
    QTest::newRow("cmdOK") << "cmdOK" << QRectF(4245, 2625, 1260, 345);
    QTest::newRow("cmdSysInfo") << "cmdSysInfo" << QRectF(4260, 3075, 1245, 345);
}

void tst_about::layout()
{
    test::TestServices services;
    QFETCH(QString, name);
    QFETCH(QRectF, twips);
    frmAbout *about = frmAbout::instance(services.services());
    auto *w = about->findChild<QWidget *>(name);
    QVERIFY(w);
    QCOMPARE(w->geometry(), TwipsRect(about, twips.x(), twips.y(), twips.width(), twips.height()));
}

void tst_about::etchedSeparator()
{
    test::TestServices services;
    frmAbout *about = frmAbout::instance(services.services());
    about->show();
    const QImage image = about->grab().toImage();
    const QRect grey = TwipsRect(about, 90, 2445, 5654 - 90, 0);
    const QRect white = TwipsRect(about, 105, 2460, 5654 - 105, 0);
    QVERIFY(white.top() > grey.top());
    for (int x : {white.left(), (white.left() + grey.right()) / 2, grey.left() + grey.width() - 1}) {
        QCOMPARE(image.pixelColor(x, grey.top()), QColor(0x80, 0x80, 0x80));
        QCOMPARE(image.pixelColor(x, white.top()), QColor(Qt::white));
        QCOMPARE(image.pixelColor(x, white.top() + 1), QColor(Qt::white));
    }
    QVERIFY(image.pixelColor(grey.left() + 10, white.top() + 2) != QColor(Qt::white));
}

void tst_about::window()
{
    test::TestServices services;
    frmAbout *about = frmAbout::instance(services.services());
    about->show();
    const QRect client = TwipsRect(about, 2340, 1935, 5730, 3555);
    QCOMPARE(about->geometry(), client);
    QCOMPARE(about->minimumSize(), client.size());
    QCOMPARE(about->maximumSize(), client.size());
    // A tool window: no task bar button. A close box, nothing to minimise or maximise.
    QCOMPARE(about->windowType(), Qt::Tool);
    QVERIFY(about->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!about->parentWidget());
    QVERIFY(!about->isModal());
    QVERIFY(about->cmdOK->isDefault());

    QCOMPARE(about->picIcon->geometry(), QRect(TwipsRect(about, 240, 240, 540, 540).topLeft(), QSize(32, 32)));
    const QPixmap icon = about->picIcon->pixmap();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.deviceIndependentSize().toSize(), QSize(32, 32));
}

void tst_about::secondHelpAboutBringsBackTheSameWindow()
{
    test::AppFixture app;
    app.main()->mnuHelpAbout->trigger();
    QPointer<frmAbout> first = frmAbout::instance(app.services());
    first->lblTitle->setText(QStringLiteral("changed"));
    first->lblVersion->setText(QStringLiteral("changed too"));
    app.main()->activateWindow();

    app.main()->mnuHelpAbout->trigger();

    QCOMPARE(app.messages.shown.size(), 2);
    QVERIFY(first);
    QCOMPARE(frmAbout::instance(app.services()), first.data());
    QCOMPARE(aboutWindowCount(), 1);
    QVERIFY(first->isVisible());
    QCOMPARE(first->lblTitle->text(), QStringLiteral("changed"));
    QCOMPARE(first->lblVersion->text(), QStringLiteral("changed too"));
}

void tst_about::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("OK") << "ok";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
}

void tst_about::closing()
{
    QFETCH(QString, how);
    test::AppFixture app;
    app.main()->mnuHelpAbout->trigger();
    QPointer<frmAbout> about = frmAbout::instance(app.services());
    about->lblTitle->setText(QStringLiteral("changed"));
    about->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(about));

    if (how == QLatin1String("ok"))
        about->cmdOK->click();
    else if (how == QLatin1String("enter"))
        QTest::keyClick(about, Qt::Key_Return);
    else if (how == QLatin1String("esc"))
        QTest::keyClick(about, Qt::Key_Escape);
    else
        about->close();

    QTRY_VERIFY(!about); // destroyed, not just hidden
    QVERIFY(!frmAbout::isLoaded());

    // A later Help > About makes it afresh, texts and all.
    app.main()->mnuHelpAbout->trigger();
    QCOMPARE(frmAbout::instance(app.services())->lblTitle->text(), QStringLiteral("Plinder"));
}

void tst_about::systemInfoByAltS()
{
    test::TestServices services;
    const test::RecordingMessageBox &messages = services.messages;
    test::RecordingLauncher launcher;
    services.launcher = &launcher;
    frmAbout *about = frmAbout::instance(services.services());
    about->show();
    about->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(about));

    QTest::keyClick(about, Qt::Key_S, Qt::AltModifier);

    // No hive: nothing is started and the message says so.
    QTRY_COMPARE(messages.shown, QStringList{QStringLiteral("System Information Is Unavailable At This Time")});
    QVERIFY(launcher.started.isEmpty());
    QVERIFY(about->isVisible());
}

// The About window counts as a window of its own: closing the main window
// leaves the program running until the About window closes too.
void tst_about::keepsProgramRunningAfterMainWindowCloses()
{
    test::AppFixture app;
    app.main()->mnuHelpAbout->trigger();
    QPointer<frmAbout> about = frmAbout::instance(app.services());
    QVERIFY(QApplication::quitOnLastWindowClosed());

    bool runningAfterMainClosed = false;
    QTimer::singleShot(0, app.main(), [&] { app.main()->close(); });
    QTimer::singleShot(200, about, [&] {
        runningAfterMainClosed = true;
        about->close();
    });
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, qApp, &QCoreApplication::quit);
    safety.start(20000);
    QElapsedTimer clock;
    clock.start();
    QApplication::exec();

    QVERIFY(runningAfterMainClosed);
    QVERIFY2(safety.isActive(), "closing the About window last did not end the program");
    QVERIFY(!app.main()->isVisible());
}

QTEST_MAIN(tst_about)
#include "tst_about.moc"
