#pragma once

#include <QLabel>

namespace plinder {

// A one-line label whose text is drawn from a shared font, scaled to the
// label's own size. Each distinct font size costs a font engine of its own,
// most of it in the font configuration's matching; labels of one face in
// several sizes share a single engine this way. Its font() reports the size
// it shows; its metrics are never asked for.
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
    QFont m_drawn;
    double m_scale;
};

} // namespace plinder
