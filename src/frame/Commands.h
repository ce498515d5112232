#pragma once

#include <QKeyCombination>
#include <QKeySequence>

#include <span>

class QAction;
class QMenu;

namespace plinder {

class frmMain;
class ToolbarButton;
struct SelectionFormat;

// One command of the main window: the menu item, toolbar button and keys
// that run it come from its row, so they cannot drift apart.
struct Command {
    // The menu item: the frame's member that holds it, its object name and
    // menu, and its caption. A command without one (the six formatting
    // buttons) runs from the toolbar and its keys only.
    QAction *frmMain::*item = nullptr;
    const char *name = nullptr;
    QMenu *frmMain::*menu = nullptr;
    const char *text = nullptr; // translated in the frame's context

    // The key, and the platform's other keys for the same job (Shift+Delete
    // for Cut...). A key of a command without a menu item clicks its button.
    QKeyCombination key = {};
    QKeySequence::StandardKey platformKeys = QKeySequence::UnknownKey;
    bool checkable = false;

    // The toolbar button: its key (also its tooltip, translated in the
    // toolbar's context) and its picture, ":/icons/<icon>.svg".
    const char *toolbarKey = nullptr;
    const char *icon = nullptr;
    // The alignment buttons form one exclusive group.
    bool grouped = false;
    // Whether the button shows pressed for the selection's format; null for
    // a button whose pressed state is never set.
    bool (*pressedFor)(const SelectionFormat &format) = nullptr;

    // What the command does: a handler of the frame, or for a formatting
    // button an action on the active document that may set the button.
    void (frmMain::*click)() = nullptr;
    void (*format)(frmMain &main, ToolbarButton &button) = nullptr;
};

// Every command, in menu order; the toolbar's buttons are the rows with a
// toolbar key, in this order too.
std::span<const Command> Commands();

// The row of the toolbar key, compared exactly; nullptr for none.
const Command *CommandForToolbarKey(QStringView key);

// `key` (none when unknown), then each of the platform's keys for the same
// job that is not already there.
QList<QKeySequence> KeysFor(QKeyCombination key, QKeySequence::StandardKey platformKeys);

} // namespace plinder
