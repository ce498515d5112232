/*
 * Holds the main window's command table and the few functions that read it. Each row names a frame
 * member and handler, or, for the six formatting buttons, a pair of plain function pointers built
 * here from templates: `pressedFor` judges a SelectionFormat and `format` acts on the active
 * document's editor. The formatting steps look that editor up through activeEditor on every call,
 * so they act on whichever document is active when they run, never on one remembered from before.
 * Commands() hands out the whole table, CommandForToolbarKey finds one row by its untranslated
 * toolbar key, and KeysFor merges a row's own key with the platform's bindings for the same job.
 */
#include "frame/Commands.h"

#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "frame/ToolBar.h"
#include "frame/frmMain.h"
#include "platform/AppError.h"
#include "platform/Guarded.h"

namespace plinder {
namespace {

// The editor of the active document, looked up anew at each step; a step
// without one fails.
RichTextBox &activeEditor(const frmMain &main)
{
    // ActiveForm can give null when no document is open; throwing stops the calling step here
    // instead of handing back a reference to nothing.
    frmDocument *doc = main.ActiveForm();
    if (!doc)
        throw AppError(ErrorNumber::InvalidPropertyValue, QStringLiteral("No active document"));
    return *doc->rtfText;
}

using Getter = SelAttr (RichTextBox::*)() const;
using Setter = void (RichTextBox::*)(SelAttr);

// Writes the negation of what is read, then shows what reads back; a failing
// first step still lets the button show it. The editor keeps its reading
// until the text changes: the read before the write is the one the last
// selection change made, so the click reads the selection once, after it.
template <Getter get, Setter set>
void toggle(frmMain &main, ToolbarButton &button)
{
    // The read and the write share one guard, so a failure in either one, or having no document at
    // all, skips straight to the refresh below rather than leaving the click.
    RunGuarded([&] {
        RichTextBox &editor = activeEditor(main);
        (editor.*set)(Negate((editor.*get)()));
    });
    // The editor is looked up again because the first step may have thrown before finding one. The
    // button reads 1 only for SelAttr::Set; any other reading leaves it unpressed with 0.
    RunGuarded([&] { button.setValue((activeEditor(main).*get)() == SelAttr::Set ? 1 : 0); });
}

// The group has pressed the button already.
template <ParagraphAlignment alignment>
void align(frmMain &main, ToolbarButton &)
{
    // There is no guard and no readback here: an error from the lookup or the setter leaves this
    // function, and the button keeps the state the group gave it.
    activeEditor(main).setSelAlignment(alignment);
}

// A pointer to a SelAttr member picks the attribute at compile time, so each row can point at an
// instantiation with the plain signature that Command::pressedFor takes.
template <SelAttr SelectionFormat::*attribute>
bool isSet(const SelectionFormat &f)
{
    // Only Set counts as pressed; every other SelAttr value leaves the button up.
    return f.*attribute == SelAttr::Set;
}

// Compares the alignment exactly, so at most one of the three alignment rows can show pressed for
// any one format.
template <ParagraphAlignment alignment>
bool isAligned(const SelectionFormat &f)
{
    // A format whose alignment is none of Left, Center or Right leaves all three alignment buttons
    // up.
    return f.alignment == alignment;
}

// Qt::CTRL stands for the Command key on macOS, so rows written with ctrl(...) follow that
// platform's habit without needing rows of their own.
constexpr QKeyCombination ctrl(Qt::Key key)
{
    return Qt::CTRL | key;
}

// clang-format off
const Command kCommands[] = {
    {.item = &frmMain::mnuFileNew, .name = "mnuFileNew", .menu = &frmMain::mnuFile, .text = QT_TRANSLATE_NOOP("plinder::frmMain", "&New"),
     .key = ctrl(Qt::Key_N), .toolbarKey = QT_TRANSLATE_NOOP("plinder::ToolBar", "New"), .icon = "new", .click = &frmMain::mnuFileNew_Click},
    {.item = &frmMain::mnuFileOpen, .name = "mnuFileOpen", .menu = &frmMain::mnuFile, .text = QT_TRANSLATE_NOOP("plinder::frmMain", "&Open..."),
     .key = ctrl(Qt::Key_O), .platformKeys = QKeySequence::Open, .toolbarKey = QT_TRANSLATE_NOOP("plinder::ToolBar", "Open"), .icon = "open", .click = &frmMain::mnuFileOpen_Click},
    {.item = &frmMain::mnuFileSave, .name = "mnuFileSave", .menu = &frmMain::mnuFile, .text = QT_TRANSLATE_NOOP("plinder::frmMain", "&Save"),
     .key = ctrl(Qt::Key_S), .platformKeys = QKeySequence::Save, .toolbarKey = QT_TRANSLATE_NOOP("plinder::ToolBar", "Save"), .icon = "save", .click = &frmMain::mnuFileSave_Click},
    {.item = &frmMain::mnuFileSaveAs, .name = "mnuFileSaveAs", .menu = &frmMain::mnuFile,
     .text = QT_TRANSLATE_NOOP("plinder::frmMain", "Save &As..."), .click = &frmMain::mnuFileSaveAs_Click},
    {.item = &frmMain::mnuFilePageSetup, .name = "mnuFilePageSetup", .menu = &frmMain::mnuFile,
     .text = QT_TRANSLATE_NOOP("plinder::frmMain", "Page Set&up..."), .click = &frmMain::mnuFilePageSetup_Click},
    {.item = &frmMain::mnuFilePrint, .name = "mnuFilePrint", .menu = &frmMain::mnuFile, .text = QT_TRANSLATE_NOOP("plinder::frmMain", "&Print..."),
     .key = ctrl(Qt::Key_P), .platformKeys = QKeySequence::Print, .toolbarKey = QT_TRANSLATE_NOOP("plinder::ToolBar", "Print"), .icon = "print", .click = &frmMain::mnuFilePrint_Click},
    {.item = &frmMain::mnuFileExit, .name = "mnuFileExit", .menu = &frmMain::mnuFile, .text = QT_TRANSLATE_NOOP("plinder::frmMain", "E&xit"),
     .key = ctrl(Qt::Key_Q), .platformKeys = QKeySequence::Quit, .click = &frmMain::mnuFileExit_Click},

    {.item = &frmMain::mnuEditUndo, .name = "mnuEditUndo", .menu = &frmMain::mnuEdit, .text = QT_TRANSLATE_NOOP("plinder::frmMain", "&Undo"),
     .key = ctrl(Qt::Key_Z), .platformKeys = QKeySequence::Undo, .click = &frmMain::mnuEditUndo_Click},
    {.item = &frmMain::mnuEditCut, .name = "mnuEditCut", .menu = &frmMain::mnuEdit, .text = QT_TRANSLATE_NOOP("plinder::frmMain", "Cu&t"),
     .key = ctrl(Qt::Key_X), .platformKeys = QKeySequence::Cut, .toolbarKey = QT_TRANSLATE_NOOP("plinder::ToolBar", "Cut"), .icon = "cut",
     .click = &frmMain::mnuEditCut_Click},
    {.item = &frmMain::mnuEditCopy, .name = "mnuEditCopy", .menu = &frmMain::mnuEdit, .text = QT_TRANSLATE_NOOP("plinder::frmMain", "&Copy"),
     .key = ctrl(Qt::Key_C), .platformKeys = QKeySequence::Copy, .toolbarKey = QT_TRANSLATE_NOOP("plinder::ToolBar", "Copy"), .icon = "copy",
     .click = &frmMain::mnuEditCopy_Click},
    {.item = &frmMain::mnuEditPaste, .name = "mnuEditPaste", .menu = &frmMain::mnuEdit, .text = QT_TRANSLATE_NOOP("plinder::frmMain", "&Paste"),
     .key = ctrl(Qt::Key_V), .platformKeys = QKeySequence::Paste, .toolbarKey = QT_TRANSLATE_NOOP("plinder::ToolBar", "Paste"), .icon = "paste",
     .click = &frmMain::mnuEditPaste_Click},
    {.item = &frmMain::mnuEditRedo, .name = "mnuEditRedo", .menu = &frmMain::mnuEdit, .text = QT_TRANSLATE_NOOP("plinder::frmMain", "&Redo"),
     .key = ctrl(Qt::Key_Y), .platformKeys = QKeySequence::Redo, .click = &frmMain::mnuEditRedo_Click},
    {.item = &frmMain::mnuEditSelectAll, .name = "mnuEditSelectAll", .menu = &frmMain::mnuEdit,
     .text = QT_TRANSLATE_NOOP("plinder::frmMain", "Select &All"), .key = ctrl(Qt::Key_A), .platformKeys = QKeySequence::SelectAll,
     .click = &frmMain::mnuEditSelectAll_Click},
    {.item = &frmMain::mnuEditFind, .name = "mnuEditFind", .menu = &frmMain::mnuEdit, .text = QT_TRANSLATE_NOOP("plinder::frmMain", "&Find..."),
     .key = ctrl(Qt::Key_F), .platformKeys = QKeySequence::Find, .click = &frmMain::mnuEditFind_Click},
    {.item = &frmMain::mnuEditFindNext, .name = "mnuEditFindNext", .menu = &frmMain::mnuEdit,
     .text = QT_TRANSLATE_NOOP("plinder::frmMain", "Find &Next"), .key = QKeyCombination(Qt::Key_F3),
     .platformKeys = QKeySequence::FindNext, .click = &frmMain::mnuEditFindNext_Click},
    {.item = &frmMain::mnuEditFindPrevious, .name = "mnuEditFindPrevious", .menu = &frmMain::mnuEdit,
     .text = QT_TRANSLATE_NOOP("plinder::frmMain", "Find Pre&vious"), .key = Qt::SHIFT | Qt::Key_F3,
     .platformKeys = QKeySequence::FindPrevious, .click = &frmMain::mnuEditFindPrevious_Click},
    {.item = &frmMain::mnuEditReplace, .name = "mnuEditReplace", .menu = &frmMain::mnuEdit,
     .text = QT_TRANSLATE_NOOP("plinder::frmMain", "R&eplace..."), .key = ctrl(Qt::Key_H), .platformKeys = QKeySequence::Replace,
     .click = &frmMain::mnuEditReplace_Click},

    {.item = &frmMain::mnuViewToolbar, .name = "mnuViewToolbar", .menu = &frmMain::mnuView,
     .text = QT_TRANSLATE_NOOP("plinder::frmMain", "&Toolbar"), .checkable = true, .click = &frmMain::mnuViewToolbar_Click},
    {.item = &frmMain::mnuViewStatusBar, .name = "mnuViewStatusBar", .menu = &frmMain::mnuView,
     .text = QT_TRANSLATE_NOOP("plinder::frmMain", "Status &Bar"), .checkable = true, .click = &frmMain::mnuViewStatusBar_Click},

    {.item = &frmMain::mnuWindowNewWindow, .name = "mnuWindowNewWindow", .menu = &frmMain::mnuWindow,
     .text = QT_TRANSLATE_NOOP("plinder::frmMain", "&New Window"), .click = &frmMain::mnuWindowNewWindow_Click},
    {.item = &frmMain::mnuWindowCascade, .name = "mnuWindowCascade", .menu = &frmMain::mnuWindow,
     .text = QT_TRANSLATE_NOOP("plinder::frmMain", "&Cascade"), .click = &frmMain::mnuWindowCascade_Click},
    {.item = &frmMain::mnuWindowTileHorizontal, .name = "mnuWindowTileHorizontal", .menu = &frmMain::mnuWindow,
     .text = QT_TRANSLATE_NOOP("plinder::frmMain", "Tile &Horizontal"), .click = &frmMain::mnuWindowTileHorizontal_Click},
    {.item = &frmMain::mnuWindowTileVertical, .name = "mnuWindowTileVertical", .menu = &frmMain::mnuWindow,
     .text = QT_TRANSLATE_NOOP("plinder::frmMain", "Tile &Vertical"), .click = &frmMain::mnuWindowTileVertical_Click},
    {.item = &frmMain::mnuWindowArrangeIcons, .name = "mnuWindowArrangeIcons", .menu = &frmMain::mnuWindow,
     .text = QT_TRANSLATE_NOOP("plinder::frmMain", "&Arrange Icons"), .click = &frmMain::mnuWindowArrangeIcons_Click},

    {.item = &frmMain::mnuHelpAbout, .name = "mnuHelpAbout", .menu = &frmMain::mnuHelp, .text = QT_TRANSLATE_NOOP("plinder::frmMain", "&About"),
     .click = &frmMain::mnuHelpAbout_Click},

    {.key = ctrl(Qt::Key_B), .toolbarKey = QT_TRANSLATE_NOOP("plinder::ToolBar", "Bold"), .icon = "bold",
     .pressedFor = isSet<&SelectionFormat::bold>,
     .format = toggle<&RichTextBox::SelBold, &RichTextBox::setSelBold>},
    {.key = ctrl(Qt::Key_I), .toolbarKey = QT_TRANSLATE_NOOP("plinder::ToolBar", "Italic"), .icon = "italic",
     .pressedFor = isSet<&SelectionFormat::italic>,
     .format = toggle<&RichTextBox::SelItalic, &RichTextBox::setSelItalic>},
    {.key = ctrl(Qt::Key_U), .toolbarKey = QT_TRANSLATE_NOOP("plinder::ToolBar", "Underline"), .icon = "underline",
     .pressedFor = isSet<&SelectionFormat::underline>,
     .format = toggle<&RichTextBox::SelUnderline, &RichTextBox::setSelUnderline>},
    {.toolbarKey = QT_TRANSLATE_NOOP("plinder::ToolBar", "Align Left"), .icon = "align-left", .grouped = true,
     .pressedFor = isAligned<ParagraphAlignment::Left>, .format = align<ParagraphAlignment::Left>},
    {.toolbarKey = QT_TRANSLATE_NOOP("plinder::ToolBar", "Center"), .icon = "center", .grouped = true,
     .pressedFor = isAligned<ParagraphAlignment::Center>, .format = align<ParagraphAlignment::Center>},
    {.toolbarKey = QT_TRANSLATE_NOOP("plinder::ToolBar", "Align Right"), .icon = "align-right", .grouped = true,
     .pressedFor = isAligned<ParagraphAlignment::Right>, .format = align<ParagraphAlignment::Right>},
};
// clang-format on

} // namespace

// The table is a namespace-scope array, so the span stays valid for the program's whole run. It
// lists the rows in written order: File, Edit, View, Window, Help, then the formatting buttons.
std::span<const Command> Commands()
{
    return kCommands;
}

// A linear search over the 31 rows that returns the first one whose key matches.
const Command *CommandForToolbarKey(QStringView key)
{
    for (const Command &c : kCommands) {
        // Rows without a toolbar key, such as Save As, Exit or Undo, are skipped before the
        // compare. The compare is made against the untranslated key, so a tooltip already
        // translated into another language finds nothing.
        if (c.toolbarKey && key == QLatin1String(c.toolbarKey))
            return &c;
    }
    // No row has this key, so each caller must handle the null.
    return nullptr;
}

QList<QKeySequence> KeysFor(QKeyCombination key, QKeySequence::StandardKey platformKeys)
{
    QList<QKeySequence> keys;
    // A row that sets no key holds a default QKeyCombination, whose key is Qt::Key_unknown; such
    // rows, Save As for one, start with an empty list.
    if (key.key() != Qt::Key_unknown)
        keys << QKeySequence(key);
    // The bindings come from the running platform, so the same row can yield different lists on
    // different systems.
    for (const QKeySequence &k : QKeySequence::keyBindings(platformKeys)) {
        // Duplicates are dropped: where the platform's Copy binding is Ctrl+C, the Copy row lists
        // Ctrl+C only once, followed by any other bindings.
        if (!keys.contains(k))
            keys << k;
    }
    // When the row has a key of its own, that key always comes first.
    return keys;
}

} // namespace plinder
