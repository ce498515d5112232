/*
 * Builds a status bar of three sunken panels: the stretching status text, and the date and time
 * that refresh() writes in the system locale's short formats. A repeating one-second timer calls
 * refresh. ShowStatus restarts a single-shot eight-second timer that puts "Status" back, so each
 * new message gets its full time.
 */
#include "frame/StatusBar.h"

#include "platform/Twips.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTimer>

namespace plinder {
namespace {
QLabel *panel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // 1440 twips make an inch, so each panel is at least an inch wide at the screen's twips per
    // pixel.
    label->setMinimumWidth(qRound(1440 / TwipsPerPixelX(parent)));
    return label;
}
} // namespace

StatusBar::StatusBar(QWidget *parent)
    : QStatusBar(parent),
      m_status(panel(tr("Status"), this)),
      m_date(panel(QString(), this)),
      m_time(panel(QString(), this)),
      m_timer(new QTimer(this)),
      m_statusTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("sbStatusBar"));
    setSizeGripEnabled(false);
    addPermanentWidget(m_status, 1);
    addPermanentWidget(m_date);
    addPermanentWidget(m_time);
    refresh();
    // Wake once a second: the time panel shows minutes, and a late tick
    // after a suspend should be corrected at once.
    m_timer->setTimerType(Qt::VeryCoarseTimer);
    connect(m_timer, &QTimer::timeout, this, &StatusBar::refresh);
    m_timer->start(1000);
    m_statusTimer->setSingleShot(true);
    m_statusTimer->setInterval(8000);
    connect(m_statusTimer, &QTimer::timeout, this, [this] { m_status->setText(tr("Status")); });
}

void StatusBar::ShowStatus(const QString &text)
{
    m_status->setText(text);
    m_statusTimer->start();
}

QString StatusBar::panelText(int index) const
{
    switch (index) {
    case 1: return m_status->text();
    case 2: return m_date->text();
    case 3: return m_time->text();
    default: return {};
    }
}

void StatusBar::refresh()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(now.date(), QLocale::ShortFormat);
    const QString time = locale.toString(now.time(), QLocale::ShortFormat);
    // Texts are set only when they differ, so most ticks leave the panels untouched.
    if (m_date->text() != date)
        m_date->setText(date);
    if (m_time->text() != time)
        m_time->setText(time);
}

} // namespace plinder
