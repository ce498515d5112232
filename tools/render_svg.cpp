// render_svg IN.svg OUT.argb WIDTH HEIGHT: the picture rendered once at build
// time as raw premultiplied ARGB32 pixels, row after row, so that start-up
// neither parses and draws SVG nor decodes an image file (which would also
// make Qt look through its image format plugins).

#include <QGuiApplication>
#include <QSaveFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: render_svg IN.svg OUT.argb WIDTH HEIGHT\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    const QSize size(QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt());
    if (!renderer.isValid() || size.isEmpty()) {
        std::fprintf(stderr, "render_svg: cannot render %s at %sx%s\n", argv[1], argv[3], argv[4]);
        return 1;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    QSaveFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "render_svg: cannot write %s\n", argv[2]);
        return 1;
    }
    for (int y = 0; y < image.height(); ++y) {
        const qint64 row = qint64(image.width()) * 4;
        if (out.write(reinterpret_cast<const char *>(image.constScanLine(y)), row) != row) {
            std::fprintf(stderr, "render_svg: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    return out.commit() ? 0 : 1;
}
