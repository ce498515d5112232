#pragma once

#include "documents/FormatButtons.h"

#include <QHash>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QToolBar>

class QAction;

namespace plinder {

struct Command;

// The toolbar's pictures, keyed by toolbar key.
class ImageList {
public:
    void add(const QString &key, const QIcon &icon) { m_images.insert(key, icon); }
    QIcon ListImages(const QString &key) const { return m_images.value(key); }

private:
    QHash<QString, QIcon> m_images;
};

// One toolbar button: its Key names it, its Value (0 released, 1 pressed) is
// set by the program and drawn as the pressed look.
class ToolbarButton : public QObject {
    Q_OBJECT
public:
    ToolbarButton(const QString &key, QAction *action, QObject *parent);

    const QString &Key() const { return m_key; }
    int Value() const { return m_value; }
    void setValue(int value);
    QAction *action() const { return m_action; }

private:
    friend class ToolBar;
    QString m_key;
    QAction *m_action;
    int m_value = 0;
};

// tbToolBar: a button for each command with a toolbar key. The alignment
// buttons form one exclusive group; the others show only the Value the
// program sets.
class ToolBar : public QToolBar, public FormatButtons {
    Q_OBJECT
public:
    ToolBar(const ImageList &images, QWidget *parent = nullptr);

    // The button of a toolbar key, compared exactly; nullptr for none.
    ToolbarButton *Buttons(const QString &key) const;
    // Every button, in toolbar order.
    const QList<ToolbarButton *> &allButtons() const { return m_buttons; }

    // Presses the formatting buttons that the format calls for and releases
    // the others.
    void showFormat(const SelectionFormat &format) override;

Q_SIGNALS:
    void ButtonClick(plinder::ToolbarButton *button);

private:
    void clicked(ToolbarButton *button, const Command &command);

    QList<ToolbarButton *> m_buttons;
    QList<const Command *> m_commands; // of each button
};

} // namespace plinder
