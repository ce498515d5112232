#pragma once

#include <QGlyphRun>
#include <QLabel>

namespace plinder {

// A one-line label whose text is drawn from a shared font, scaled to the
// label's own size. Each distinct font size costs a font engine of its own,
// most of it in the font configuration's matching; labels of one face in
// several sizes share a single engine this way. The glyphs are taken one by
// one from the face's character map and spaced by its advances and kerning
// pairs, without the text shaper, whose set-up for a face costs about as much
// as the engine: fit for a title in a Latin script, not for scripts that need
// shaping. Its font() reports the size it shows; its metrics are never asked for.
class ScaledLabel : public QLabel {
public:
    // drawn: the face at its base size; points: the size shown, at most the
    // base size (glyphs hinted for a smaller size blur when drawn larger).
    ScaledLabel(const QString &text, const QFont &drawn, double points, QWidget *parent);

    double scale() const { return m_scale; }
    // The text's box at the shown size, as a label in that font would size it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The text laid out at the base size, and its width there.
    QGlyphRun line(double *width) const;

    QFont m_drawn;
    double m_scale;
};

} // namespace plinder
