/*
 * Exercises the About window and the Help > About path through the main window: the version
 * message box comes first, then one shared frmAbout is shown, brought back while it is open and
 * rebuilt after any close. Each test builds its own AppFixture or TestServices, and cleanup
 * unloads the shared window so no state crosses tests. Layout checks measure labels with their own
 * font metrics at three application font scales. System information is tried through a
 * RecordingLauncher with no registry hive, so the lookup fails and only a message answers.
 */
#include "AppFixture.h"
#include "SysInfoDoubles.h"

#include "about/frmAbout.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"
#include "frame/frmMain.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QStyle>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace plinder;

namespace {
// Compared character for character with the description label, so it must stay exactly as the form
// holds it.
const QString kDescription = QStringLiteral(
    "Tired of programs that require you to edit cfg files? Promted to input information at program start-up you dont "
    "want to complete? Plinder edits all cfg files! Plus for programmers that want to make their own cfg files, or "
    "edit ones that your utility made and you dont like, this ones for you!");
const QString kDisclaimer = QStringLiteral(
    "Warning: Plinder saves documents in rich text format. Keep a copy of any configuration file before you save over "
    "it, so that the program that reads it can still do so.");

// Empty when `label` shows its whole text; otherwise what is missing.
QString cutOff(const QLabel *label)
{
    // contentsRect leaves out frame and margins, so the check is against the room the text can
    // really use.
    const QRect room = label->contentsRect();
    // Measured from the top: a vertical centring in the tall rectangle below
    // would only add rounding.
    const int flags = int(label->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop
                      | (label->wordWrap() ? Qt::TextWordWrap : 0);
    // A rectangle 1 << 20 (1,048,576) pixels tall lets only the width limit wrapping, so the
    // returned height is what the text truly needs.
    const QRect needed = label->fontMetrics().boundingRect(QRect(room.topLeft(), QSize(room.width(), 1 << 20)), flags,
                                                           label->text());
    // Both sides must fit: text needing 210x16 in a 200x40 label counts as cut.
    if (needed.width() <= room.width() && needed.height() <= room.height())
        return QString();
    // Names the label by objectName when it has one, else by its text, e.g. "lblVersion needs
    // 120x16, has 100x16".
    return QStringLiteral("%1 needs %2x%3, has %4x%5")
        .arg(label->objectName().isEmpty() ? label->text() : label->objectName())
        .arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height());
}

// The application font made `scale` times larger until the end of the scope.
class ScaledFont {
public:
    // Saves the application font before changing it, so the destructor can put it back.
    explicit ScaledFont(double scale) : m_saved(QApplication::font())
    {
        QFont font = m_saved;
        font.setPointSizeF(m_saved.pointSizeF() * scale);
        QApplication::setFont(font);
    }
    // Restoring in the destructor also runs when a failed QVERIFY returns early, so the next data
    // row starts from the unscaled font.
    ~ScaledFont() { QApplication::setFont(m_saved); }

private:
    QFont m_saved;
};

// qobject_cast yields null for any other top-level widget, so only About windows add one; this is
// what proves a second Help > About made no new window.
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
    void textsAreWhole_data();
    void textsAreWhole();
    void versionMessageIsWhole_data();
    void versionMessageIsWhole();
    void etchedSeparator();
    void window();
    void secondHelpAboutBringsBackTheSameWindow();
    void closing_data();
    void closing();
    void systemInfoByAltS();
    void keepsProgramRunningAfterMainWindowCloses();

private:
    // Stays empty: the path built from it in initTestCase names a file that never exists.
    QTemporaryDir m_noHive;
};

// Runs once before any test, so every frmAbout built later looks in the empty temporary folder.
void tst_about::initTestCase()
{
    // No registry hive: the system information lookups all fail.
    qputenv("PLINDER_REGISTRY_HIVE", m_noHive.filePath(QStringLiteral("none.reg")).toLocal8Bit());
}

// QtTest calls this after each test function and each data row, so no shared window carries over.
void tst_about::cleanup()
{
    frmAbout::Unload();
}

void tst_about::messageComesFirst()
{
    test::AppFixture app;
    // Starts true, so the check below fails unless the hook ran and saw no window loaded.
    bool windowWhileMessage = true;
    app.messages.onShow = [&](const QString &) { windowWhileMessage = frmAbout::isLoaded(); };

    app.main()->mnuHelpAbout->trigger();

    // The version text is shown on its own, before the window appears.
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

// Three scales, also reused by versionMessageIsWhole through its own _data function.
void tst_about::textsAreWhole_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("default font") << 1.0;
    QTest::newRow("font 1.5 times larger") << 1.5;
    QTest::newRow("font twice as large") << 2.0;
}

// Each label holds its whole text, measured with its own font and wrapping;
// each button its caption; nothing reaches past the window's edge.
void tst_about::textsAreWhole()
{
    QFETCH(double, scale);
    // Declared before the window is built, so the window is laid out with the scaled font and the
    // font is restored only after all checks.
    ScaledFont font(scale);
    test::TestServices services;
    frmAbout *about = frmAbout::showShared(services.services());
    // Waiting until the window is exposed makes sure the layout has given each widget its real
    // geometry before anything is measured.
    QVERIFY(QTest::qWaitForWindowExposed(about));
    for (QLabel *label : {about->lblTitle, about->lblVersion, about->lblDescription, about->lblDisclaimer}) {
        QVERIFY(!label->text().isEmpty());
        const QString missing = cutOff(label);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }
    for (QPushButton *button : {about->cmdOK, about->cmdSysInfo}) {
        // The ampersand only marks the mnemonic and is not drawn, so "&System Info..." is measured
        // as "System Info...".
        const QString caption = QString(button->text()).remove(QLatin1Char('&'));
        QVERIFY2(button->fontMetrics().horizontalAdvance(caption) < button->width(), qPrintable(caption));
    }
    // Each child's geometry, in its parent's coordinates, must lie inside the window's rectangle.
    for (QWidget *w : about->findChildren<QWidget *>())
        QVERIFY2(about->rect().contains(w->geometry()), qPrintable(w->objectName()));
    // The window still keeps its size: the user cannot resize it.
    QCOMPARE(about->minimumSize(), about->maximumSize());
}

void tst_about::versionMessageIsWhole_data()
{
    textsAreWhole_data();
}

// The real message box of Help > About: its text whole, and wide enough for
// its title bar to show the whole title beside the bar's buttons.
void tst_about::versionMessageIsWhole()
{
    QFETCH(double, scale);
    ScaledFont font(scale);
    // The real message box rather than the recording double, so real layout and style are
    // measured.
    QtMessageBox messages;
    bool inspected = false;
    QStringList cut;
    QString title;
    int width = 0, titleRoom = 0;
    // show() blocks in the box's own event loop; a zero timer fires inside that loop, once the box
    // is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // Without a box, inspected stays false and the test fails below rather than measuring the
        // wrong widget.
        if (!box)
            return;
        inspected = true;
        for (QLabel *label : box->findChildren<QLabel *>()) {
            // Hidden or empty labels of the box are skipped, since they take no room.
            if (label->isVisible() && !label->text().isEmpty() && !cutOff(label).isEmpty())
                cut << cutOff(label);
        }
        title = box->windowTitle();
        width = box->width();
        // An icon and three buttons beside the title.
        const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
        // Four squares each as wide as the title bar is high: with a 50-pixel title and a 20-pixel
        // bar, the box must be at least 130 pixels wide.
        titleRoom = metrics.horizontalAdvance(title) + 4 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, box);
        // Accepting ends the modal loop, so show() returns and the checks below run.
        box->accept();
    });
    messages.show(QStringLiteral("Version 1.0.0"));
    QVERIFY(inspected);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1String("; "))));
    QCOMPARE(title, QStringLiteral("Plinder"));
    QVERIFY2(width >= titleRoom, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(titleRoom)));
}

void tst_about::etchedSeparator()
{
    test::TestServices services;
    frmAbout *about = frmAbout::instance(services.services());
    about->show();
    // Found by object name, so renaming the separator in the form breaks this test.
    auto *line = about->findChild<QWidget *>(QStringLiteral("linSeparator"));
    QVERIFY(line);
    // Between the description and the disclaimer, across the window.
    QVERIFY(line->geometry().top() > about->lblDescription->geometry().bottom());
    QVERIFY(line->geometry().bottom() < about->lblDisclaimer->geometry().top());
    // With a 400-pixel window the line must be wider than 360 pixels.
    QVERIFY(line->width() > about->width() * 0.9);
    // Grabbing renders the line into an image, so the colours checked are the ones really painted.
    const QImage image = line->grab().toImage();
    // A grey line 1 pixel high with a white one 2 pixels high, 1 pixel right
    // of and below it.
    for (int x : {1, line->width() / 2, line->width() - 2}) {
        QCOMPARE(image.pixelColor(x, 0), QColor(0x80, 0x80, 0x80));
        QCOMPARE(image.pixelColor(x, 1), QColor(Qt::white));
        QCOMPARE(image.pixelColor(x, 2), QColor(Qt::white));
    }
}

void tst_about::window()
{
    test::TestServices services;
    frmAbout *about = frmAbout::instance(services.services());
    about->show();
    // The top-left must equal the point TwipsRect gives for 2340 by 1935 twips on this window, so
    // the form keeps its set position.
    QCOMPARE(about->pos(), TwipsRect(about, 2340, 1935, 0, 0).topLeft());
    QCOMPARE(about->minimumSize(), about->maximumSize());
    // A tool window: no task bar button. A close box, nothing to minimise or maximise.
    QCOMPARE(about->windowType(), Qt::Tool);
    QVERIFY(about->windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    // No parent: it is a top-level window of its own, not owned by the main window.
    QVERIFY(!about->parentWidget());
    QVERIFY(!about->isModal());
    QVERIFY(about->cmdOK->isDefault());

    QCOMPARE(about->picIcon->size(), QSize(32, 32));
    const QPixmap icon = about->picIcon->pixmap();
    QVERIFY(!icon.isNull());
    // Checked in device-independent pixels, so a high-resolution pixmap still counts as 32 by 32.
    QCOMPARE(icon.deviceIndependentSize().toSize(), QSize(32, 32));
}

void tst_about::secondHelpAboutBringsBackTheSameWindow()
{
    test::AppFixture app;
    app.main()->mnuHelpAbout->trigger();
    QPointer<frmAbout> first = frmAbout::instance(app.services());
    // Changed texts would be lost if the second trigger rebuilt the window, so they prove the same
    // object is reused.
    first->lblTitle->setText(QStringLiteral("changed"));
    first->lblVersion->setText(QStringLiteral("changed too"));
    // Puts the main window in front, so the second trigger must bring the About window back.
    app.main()->activateWindow();

    app.main()->mnuHelpAbout->trigger();

    // The version message is shown on each trigger, not only the first.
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
    // Key clicks reach only the active window, so the test waits for activation before pressing
    // keys.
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

    // QTRY_VERIFY keeps running the event loop until the QPointer clears, which lets a deferred
    // deletion finish.
    QTRY_VERIFY(!about); // destroyed, not just hidden
    QVERIFY(!frmAbout::isLoaded());

    // A later Help > About makes it afresh, texts and all.
    app.main()->mnuHelpAbout->trigger();
    // A rebuilt window shows the form's own title again, not the changed one.
    QCOMPARE(frmAbout::instance(app.services())->lblTitle->text(), QStringLiteral("Plinder"));
}

void tst_about::systemInfoByAltS()
{
    test::TestServices services;
    const test::RecordingMessageBox &messages = services.messages;
    test::RecordingLauncher launcher;
    // Set before the window is made, so the window uses the recording launcher and nothing real
    // starts.
    services.launcher = &launcher;
    frmAbout *about = frmAbout::instance(services.services());
    about->show();
    about->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(about));

    // Alt+S uses the mnemonic of "&System Info...".
    QTest::keyClick(about, Qt::Key_S, Qt::AltModifier);

    // No hive: nothing is started and the message says so.
    QTRY_COMPARE(messages.shown, QStringList{QStringLiteral("System Information Is Unavailable At This Time")});
    // An empty record means Start was never called, not that a start failed.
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
    // Queued so the close happens inside QApplication::exec below.
    QTimer::singleShot(0, app.main(), [&] { app.main()->close(); });
    // With the About window as context the timer is dropped if that window was already destroyed,
    // so the flag is set only if the program still runs 200 ms after the main window closed.
    QTimer::singleShot(200, about, [&] {
        runningAfterMainClosed = true;
        about->close();
    });
    // A 20-second fallback that ends exec if closing the About window never quits the program.
    QTimer safety;
    safety.setSingleShot(true);
    connect(&safety, &QTimer::timeout, qApp, &QCoreApplication::quit);
    safety.start(20000);
    QElapsedTimer clock;
    clock.start();
    QApplication::exec();

    QVERIFY(runningAfterMainClosed);
    // Still active means exec returned because the last window closed, not because the fallback
    // fired.
    QVERIFY2(safety.isActive(), "closing the About window last did not end the program");
    QVERIFY(!app.main()->isVisible());
}

// Creates the QApplication the widget tests need and runs each slot in order.
QTEST_MAIN(tst_about)
#include "tst_about.moc"
