#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <optional>

namespace plinder {

struct RecoveryDelays {
    qint64 pause = 3000;    // ms after the last change
    qint64 longest = 30000; // ms after the first change not yet copied
    qint64 retry = 500;     // ms of quiet before a copy given up for a change is made again
    qint64 step = 8;        // ms one step of making a copy may take, well within a frame
};

// When the recovery copy of one document is due: a short pause after the
// typing stops, and no longer than the longest wait after the first change
// not yet copied, however long the typing goes on. Nothing is due while the
// document is unmodified.

class RecoverySchedule : public QObject {
    Q_OBJECT
public:
    using Delays = RecoveryDelays;
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<qint64()>;

    explicit RecoverySchedule(Delays delays = {}, Clock clock = {}, QObject *parent = nullptr);

    // After each change of the text; `modified` tells whether it now differs
    // from its file. An unmodified document needs no copy.
    void changed(bool modified);
    // Nothing to copy any more (saved, discarded, closed).
    void cancel();

    // When the copy is due on the clock, if it is.
    std::optional<qint64> dueAt() const;
    // What the timer runs: raises CopyDue once the copy is due, or waits on.
    void timeout();

Q_SIGNALS:
    // Take the copy now; the schedule starts afresh with the next change.
    void CopyDue();

private:
    void arm();

    Delays m_delays;
    Clock m_clock;
    QTimer m_timer;
    std::optional<qint64> m_firstChange, m_lastChange;
};

} // namespace plinder
