#include "TestFiles.h"
#include "TestServices.h"

#include "platform/AppInfo.h"
#include "frame/Module1.h"
#include "frame/frmMain.h"
#include "platform/SettingsStore.h"
#include "tips/frmTip.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace plinder;

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kShowTips = QStringLiteral("Show Tips at Startup");

// Hands out scripted values in turn (the last one repeats) and counts seeds.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(QList<float> values, int *seeds = nullptr) : m_values(std::move(values)), m_seeds(seeds) {}
    void Randomize() override
    {
        if (m_seeds)
            ++*m_seeds;
    }
    float Rnd() override
    {
        const float v = m_values.value(qMin(m_next, m_values.size() - 1), 0.0f);
        ++m_next;
        return v;
    }

private:
    QList<float> m_values;
    qsizetype m_next = 0;
    int *m_seeds;
};

// Records whether any window named frmTip was ever shown.
class ShowWatcher : public QObject {
public:
    bool shown = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("frmTip"))
            shown = true;
        return false;
    }
};

// The services of the running test function.
std::unique_ptr<test::TestServices> g_services;

SettingsStore &store()
{
    return g_services->settings;
}

Services services()
{
    return g_services->services();
}

QString storedOption()
{
    return store().GetSetting(ExecutableBaseName(), kOptions, kShowTips, QStringLiteral("<absent>"));
}

} // namespace

class TestTips : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedRandom> m_random;

    // A fresh tip window whose generator gives `values`.
    frmTip *freshTip(QList<float> values = {0.0f}, int *seeds = nullptr)
    {
        m_random = std::make_unique<ScriptedRandom>(std::move(values), seeds);
        g_services->random = m_random.get();
        return frmTip::instance(services());
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(name);
        if (!test::writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        g_services = std::make_unique<test::TestServices>();
    }

    void cleanup()
    {
        if (frmTip::isLoaded())
            delete frmTip::instance(services());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_services.reset();
        m_random.reset();
        m_dir.reset();
    }

    void startupOption_data()
    {
        QTest::addColumn<QString>("stored"); // null: absent
        QTest::addColumn<bool>("shows");
        QTest::addColumn<QString>("storedAfter");

        QTest::newRow("0 keeps the window closed") << QStringLiteral("0") << false << QStringLiteral("0");
        QTest::newRow("absent shows, stores 1") << QString() << true << QStringLiteral("1");
        QTest::newRow("5 shows, rewritten as 1") << QStringLiteral("5") << true << QStringLiteral("1");
        QTest::newRow("-1 shows") << QStringLiteral("-1") << true << QStringLiteral("1");
        QTest::newRow("not a number counts as 1") << QStringLiteral("abc") << true << QStringLiteral("1");
        QTest::newRow("empty text counts as 1") << QStringLiteral("") << true << QStringLiteral("1");
        QTest::newRow("fraction counts as 1") << QStringLiteral("0.5") << true << QStringLiteral("1");
        QTest::newRow("0 with spaces is 0") << QStringLiteral(" 0 ") << false << QStringLiteral(" 0 ");
    }

    void startupOption()
    {
        QFETCH(QString, stored);
        QFETCH(bool, shows);
        QFETCH(QString, storedAfter);
        if (!stored.isNull())
            store().SaveSetting(ExecutableBaseName(), kOptions, kShowTips, stored);

        ShowWatcher watcher;
        qApp->installEventFilter(&watcher);
        int seeds = 0;
        frmTip *tip = freshTip({0.0f}, &seeds);
        QPointer<frmTip> guard(tip);
        QCOMPARE(frmTip::ShowModeless(services()), shows);
        qApp->removeEventFilter(&watcher);

        QCOMPARE(watcher.shown, shows);
        QCOMPARE(storedOption(), storedAfter);
        if (shows) {
            QVERIFY(tip->isVisible());
            QVERIFY(tip->chkLoadTipsAtStartup->isChecked());
            QCOMPARE(seeds, 1);
            // No tips file beside the test program.
            QCOMPARE(tip->lblTipText->text(), frmTip::NotFoundText());
        } else {
            QCOMPARE(seeds, 0);
            QVERIFY(tip->tipLines.isEmpty());
            QVERIFY(!frmTip::isLoaded());
            // The closed instance goes away once events run.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(guard.isNull());
        }
    }

    void startApplication_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("tipShown");
        QTest::newRow("tips on") << QString() << true;
        QTest::newRow("tips off") << QStringLiteral("0") << false;
    }

    void startApplication()
    {
        // Start-up's last step: the tip window, modeless, without owner, in
        // front; or, switched off, nothing at all with the main window in front.
        QFETCH(QString, stored);
        QFETCH(bool, tipShown);
        if (!stored.isNull())
            store().SaveSetting(ExecutableBaseName(), kOptions, kShowTips, stored);
        ShowWatcher watcher;
        qApp->installEventFilter(&watcher);
        Module1::StartApplication(services());
        qApp->removeEventFilter(&watcher);
        std::unique_ptr<frmMain> main(Module1::mainWindow);
        Module1::mainWindow = nullptr;

        QVERIFY(main->isVisible());
        QCOMPARE(watcher.shown, tipShown);
        QCOMPARE(frmTip::isLoaded(), tipShown);
        QWidget *expectedFront = main.get();
        if (tipShown) {
            frmTip *tip = frmTip::instance(services());
            QVERIFY(tip->isVisible());
            QCOMPARE(tip->parentWidget(), nullptr);
            QVERIFY(!tip->isModal());
            expectedFront = tip;
        }
        QTRY_COMPARE(QApplication::activeWindow(), expectedFront);
    }

    void optionFollowsExecutableName()
    {
        // Switched off under the delivered name only: this program, named
        // otherwise, still shows the window.
        QVERIFY(ExecutableBaseName() != QLatin1String("Plinder"));
        store().SaveSetting(QStringLiteral("Plinder"), kOptions, kShowTips, QStringLiteral("0"));
        freshTip();
        QVERIFY(frmTip::ShowModeless(services()));
        QCOMPARE(store().GetSetting(QStringLiteral("Plinder"), kOptions, kShowTips, QString()), QStringLiteral("0"));
        QCOMPARE(storedOption(), QStringLiteral("1"));
    }

    void executableBaseName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("delivered") << QStringLiteral("/opt/plinder/bin/Plinder") << QStringLiteral("Plinder");
        QTest::newRow("renamed") << QStringLiteral("/home/u/bin/Editor") << QStringLiteral("Editor");
        QTest::newRow("extension dropped") << QStringLiteral("/x/Plinder.exe") << QStringLiteral("Plinder");
        QTest::newRow("only the last extension") << QStringLiteral("/x/my.tool.bin") << QStringLiteral("my.tool");
    }

    void executableBaseName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(ExecutableBaseName(path), name);
    }

    void notFoundText()
    {
        QCOMPARE(frmTip::NotFoundText(),
                 QStringLiteral("That the TIPOFDAY.TXT file was not found? \r\n\r\nCreate a text file named "
                                "TIPOFDAY.TXT using NotePad with 1 tip per line. Then place it in the same "
                                "directory as the application. "));
        QCOMPARE(TipsFilePath(QStringLiteral("/opt/p")), QStringLiteral("/opt/p") + QDir::separator() + "TIPOFDAY.TXT");
    }

    void tipsFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");

        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("one line, no line end") << QByteArray("only") << QStringList{"only"};
        QTest::newRow("one line, CR LF") << QByteArray("only\r\n") << QStringList{"only"};
        QTest::newRow("three lines CR LF") << QByteArray("a\r\nb\r\nc\r\n") << QStringList{"a", "b", "c"};
        QTest::newRow("LF only") << QByteArray("a\nb\nc\n") << QStringList{"a", "b", "c"};
        QTest::newRow("CR only") << QByteArray("a\rb\rc\r") << QStringList{"a", "b", "c"};
        QTest::newRow("last line without end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("blank lines are tips") << QByteArray("a\r\n\r\n\nb\n") << QStringList{"a", "", "", "b"};
        QTest::newRow("single line end") << QByteArray("\n") << QStringList{""};
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("UTF-8, BOM skipped") << QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\n")
                                           << QStringList{QStringLiteral("Grüße €")};
        QTest::newRow("markup shown as text") << QByteArray("<b>x</b> & y") << QStringList{"<b>x</b> & y"};
    }

    void tipsFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const QString path = writeFile(QStringLiteral("TIPOFDAY.TXT"), bytes);

        frmTip *tip = freshTip({0.99f});
        QVERIFY(tip->LoadTips(path));
        QCOMPARE(tip->tipLines, lines);
        if (lines.isEmpty()) {
            // Nothing to show: the tip area stays as it was.
            QCOMPARE(tip->lblTipText->text(), QString());
            tip->cmdNextTip->click();
            QCOMPARE(tip->lblTipText->text(), QString());
        } else {
            QCOMPARE(tip->currentTip, lines.size());
            QCOMPARE(tip->lblTipText->text(), lines.last());
            QCOMPARE(tip->lblTipText->textFormat(), Qt::PlainText);
        }
    }

    void tipsFileNotUsable_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty path") << "empty";
        QTest::newRow("missing") << "missing";
        QTest::newRow("directory") << "directory";
        QTest::newRow("hidden file") << "hidden";
        QTest::newRow("missing folder") << "missing folder";
        // Root opens it, but reading it at offset 0 fails (EIO).
        QTest::newRow("unreadable") << "unreadable";
    }

    void tipsFileNotUsable()
    {
        QFETCH(QString, kind);
        QString path;
        if (kind == QLatin1String("missing"))
            path = m_dir->filePath(QStringLiteral("TIPOFDAY.TXT"));
        else if (kind == QLatin1String("directory")) {
            path = m_dir->filePath(QStringLiteral("TIPOFDAY.TXT"));
            QVERIFY(QDir().mkpath(path));
        } else if (kind == QLatin1String("hidden"))
            path = writeFile(QStringLiteral(".TIPOFDAY.TXT"), "a tip\n");
        else if (kind == QLatin1String("missing folder"))
            path = m_dir->filePath(QStringLiteral("nowhere/TIPOFDAY.TXT"));
        else if (kind == QLatin1String("unreadable")) {
            path = QStringLiteral("/proc/self/mem");
            if (!QFileInfo(path).isFile())
                QSKIP("no /proc/self/mem here to stand for an unreadable ordinary file");
        }

        frmTip *tip = freshTip();
        tip->lblTipText->setText(QStringLiteral("before"));
        QVERIFY(!tip->LoadTips(path));
        QVERIFY(tip->tipLines.isEmpty());
        QCOMPARE(tip->currentTip, 0);
        QCOMPARE(tip->lblTipText->text(), QStringLiteral("before"));
        // Next Tip has nothing to show.
        tip->cmdNextTip->click();
        QCOMPARE(tip->lblTipText->text(), QStringLiteral("before"));
    }

    void sizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("loads");
        QTest::newRow("at the limit") << frmTip::MaxTipsFileSize << true;
        QTest::newRow("one byte over the limit") << frmTip::MaxTipsFileSize + 1 << false;
    }

    void sizeLimit()
    {
        // Short lines cost the most memory for their bytes; a file over the
        // limit is answered like a missing one, with nothing read.
        QFETCH(qint64, size);
        QFETCH(bool, loads);
        QByteArray bytes = QByteArray("a\n").repeated(int(size / 2));
        if (size % 2)
            bytes += 'b';
        const QString path = writeFile(QStringLiteral("TIPOFDAY.TXT"), bytes);
        frmTip *tip = freshTip({0.5f});
        tip->lblTipText->setText(QStringLiteral("before"));
        QCOMPARE(tip->LoadTips(path), loads);
        QCOMPARE(tip->tipLines.size(), loads ? size / 2 : 0);
        QCOMPARE(tip->lblTipText->text(), loads ? QStringLiteral("a") : QStringLiteral("before"));
    }

    void pick_data()
    {
        QTest::addColumn<float>("r");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("expected");
        QTest::newRow("0 of 3") << 0.0f << 3 << 1;
        QTest::newRow("just below a third") << 0.3333f << 3 << 1;
        QTest::newRow("just above a third") << 0.3334f << 3 << 2;
        QTest::newRow("largest below 1 of 3") << std::nextafter(1.0f, 0.0f) << 3 << 3;
        QTest::newRow("one line") << 0.75f << 1 << 1;
        QTest::newRow("no lines") << 0.75f << 0 << 1;
    }

    void pick()
    {
        QFETCH(float, r);
        QFETCH(int, lines);
        QFETCH(int, expected);
        frmTip *tip = freshTip({r});
        for (int i = 0; i < lines; ++i)
            tip->tipLines << QString::number(i + 1);
        tip->cmdNextTip_Click();
        QCOMPARE(tip->currentTip, expected);
        QCOMPARE(tip->lblTipText->text(), lines ? QString::number(expected) : QString());
    }

    void nextTipReachesEveryLine()
    {
        // The real, clock-seeded generator: over many clicks all three show.
        const QString path = writeFile(QStringLiteral("TIPOFDAY.TXT"), "one\r\ntwo\r\nthree\r\n");
        frmTip *tip = frmTip::instance(services());
        ClockSeededRandom random;
        random.Randomize();
        for (int i = 0; i < 10000; ++i) {
            const float r = random.Rnd();
            QVERIFY2(r >= 0.0f && r < 1.0f, qPrintable(QString::number(r)));
        }
        QVERIFY(tip->LoadTips(path));
        QSet<QString> seen{tip->lblTipText->text()};
        for (int i = 0; i < 200; ++i) {
            tip->cmdNextTip->click();
            QVERIFY(tip->currentTip >= 1 && tip->currentTip <= 3);
            QCOMPARE(tip->lblTipText->text(), tip->tipLines.at(tip->currentTip - 1));
            seen << tip->lblTipText->text();
        }
        QCOMPARE(seen, (QSet<QString>{"one", "two", "three"}));
    }

    void checkBoxWritesAtOnce()
    {
        frmTip *tip = freshTip();
        QVERIFY(frmTip::ShowModeless(services()));
        QCOMPARE(storedOption(), QStringLiteral("1"));
        tip->chkLoadTipsAtStartup->click();
        QCOMPARE(storedOption(), QStringLiteral("0"));
        tip->chkLoadTipsAtStartup->click();
        QCOMPARE(storedOption(), QStringLiteral("1"));
        tip->chkLoadTipsAtStartup->click();
        // Closing writes nothing more.
        tip->cmdOK->click();
        QCOMPARE(storedOption(), QStringLiteral("0"));
        QVERIFY(!frmTip::isLoaded());
    }

    void layout()
    {
        frmTip *tip = freshTip();
        QVERIFY(frmTip::ShowModeless(services()));
        QVERIFY(QTest::qWaitForWindowExposed(tip));

        QCOMPARE(tip->windowTitle(), QStringLiteral("Tip of the Day"));
        QCOMPARE(tip->parentWidget(), nullptr);
        QVERIFY(tip->isWindow());
        const Qt::WindowFlags flags = tip->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        QCOMPARE(tip->cmdOK->text(), QStringLiteral("OK"));
        QVERIFY(tip->cmdOK->isDefault());
        QCOMPARE(tip->cmdNextTip->text(), QStringLiteral("&Next Tip"));
        QCOMPARE(tip->Label1->text(), QStringLiteral("Did you know..."));
        QCOMPARE(tip->chkLoadTipsAtStartup->text(), QStringLiteral("&Show Tips at Startup"));
        QVERIFY(tip->lblTipText->wordWrap());
        QCOMPARE(tip->Label1->parentWidget(), tip->Picture1);
        QCOMPARE(tip->lblTipText->parentWidget(), tip->Picture1);
        QCOMPARE(tip->Picture1->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(!tip->Picture1->pixmap().isNull());
        QCOMPARE(tip->Picture1->pixmap().deviceIndependentSize(), QSizeF(32, 32));

        // The client area at 2370, 2400 twips, 5415 x 3285 twips.
        const double tx = 1440.0 / tip->screen()->logicalDotsPerInchX();
        const double ty = 1440.0 / tip->screen()->logicalDotsPerInchY();
        const QRect client = tip->geometry();
        QCOMPARE(client.x(), qRound(2370 / tx));
        QCOMPARE(client.y(), qRound(2400 / ty));
        QCOMPARE(client.width(), qRound(5415 / tx));
        QCOMPARE(client.height(), qRound(3285 / ty));
        QCOMPARE(tip->cmdOK->geometry(), QRect(qRound(4080 / tx), qRound(120 / ty), qRound(1215 / tx), qRound(375 / ty)));
    }

    void keys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("toggles");
        QTest::addColumn<bool>("nextTip");

        QTest::newRow("Esc") << "chk" << int(Qt::Key_Escape) << 0 << true << false << false;
        QTest::newRow("Enter on the check box") << "chk" << int(Qt::Key_Return) << 0 << true << false << false;
        QTest::newRow("Enter on OK") << "ok" << int(Qt::Key_Return) << 0 << true << false << false;
        QTest::newRow("Enter on Next Tip") << "next" << int(Qt::Key_Return) << 0 << false << false << true;
        QTest::newRow("Alt+N") << "ok" << int(Qt::Key_N) << int(Qt::AltModifier) << false << false << true;
        QTest::newRow("Alt+S") << "ok" << int(Qt::Key_S) << int(Qt::AltModifier) << false << true << false;
    }

    void keys()
    {
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, closes);
        QFETCH(bool, toggles);
        QFETCH(bool, nextTip);

        const QString path = writeFile(QStringLiteral("TIPOFDAY.TXT"), "first\nsecond\n");
        frmTip *tip = freshTip({0.0f, 0.9f});
        QPointer<frmTip> guard(tip);
        QVERIFY(frmTip::ShowModeless(services()));
        QVERIFY(tip->LoadTips(path));
        QCOMPARE(tip->lblTipText->text(), QStringLiteral("first"));
        tip->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(tip));
        QWidget *target = focus == QLatin1String("chk") ? static_cast<QWidget *>(tip->chkLoadTipsAtStartup)
                          : focus == QLatin1String("next") ? static_cast<QWidget *>(tip->cmdNextTip)
                                                           : static_cast<QWidget *>(tip->cmdOK);
        target->setFocus();

        // Through the window, as the window system delivers keys: mnemonics too.
        QTest::keyClick(tip->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A mnemonic presses its button for a moment before the click.
        if (toggles)
            QTRY_VERIFY(!tip->chkLoadTipsAtStartup->isChecked());
        if (nextTip)
            QTRY_COMPARE(tip->lblTipText->text(), QStringLiteral("second"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(guard.isNull(), closes);
        if (closes)
            return;
        QCOMPARE(tip->chkLoadTipsAtStartup->isChecked(), !toggles);
        QCOMPARE(storedOption(), toggles ? QStringLiteral("0") : QStringLiteral("1"));
        QCOMPARE(tip->lblTipText->text(), nextTip ? QStringLiteral("second") : QStringLiteral("first"));
    }

    void keepsProgramRunning()
    {
        // The tip window is no child of the main window: closing that leaves
        // the program running until the tip window closes too.
        QWidget main;
        main.show();
        freshTip();
        QVERIFY(frmTip::ShowModeless(services()));
        QPointer<frmTip> tip = frmTip::instance(services());
        bool runningAfterMainClosed = false;
        QTimer::singleShot(50, &main, [&] { main.close(); });
        QTimer::singleShot(300, tip, [&] {
            runningAfterMainClosed = tip->isVisible();
            tip->cmdOK->click();
        });
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(2); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(runningAfterMainClosed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(tip.isNull());
    }
};

QTEST_MAIN(TestTips)
#include "tst_tips.moc"
