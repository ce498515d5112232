/*
 * SystemClipboard forwards each call to Qt's application clipboard in its Clipboard mode, as
 * opposed to the selection. When there is no clipboard, or nothing can be read from it, it throws
 * AppError with PathFileAccess.
 */
#include "platform/Clipboard.h"

#include "platform/AppError.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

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

void SystemClipboard::setMimeData(QMimeData *data)
{
    // Ownership is taken before systemClipboard() can throw and handed to Qt only after a
    // clipboard exists.
    std::unique_ptr<QMimeData> owned(data); // not leaked when there is no clipboard
    QClipboard &clipboard = systemClipboard();
    clipboard.setMimeData(owned.release(), QClipboard::Clipboard);
}

const QMimeData &SystemClipboard::mimeData() const
{
    const QMimeData *data = systemClipboard().mimeData(QClipboard::Clipboard);
    // A null pointer becomes an error, so callers always get a reference.
    if (!data)
        throw AppError(ErrorNumber::PathFileAccess, QStringLiteral("The clipboard cannot be read."));
    return *data;
}

} // namespace plinder
