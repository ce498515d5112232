/*
 * Checks how the main window's outer rectangle is saved to and read back from a SettingsStore,
 * along with the helpers that path relies on: text and number conversion, twips and pixels, and
 * fitting a rectangle onto the screens. init gives each test function a new temporary folder and
 * points the file-scope store and the services' settings at it, and cleanup drops the window, the
 * services and the folder in that order and resets the default locale. loadMain builds an frmMain,
 * makes it Module1::mainWindow and calls Load, as start-up does; unloadMain closes it, which is
 * when the placement is written. The rectangle is kept in twips under four keys in the Settings
 * section of the Plinder application.
 */
#include "TestFiles.h"
#include "TestServices.h"
#include "documents/frmDocument.h"
#include "platform/AppInfo.h"
#include "frame/Module1.h"
#include "frame/Placement.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "frame/frmMain.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

using namespace plinder;

namespace {

// The order is left, top, width and height, which storePlacement and twipsTexts also follow.
const QStringList kKeys{"MainLeft", "MainTop", "MainWidth", "MainHeight"};

// The store each test function reads and writes, in its own folder.
SettingsStore store;

QString placement(const QString &key)
{
    // The "<absent>" default tells a key never stored apart from one stored as empty text.
    return store.GetSetting(QStringLiteral("Plinder"), QStringLiteral("Settings"), key, QStringLiteral("<absent>"));
}

void storePlacement(const QStringList &values)
{
    for (int i = 0; i < kKeys.size(); ++i) {
        // Null entries are skipped so the key stays absent; empty but non-null strings are
        // written.
        if (!values.at(i).isNull())
            store.SaveSetting(QStringLiteral("Plinder"), QStringLiteral("Settings"), kKeys.at(i), values.at(i));
    }
}

QStringList storedPlacement()
{
    QStringList values;
    for (const QString &key : kKeys)
        values << placement(key);
    return values;
}

// The rectangle as the four stored texts, in twips.
QStringList twipsTexts(const QRect &r, const QWidget *w)
{
    // Each value is converted along its own axis, since twips per pixel can differ between X and
    // Y.
    return {SettingFromSingle(TwipsFromPixelsX(r.x(), w)), SettingFromSingle(TwipsFromPixelsY(r.y(), w)),
            SettingFromSingle(TwipsFromPixelsX(r.width(), w)), SettingFromSingle(TwipsFromPixelsY(r.height(), w))};
}

QStringList filesUnder(const QString &dir)
{
    QStringList files;
    // Recurses and includes hidden files, so an empty result shows nothing at all was written.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<test::TestServices> m_services;
    std::unique_ptr<frmMain> m_main;

    // The store's files go under a config folder inside the temporary folder.
    QString configDir() const { return m_dir->filePath(QStringLiteral("config")); }

    // A main window loaded from the store, as start-up loads it.
    frmMain *loadMain()
    {
        // Replacing m_main destroys any earlier window, so a function can close one window and
        // then load a second that reads what the first wrote.
        m_main = std::make_unique<frmMain>(m_services->services());
        Module1::mainWindow = m_main.get();
        m_main->Load();
        return m_main.get();
    }

    // The window as the user would close it.
    void unloadMain()
    {
        // The window is only closed, not destroyed, so tests can still convert its rectangle after
        // unload.
        m_main->close();
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The file-scope store now points at this function's folder.
        store = SettingsStore(configDir());
        m_services = std::make_unique<test::TestServices>();
        m_services->settings = store;
    }

    void cleanup()
    {
        // The global is cleared before the window is destroyed, so it never points at a deleted
        // window.
        Module1::mainWindow = nullptr;
        m_main.reset();
        m_services.reset();
        m_dir.reset();
        // localeDecimalSeparator changes the default locale; this puts it back for later
        // functions.
        QLocale::setDefault(QLocale::c());
    }

    // --- the store ---

    void roundTrip_data()
    {
        // Values that look like INI syntax, escapes, QSettings' @ forms, non-Latin text or line
        // ends must come back unchanged.
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString("");
        QTest::newRow("number") << QString("6500");
        QTest::newRow("spaces kept") << QString("  two  spaces  ");
        QTest::newRow("ini syntax") << QString("[Settings]\nMainLeft=1 ; # comment");
        QTest::newRow("list-like") << QString("a, b, c");
        QTest::newRow("quotes and escapes") << QString("\"q\" \\ \\n %20 @Variant(x)");
        QTest::newRow("leading at") << QString("@at");
        QTest::newRow("non-latin") << QString("Grüße € 日本 🙂");
        QTest::newRow("line ends") << QString("a\r\nb\rc\n");
    }

    void roundTrip()
    {
        QFETCH(QString, value);
        const QString app = QStringLiteral("Plinder");
        store.SaveSetting(app, QStringLiteral("Options"), QStringLiteral("Show Tips at Startup"), value);
        QCOMPARE(store.GetSetting(app, QStringLiteral("Options"), QStringLiteral("Show Tips at Startup"), "x"), value);
        // Another key, section and application do not see it.
        QCOMPARE(store.GetSetting(app, QStringLiteral("Options"), QStringLiteral("Show Tips"), "x"), QStringLiteral("x"));
        QCOMPARE(store.GetSetting(app, QStringLiteral("Settings"), QStringLiteral("Show Tips at Startup"), "x"),
                 QStringLiteral("x"));
        QCOMPARE(store.GetSetting(QStringLiteral("Other"), QStringLiteral("Options"), QStringLiteral("Show Tips at Startup"),
                            "x"),
                 QStringLiteral("x"));
    }

    void storeLocation()
    {
        // Reading creates nothing.
        QCOMPARE(store.GetSetting("Plinder", "Options", "Show Tips at Startup", "1"), QStringLiteral("1"));
        QCOMPARE(filesUnder(m_dir->path()), QStringList());

        // One INI file per application name, in the Plinder folder.
        store.SaveSetting("Plinder", "Options", "Show Tips at Startup", "0");
        store.SaveSetting("Plinder", "Settings", "MainLeft", "1000");
        store.SaveSetting("Editor", "Options", "Show Tips at Startup", "1");
        QFile ini(configDir() + QStringLiteral("/Plinder/Plinder.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray text = ini.readAll();
        // Spaces in a key are written percent-encoded as %20 in the INI file.
        QVERIFY2(text.contains("[Options]\nShow%20Tips%20at%20Startup=0"), text.constData());
        QVERIFY2(text.contains("[Settings]\nMainLeft=1000"), text.constData());
        QVERIFY(QFile::exists(configDir() + QStringLiteral("/Plinder/Editor.ini")));

        // A later write replaces the value.
        store.SaveSetting("Plinder", "Options", "Show Tips at Startup", "1");
        QCOMPARE(store.GetSetting("Plinder", "Options", "Show Tips at Startup", "x"), QStringLiteral("1"));
    }

    void unwritableStore_data()
    {
        // A path ending in / is made as a folder, any other as an empty file, each sitting where
        // the store needs to write.
        QTest::addColumn<QString>("blocker"); // a file, or a folder when it ends in "/"
        QTest::newRow("file where the folder should be") << QString("config/Plinder");
        QTest::newRow("file where the config folder should be") << QString("config");
        QTest::newRow("folder where the file should be") << QString("config/Plinder/Plinder.ini/");
    }

    void unwritableStore()
    {
        QFETCH(QString, blocker);
        const QString path = m_dir->filePath(blocker);
        if (blocker.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(path));
        } else {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QVERIFY(test::writeFile(QDir::cleanPath(path), {}));
        }

        const test::RecordingMessageBox &messages = m_services->messages;
        store.SaveSetting("Plinder", "Settings", "MainLeft", "2000");
        // The write fails, so the read falls back to the default.
        QCOMPARE(store.GetSetting("Plinder", "Settings", "MainLeft", "1000"), QStringLiteral("1000"));

        // The program goes on: defaults on load, a silent unload.
        frmMain *main = loadMain();
        // With nothing stored, the window takes the default placement of 1000, 1000, 6500 and 6500
        // twips.
        QCOMPARE(main->frameGeometry(), TwipsRect(main, 1000, 1000, 6500, 6500));
        main->show();
        unloadMain();
        // A failed save at unload shows no message and leaves the key absent.
        QCOMPARE(messages.shown, QStringList());
        QCOMPARE(placement("MainLeft"), QStringLiteral("<absent>"));
    }

    // --- number texts ---

    void singleFromSetting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("expected");
        // Anything that is not a complete finite number inside float range gives the fallback,
        // here -7.
        const float fallback = -7;
        QTest::newRow("whole") << "1000" << 1000.0f;
        QTest::newRow("negative") << "-250" << -250.0f;
        QTest::newRow("fraction") << "12.5" << 12.5f;
        QTest::newRow("exponent") << "1.5e+07" << 15000000.0f;
        QTest::newRow("spaces around") << " 42 " << 42.0f;
        QTest::newRow("largest float") << "3.4e38" << 3.4e38f;
        QTest::newRow("not a number") << "abc" << fallback;
        QTest::newRow("empty") << "" << fallback;
        QTest::newRow("trailing junk") << "100px" << fallback;
        // A group separator makes the text invalid under the default locale.
        QTest::newRow("grouped") << "1,000" << fallback;
        QTest::newRow("above float range") << "1e39" << fallback;
        QTest::newRow("below float range") << "-1e39" << fallback;
        QTest::newRow("nan") << "nan" << fallback;
        QTest::newRow("infinity") << "inf" << fallback;
    }

    void singleFromSetting()
    {
        QFETCH(QString, text);
        QFETCH(float, expected);
        QCOMPARE(SingleFromSetting(text, -7), expected);
    }

    void settingFromSingle_data()
    {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 6500.0f << "6500";
        QTest::newRow("negative") << -15.0f << "-15";
        QTest::newRow("zero") << 0.0f << "0";
        QTest::newRow("seven digits") << 1234567.0f << "1234567";
        // Up to seven significant digits are written plainly; beyond that the value is rounded and
        // written with an exponent.
        QTest::newRow("eight digits rounded") << 12345678.0f << "1.234568e+07";
        QTest::newRow("fraction") << 12.5f << "12.5";
        // 0.1f is written as 0.1, not as its longer float expansion.
        QTest::newRow("float noise hidden") << 0.1f << "0.1";
    }

    void settingFromSingle()
    {
        QFETCH(float, value);
        QFETCH(QString, text);
        QCOMPARE(SettingFromSingle(value), text);
        // Reading the text back gives the same value as reading what SettingFromSingle wrote.
        QCOMPARE(SingleFromSetting(text, -7), SingleFromSetting(SettingFromSingle(value), -7));
    }

    void localeDecimalSeparator()
    {
        // A German default locale uses a comma as the decimal separator in both directions.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(SettingFromSingle(12345.5f), QStringLiteral("12345,5"));
        QCOMPARE(SingleFromSetting(QStringLiteral("12345,5"), -7), 12345.5f);
        // A file written under a point locale still reads.
        QCOMPARE(SingleFromSetting(QStringLiteral("2.5"), -7), 2.5f);
    }

    void pixels()
    {
        QWidget w;
        const double tx = TwipsPerPixelX(&w);
        // Pixels are twips divided by twips per pixel, rounded to the nearest whole pixel.
        QCOMPARE(PixelsFromTwipsX(1000, &w), qRound(1000 / tx));
        QCOMPARE(PixelsFromTwipsX(-3000, &w), qRound(-3000 / tx));
        QCOMPARE(TwipsFromPixelsY(100, &w), float(100 * TwipsPerPixelY(&w)));
        // Far beyond any screen: held within what a geometry can take.
        QCOMPARE(PixelsFromTwipsX(std::numeric_limits<float>::max(), &w), QWIDGETSIZE_MAX);
        QCOMPARE(PixelsFromTwipsY(-std::numeric_limits<float>::max(), &w), -QWIDGETSIZE_MAX);
    }

    // --- the main window ---

    void emptyStore()
    {
        frmMain *main = loadMain();
        QCOMPARE(main->frameGeometry(), TwipsRect(main, 1000, 1000, 6500, 6500));
        QVERIFY(main->ActiveForm());
        main->showMaximized();
        // Nothing is written until the window unloads.
        QCOMPARE(filesUnder(m_dir->path()), QStringList());
    }

    void restore_data()
    {
        // Null entries are left absent, so the default applies to them.
        QTest::addColumn<QStringList>("stored"); // null entries: absent
        QTest::addColumn<QList<double>>("twips");

        QTest::newRow("all stored") << QStringList{"3000", "1500", "9000", "7500"}
                                    << QList<double>{3000, 1500, 9000, 7500};
        // An absent or unreadable value takes its default, 1000 for left and top and 6500 for
        // width and height; "1e39" is out of float range and so gives 6500.
        QTest::newRow("some absent") << QStringList{"3000", QString(), QString(), "7500"}
                                     << QList<double>{3000, 1000, 6500, 7500};
        QTest::newRow("not numbers") << QStringList{"left", "", "9000", "1e39"}
                                     << QList<double>{1000, 1000, 9000, 6500};
        QTest::newRow("negative and far off") << QStringList{"-4500", "300000", "9000", "7500"}
                                              << QList<double>{-4500, 300000, 9000, 7500};
        QTest::newRow("larger than the screen") << QStringList{"0", "0", "1e9", "1e9"}
                                                << QList<double>{0, 0, 1e9, 1e9};
        QTest::newRow("fractional") << QStringList{"1500.4", "1500.6", "9000", "7500"}
                                    << QList<double>{1500.4, 1500.6, 9000, 7500};
    }

    void restore()
    {
        QFETCH(QStringList, stored);
        QFETCH(QList<double>, twips);
        storePlacement(stored);
        frmMain *main = loadMain();
        // The stored rectangle, brought onto the screen.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The stored rectangle, converted to pixels, is fitted to the primary screen's available
        // area, and the result must lie inside it.
        const QRect expected = FitToScreens(TwipsRect(main, twips[0], twips[1], twips[2], twips[3]), {screen});
        QVERIFY(screen.contains(expected));
        QCOMPARE(main->frameGeometry(), expected);
        // The window opens maximised; restoring it gives the same rectangle.
        main->showMaximized();
        QVERIFY(main->isMaximized());
        main->showNormal();
        QCOMPARE(main->frameGeometry(), expected);
    }

    void fitToScreens_data()
    {
        QTest::addColumn<QRect>("outer");
        QTest::addColumn<QList<QRect>>("screens"); // available areas, the primary first
        QTest::addColumn<QRect>("expected");
        const QRect primary(0, 0, 1920, 1040);
        const QRect second(1920, 0, 1280, 1024);
        // A rectangle inside the screen is left as it is.
        QTest::newRow("fits: unchanged") << QRect(100, 100, 800, 600) << QList{primary} << QRect(100, 100, 800, 600);
        QTest::newRow("larger than the screen: cut to it")
            << QRect(-50, -50, 32767, 32767) << QList{primary} << primary;
        // 1500 plus 800 passes 1920, so x becomes 1920 minus 800, that is 1120; 900 plus 600
        // passes 1040, so y becomes 440.
        QTest::newRow("over the right and bottom edges: moved back")
            << QRect(1500, 900, 800, 600) << QList{primary} << QRect(1120, 440, 800, 600);
        QTest::newRow("above and left of the screen: moved onto it")
            << QRect(-300, -200, 800, 600) << QList{primary} << QRect(0, 0, 800, 600);
        QTest::newRow("on the second screen: stays")
            << QRect(2000, 50, 800, 600) << QList{primary, second} << QRect(2000, 50, 800, 600);
        QTest::newRow("its monitor is gone: onto the primary")
            << QRect(2000, 50, 800, 600) << QList{primary} << QRect(1120, 50, 800, 600);
        // Far from every screen it goes to the primary, clamped to x 1120 and y 0.
        QTest::newRow("far from every screen: onto the primary")
            << QRect(20000, -20000, 800, 600) << QList{primary, second} << QRect(1120, 0, 800, 600);
        // The window covers 120 pixels of the primary and 680 of the second screen, so it moves
        // onto the second, at x 1920.
        QTest::newRow("across two screens: the one it covers most")
            << QRect(1800, 100, 800, 600) << QList{primary, second} << QRect(1920, 100, 800, 600);
        QTest::newRow("taller than its screen") << QRect(2000, 0, 800, 2000) << QList{primary, second}
                                                << QRect(2000, 0, 800, 1024);
        QTest::newRow("screen not at the origin")
            << QRect(0, 0, 400, 300) << QList{QRect(100, 50, 1000, 700)} << QRect(100, 50, 400, 300);
        // Rectangles under a pixel, or with no screens given, are returned unchanged.
        QTest::newRow("below a pixel: left to the toolkit")
            << QRect(0, 0, 1, -1) << QList{primary} << QRect(0, 0, 1, -1);
        QTest::newRow("no screens: unchanged") << QRect(5, 5, 50000, 50000) << QList<QRect>()
                                               << QRect(5, 5, 50000, 50000);
    }

    void fitToScreens()
    {
        QFETCH(QRect, outer);
        QFETCH(QList<QRect>, screens);
        QFETCH(QRect, expected);
        QCOMPARE(FitToScreens(outer, screens), expected);
    }

    void tinyStoredSize()
    {
        // Applied as it is; the toolkit's own minimum is all that holds it.
        storePlacement({"0", "0", "15", "-15"});
        frmMain *main = loadMain();
        QVERIFY(main->width() <= 1);
        QVERIFY(main->height() <= 1);
        QVERIFY(main->ActiveForm());
        main->showMaximized();
        QVERIFY(main->isMaximized());
    }

    void unload_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("normal, moved") << "normal";
        QTest::newRow("maximised, never restored") << "maximised";
        QTest::newRow("moved, then maximised") << "moved, maximised";
        QTest::newRow("minimised") << "minimised";
    }

    void unload()
    {
        QFETCH(QString, state);
        const QStringList earlier{"1234", "2345", "7000", "8000"};
        // Earlier values are stored first, so the minimised row can show they are left alone.
        storePlacement(earlier);
        frmMain *main = loadMain();
        const QRect placed = main->frameGeometry();
        main->showMaximized();
        QRect normal = placed;
        // The normal and "moved, maximised" rows move the window to 120, 90 at 500 by 400 in its
        // normal state.
        if (state != QLatin1String("maximised") && state != QLatin1String("minimised")) {
            main->showNormal();
            main->setGeometry(120, 90, 500, 400);
            normal = main->frameGeometry();
        }
        if (state == QLatin1String("minimised"))
            main->showMinimized();
        if (state == QLatin1String("moved, maximised"))
            main->showMaximized();
        // Events are processed so the last state change takes effect before the close.
        QCoreApplication::processEvents();
        unloadMain();

        if (state == QLatin1String("minimised")) {
            // Closing while minimised writes nothing; the earlier values remain.
            QCOMPARE(storedPlacement(), earlier);
            return;
        }
        // Maximised or not, the normal rectangle is what is kept.
        QCOMPARE(storedPlacement(), twipsTexts(normal, main));

        // The next run restores to exactly that rectangle.
        frmMain *next = loadMain();
        // A new window loaded from what was written must come back to the same rectangle, and to
        // it again after maximising and restoring.
        QCOMPARE(next->frameGeometry(), normal);
        next->showMaximized();
        next->showNormal();
        QCOMPARE(next->frameGeometry(), normal);
    }
};

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
