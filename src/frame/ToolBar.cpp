#include "frame/ToolBar.h"

#include "frame/Commands.h"

#include <QAction>
#include <QActionGroup>

namespace plinder {

ToolbarButton::ToolbarButton(const QString &key, QAction *action, QObject *parent)
    : QObject(parent), m_key(key), m_action(action)
{
}

void ToolbarButton::setValue(int value)
{
    m_value = value ? 1 : 0;
    m_action->setChecked(m_value == 1);
}

ToolBar::ToolBar(const ImageList &images, QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("tbToolBar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Exclusive: a click presses one alignment; the program may still release
    // all three when a selection mixes alignments.
    auto *group = new QActionGroup(this);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);

    for (const Command &command : Commands()) {
        if (!command.toolbarKey)
            continue;
        const QString key = QString::fromLatin1(command.toolbarKey);
        // The key stays English; the tooltip is in the user's language.
        const QString caption = tr(command.toolbarKey);
        QAction *action = addAction(images.ListImages(key), caption);
        action->setToolTip(caption);
        action->setObjectName(key);
        auto *button = new ToolbarButton(key, action, this);
        // Every button can show a pressed Value; only the group presses itself.
        action->setCheckable(true);
        if (command.grouped)
            group->addAction(action);
        connect(action, &QAction::triggered, this, [this, button, &command] { clicked(button, command); });
        m_buttons << button;
        m_commands << &command;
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

void ToolBar::clicked(ToolbarButton *button, const Command &command)
{
    if (command.grouped) {
        // The group has pressed this one and released the others.
        for (qsizetype i = 0; i < m_buttons.size(); ++i) {
            if (m_commands[i]->grouped)
                m_buttons[i]->m_value = m_buttons[i]->m_action->isChecked() ? 1 : 0;
        }
    } else {
        // A push button does not stay down by itself: undo the toggle the
        // click made and show only what the program set.
        button->m_action->setChecked(button->m_value == 1);
    }
    Q_EMIT ButtonClick(button);
}

void ToolBar::showFormat(const SelectionFormat &format)
{
    for (qsizetype i = 0; i < m_buttons.size(); ++i) {
        if (const auto pressedFor = m_commands[i]->pressedFor)
            m_buttons[i]->setValue(pressedFor(format) ? 1 : 0);
    }
}

} // namespace plinder
