#include "documents/QueuedTyping.h"

#include <QCoreApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QTextEdit>

#include <utility>

namespace plinder {
namespace {

// Keys that type nothing by themselves and change nothing in the text.
bool isTypingModifier(const QKeyEvent &e)
{
    return e.text().isEmpty() && (e.key() == Qt::Key_Shift || e.key() == Qt::Key_AltGr);
}

// What an input method asks without reading the text.
constexpr Qt::InputMethodQueries kHarmlessQueries = Qt::ImEnabled | Qt::ImHints | Qt::ImReadOnly;

} // namespace

QueuedTyping::QueuedTyping(QTextEdit &editor, std::function<void(QKeyEvent *)> insert)
    : QObject(&editor), m_editor(editor), m_insert(std::move(insert))
{
}

QueuedTyping::~QueuedTyping()
{
    if (holding())
        QCoreApplication::instance()->removeEventFilter(this);
}

bool QueuedTyping::isPlainTyping(const QKeyEvent &e)
{
    return e.nativeScanCode() != 0 && typesText(e);
}

bool QueuedTyping::typesText(const QKeyEvent &e)
{
    if (e.text().isEmpty())
        return false;
    const Qt::KeyboardModifiers other = e.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (other != Qt::NoModifier)
        return false;
    for (const QChar c : e.text()) {
        if (!c.isPrint() && !c.isSurrogate())
            return false;
    }
    return true;
}

bool QueuedTyping::hold(QKeyEvent *e)
{
    if (e->type() != QEvent::KeyPress || !isPlainTyping(*e) || m_editor.isReadOnly() || m_editor.overwriteMode() ||
        !(m_editor.textInteractionFlags() & Qt::TextEditable))
        return false;
    if (!holding()) {
        // Everything but the next plain keys passes through the filter first.
        QCoreApplication::instance()->installEventFilter(this);
        if (!m_flushPosted) {
            m_flushPosted = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_flushPosted = false;
                    flush();
                },
                Qt::QueuedConnection);
        }
    }
    m_text += e->text();
    e->accept();
    return true;
}

void QueuedTyping::flush()
{
    if (!holding())
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, std::exchange(m_text, QString()));
    m_insert(&typed);
}

bool QueuedTyping::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        if (isPlainTyping(key) || isTypingModifier(key))
            return false;
        break;
    }
    // Only asks whether the key is the editor's; a shortcut it leads to
    // comes as an event of its own.
    case QEvent::ShortcutOverride:
        if (typesText(static_cast<const QKeyEvent &>(*event)))
            return false;
        break;
    case QEvent::InputMethodQuery:
        if (!(static_cast<const QInputMethodQueryEvent *>(event)->queries() & ~kHarmlessQueries))
            return false;
        break;
    // Painting shows the text as it is and changes nothing.
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater: return false;
    default: break;
    }
    flush();
    return QObject::eventFilter(watched, event);
}

} // namespace plinder
