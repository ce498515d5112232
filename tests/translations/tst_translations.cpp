// The program in the user's language: German from a German locale, English
// otherwise, with the texts that files rely on left alone.
#include "AppFixture.h"

#include "documents/frmDocument.h"
#include "frame/ToolBar.h"
#include "tips/frmTip.h"
#include "platform/AppInfo.h"
#include "frame/Translations.h"
#include "frame/frmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QMenu>
#include <QSet>
#include <QTest>
#include <QTranslator>

using namespace plinder;
using namespace plinder::test;

// Checks each locale's texts in the main window, the File > Open failure message, the settings
// names and the Window menu keys. Each case installs translations for its locale before it builds
// an AppFixture, and cleanup takes them away again afterwards.
class tst_Translations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void mainWindow_data();
    void mainWindow();
    void failureReason_data();
    void failureReason();
    void settingsKeepTheirNames();
    void windowMenu_data();
    void windowMenu();
};

// Each case starts in English again.
void tst_Translations::cleanup()
{
    // Only translators that are children of qApp are found. Each one is removed from the
    // application's lookup and then deleted, so the next case begins with none installed.
    for (QTranslator *t : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

void tst_Translations::mainWindow_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("fileMenu");
    QTest::addColumn<QString>("exitItem");
    QTest::addColumn<QString>("boldTip");
    QTest::addColumn<QString>("caption");

    // The Austrian row expects the same texts as Germany's row, so a German locale gets the German
    // translation whatever its country.
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("&Datei")
                            << QStringLiteral("&Beenden") << QStringLiteral("Fett") << QStringLiteral("Dokument 1");
    QTest::newRow("Austrian German") << QLocale(QLocale::German, QLocale::Austria) << QStringLiteral("&Datei")
                                     << QStringLiteral("&Beenden") << QStringLiteral("Fett")
                                     << QStringLiteral("Dokument 1");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("&File")
                             << QStringLiteral("E&xit") << QStringLiteral("Bold") << QStringLiteral("Document 1");
    // The C locale and Japanese, which has no translation, both expect the English texts, so a
    // locale with no match falls back to the untranslated strings.
    QTest::newRow("C") << QLocale::c() << QStringLiteral("&File") << QStringLiteral("E&xit") << QStringLiteral("Bold")
                       << QStringLiteral("Document 1");
    QTest::newRow("a language without a translation") << QLocale(QLocale::Japanese, QLocale::Japan)
                                                       << QStringLiteral("&File") << QStringLiteral("E&xit")
                                                       << QStringLiteral("Bold") << QStringLiteral("Document 1");
}

void tst_Translations::mainWindow()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, fileMenu);
    QFETCH(QString, exitItem);
    QFETCH(QString, boldTip);
    QFETCH(QString, caption);

    // The translations go in before the fixture builds the main window, so the window's texts are
    // made in that language.
    InstallTranslations(*qApp, locale);
    AppFixture app;
    QCOMPARE(app.main()->mnuFile->title(), fileMenu);
    QCOMPARE(app.main()->mnuFileExit->text(), exitItem);
    // The button's key stays English: the program finds its buttons by it.
    ToolbarButton *bold = app.main()->tbToolBar->Buttons(QStringLiteral("Bold"));
    // The lookup uses the English key, so a null here means the key was translated along with the
    // tooltip.
    QVERIFY(bold);
    QCOMPARE(bold->action()->toolTip(), boldTip);
    QCOMPARE(app.active()->Caption(), caption);
    // An untitled document is still untitled in any language: Save asks.
    QVERIFY(IsUntitledCaption(app.active()->Caption()));
    // A full path that ends in the same caption must not count as untitled, so the check is more
    // than a match on the caption text.
    QVERIFY(!IsUntitledCaption(QDir::rootPath() + caption));
}

void tst_Translations::failureReason_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("message"); // %1: the path

    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << QStringLiteral("Öffnen nicht möglich: %1: nicht gefunden");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedKingdom)
                             << QStringLiteral("Cannot open %1: not found");
}

// The message File > Open shows, reason and all, in the user's language.
void tst_Translations::failureReason()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, message);

    InstallTranslations(*qApp, locale);
    AppFixture app;
    const QString path = app.dir.filePath(QStringLiteral("absent.cfg"));
    // absent.cfg is never created in the fixture's folder, so opening it fails for the "not found"
    // reason.
    app.main()->OpenFiles({path});
    // Comparing against a one-item list also fails if a second message was shown or if none was.
    QCOMPARE(app.messages.shown, QStringList{message.arg(path)});
}

// Settings are read back by the program under any language, and by hand:
// their sections and keys are the same in German.
void tst_Translations::settingsKeepTheirNames()
{
    // Only German is tried here, with the tip window's title as proof that the translation took
    // effect.
    InstallTranslations(*qApp, QLocale(QLocale::German, QLocale::Germany));
    AppFixture app;
    frmTip *tip = frmTip::instance(app.services());
    QCOMPARE(tip->windowTitle(), QStringLiteral("Tipp des Tages"));
    // Flipping the box makes the stored value differ from whatever was there before, and shown
    // records the "1" or "0" the program should write.
    tip->chkLoadTipsAtStartup->setChecked(!tip->chkLoadTipsAtStartup->isChecked());
    const QString shown = tip->chkLoadTipsAtStartup->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // Both windows are closed before the settings are read, so the values checked are the ones
    // written when they close.
    tip->close();
    app.main()->close();

    // A sentinel that no real setting holds tells a missing key apart from a stored empty or zero
    // value.
    const QString absent = QStringLiteral("<absent>");
    // The section and key are looked up by their English names while German is installed.
    QCOMPARE(app.settings.GetSetting(ExecutableBaseName(), QStringLiteral("Options"), QStringLiteral("Show Tips at Startup"),
                                     absent),
             shown);
    // For the window position and size, any stored value will do; only a missing key fails, and
    // the key is named in the message.
    for (const char *key : {"MainLeft", "MainTop", "MainWidth", "MainHeight"}) {
        QVERIFY2(app.settings.GetSetting(QStringLiteral("Plinder"), QStringLiteral("Settings"), QLatin1String(key), absent)
                     != absent,
                 key);
    }
}

void tst_Translations::windowMenu_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("horizontal");
    QTest::addColumn<QString>("vertical");
    // Tile Horizontal stacks the windows one above another (untereinander),
    // Tile Vertical puts them side by side (nebeneinander).
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("&Untereinander")
                            << QStringLiteral("N&ebeneinander");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << QStringLiteral("Tile &Horizontal") << QStringLiteral("Tile &Vertical");
}

// The Window menu names what its commands do, each with an access key of its
// own.
void tst_Translations::windowMenu()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, horizontal);
    QFETCH(QString, vertical);
    InstallTranslations(*qApp, locale);
    AppFixture app;
    QCOMPARE(app.main()->mnuWindowTileHorizontal->text(), horizontal);
    QCOMPARE(app.main()->mnuWindowTileVertical->text(), vertical);
    QSet<QChar> keys;
    for (QAction *item : app.main()->mnuWindow->actions()) {
        const QString text = item->text();
        // The first '&' in the text marks the access key; the character after it is the key.
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        // Separators, items with no access key and hidden items take no part in the uniqueness
        // check.
        if (item->isSeparator() || amp < 0 || !item->isVisible())
            continue;
        // The key is lowercased, so "&Untereinander" and "&untitled" would clash on 'u'.
        const QChar key = text.at(amp + 1).toLower();
        QVERIFY2(!keys.contains(key), qPrintable(text));
        keys << key;
    }
    // At least five keyed items must be checked, so the test cannot pass with a nearly empty menu.
    QVERIFY(keys.size() >= 5);
}

QTEST_MAIN(tst_Translations)
#include "tst_translations.moc"
