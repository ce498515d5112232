// A picture past the picture bounds shows in the editor as a box of the size
// it is drawn at, also in a document the editor loaded from a file.
#include "TestFiles.h"
#include "TestPictures.h"

#include "documents/RichTextBox.h"
#include "rtf/reader/RtfPicture.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

class tst_picturebox : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void drawnAtItsSize();
};

void tst_picturebox::drawnAtItsSize()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("box.cfg"));
    // A JPEG of too many scans, drawn at 300 x 150 points.
    const QByteArray group = plinder::test::PictGroup("jpegblip", plinder::test::ManyScanJpeg(64, 32, 2),
                                                      "\\picwgoal6000\\pichgoal3000");
    QVERIFY(plinder::test::writeFile(path, "{\\rtf1 a\\par " + group + "\\par b}"));

    plinder::RichTextBox box;
    box.LoadFile(path);
    QTextDocument &document = *box.document();
    QVERIFY(document.documentLayout()->handlerForObject(plinder::rtf::PictureNotShownType));
    const QTextBlock picture = document.findBlockByNumber(1);
    const QSizeF whole = document.size(); // lays all of it out
    const QRectF at = document.documentLayout()->blockBoundingRect(picture);
    QVERIFY2(at.height() >= 150 && at.width() >= 300, qPrintable(QStringLiteral("%1x%2").arg(at.width()).arg(at.height())));

    // The box is drawn: grey inside, where the picture would be.
    QImage drawn(whole.toSize(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    document.drawContents(&painter);
    painter.end();
    QVERIFY(drawn.pixelColor(QPoint(int(at.left() + 20), int(at.bottom() - 20))) != QColor(Qt::white));
}

QTEST_MAIN(tst_picturebox)
#include "tst_picturebox.moc"
