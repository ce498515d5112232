/*
 * Tests the tip-of-the-day window frmTip and the start-up path around it: the stored "Show Tips at
 * Startup" option, tips files chosen by locale and limited in size, the random choice of the next
 * tip, keys, layout, shipped translations, and that the window outlives the main window. Each test
 * function gets fresh TestServices in g_services from init(), and cleanup() deletes any loaded
 * frmTip before dropping those services. freshTip() points the services at a ScriptedRandom before
 * creating the window, so which tip shows is known in advance.
 */
#include "AppFixture.h"
#include "TestFiles.h"
#include "TestServices.h"

#include "platform/AppInfo.h"
#include "frame/Module1.h"
#include "frame/Translations.h"
#include "frame/frmMain.h"
#include "platform/SettingsStore.h"
#include "tips/frmTip.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>

using namespace plinder;

namespace {

// Section and key of the start-up option, stored under the executable's base name (see
// storedOption).
const QString kOptions = QStringLiteral("Options");
const QString kShowTips = QStringLiteral("Show Tips at Startup");

// Hands out scripted values in turn (the last one repeats) and counts seeds.
class ScriptedRandom : public RandomSource {
public:
    // seeds may be null, and then Randomize() counts nothing.
    explicit ScriptedRandom(QList<float> values, int *seeds = nullptr) : m_values(std::move(values)), m_seeds(seeds) {}
    void Randomize() override
    {
        if (m_seeds)
            ++*m_seeds;
    }
    float Rnd() override
    {
        // With {0.0f, 0.9f} successive calls give 0.0, 0.9, 0.9, ...; an empty list gives 0.0,
        // since qMin(m_next, -1) is -1 and value() falls back to its default.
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
        // Installed on the application, this sees every object's events; returning false lets the
        // Show event still reach the window.
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("frmTip"))
            shown = true;
        return false;
    }
};

// The services of the running test function.
std::unique_ptr<test::TestServices> g_services;

// Valid only between init() and cleanup(), while g_services holds an object.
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
    // The "<absent>" default lets a test tell a missing key from a stored empty string.
    return store().GetSetting(ExecutableBaseName(), kOptions, kShowTips, QStringLiteral("<absent>"));
}

// The tips shipped with the program, by the file's name in resources/.
QStringList readShippedTips(const QString &name)
{
    // An unset variable or an unreadable file gives an empty list, which shippedTips reports as
    // not found.
    QFile file(qEnvironmentVariable("PLINDER_SOURCE_DIR") + QStringLiteral("/resources/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return SplitTipLines(QString::fromUtf8(file.readAll()));
}

// Every "Menu > Item" path of the main window's menus, as a tip names it:
// without the "&" of the access keys and the "..." of items that ask more.
QStringList menuPaths(const frmMain &main)
{
    QStringList paths;
    // Only menu-bar entries that carry a menu count; separators have empty text and are dropped.
    // For example "&File" with "Save &As..." gives "File > Save As".
    for (QAction *menu : main.menuBar()->actions()) {
        if (!menu->menu())
            continue;
        const QString title = menu->text().remove(QLatin1Char('&'));
        for (QAction *item : menu->menu()->actions()) {
            QString text = item->text().remove(QLatin1Char('&'));
            if (text.endsWith(QLatin1String("...")))
                text.chop(3);
            if (!text.isEmpty())
                paths << title + QStringLiteral(" > ") + text;
        }
    }
    return paths;
}

// The keys of the main window's actions, as "Ctrl+N".
QStringList actionKeys(const frmMain &main)
{
    QStringList keys;
    // findChildren searches recursively, so actions owned by menus inside the window count too;
    // PortableText spells the modifier "Ctrl" whatever the locale, which is what the tips' keys
    // are compared with.
    for (const QAction *action : main.findChildren<QAction *>()) {
        for (const QKeySequence &key : action->shortcuts())
            keys << key.toString(QKeySequence::PortableText);
    }
    return keys;
}

void removeTranslations()
{
    // Removes and deletes each translator that is a child of the application, so a locale
    // installed by one test function does not carry into the next.
    for (QTranslator *t : qApp->findChildren<QTranslator *>()) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
}

} // namespace

class TestTips : public QObject {
    Q_OBJECT

private:
    // A new folder per test function, for tips files the test writes.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Kept alive here because g_services->random points into it.
    std::unique_ptr<ScriptedRandom> m_random;

    // A fresh tip window whose generator gives `values`.
    frmTip *freshTip(QList<float> values = {0.0f}, int *seeds = nullptr)
    {
        // Replacing the old generator destroys it, so the services are repointed right after.
        m_random = std::make_unique<ScriptedRandom>(std::move(values), seeds);
        g_services->random = m_random.get();
        // The generator is set before this call because services() reads g_services->random at the
        // moment it is called.
        return frmTip::instance(services());
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(name);
        // qFatal ends the whole run: this helper returns a value, so QVERIFY cannot be used in it.
        if (!test::writeFile(path, bytes))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // A new TestServices brings a new temporary settings folder, so no stored option carries
        // over between functions.
        g_services = std::make_unique<test::TestServices>();
    }

    void cleanup()
    {
        // The window is deleted while the services it was given still exist; flushing deferred
        // deletes then removes windows closed during the test, and the generator is reset only
        // after the services that point to it.
        if (frmTip::isLoaded())
            delete frmTip::instance(services());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        removeTranslations();
        g_services.reset();
        m_random.reset();
        m_dir.reset();
    }

    void startupOption_data()
    {
        // A null string means the key is not written at all, unlike the empty-string row.
        QTest::addColumn<QString>("stored"); // null: absent
        QTest::addColumn<bool>("shows");
        QTest::addColumn<QString>("storedAfter");

        // Per these rows, only a value read as the integer 0 keeps the window closed and is left
        // as stored; every other value shows it and is rewritten as 1.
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
        // Installed only around ShowModeless, so the watcher records that call alone.
        qApp->installEventFilter(&watcher);
        int seeds = 0;
        frmTip *tip = freshTip({0.0f}, &seeds);
        // The QPointer turns null once the window is deleted, which the closed branch checks.
        QPointer<frmTip> guard(tip);
        QCOMPARE(frmTip::ShowModeless(services()), shows);
        qApp->removeEventFilter(&watcher);

        QCOMPARE(watcher.shown, shows);
        QCOMPARE(storedOption(), storedAfter);
        if (shows) {
            QVERIFY(tip->isVisible());
            QVERIFY(tip->chkLoadTipsAtStartup->isChecked());
            // One seeding for each showing; the closed case seeds nothing.
            QCOMPARE(seeds, 1);
            // No tips file beside the test program.
            QCOMPARE(tip->lblTipText->text(), frmTip::NotFoundText());
        } else {
            QCOMPARE(seeds, 0);
            // Nothing is loaded when the window stays closed.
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
        // StartApplication leaves the main window in Module1::mainWindow; the unique_ptr takes it
        // over so it is deleted at the end, and clearing the static keeps it from later functions.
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
        // Activation arrives from the window system later, so the comparison is retried until it
        // holds or times out.
        QTRY_COMPARE(QApplication::activeWindow(), expectedFront);
    }

    void optionFollowsExecutableName()
    {
        // Switched off under the delivered name only: this program, named
        // otherwise, still shows the window.
        QVERIFY(ExecutableBaseName() != QLatin1String("Plinder"));
        // Stored under the other name only; lookups use ExecutableBaseName(), which differs here.
        store().SaveSetting(QStringLiteral("Plinder"), kOptions, kShowTips, QStringLiteral("0"));
        freshTip();
        QVERIFY(frmTip::ShowModeless(services()));
        // The value under the other name is left untouched; only this program's own key is
        // written.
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
        // Directory and only the last suffix go: "/x/my.tool.bin" keeps "my.tool".
        QCOMPARE(ExecutableBaseName(path), name);
    }

    void notFoundText()
    {
        // Compared character for character, so the CR LF pairs and the trailing space must stay.
        QCOMPARE(frmTip::NotFoundText(),
                 QStringLiteral("That the TIPOFDAY.TXT file was not found? \r\n\r\nCreate a text file named "
                                "TIPOFDAY.TXT using NotePad with 1 tip per line. Then place it in the same "
                                "directory as the application. "));
        // The path is joined with the native separator.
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
        // Blank lines stay as empty tips; each line end closes one line.
        QTest::newRow("blank lines are tips") << QByteArray("a\r\n\r\n\nb\n") << QStringList{"a", "", "", "b"};
        // A lone line end gives one empty tip, while the empty file gives none.
        QTest::newRow("single line end") << QByteArray("\n") << QStringList{""};
        // Unlike CR LF, LF followed by CR counts as two line ends, so an empty tip lies between.
        QTest::newRow("LF CR is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        // The leading byte order mark is dropped and the rest is read as UTF-8.
        QTest::newRow("UTF-8, BOM skipped") << QByteArray("\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\n")
                                           << QStringList{QStringLiteral("Grüße €")};
        QTest::newRow("markup shown as text") << QByteArray("<b>x</b> & y") << QStringList{"<b>x</b> & y"};
    }

    void tipsFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const QString path = writeFile(QStringLiteral("TIPOFDAY.TXT"), bytes);

        // 0.99 picks the last line for every size here, so currentTip equals lines.size() and the
        // label shows lines.last().
        frmTip *tip = freshTip({0.99f});
        QVERIFY(tip->LoadTips(path));
        QCOMPARE(tip->tipLines, lines);
        // An empty file still loads, but the label is left as it was and Next Tip has nothing to
        // pick.
        if (lines.isEmpty()) {
            // Nothing to show: the tip area stays as it was.
            QCOMPARE(tip->lblTipText->text(), QString());
            tip->cmdNextTip->click();
            QCOMPARE(tip->lblTipText->text(), QString());
        } else {
            QCOMPARE(tip->currentTip, lines.size());
            QCOMPARE(tip->lblTipText->text(), lines.last());
            // Plain text, so the markup row shows its tags literally.
            QCOMPARE(tip->lblTipText->textFormat(), Qt::PlainText);
        }
    }

    void tipsFilePaths()
    {
        const QString dir = QStringLiteral("/opt/p");
        // TipsFilePaths lists candidate files, most specific locale first.
        const QStringList austrian = TipsFilePaths(dir, QLocale(QLocale::German, QLocale::Austria));
        const QString sep = QDir::separator();
        // Austrian German before German in general, English last.
        const qsizetype at = austrian.indexOf(dir + sep + "TIPOFDAY_de_AT.TXT");
        // QVERIFY2 prints the whole list when the order is wrong.
        QVERIFY2(at >= 0 && at < austrian.indexOf(dir + sep + "TIPOFDAY_de.TXT"), qPrintable(austrian.join(u' ')));
        QCOMPARE(austrian.last(), TipsFilePath(dir));
        // The plain file comes exactly once and last, even for the C locale.
        QCOMPARE(austrian.count(TipsFilePath(dir)), 1);
        QCOMPARE(TipsFilePaths(dir, QLocale::c()).last(), TipsFilePath(dir));
    }

    void tipsByLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("german"); // the German file: "tips", "missing", "too large" or "directory"
        QTest::addColumn<bool>("english");   // the English file is there
        QTest::addColumn<QString>("shown");  // "" when neither loads
        const QLocale de(QLocale::German, QLocale::Germany), at(QLocale::German, QLocale::Austria);
        const QLocale en(QLocale::English, QLocale::UnitedStates), ja(QLocale::Japanese, QLocale::Japan);
        QTest::newRow("German") << de << "tips" << true << "Erster Tipp";
        QTest::newRow("Austrian German: the German file") << at << "tips" << true << "Erster Tipp";
        QTest::newRow("English") << en << "tips" << true << "First tip";
        QTest::newRow("a language without tips: English") << ja << "tips" << true << "First tip";
        QTest::newRow("German without a German file: English") << de << "missing" << true << "First tip";
        QTest::newRow("German file too large: English") << de << "too large" << true << "First tip";
        QTest::newRow("German file a directory: English") << de << "directory" << true << "First tip";
        // An English locale does not fall back to the German file.
        QTest::newRow("only the German file, English locale") << en << "tips" << false << "";
        QTest::newRow("only the German file, German locale") << de << "tips" << false << "Erster Tipp";
        QTest::newRow("neither") << de << "missing" << false << "";
    }

    void tipsByLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, german);
        QFETCH(bool, english);
        QFETCH(QString, shown);
        if (english)
            writeFile(QStringLiteral("TIPOFDAY.TXT"), "First tip\nSecond tip\n");
        const QString germanName = QStringLiteral("TIPOFDAY_de.TXT");
        if (german == QLatin1String("tips"))
            writeFile(germanName, "Erster Tipp\nZweiter Tipp\n");
        else if (german == QLatin1String("too large"))
            writeFile(germanName, QByteArray("Erster Tipp\n").repeated(int(frmTip::MaxTipsFileSize / 12 + 1)));
        else if (german == QLatin1String("directory"))
            QVERIFY(QDir().mkpath(m_dir->filePath(germanName)));

        frmTip *tip = freshTip();
        // LoadTipsFor returns true only when some candidate loaded.
        QCOMPARE(tip->LoadTipsFor(m_dir->path(), locale), !shown.isEmpty());
        QCOMPARE(tip->lblTipText->text(), shown);
        // One file's tips, never both.
        QCOMPARE(tip->tipLines.size(), shown.isEmpty() ? 0 : 2);
    }

    void shippedTips_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("file");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << "TIPOFDAY.TXT";
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "TIPOFDAY_de.TXT";
    }

    // The tips shipped in each language: every one translated, shown whole in
    // the tip window, and naming only menu items and keys the program has.
    void shippedTips()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, file);
        // Translations are installed before the main window is built, so its menus come
        // translated.
        InstallTranslations(*qApp, locale);
        const QStringList english = readShippedTips(QStringLiteral("TIPOFDAY.TXT"));
        const QStringList tips = readShippedTips(file);
        QVERIFY2(!english.isEmpty(), "resources/TIPOFDAY.TXT not found");
        // Same count in each language: every English tip has its translation.
        QCOMPARE(tips.size(), english.size());

        test::AppFixture app;
        const QStringList paths = menuPaths(*app.main());
        const QStringList keys = actionKeys(*app.main());
        // Checks that the translation took effect, since the menu paths below are compared in the
        // row's language.
        QVERIFY(paths.contains(locale.language() == QLocale::German ? QStringLiteral("Datei > Speichern unter")
                                                                    : QStringLiteral("File > Save As")));
        frmTip *tip = freshTip();
        const QLabel *label = tip->lblTipText;
        // Matches a key after a word boundary, e.g. "Strg+S", which is rewritten as "Ctrl+S"
        // before it is looked up.
        static const QRegularExpression key(QStringLiteral("\\b(?:Ctrl|Strg)\\+\\w+"));
        for (const QString &text : tips) {
            QVERIFY2(!text.trimmed().isEmpty(), "a blank tip");
            QVERIFY2(label->heightForWidth(label->width()) <= label->height(), qPrintable("cut off: " + text));
            // Each " > " is part of a menu path the main window has.
            for (qsizetype at = text.indexOf(QStringLiteral(" > ")); at >= 0;
                 at = text.indexOf(QStringLiteral(" > "), at + 1)) {
                const bool known = std::any_of(paths.cbegin(), paths.cend(), [&](const QString &path) {
                    // Aligns the path's first " > " with the one found. For "Use File > Save As",
                    // at is 8 and "File > Save As" has its separator at 4, so start is 4 and the
                    // text there begins with the path.
                    const qsizetype start = at - path.indexOf(QStringLiteral(" > "));
                    // A letter just before start rejects partial words, so "XFile > Save As" names
                    // no menu.
                    return start >= 0 && text.mid(start).startsWith(path)
                           && (start == 0 || !text.at(start - 1).isLetter());
                });
                QVERIFY2(known, qPrintable("no such menu item: " + text));
            }
            for (auto it = key.globalMatch(text); it.hasNext();) {
                const QString named = it.next().captured().replace(QStringLiteral("Strg+"), QStringLiteral("Ctrl+"));
                QVERIFY2(keys.contains(named), qPrintable("no command has " + named + ": " + text));
            }
        }
        // What the program no longer does: close without asking
        // (tst_unsavedchanges), and name an untitled document on its first
        // Save (tst_filecommands).
        const QString all = tips.join(QLatin1Char('\n'));
        // Each phrase is looked for in all tips joined together.
        for (const char *claim : {"without asking when you exit", "closes every document without asking",
                                  "after that, Save writes to the same file"})
            QVERIFY2(!all.contains(QLatin1String(claim)), claim);
    }

    void buttonsFitTheirText_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    }

    // At every scale (run again with QT_SCALE_FACTOR 1.5 and 2): the buttons'
    // texts fit, and the buttons stay clear of the tip and inside the window.
    void buttonsFitTheirText()
    {
        QFETCH(QLocale, locale);
        // Installed before the window is created, so its texts come translated.
        InstallTranslations(*qApp, locale);
        frmTip *tip = freshTip();
        QVERIFY(frmTip::ShowModeless(services()));
        // Waits until the window is exposed, so the geometry checked is the laid-out one.
        QVERIFY(QTest::qWaitForWindowExposed(tip));
        if (locale.language() == QLocale::German)
            QCOMPARE(tip->cmdNextTip->text(), QStringLiteral("&Nächster Tipp"));
        for (QPushButton *button : {tip->cmdOK, tip->cmdNextTip}) {
            const QString what = button->text() + QStringLiteral(": ") + QString::number(button->width())
                                 + QStringLiteral(" px wide, needs ") + QString::number(button->sizeHint().width());
            // A button narrower than its size hint would cut its text.
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(what));
            // The buttons must lie right of the picture area that holds the tip.
            QVERIFY2(button->x() > tip->Picture1->geometry().right(), qPrintable(what));
            QVERIFY2(tip->rect().contains(button->geometry()), qPrintable(what));
        }
        // Both buttons share one width in every language.
        QCOMPARE(tip->cmdNextTip->width(), tip->cmdOK->width());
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
            // QFileInfo sees a regular file here; where it is missing the row is skipped.
            path = QStringLiteral("/proc/self/mem");
            if (!QFileInfo(path).isFile())
                QSKIP("no /proc/self/mem here to stand for an unreadable ordinary file");
        }

        frmTip *tip = freshTip();
        // Seeded with a known text, so a failed load can be seen to leave the label alone.
        tip->lblTipText->setText(QStringLiteral("before"));
        QVERIFY(!tip->LoadTips(path));
        QVERIFY(tip->tipLines.isEmpty());
        // 0 means no tip has been picked.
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
        // Two bytes per one-letter line, plus a "b" with no line end when size is odd, so the file
        // is exactly size bytes.
        QByteArray bytes = QByteArray("a\n").repeated(int(size / 2));
        if (size % 2)
            bytes += 'b';
        const QString path = writeFile(QStringLiteral("TIPOFDAY.TXT"), bytes);
        // Every line is "a", so whichever line is picked, the label shows "a".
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
        // These rows match tip number int(r * lines) + 1: 0.3333 * 3 is 0.9999, giving 1, and
        // 0.3334 * 3 is 1.0002, giving 2.
        QTest::newRow("0 of 3") << 0.0f << 3 << 1;
        QTest::newRow("just below a third") << 0.3333f << 3 << 1;
        QTest::newRow("just above a third") << 0.3334f << 3 << 2;
        QTest::newRow("largest below 1 of 3") << std::nextafter(1.0f, 0.0f) << 3 << 3;
        QTest::newRow("one line") << 0.75f << 1 << 1;
        // With no lines currentTip still becomes 1, while the label stays empty.
        QTest::newRow("no lines") << 0.75f << 0 << 1;
    }

    void pick()
    {
        QFETCH(float, r);
        QFETCH(int, lines);
        QFETCH(int, expected);
        frmTip *tip = freshTip({r});
        // Filled directly, leaving file loading out.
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
        // No freshTip here: the window gets the clock-seeded generator TestServices holds by
        // default.
        frmTip *tip = frmTip::instance(services());
        ClockSeededRandom random;
        random.Randomize();
        // A separate generator, checked to stay in [0, 1) over 10000 draws.
        for (int i = 0; i < 10000; ++i) {
            const float r = random.Rnd();
            QVERIFY2(r >= 0.0f && r < 1.0f, qPrintable(QString::number(r)));
        }
        QVERIFY(tip->LoadTips(path));
        // The tip shown right after loading counts too.
        QSet<QString> seen{tip->lblTipText->text()};
        for (int i = 0; i < 200; ++i) {
            tip->cmdNextTip->click();
            QVERIFY(tip->currentTip >= 1 && tip->currentTip <= 3);
            QCOMPARE(tip->lblTipText->text(), tip->tipLines.at(tip->currentTip - 1));
            seen << tip->lblTipText->text();
        }
        // After 200 clicks among three lines, each one should have shown.
        QCOMPARE(seen, (QSet<QString>{"one", "two", "three"}));
    }

    void checkBoxWritesAtOnce()
    {
        frmTip *tip = freshTip();
        QVERIFY(frmTip::ShowModeless(services()));
        // Showing the window writes 1 at once.
        QCOMPARE(storedOption(), QStringLiteral("1"));
        tip->chkLoadTipsAtStartup->click();
        QCOMPARE(storedOption(), QStringLiteral("0"));
        tip->chkLoadTipsAtStartup->click();
        QCOMPARE(storedOption(), QStringLiteral("1"));
        // Third click: the option is 0 again, before the window closes.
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
        // Closable, but with neither minimize nor maximize button.
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        QCOMPARE(tip->cmdOK->text(), QStringLiteral("OK"));
        QVERIFY(tip->cmdOK->isDefault());
        QCOMPARE(tip->cmdNextTip->text(), QStringLiteral("&Next Tip"));
        QCOMPARE(tip->Label1->text(), QStringLiteral("Did you know..."));
        QCOMPARE(tip->chkLoadTipsAtStartup->text(), QStringLiteral("&Show Tips at Startup"));
        QVERIFY(tip->lblTipText->wordWrap());
        QCOMPARE(tip->Label1->parentWidget(), tip->Picture1);
        QCOMPARE(tip->lblTipText->parentWidget(), tip->Picture1);
        // The tip area has a white background and a 32 x 32 pixmap in device-independent pixels.
        QCOMPARE(tip->Picture1->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(!tip->Picture1->pixmap().isNull());
        QCOMPARE(tip->Picture1->pixmap().deviceIndependentSize(), QSizeF(32, 32));

        // The client area at 2370, 2400 twips, 5415 x 3285 twips.
        const double tx = 1440.0 / tip->screen()->logicalDotsPerInchX();
        const double ty = 1440.0 / tip->screen()->logicalDotsPerInchY();
        // geometry() leaves out the frame, so this is the client area.
        const QRect client = tip->geometry();
        QCOMPARE(client.x(), qRound(2370 / tx));
        QCOMPARE(client.y(), qRound(2400 / ty));
        QCOMPARE(client.width(), qRound(5415 / tx));
        QCOMPARE(client.height(), qRound(3285 / ty));
        // At 96 dpi the OK button lies at 272, 8 and measures 81 x 25.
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
        // Enter on the check box closes the window because OK is the default button.
        QTest::newRow("Enter on the check box") << "chk" << int(Qt::Key_Return) << 0 << true << false << false;
        QTest::newRow("Enter on OK") << "ok" << int(Qt::Key_Return) << 0 << true << false << false;
        QTest::newRow("Enter on Next Tip") << "next" << int(Qt::Key_Return) << 0 << false << false << true;
        // Alt+N reaches Next Tip through its "&N" mnemonic, with focus on OK.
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
        // The first draw, 0.0, shows "first" once loaded; the next, 0.9 of two lines, picks
        // "second".
        frmTip *tip = freshTip({0.0f, 0.9f});
        QPointer<frmTip> guard(tip);
        QVERIFY(frmTip::ShowModeless(services()));
        QVERIFY(tip->LoadTips(path));
        QCOMPARE(tip->lblTipText->text(), QStringLiteral("first"));
        tip->activateWindow();
        // Keys go to the focus widget only once the window is active.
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
        // A closed window is deleted later; flushing first makes the guard check meaningful.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(guard.isNull(), closes);
        if (closes)
            return;
        QCOMPARE(tip->chkLoadTipsAtStartup->isChecked(), !toggles);
        // The toggle writes 0 at once, without closing.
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
        // Closing the main window leaves the event loop running while the tip window stays open.
        QTimer::singleShot(50, &main, [&] { main.close(); });
        // Tied to the tip, so this does not run if the window is gone; clicking OK closes the last
        // window and ends exec() with 0.
        QTimer::singleShot(300, tip, [&] {
            runningAfterMainClosed = tip->isVisible();
            tip->cmdOK->click();
        });
        // A fallback that ends the loop with 2, so a window left open fails the test instead of
        // hanging it.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(2); });
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(runningAfterMainClosed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(tip.isNull());
    }
};

// QTEST_MAIN creates the QApplication and runs each private slot in turn, with init before and
// cleanup after each.
QTEST_MAIN(TestTips)
#include "tst_tips.moc"
