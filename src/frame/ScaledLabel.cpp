/*
 * Draws a one-line label from a raw font at its base size and scales the painter to the shown
 * size. line() places glyphs by their kerned advances and returns the base width. sizeHint and
 * paintEvent multiply that width, and the face's ascent plus descent, by m_scale.
 */
#include "frame/ScaledLabel.h"

#include <QPainter>
#include <QRawFont>

#include <cmath>

namespace plinder {

// m_scale is shown size over base size: a 24-point face shown at 12 points gives 0.5.
ScaledLabel::ScaledLabel(const QString &text, const QFont &drawn, double points, QWidget *parent)
    : QLabel(text, parent), m_drawn(drawn), m_scale(points / drawn.pointSizeF())
{
    QFont shown = drawn;
    shown.setPointSizeF(points);
    setFont(shown);
}

QGlyphRun ScaledLabel::line(double *width) const
{
    const QRawFont face = QRawFont::fromFont(m_drawn);
    const QList<quint32> glyphs = face.glyphIndexesForString(text());
    const QList<QPointF> advances = face.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    QPointF pen;
    // Each glyph starts where the previous advance ended; after the loop pen.x() is the whole
    // line's width at base size.
    for (const QPointF &advance : advances) {
        positions << pen;
        pen += advance;
    }
    *width = pen.x();
    QGlyphRun run;
    run.setRawFont(face);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}

QSize ScaledLabel::sizeHint() const
{
    double width = 0;
    const QGlyphRun run = line(&width);
    const QRawFont face = run.rawFont();
    const QMargins margins = contentsMargins();
    // Scaled sizes are rounded up so the text is not clipped, then the contents margins are added.
    return QSize(int(std::ceil(width * m_scale)) + margins.left() + margins.right(),
                 int(std::ceil((face.ascent() + face.descent()) * m_scale)) + margins.top() + margins.bottom());
}

void ScaledLabel::paintEvent(QPaintEvent *)
{
    // Laid out as a label lays out one line: aligned in its contents, the
    // line's box centred when the label is taller.
    double baseWidth = 0;
    const QGlyphRun run = line(&baseWidth);
    const QRawFont face = run.rawFont();
    const QRectF box = contentsRect();
    const double width = baseWidth * m_scale;
    const double height = (face.ascent() + face.descent()) * m_scale;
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
    painter.setPen(palette().color(foregroundRole()));
    painter.scale(m_scale, m_scale);
    // With the painter scaled, the position in label pixels is divided by m_scale into base units;
    // the baseline lies one scaled ascent below the line's top.
    painter.drawGlyphRun(QPointF(x, top + face.ascent() * m_scale) / m_scale, run);
}

} // namespace plinder
