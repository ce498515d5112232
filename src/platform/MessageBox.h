#pragma once

#include <QString>

namespace plinder {

// The program's one way to tell the user something: OK button only, no icon,
// titled with the application title.
class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual void show(const QString &prompt) = 0;
};

// Shows the prompt modally and returns when the user has closed it.
void MsgBox(const QString &prompt);

// Replaces the service (tests answer the box without a person). Not owned;
// nullptr restores the real message box. Returns the previous one.
MessageBoxService *SetMessageBoxService(MessageBoxService *service);

} // namespace plinder
