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

} // namespace

void SystemClipboard::setText(const QString &text)
{
    systemClipboard().setText(text, QClipboard::Clipboard);
}

QString SystemClipboard::text() const
{
    return systemClipboard().text(QClipboard::Clipboard);
}

} // namespace plinder
