#include "platform/Pictures.h"

namespace plinder {

QIcon RenderedIcon(QStringView name, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (int size : sizes)
        icon.addFile(QStringLiteral(":/rendered/%1-%2x%2.png").arg(name).arg(size), QSize(size, size));
    return icon;
}

QIcon ApplicationIcon()
{
    return RenderedIcon(u"plinder", {16, 24, 32, 48, 64});
}

} // namespace plinder
