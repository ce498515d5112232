// Pictures within their bounds: decoded at the size they are drawn, past a
// bound shown as a box and saved as read, on open and on paste alike.
#include "TestPictures.h"

#include "rtf/RtfClipboard.h"
#include "rtf/RtfKept.h"
#include "rtf/reader/RtfPicture.h"
#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using plinder::test::describePictures;
using plinder::test::ManyScanJpeg;
using plinder::test::PictGroup;
using plinder::test::PngOf;

namespace {

// A drawn size of w x h points.
QByteArray goal(int w, int h)
{
    return "\\picwgoal" + QByteArray::number(w * 20) + "\\pichgoal" + QByteArray::number(h * 20);
}

QByteArray progressiveJpeg()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return jpeg;
}

QString repeated(const QString &item, int times)
{
    QStringList items;
    for (int i = 0; i < times; ++i)
        items.append(item);
    return items.join(u"; ");
}

} // namespace

class tst_RtfPictures : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openWithinBounds_data();
    void openWithinBounds();
    void pictureNotShownIsSavedAsRead();
    void pastesShareTheDocumentBound();
    void heldBytesFollowThePictures();
    void jpegScansCountedByStructure_data();
    void jpegScansCountedByStructure();
};

void tst_RtfPictures::openWithinBounds_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected");
    const QByteArray large = PngOf(2000, 1000, QImage::Format_RGB32);
    QTest::newRow("large PNG decoded at the size drawn")
        << PictGroup("pngblip", large, goal(150, 75)) << "150x75 px, 150x75 pt";
    QTest::newRow("drawn larger than it is: its own pixels")
        << PictGroup("pngblip", PngOf(20, 10, QImage::Format_RGB32), goal(200, 100)) << "20x10 px, 200x100 pt";
    QTest::newRow("scaled in one direction")
        << PictGroup("pngblip", large, goal(150, 75) + "\\picscaley200") << "150x150 px, 150x150 pt";

    const int side = 4097; // one more than the bound on each side
    QTest::newRow("more pixels than the bound: not decoded")
        << PictGroup("pngblip", PngOf(side, side, QImage::Format_Mono), goal(100, 100))
        << "not shown 4097x4097, 100x100 pt";
    QTest::newRow("at the pixel bound: decoded")
        << PictGroup("pngblip", PngOf(4096, 4096, QImage::Format_Mono), goal(10, 10)) << "10x10 px, 10x10 pt";

    QTest::newRow("JPEG of 127 scans: not decoded")
        << PictGroup("jpegblip", ManyScanJpeg(16, 16, 2)) << "not shown 16x16, 12x12 pt";
    QTest::newRow("JPEG of 64 scans: decoded")
        << PictGroup("jpegblip", ManyScanJpeg(16, 16, 1)) << "12x12 px, 12x12 pt";
    QTest::newRow("progressive JPEG as Qt writes it")
        << PictGroup("jpegblip", progressiveJpeg()) << "48x36 px, 48x36 pt";

    // 2000 x 2000 pixels drawn at 2000 points: 15.3 MiB decoded each, so
    // four fit in a document and the fifth does not.
    const QByteArray square = PictGroup("pngblip", PngOf(2000, 2000, QImage::Format_RGB32), goal(2000, 2000));
    QTest::newRow("decoded bytes of a document")
        << square.repeated(5)
        << repeated(QStringLiteral("2000x2000 px, 2000x2000 pt"), 4) + "; not shown 2000x2000, 2000x2000 pt";
    // Four pictures at the pixel bound take all that one read decodes.
    const QByteArray big = PictGroup("pngblip", PngOf(4096, 4096, QImage::Format_Mono), goal(8, 8));
    QTest::newRow("pixels decoded by one read")
        << big.repeated(5) << repeated(QStringLiteral("8x8 px, 8x8 pt"), 4) + "; not shown 4096x4096, 8x8 pt";
}

void tst_RtfPictures::openWithinBounds()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf("{\\rtf1 " + body + "}", document));
    QCOMPARE(describePictures(document), expected);
}

// What is saved of a picture not shown is the group it was read from, and
// it opens as that picture again.
void tst_RtfPictures::pictureNotShownIsSavedAsRead()
{
    const QByteArray group = PictGroup("jpegblip", ManyScanJpeg(40, 24, 3), goal(30, 18) + "\\picscalex50");
    QTextDocument document;
    QVERIFY(plinder::rtf::ReadRtf("{\\rtf1 a" + group + "b}", document));
    QCOMPARE(describePictures(document), QStringLiteral("not shown 40x24, 15x18 pt"));

    const QByteArray saved = plinder::rtf::WriteRtf(document);
    QVERIFY2(saved.contains(group), saved.constData());
    QTextDocument reopened;
    QVERIFY(plinder::rtf::ReadRtf(saved, reopened));
    QCOMPARE(describePictures(reopened), QStringLiteral("not shown 40x24, 15x18 pt"));
    QCOMPARE(plinder::rtf::WriteRtf(reopened), saved);

    // Copied and pasted, it is still the same group.
    QTextCursor all(&document);
    all.select(QTextCursor::Document);
    QTextDocument target;
    QTextCursor at(&target);
    plinder::rtf::InsertRtf(at, QString::fromLatin1(plinder::rtf::SelectionToRtf(all)));
    QVERIFY(plinder::rtf::WriteRtf(target).contains(group));
}

// Three pastes of two large pictures: the document keeps four decoded, as
// an open would, and the rest shows as boxes.
void tst_RtfPictures::pastesShareTheDocumentBound()
{
    const QByteArray square = PictGroup("pngblip", PngOf(2000, 2000, QImage::Format_RGB32), goal(2000, 2000));
    const QString pasted = QString::fromLatin1("{\\rtf1 " + square + square + "}");
    QTextDocument document;
    QTextCursor cursor(&document);
    for (int i = 0; i < 3; ++i)
        plinder::rtf::InsertRtf(cursor, pasted);
    QCOMPARE(describePictures(document),
             repeated(QStringLiteral("2000x2000 px, 2000x2000 pt"), 4) + "; "
                 + repeated(QStringLiteral("not shown 2000x2000, 2000x2000 pt"), 2));
    QVERIFY(plinder::rtf::PictureBytesIn(document) <= plinder::rtf::MaxDocumentPictureBytes);
}

// The process's count of decoded bytes: a picture pasted elsewhere shares
// its pixels, and the count falls back when the last document holding it goes.
void tst_RtfPictures::heldBytesFollowThePictures()
{
    const qint64 before = plinder::rtf::PictureBytesInUse();
    const QByteArray rtf = "{\\rtf1 " + PictGroup("pngblip", PngOf(300, 200, QImage::Format_RGB32), goal(300, 200)) + "}";
    auto first = std::make_unique<QTextDocument>();
    QVERIFY(plinder::rtf::ReadRtf(rtf, *first));
    const qint64 picture = 300 * 200 * 4;
    QCOMPARE(plinder::rtf::PictureBytesInUse() - before, picture);
    QCOMPARE(plinder::rtf::PictureBytesIn(*first), picture);

    auto second = std::make_unique<QTextDocument>();
    QTextCursor cursor(second.get());
    QTextCursor all(first.get());
    all.select(QTextCursor::Document);
    plinder::rtf::InsertRtf(cursor, QString::fromLatin1(plinder::rtf::SelectionToRtf(all)));
    QCOMPARE(plinder::rtf::PictureBytesIn(*second), picture);
    // The paste read its own copy and handed it over: one picture each.
    QCOMPARE(plinder::rtf::PictureBytesInUse() - before, 2 * picture);

    first.reset();
    QCOMPARE(plinder::rtf::PictureBytesInUse() - before, picture);
    second.reset();
    QCOMPARE(plinder::rtf::PictureBytesInUse(), before);
}

void tst_RtfPictures::jpegScansCountedByStructure_data()
{
    QTest::addColumn<QByteArray>("jpeg");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("expected");
    QTest::newRow("one scan a coefficient") << ManyScanJpeg(8, 8, 1) << 100 << 64;
    QTest::newRow("counting stops past the limit") << ManyScanJpeg(5790, 5790, 14) << 64 << 65;
    QTest::newRow("coded bytes of 0xFF in a scan") << ManyScanJpeg(2000, 2000, 1) << 100 << 64;
    QTest::newRow("not a JPEG") << PngOf(2, 2, QImage::Format_RGB32) << 64 << -1;
    QTest::newRow("cut short in a header") << ManyScanJpeg(8, 8, 1).left(21) << 64 << -1;
}

void tst_RtfPictures::jpegScansCountedByStructure()
{
    QFETCH(QByteArray, jpeg);
    QFETCH(int, limit);
    QFETCH(int, expected);
    QCOMPARE(plinder::rtf::JpegScanCount(jpeg, limit), expected);
}

QTEST_MAIN(tst_RtfPictures)
#include "tst_RtfPictures.moc"
