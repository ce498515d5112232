#pragma once

#include <QString>

class QMimeData;

namespace plinder {

// The system clipboard as the Edit commands use it: its text, and all its
// formats at once. Failures are thrown as AppError.
class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    virtual void setText(const QString &text) = 0;
    // Empty when the clipboard holds no text.
    virtual QString text() const = 0;
    // Replaces the clipboard's content with every format of `data`, which
    // the clipboard takes over.
    virtual void setMimeData(QMimeData *data) = 0;
    // What the clipboard holds, owned by it and valid until it changes;
    // never null.
    virtual const QMimeData &mimeData() const = 0;
};

// The desktop's clipboard.
class SystemClipboard final : public ClipboardService {
public:
    void setText(const QString &text) override;
    QString text() const override;
    void setMimeData(QMimeData *data) override;
    const QMimeData &mimeData() const override;
};

} // namespace plinder
