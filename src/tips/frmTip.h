#pragma once

#include "platform/Services.h"

#include <QLocale>
#include <QStringList>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace plinder {

// The lines of a tips file: lines end at CR LF, LF or CR; a last line without
// a line end is a line, a final line end adds none; blank lines count.
QStringList SplitTipLines(const QString &text);

// The tips file in `directory`, joined with the platform's separator.
QString TipsFilePath(const QString &directory);

// The tips files in `directory` to try, in order: one for each of the
// locale's languages, the most particular first (TIPOFDAY_de_AT.TXT,
// TIPOFDAY_de.TXT), then TIPOFDAY.TXT, which is English.
QStringList TipsFilePaths(const QString &directory, const QLocale &locale);

// The "Show Tips at Startup" text as a whole number: the default, 1, when it
// is not one.
int ShowTipsOption(const QString &text);

// The Tip of the Day window: a random line of the tips file beside the
// program, in the user's language where there is one, and the option that
// turns the window off for later starts.
class frmTip : public QWidget {
    Q_OBJECT
public:
    // The shared instance, created with `services` on first use and
    // destroyed when closed.
    static frmTip *instance(const Services &services);
    static bool isLoaded();

    // Loads the shared instance and shows it, modeless and without owner,
    // unless it closed itself while loading. True when it is on screen.
    static bool ShowModeless(const Services &services);

    // Runs the Load event once; with tips switched off the window closes
    // itself.
    void Load();

    // A larger tips file is taken for a missing one: a tips file is a few
    // lines, and reading a huge one would hold up the start.
    static constexpr qint64 MaxTipsFileSize = 256 * 1024;

    bool LoadTips(const QString &sFile);
    // Loads the first usable of TipsFilePaths(directory, locale).
    bool LoadTipsFor(const QString &directory, const QLocale &locale);
    void DisplayCurrentTip();

    QStringList tipLines;
    qint32 currentTip = 0;

    QPushButton *cmdOK;
    QPushButton *cmdNextTip;
    QLabel *Picture1;
    QLabel *Label1;
    QLabel *lblTipText;
    QCheckBox *chkLoadTipsAtStartup;

    void chkLoadTipsAtStartup_Click();
    void cmdNextTip_Click();
    void cmdOK_Click();

    // The text shown when the tips file cannot be had.
    static QString NotFoundText();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    explicit frmTip(const Services &services);
    void Form_Load();
    void ShowRandomTip();

    Services m_services;
    bool m_loaded = false;
    bool m_closed = false;
};

} // namespace plinder
