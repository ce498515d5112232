// The pictures the build renders for start-up are the SVGs they come from.
#include "platform/Pictures.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

using namespace plinder;

class tst_Pictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void renderedAsTheSvg_data();
    void renderedAsTheSvg();
    void sizeNotRendered();
    void applicationIconSizes();
};

// Each row pairs a picture name with the SVG resource it must be rendered from, at a size the
// build renders; the logo rows add a size that is not square (117x119) and its double (234x238).
void tst_Pictures::renderedAsTheSvg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("svg");
    QTest::addColumn<QSize>("size");
    QTest::newRow("icon, smallest") << "plinder" << ":/icons/plinder.svg" << QSize(16, 16);
    QTest::newRow("icon, largest") << "plinder" << ":/icons/plinder.svg" << QSize(64, 64);
    QTest::newRow("toolbar picture") << "align-left" << ":/icons/align-left.svg" << QSize(16, 16);
    QTest::newRow("toolbar picture, twice the pixels") << "paste" << ":/icons/paste.svg" << QSize(32, 32);
    QTest::newRow("light bulb") << "lightbulb" << ":/images/lightbulb.svg" << QSize(32, 32);
    QTest::newRow("logo, not square") << "logo" << ":/images/logo.svg" << QSize(117, 119);
    QTest::newRow("logo, twice the pixels") << "logo" << ":/images/logo.svg" << QSize(234, 238);
}

void tst_Pictures::renderedAsTheSvg()
{
    QFETCH(QString, name);
    QFETCH(QString, svg);
    QFETCH(QSize, size);
    // The rendered image must be exactly the requested size and match, pixel for pixel, the same
    // SVG painted here onto a transparent premultiplied ARGB32 image that fills the whole size; a
    // different format or background makes QCOMPARE fail even when the pictures look alike.
    const QImage rendered = RenderedImage(name, size);
    QCOMPARE(rendered.size(), size);

    QImage expected(size, QImage::Format_ARGB32_Premultiplied);
    expected.fill(Qt::transparent);
    QPainter painter(&expected);
    QSvgRenderer(svg).render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    QCOMPARE(rendered, expected);
}

void tst_Pictures::sizeNotRendered()
{
    // A size outside the rendered set gives a null image rather than one scaled from another size;
    // an unknown name gives a null image and a null icon.
    QVERIFY(RenderedImage(u"plinder", QSize(20, 20)).isNull());
    QVERIFY(RenderedImage(u"nothing", QSize(16, 16)).isNull());
    QVERIFY(RenderedIcon(u"nothing", {16}).isNull());
}

void tst_Pictures::applicationIconSizes()
{
    // Each side must be present as a square size of the application icon; the failure message is
    // the missing side.
    const QList<QSize> sizes = ApplicationIcon().availableSizes();
    for (int side : {16, 24, 32, 48, 64})
        QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
}

QTEST_MAIN(tst_Pictures)
#include "tst_pictures.moc"
