#include "frame/ScaledLabel.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace plinder {

ScaledLabel::ScaledLabel(const QString &text, const QFont &drawn, double points, QWidget *parent)
    : QLabel(text, parent), m_drawn(drawn), m_scale(points / drawn.pointSizeF())
{
    QFont shown = drawn;
    shown.setPointSizeF(points);
    setFont(shown);
}

QSize ScaledLabel::sizeHint() const
{
    const QFontMetricsF metrics(m_drawn);
    const QSizeF line(metrics.horizontalAdvance(text()) * m_scale, (metrics.ascent() + metrics.descent()) * m_scale);
    const QMargins margins = contentsMargins();
    return QSize(int(std::ceil(line.width())) + margins.left() + margins.right(),
                 int(std::ceil(line.height())) + margins.top() + margins.bottom());
}

void ScaledLabel::paintEvent(QPaintEvent *)
{
    // Laid out as a label lays out one line: aligned in its contents, the
    // line's box centred when the label is taller.
    const QFontMetricsF metrics(m_drawn);
    const QRectF box = contentsRect();
    const double width = metrics.horizontalAdvance(text()) * m_scale;
    const double height = (metrics.ascent() + metrics.descent()) * m_scale;
    double x = box.left();
    if (alignment() & Qt::AlignRight)
        x = box.right() - width;
    else if (alignment() & Qt::AlignHCenter)
        x = box.left() + (box.width() - width) / 2;
    double top = box.top();
    if (alignment() & Qt::AlignBottom)
        top = box.bottom() - height;
    else if (!(alignment() & Qt::AlignTop))
        top = box.top() + (box.height() - height) / 2;

    QPainter painter(this);
    painter.setFont(m_drawn);
    painter.setPen(palette().color(foregroundRole()));
    painter.scale(m_scale, m_scale);
    painter.drawText(QPointF(x, top + metrics.ascent() * m_scale) / m_scale, text());
}

} // namespace plinder
