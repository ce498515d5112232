/*
 * Converts between twips and pixels at the logical resolution of a widget's screen, or of the
 * primary screen when the widget has none.
 */
#include "platform/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace plinder {
namespace {
QScreen *screenOf(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}
double perPixel(double dpi)
{
    // 1440 twips an inch: 96 dpi gives 15 and 144 dpi gives 10; a resolution of zero or less falls
    // back to 15.
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}
} // namespace

double TwipsPerPixelX(const QWidget *widget)
{
    QScreen *s = screenOf(widget);
    return perPixel(s ? s->logicalDotsPerInchX() : 96.0);
}

double TwipsPerPixelY(const QWidget *widget)
{
    QScreen *s = screenOf(widget);
    return perPixel(s ? s->logicalDotsPerInchY() : 96.0);
}

} // namespace plinder

namespace plinder {

QRect TwipsRect(const QWidget *widget, double left, double top, double width, double height)
{
    const double tx = TwipsPerPixelX(widget);
    const double ty = TwipsPerPixelY(widget);
    // Each side is rounded on its own: 1500 twips at 96 dpi is 100 pixels.
    return QRect(qRound(left / tx), qRound(top / ty), qRound(width / tx), qRound(height / ty));
}

} // namespace plinder
