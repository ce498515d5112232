/*
 * Loads pictures the build pre-rendered as raw ARGB resources, one per name and size, and gathers
 * their sizes into an icon.
 */
#include "platform/Pictures.h"

#include <QPixmap>
#include <QResource>

namespace plinder {

QImage RenderedImage(QStringView name, QSize size)
{
    const QResource resource(QStringLiteral(":/rendered/%1-%2x%3.argb").arg(name).arg(size.width()).arg(size.height()));
    const qint64 rowBytes = qint64(size.width()) * 4;
    // Only an uncompressed resource of exactly width × height × 4 bytes is taken: 16×16 needs
    // 1024.
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression ||
        resource.size() != rowBytes * size.height())
        return {};
    // The resource's own bytes, not copied: they live as long as the program.
    return QImage(resource.data(), size.width(), size.height(), rowBytes, QImage::Format_ARGB32_Premultiplied);
}

QIcon RenderedIcon(QStringView name, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (int size : sizes) {
        const QImage image = RenderedImage(name, QSize(size, size));
        // A size with no rendered resource is skipped, so the icon may hold fewer sizes than were
        // asked for.
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QIcon ApplicationIcon()
{
    return RenderedIcon(u"plinder", {16, 24, 32, 48, 64});
}

} // namespace plinder
