/*
 * Sizes and paints, as a dashed grey box with a caption giving the picture's size in pixels, every
 * text object of type rtf::PictureNotShownType in a document. The layout calls intrinsicSize to
 * size each box and then drawObject to paint it in the rectangle it placed.
 * ShowPicturePlaceholders registers one handler on each layout and has content that was laid out
 * earlier laid out again.
 */
#include "documents/PicturePlaceholder.h"

#include "documents/LaidOut.h"

#include "rtf/reader/RtfPicture.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextObjectInterface>

namespace plinder {

class PicturePlaceholder : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    // The box takes the format's ImageWidth and ImageHeight, scaled by logicalDpiY / 96 when the
    // layout has a paint device. On a 600 dpi printer a 96 × 48 box becomes 600 × 300. It is then
    // widened to the caption's size plus 4 on each side.
    QSizeF intrinsicSize(QTextDocument *document, int, const QTextFormat &format) override
    {
        QSizeF size(format.doubleProperty(QTextFormat::ImageWidth), format.doubleProperty(QTextFormat::ImageHeight));
        const QFont font = format.toCharFormat().font();
        QSizeF text;
        // Points are screen pixels; a printer's layout scales them.
        if (const QPaintDevice *device = document->documentLayout()->paintDevice()) {
            size *= device->logicalDpiY() / 96.0;
            text = QFontMetricsF(font, device).size(0, caption(format));
        } else {
            text = QFontMetricsF(font).size(0, caption(format));
        }
        // Never too small to say what it is.
        return size.expandedTo(text + QSizeF(8, 8));
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format) override
    {
        // Saved and restored so that the pen, brush and font set here do not carry over to the
        // rest of the document's painting.
        painter->save();
        painter->setPen(QPen(Qt::gray, 0, Qt::DashLine));
        painter->setBrush(QColor(240, 240, 240));
        // Inset by half a pixel so that the cosmetic (width 0) dashed line falls inside the
        // rectangle the layout gave.
        painter->drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
        painter->setPen(Qt::darkGray);
        painter->setFont(format.toCharFormat().font());
        painter->drawText(rect, Qt::AlignCenter, caption(format));
        painter->restore();
    }

private:
    static QString caption(const QTextFormat &format)
    {
        const QSize pixels = format.property(rtf::PicturePixels).toSize();
        return tr("Picture %1 × %2 not shown").arg(pixels.width()).arg(pixels.height());
    }
};

void ShowPicturePlaceholders(QTextDocument &document)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    // A second call on the same layout returns here, so it neither stacks handlers nor marks the
    // document dirty again.
    if (layout->handlerForObject(rtf::PictureNotShownType))
        return;
    // The handler is a child of the layout and goes with it, which is why a cloned document, with
    // its own layout, needs this call again.
    layout->registerHandler(rtf::PictureNotShownType, new PicturePlaceholder(layout));
    // What was laid out before had no size for them.
    if (!document.isEmpty() && IsLaidOut(document))
        document.markContentsDirty(0, document.characterCount());
}

} // namespace plinder

#include "PicturePlaceholder.moc"
