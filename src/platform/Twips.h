#pragma once

class QWidget;

namespace plinder {

// Window positions and sizes are kept in twips, 1/1440 inch, converted at the
// screen's logical resolution (96 dpi gives 15 twips a pixel).
double TwipsPerPixelX(const QWidget *widget = nullptr);
double TwipsPerPixelY(const QWidget *widget = nullptr);

} // namespace plinder

#include <QRect>

namespace plinder {

// A rectangle given in twips, in pixels for `widget`'s screen.
QRect TwipsRect(const QWidget *widget, double left, double top, double width, double height);

} // namespace plinder
