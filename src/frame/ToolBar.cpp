#include "frame/ToolBar.h"

#include <QAction>
#include <QActionGroup>

namespace plinder {
namespace {
// The buttons' names as the user reads them; the keys stay English.
[[maybe_unused]] const char *const kCaptions[] = {
    QT_TRANSLATE_NOOP("plinder::ToolBar", "New"),       QT_TRANSLATE_NOOP("plinder::ToolBar", "Open"),
    QT_TRANSLATE_NOOP("plinder::ToolBar", "Save"),      QT_TRANSLATE_NOOP("plinder::ToolBar", "Print"),
    QT_TRANSLATE_NOOP("plinder::ToolBar", "Cut"),       QT_TRANSLATE_NOOP("plinder::ToolBar", "Copy"),
    QT_TRANSLATE_NOOP("plinder::ToolBar", "Paste"),     QT_TRANSLATE_NOOP("plinder::ToolBar", "Bold"),
    QT_TRANSLATE_NOOP("plinder::ToolBar", "Italic"),    QT_TRANSLATE_NOOP("plinder::ToolBar", "Underline"),
    QT_TRANSLATE_NOOP("plinder::ToolBar", "Align Left"), QT_TRANSLATE_NOOP("plinder::ToolBar", "Center"),
    QT_TRANSLATE_NOOP("plinder::ToolBar", "Align Right")};

bool isAlignmentKey(const QString &key)
{
    return key == QLatin1String("Align Left") || key == QLatin1String("Center") || key == QLatin1String("Align Right");
}
} // namespace

ToolbarButton::ToolbarButton(const QString &key, QAction *action, QObject *parent)
    : QObject(parent), m_key(key), m_action(action)
{
}

void ToolbarButton::setValue(int value)
{
    m_value = value ? 1 : 0;
    m_action->setChecked(m_value == 1);
}

const QStringList &ToolBar::Keys()
{
    static const QStringList keys{
        QStringLiteral("New"),       QStringLiteral("Open"),       QStringLiteral("Save"),
        QStringLiteral("Print"),     QStringLiteral("Cut"),        QStringLiteral("Copy"),
        QStringLiteral("Paste"),     QStringLiteral("Bold"),       QStringLiteral("Italic"),
        QStringLiteral("Underline"), QStringLiteral("Align Left"), QStringLiteral("Center"),
        QStringLiteral("Align Right")};
    return keys;
}

ToolBar::ToolBar(const ImageList &images, QWidget *parent)
    : QToolBar(parent), m_alignGroup(new QActionGroup(this))
{
    setObjectName(QStringLiteral("tbToolBar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Exclusive: a click presses one alignment; the program may still release
    // all three when a selection mixes alignments.
    m_alignGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);

    for (const QString &key : Keys()) {
        const QString caption = tr(key.toLatin1().constData());
        QAction *action = addAction(images.ListImages(key), caption);
        action->setToolTip(caption);
        action->setObjectName(key);
        auto *button = new ToolbarButton(key, action, this);
        // Every button can show a pressed Value; only the group presses itself.
        action->setCheckable(true);
        if (isAlignmentKey(key))
            m_alignGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, button] { clicked(button); });
        m_buttons << button;
    }
}

ToolbarButton *ToolBar::Buttons(const QString &key) const
{
    for (ToolbarButton *button : m_buttons) {
        if (button->Key() == key)
            return button;
    }
    return nullptr;
}

void ToolBar::clicked(ToolbarButton *button)
{
    if (isAlignmentKey(button->Key())) {
        // The group has pressed this one and released the others.
        for (ToolbarButton *b : m_buttons) {
            if (isAlignmentKey(b->Key()))
                b->m_value = b->m_action->isChecked() ? 1 : 0;
        }
    } else {
        // A push button does not stay down by itself: undo the toggle the
        // click made and show only what the program set.
        button->m_action->setChecked(button->m_value == 1);
    }
    Q_EMIT ButtonClick(button);
}

void ToolBar::SetButtonValue(const QString &key, int value)
{
    if (ToolbarButton *button = Buttons(key))
        button->setValue(value);
}

} // namespace plinder
