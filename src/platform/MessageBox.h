#pragma once

#include <QString>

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

} // namespace plinder
