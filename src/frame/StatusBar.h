#pragma once

#include <QStatusBar>

class QLabel;
class QTimer;

namespace plinder {

// sbStatusBar: "Status", the date and the time, the last two kept current by
// the bar itself.
class StatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit StatusBar(QWidget *parent = nullptr);

    QString panelText(int index) const; // 1-based, as the panels are numbered

    // Shows `text` in the first panel for a few seconds, then "Status" again.
    void ShowStatus(const QString &text);

private:
    void refresh();

    QLabel *m_status;
    QLabel *m_date;
    QLabel *m_time;
    QTimer *m_timer;
    QTimer *m_statusTimer;
};

} // namespace plinder
