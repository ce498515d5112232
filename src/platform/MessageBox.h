#pragma once

#include <QString>

class QWidget;

namespace plinder {

// The answer to a question about unsaved changes.
enum class SaveAnswer { Save, Discard, Cancel };

// The program's one way to tell the user something or ask about unsaved
// changes, titled with the application title. Returns when the user has
// closed the box.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // OK button only, no icon.
    virtual void show(const QString &prompt) = 0;
    // Save, Discard and Cancel; closing the box is a Cancel.
    virtual SaveAnswer question(const QString &prompt) = 0;
    // Yes and No, for a step that may do harm: No is the default, and
    // closing the box is a No. The prompt is shown as plain text.
    virtual bool confirm(const QString &prompt) = 0;
};

// The real one: modal, over the active window.
class QtMessageBox final : public MessageBoxService {
public:
    void show(const QString &prompt) override;
    SaveAnswer question(const QString &prompt) override;
    bool confirm(const QString &prompt) override;
};

// The width a window needs for its title bar to show `title` whole: the
// title beside the bar's icon and buttons.
int TitleBarWidth(const QWidget &window, const QString &title);

} // namespace plinder
