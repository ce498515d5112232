#include "documents/TransferData.h"

#include "rtf/reader/RtfReader.h"
#include "rtf/writer/RtfWriter.h"

#include <QBuffer>
#include <QDropEvent>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>
#include <QWidget>

namespace plinder {
namespace {

const QString RtfFormats[] = {QStringLiteral("text/rtf"), QStringLiteral("text/richtext")};

void offerRtf(QMimeData &data, const QByteArray &rtf)
{
    for (const QString &format : RtfFormats)
        data.setData(format, rtf);
}

// Pasted HTML draws on nothing outside itself: no file, however named,
// is read for its pictures or style sheets.
class SealedDocument : public QTextDocument {
protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

std::optional<QString> rtfOf(const QMimeData &data)
{
    for (const QString &format : RtfFormats) {
        if (!data.hasFormat(format))
            continue;
        const QByteArray rtf = data.data(format);
        if (rtf::LooksLikeRtf(rtf))
            return QString::fromLatin1(rtf);
    }
    return std::nullopt;
}

std::optional<QString> htmlOf(const QMimeData &data)
{
    if (!data.hasHtml())
        return std::nullopt;
    const QString html = data.html();
    if (html.trimmed().isEmpty() || html.size() > MaxPastedHtml)
        return std::nullopt;
    SealedDocument document;
    document.setHtml(html);
    // Pictures of HTML are links to files, which are not read: HTML of
    // pictures alone gives way to the picture the clipboard may hold too.
    if (document.toPlainText().remove(QChar::ObjectReplacementCharacter).trimmed().isEmpty())
        return std::nullopt;
    // The paragraph mark after the last paragraph is the document's end,
    // no part of what was copied.
    return QString::fromLatin1(rtf::WriteRtfRange(document, 0, document.characterCount() - 1));
}

// A picture's file as an RTF picture group: PNG and JPEG as they are, any
// other picture the clipboard can give turned into PNG.
std::optional<QString> pictureOf(const QMimeData &data)
{
    QByteArray file, kind;
    if (data.hasFormat(QStringLiteral("image/png"))) {
        file = data.data(QStringLiteral("image/png"));
        kind = "png";
    } else if (data.hasFormat(QStringLiteral("image/jpeg"))) {
        file = data.data(QStringLiteral("image/jpeg"));
        kind = "jpeg";
    } else if (data.hasImage()) {
        const QImage image = qvariant_cast<QImage>(data.imageData());
        QBuffer buffer(&file);
        if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            return std::nullopt;
        kind = "png";
    }
    if (file.isEmpty() || file.size() > MaxPastedPicture)
        return std::nullopt;
    QBuffer buffer(&file);
    QImageReader reader(&buffer, kind);
    const QSize size = reader.size();
    if (!reader.canRead() || size.isEmpty())
        return std::nullopt;
    QByteArray rtf = "{\\rtf1{\\pict\\" + kind + "blip\\picw" + QByteArray::number(size.width()) + "\\pich" +
                     QByteArray::number(size.height()) + ' ';
    rtf += file.toHex();
    rtf += "}}";
    return QString::fromLatin1(rtf);
}

} // namespace

std::unique_ptr<QMimeData> ClipboardMimeData(const QByteArray &rtf)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(QString::fromLatin1(rtf));
    offerRtf(*data, rtf);
    return data;
}

std::unique_ptr<QMimeData> SelectionMimeData(const QByteArray &rtf, const QString &plain)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(plain);
    offerRtf(*data, rtf);
    return data;
}

std::optional<QString> PastedText(const QMimeData &data)
{
    if (std::optional<QString> rtf = rtfOf(data))
        return rtf;
    if (std::optional<QString> html = htmlOf(data))
        return html;
    if (data.hasText()) {
        QString text = data.text();
        if (!text.isEmpty())
            return text;
    }
    return pictureOf(data);
}

QStringList DroppedFiles(const QMimeData &data)
{
    QStringList files;
    if (!data.hasUrls())
        return files;
    for (const QUrl &url : data.urls()) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files << url.toLocalFile();
        if (files.size() == MaxDroppedFiles)
            break;
    }
    return files;
}

FileDropTarget::FileDropTarget(QWidget *widget, std::function<void(const QStringList &)> open)
    : QObject(widget), m_open(std::move(open))
{
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool FileDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    auto *drop = static_cast<QDropEvent *>(event);
    const QStringList files = DroppedFiles(*drop->mimeData());
    if (files.isEmpty())
        return false;
    // Opening a file copies it; the source keeps it whatever it proposed.
    if (!(drop->possibleActions() & Qt::CopyAction)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (type == QEvent::Drop)
        QMetaObject::invokeMethod(this, [open = m_open, files] { open(files); }, Qt::QueuedConnection);
    return true;
}

} // namespace plinder
