/*
 * Records the first and latest unsaved change on a clock that never goes back, and keeps one
 * single-shot timer armed toward the earlier of the two deadlines; each timeout either re-arms for
 * a later due time or clears the state and emits CopyDue.
 */
#include "documents/RecoverySchedule.h"

#include <QElapsedTimer>

#include <algorithm>

namespace plinder {

RecoverySchedule::RecoverySchedule(Delays delays, Clock clock, QObject *parent)
    : QObject(parent), m_delays(delays), m_clock(std::move(clock))
{
    if (!m_clock) {
        // Without a given clock, one static timer, started on first use, serves every schedule.
        m_clock = [] {
            static QElapsedTimer started = [] {
                QElapsedTimer t;
                t.start();
                return t;
            }();
            return started.elapsed();
        };
    }
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RecoverySchedule::timeout);
}

void RecoverySchedule::changed(bool modified)
{
    if (!modified) {
        cancel();
        return;
    }
    const qint64 now = m_clock();
    if (!m_firstChange)
        m_firstChange = now;
    m_lastChange = now;
    // A running timer fires at the earlier due time and waits on from there:
    // nothing to do on every key.
    if (!m_timer.isActive())
        arm();
}

void RecoverySchedule::cancel()
{
    m_firstChange.reset();
    m_lastChange.reset();
    m_timer.stop();
}

std::optional<qint64> RecoverySchedule::dueAt() const
{
    if (!m_firstChange)
        return std::nullopt;
    // With defaults, changes at 0 and 10000 ms give min(13000, 30000) = 13000.
    return std::min(*m_lastChange + m_delays.pause, *m_firstChange + m_delays.longest);
}

void RecoverySchedule::arm()
{
    // A due time already passed gives 0, so the timer fires at once.
    const qint64 wait = std::max<qint64>(0, *dueAt() - m_clock());
    m_timer.start(int(std::min<qint64>(wait, m_delays.longest)));
}

void RecoverySchedule::timeout()
{
    if (!m_firstChange)
        return;
    // Typing since arming moved the pause's end on, so wait again.
    if (m_clock() < *dueAt()) {
        arm();
        return;
    }
    cancel();
    Q_EMIT CopyDue();
}

} // namespace plinder
