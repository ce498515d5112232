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

// The desktop's clipboard.
class SystemClipboard final : public ClipboardService {
public:
    void setText(const QString &text) override;
    QString text() const override;
};

} // namespace plinder
