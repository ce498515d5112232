#pragma once

#include <QIcon>
#include <QStringView>

#include <initializer_list>

namespace plinder {

// A picture the build rendered from its SVG at these square sizes in pixels
// (resources/CMakeLists.txt lists them). Loading the PNGs costs far less than
// drawing the SVG, which matters most for window icons: the window system is
// given every size.
QIcon RenderedIcon(QStringView name, std::initializer_list<int> sizes);

// The program's own icon, for its windows.
QIcon ApplicationIcon();

} // namespace plinder
