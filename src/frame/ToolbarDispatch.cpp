#include "documents/RichTextBox.h"
#include "documents/frmDocument.h"
#include "platform/AppError.h"
#include "platform/Guarded.h"
#include "frame/frmMain.h"

#include <functional>

namespace plinder {
namespace {

using Getter = SelAttr (RichTextBox::*)() const;
using Setter = void (RichTextBox::*)(SelAttr);

// The editor of the active document, looked up anew at each step; a step
// without one fails.
RichTextBox &activeEditor(const frmMain &main)
{
    frmDocument *doc = main.ActiveForm();
    if (!doc)
        throw AppError(ErrorNumber::InvalidPropertyValue, QStringLiteral("No active document"));
    return *doc->rtfText;
}

void toggle(frmMain &main, ToolbarButton *button, Getter get, Setter set)
{
    // A failing first step still lets the button show what is read back.
    RunGuarded([&] {
        const SelAttr current = (activeEditor(main).*get)();
        (activeEditor(main).*set)(Negate(current));
    });
    RunGuarded([&] { button->setValue((activeEditor(main).*get)() == SelAttr::Set ? 1 : 0); });
}

void align(frmMain &main, int alignment)
{
    RunGuarded([&] { activeEditor(main).setSelAlignment(alignment); });
}

} // namespace

void frmMain::tbToolBar_ButtonClick(ToolbarButton *button)
{
    if (!button)
        return;
    const QString key = button->Key();

    // Compared in this order, exactly and case-sensitively; the first equal
    // key wins and an unknown key does nothing.
    const std::pair<const char *, std::function<void()>> actions[] = {
        {"New", [this] { CreateDocumentWindow(); }},
        {"Open", [this] { mnuFileOpen_Click(); }},
        {"Save", [this] { mnuFileSave_Click(); }},
        {"Print", [this] { mnuFilePrint_Click(); }},
        {"Cut", [this] { mnuEditCut_Click(); }},
        {"Copy", [this] { mnuEditCopy_Click(); }},
        {"Paste", [this] { mnuEditPaste_Click(); }},
        {"Bold", [this, button] { toggle(*this, button, &RichTextBox::SelBold, &RichTextBox::setSelBold); }},
        {"Italic", [this, button] { toggle(*this, button, &RichTextBox::SelItalic, &RichTextBox::setSelItalic); }},
        {"Underline",
         [this, button] { toggle(*this, button, &RichTextBox::SelUnderline, &RichTextBox::setSelUnderline); }},
        {"Align Left", [this] { align(*this, Alignment::Left); }},
        {"Center", [this] { align(*this, Alignment::Center); }},
        {"Align Right", [this] { align(*this, Alignment::Right); }},
    };
    for (const auto &[name, action] : actions) {
        if (key == QLatin1String(name)) {
            // A failing command ends here, silently.
            RunGuarded(action);
            return;
        }
    }
}

} // namespace plinder
