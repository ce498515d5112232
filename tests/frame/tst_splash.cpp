// The splash window: painted in full before start-up goes on; its fonts:
// which installed family it takes, and titles drawn from one shared face at
// another size, which must take the room and land where a label in a font of
// that size would.
#include "frame/FontFamilies.h"
#include "frame/ScaledLabel.h"
#include "frame/frmSplash.h"

#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QTest>

using namespace plinder;

// Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
// row, reading the columns with QFETCH.
class tst_Splash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paintedOnceBeforeStartUpGoesOn();
    void firstInstalledFamily_data();
    void firstInstalledFamily();
    void scaledLabelLooksLikeARealFont_data();
    void scaledLabelLooksLikeARealFont();
};

namespace {

// Counts the paint events each watched widget gets.
class PaintCounter : public QObject {
public:
    // Paint events per watched label. value() gives 0 for a label never painted, so the check of 1
    // fails both for a label left unpainted and for one painted twice.
    QHash<QObject *, int> paints;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints[watched];
        // Returning false passes the paint event on, so counting never stops a label from drawing.
        return false;
    }
};

} // namespace

void tst_Splash::paintedOnceBeforeStartUpGoesOn()
{
    frmSplash *splash = frmSplash::instance();
    PaintCounter counter;
    const QList<QLabel *> labels = splash->findChildren<QLabel *>();
    // The splash is expected to hold exactly eight labels; each must then get exactly one paint.
    QCOMPARE(labels.size(), 8);
    for (QLabel *label : labels)
        label->installEventFilter(&counter);

    // Counts are read straight after this call with no event loop run in between, so any label
    // drawn only by a later queued update still counts 0 and fails.
    splash->showAndPaint();
    for (QLabel *label : labels) // painted at all, and not painted twice over
        QVERIFY2(counter.paints.value(label) == 1, qPrintable(label->objectName()));

    // Releases the splash taken from instance() above.
    frmSplash::Unload();
}

void tst_Splash::firstInstalledFamily_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("expected");
    // Wanted, in order: "MS Sans Serif", "Arial", "Liberation Sans".
    QTest::newRow("first wanted") << QStringList{"DejaVu Sans", "MS Sans Serif", "Arial"} << "MS Sans Serif";
    // Liberation Sans comes first in the installed list, but Arial is wished for first, so Arial
    // wins.
    QTest::newRow("order of the wishes, not of the list") << QStringList{"Liberation Sans", "Arial"} << "Arial";
    // Matching ignores case, and the result is spelt as wished, "Arial", not as installed.
    QTest::newRow("any case") << QStringList{"arial"} << "Arial";
    // A bracketed foundry after the family name still counts as that family, and the result
    // carries no bracket.
    QTest::newRow("made by several foundries") << QStringList{"Arial [Monotype]", "Arial [Ascender]"} << "Arial";
    // Only a whole name matches: "Arial Black" and the rest begin with a wished name but are not
    // it, so nothing matches and the result is an empty string.
    QTest::newRow("a longer name is another family")
        << QStringList{"Arial Black", "Arial Narrow", "Liberation Sans Narrow"} << QString();
    QTest::newRow("none installed") << QStringList{"DejaVu Sans"} << QString();
    QTest::newRow("empty list") << QStringList() << QString();
}

void tst_Splash::firstInstalledFamily()
{
    QFETCH(QStringList, installed);
    QFETCH(QString, expected);
    // The same three wishes in the same order for every row, so each row checks only how the
    // installed list is read.
    QCOMPARE(FirstInstalledFamily(installed, {"MS Sans Serif", "Arial", "Liberation Sans"}), expected);
}

namespace {

// Where the text's ink lies in the label as drawn.
QRect inkOf(QWidget *label)
{
    // Starts from white so the only dark pixels are those the label's rendering puts there.
    QImage image(label->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    label->render(&image);
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // A pixel darker than mid-grey counts as ink. Each one widens the bounding rectangle,
            // which stays empty when no pixel is dark.
            if (qGray(image.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

} // namespace

void tst_Splash::scaledLabelLooksLikeARealFont_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("points");
    QTest::addColumn<int>("alignment");
    // An empty size sizes the label to its sizeHint; a given size is larger than the text, so the
    // alignment decides where the ink lands.
    QTest::addColumn<QSize>("size"); // empty: the label fits its text
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    QTest::newRow("scaled down, left") << "Brenlow" << 18.0 << left << QSize();
    QTest::newRow("scaled down, right") << "9x+" << 13.5 << right << QSize();
    QTest::newRow("smallest, right") << "1.0.0" << 12.0 << right << QSize();
    // 29.25 is the base face's own size, so no scaling takes place.
    QTest::newRow("at the base size") << "Plinder" << 29.25 << left << QSize();
    QTest::newRow("taller than its text") << "Brenlow" << 18.0 << left << QSize(200, 80);
    QTest::newRow("wider, right") << "9x+" << 13.5 << right << QSize(200, 40);
    QTest::newRow("wider, centred") << "1.0.0" << 12.0 << int(Qt::AlignCenter) << QSize(200, 40);
    QTest::newRow("top and bottom") << "1.0.0" << 12.0 << int(Qt::AlignLeft | Qt::AlignBottom) << QSize(100, 60);
}

void tst_Splash::scaledLabelLooksLikeARealFont()
{
    QFETCH(QString, text);
    QFETCH(double, points);
    QFETCH(int, alignment);
    QFETCH(QSize, size);

    // The shared face: the system family, bold, at 29.25 points, which ScaledLabel draws from at
    // the row's size.
    QFont base(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    base.setBold(true);
    base.setPointSizeF(29.25);
    ScaledLabel scaled(text, base, points, nullptr);
    QFont real = base;
    real.setPointSizeF(points);
    QLabel label(text);
    label.setFont(real);
    // font() must report the font at the target size, the one the ordinary QLabel is given.
    QCOMPARE(scaled.font(), real);

    // Both labels get the same alignment and size, so their ink positions can be compared
    // directly.
    for (QLabel *l : {static_cast<QLabel *>(&scaled), &label}) {
        l->setAlignment(Qt::Alignment(alignment));
        l->resize(size.isEmpty() ? l->sizeHint() : size);
    }
    // Within a pixel: the shared face's metrics scale to within rounding.
    const QSize hint = scaled.sizeHint();
    QVERIFY2(qAbs(hint.width() - label.sizeHint().width()) <= 1 && qAbs(hint.height() - label.sizeHint().height()) <= 1,
             qPrintable(QStringLiteral("%1x%2 against %3x%4").arg(hint.width()).arg(hint.height())
                            .arg(label.sizeHint().width()).arg(label.sizeHint().height())));
    const QRect drawn = inkOf(&scaled);
    const QRect expected = inkOf(&label);
    // Without ink in the reference, two empty rectangles would compare equal and the test would
    // pass on nothing.
    QVERIFY(!expected.isEmpty());
    // Each edge's offset from the reference; for example, ink starting at x 3 against 4 gives -1,
    // which is within the one-pixel allowance.
    const QMargins off(drawn.left() - expected.left(), drawn.top() - expected.top(),
                       drawn.right() - expected.right(), drawn.bottom() - expected.bottom());
    QVERIFY2(qAbs(off.left()) <= 1 && qAbs(off.top()) <= 1 && qAbs(off.right()) <= 1 && qAbs(off.bottom()) <= 1,
             qPrintable(QStringLiteral("ink at (%1,%2 %3x%4), a label in the font has it at (%5,%6 %7x%8)")
                            .arg(drawn.x()).arg(drawn.y()).arg(drawn.width()).arg(drawn.height())
                            .arg(expected.x()).arg(expected.y()).arg(expected.width()).arg(expected.height())));
}

QTEST_MAIN(tst_Splash)
#include "tst_splash.moc"
