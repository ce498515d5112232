#pragma once

#include <QString>

namespace plinder {

// The system clipboard as the Edit commands use it: its plain-text format
// only. Failures are thrown as AppError.
class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void setText(const QString &text) = 0;
    // Empty when the clipboard holds no text.
    virtual QString text() const = 0;
};

// The clipboard in use: the system's, unless a test installed its own.
ClipboardService &Clipboard();

// Replaces the clipboard (tests). Not owned; nullptr restores the system
// clipboard. Returns the previous one.
ClipboardService *SetClipboardService(ClipboardService *service);

} // namespace plinder
