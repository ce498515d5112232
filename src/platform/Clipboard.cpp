#include "platform/Clipboard.h"

#include "platform/AppError.h"

#include <QClipboard>
#include <QGuiApplication>

namespace plinder {
namespace {

QClipboard &systemClipboard()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("The clipboard is not available."));
    return *clipboard;
}

class SystemClipboard final : public ClipboardService {
public:
    void setText(const QString &text) override { systemClipboard().setText(text, QClipboard::Clipboard); }
    QString text() const override { return systemClipboard().text(QClipboard::Clipboard); }
};

SystemClipboard g_systemClipboard;
ClipboardService *g_service = nullptr;

} // namespace

ClipboardService &Clipboard()
{
    return g_service ? *g_service : g_systemClipboard;
}

ClipboardService *SetClipboardService(ClipboardService *service)
{
    ClipboardService *previous = g_service;
    g_service = service;
    return previous;
}

} // namespace plinder
