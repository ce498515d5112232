#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QKeyEvent;
class QTextEdit;

namespace plinder {

// Printable keys that the window system delivers one after another (a fast
// typist, a held key, a tool typing for the user) go into an editor as one
// insertion once the keys queued behind them are read: the layout then runs
// once for all, not once a key. The editor inserts them through its own key
// handling, so they take the typing format and merge into one undo step with
// the typing around them, as single keys do.
//
// Anything else that arrives meanwhile (another key, a click, a timer, a
// query of the text) first has the held keys inserted, so nothing sees the
// text without them or in another order. Keys sent by code (no scan code)
// go in at once: their sender may read the text right after.
class QueuedTyping : public QObject {
    Q_OBJECT
public:
    // `insert` hands a key event to the editor's own key handling.
    QueuedTyping(QTextEdit &editor, std::function<void(QKeyEvent *)> insert);
    ~QueuedTyping() override;

    // True when `e` was held, to be inserted with the keys behind it.
    bool hold(QKeyEvent *e);
    // Inserts what is held now.
    void flush();
    bool holding() const { return !m_text.isEmpty(); }

    // Whether a key event may wait: printable text, no command modifier,
    // from the window system.
    static bool isPlainTyping(const QKeyEvent &e);
    // Printable text and no command modifier, whoever sent it.
    static bool typesText(const QKeyEvent &e);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QTextEdit &m_editor;
    std::function<void(QKeyEvent *)> m_insert;
    QString m_text;
    bool m_flushPosted = false;
};

} // namespace plinder
