#pragma once

#include <QString>

class QWidget;

namespace plinder {

// The program's one way to tell the user something: OK button only, no icon,
// titled with the application title. Returns when the user has closed it.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual void show(const QString &prompt) = 0;
};

// The real one: modal, over the active window.
class QtMessageBox final : public MessageBoxService {
public:
    void show(const QString &prompt) override;
};

// The width a window needs for its title bar to show `title` whole: the
// title beside the bar's icon and buttons.
int TitleBarWidth(const QWidget &window, const QString &title);

} // namespace plinder
