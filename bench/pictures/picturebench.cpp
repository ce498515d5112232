// Pictures on open and paste: generates hostile picture files and reads or
// pastes them, printing the time taken and the decoded pixels kept. Run it
// under /usr/bin/time -v for the peak memory.
//
//   picturebench make-png FILE SIDE COUNT    COUNT copies of one SIDE x SIDE PNG
//   picturebench make-scans FILE SIDE BITS   a SIDE x SIDE JPEG of 1 + 63 * BITS scans
//   picturebench open FILE                   ReadRtf into a detached document
//   picturebench paste FILE TIMES            the file's RTF pasted TIMES into one document
#include "TestPictures.h"

#include "rtf/RtfClipboard.h"
#include "rtf/reader/RtfReader.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <cstdio>

namespace {

int fail(const char *message)
{
    std::fprintf(stderr, "picturebench: %s\n", message);
    return 2;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A picture that compresses well, as diagrams do: bands of colour.
QByteArray bandsPng(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        for (int y = 0; y < side; y += 64)
            painter.fillRect(0, y, side, 32, QColor::fromHsv((y / 64 * 37) % 360, 160, 220));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Pictures shown (their decoded bytes) and pictures not shown.
void report(const QTextDocument &document, double seconds)
{
    qint64 bytes = 0;
    int shown = 0, notShown = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (f.isImageFormat()) {
                const QImage image = document.resource(QTextDocument::ImageResource,
                                                       QUrl(f.toImageFormat().name())).value<QImage>();
                bytes += image.sizeInBytes();
                ++shown;
            } else if (f.objectType() != QTextFormat::NoObject) {
                ++notShown;
            }
        }
    }
    std::printf("%.2f s, %d pictures shown (%.1f MiB decoded), %d other objects\n", seconds, shown,
                double(bytes) / (1024 * 1024), notShown);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return fail("usage: make-png FILE SIDE COUNT | make-scans FILE SIDE BITS | open FILE | paste FILE TIMES");
    const QString command = args[1];
    const QString path = args[2];
    if (command == QLatin1String("make-png") && args.size() == 5) {
        const int side = args[3].toInt();
        const QByteArray group = plinder::test::PictGroup(
            "pngblip", bandsPng(side),
            "\\picwgoal" + QByteArray::number(side * 15) + "\\pichgoal" + QByteArray::number(side * 15));
        QByteArray rtf("{\\rtf1 ");
        for (int i = args[4].toInt(); i > 0; --i)
            rtf += group + "\\par\n";
        return writeFile(path, rtf + '}') ? 0 : fail("cannot write");
    }
    if (command == QLatin1String("make-scans") && args.size() == 5) {
        const int side = args[3].toInt();
        const QByteArray jpeg = plinder::test::ManyScanJpeg(side, side, args[4].toInt());
        return writeFile(path, "{\\rtf1 " + plinder::test::PictGroup("jpegblip", jpeg) + "}") ? 0 : fail("cannot write");
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail("cannot read");
    const QByteArray rtf = file.readAll();
    QTextDocument document;
    document.setUndoRedoEnabled(false);
    QElapsedTimer timer;
    timer.start();
    if (command == QLatin1String("open")) {
        if (!plinder::rtf::ReadRtf(rtf, document))
            return fail("not read");
    } else if (command == QLatin1String("paste") && args.size() == 4) {
        QTextCursor cursor(&document);
        const QString text = QString::fromLatin1(rtf);
        for (int i = args[3].toInt(); i > 0; --i)
            plinder::rtf::InsertRtf(cursor, text);
    } else {
        return fail("unknown command");
    }
    report(document, double(timer.nsecsElapsed()) / 1e9);
    return 0;
}
