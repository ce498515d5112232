#pragma once

#include <QIcon>
#include <QImage>
#include <QStringView>

#include <initializer_list>

namespace plinder {

// A picture the build rendered from its SVG at a size in pixels
// (resources/CMakeLists.txt lists them), or a null image for a size it did
// not render. Taking these costs far less than drawing the SVG, which matters
// most for window icons: the window system is given every size.
QImage RenderedImage(QStringView name, QSize size);

// The rendered square sizes of a picture as one icon.
QIcon RenderedIcon(QStringView name, std::initializer_list<int> sizes);

// The program's own icon, for its windows.
QIcon ApplicationIcon();

} // namespace plinder
