#pragma once

#include <QStringList>
#include <QWidget>

#include <memory>
#include <random>

class QCheckBox;
class QLabel;
class QPushButton;

namespace plinder {

// The pseudo-random generator the Tip of the Day picks with.
class TipRandom {
public:
    virtual ~TipRandom() = default;
    // Seeds the generator from the clock.
    virtual void Randomize() = 0;
    // The next value, from 0 up to but not including 1.
    virtual float Rnd() = 0;
};

// std::mt19937 seeded from the clock.
class ClockSeededRandom : public TipRandom {
public:
    void Randomize() override;
    float Rnd() override;

private:
    std::mt19937 m_engine;
};

// The lines of a tips file: lines end at CR LF, LF or CR; a last line without
// a line end is a line, a final line end adds none; blank lines count.
QStringList SplitTipLines(const QString &text);

// The tips file in `directory`, joined with the platform's separator.
QString TipsFilePath(const QString &directory);

// The "Show Tips at Startup" text as a whole number: the default, 1, when it
// is not one.
int ShowTipsOption(const QString &text);

// The Tip of the Day window: a random line of TIPOFDAY.TXT beside the
// program, and the option that turns the window off for later starts.
class frmTip : public QWidget {
    Q_OBJECT
public:
    // The shared instance, created on first use and destroyed when closed.
    static frmTip *instance();
    static bool isLoaded();

    // Loads the shared instance and shows it, modeless and without owner,
    // unless it closed itself while loading. True when it is on screen.
    static bool ShowModeless();

    // Runs the Load event once. Afterwards `closedWhileLoading()` tells
    // whether the window closed itself (tips switched off).
    void Load();
    bool closedWhileLoading() const { return m_closedWhileLoading; }

    // Replaces the generator (tests pick predictably).
    void setRandom(std::unique_ptr<TipRandom> random);

    // A larger tips file is taken for a missing one: a tips file is a few
    // lines, and reading a huge one would hold up the start.
    static constexpr qint64 MaxTipsFileSize = 256 * 1024;

    bool LoadTips(const QString &sFile);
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
    frmTip();
    void Form_Load();
    void ShowRandomTip();

    std::unique_ptr<TipRandom> m_random;
    bool m_loaded = false;
    bool m_closedWhileLoading = false;
    bool m_closed = false;
};

} // namespace plinder
