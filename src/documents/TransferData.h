#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;

namespace plinder {

// The largest HTML a paste imports; larger HTML is passed over for the
// clipboard's next format.
constexpr qsizetype MaxPastedHtml = qsizetype(16) * 1024 * 1024;
// The largest picture file a paste takes when the clipboard holds a picture
// alone.
constexpr qsizetype MaxPastedPicture = qsizetype(64) * 1024 * 1024;
// The most files one drop opens.
constexpr qsizetype MaxDroppedFiles = 32;

// What Copy and Cut put on the clipboard: the RTF as text, so that every
// program pastes the markup, and as "text/rtf" and "text/richtext" for the
// programs that take formatted text.
std::unique_ptr<QMimeData> ClipboardMimeData(const QByteArray &rtf);

// What a selection offers to a drag and to the X11 primary selection: its
// plain text as text, and its RTF as "text/rtf" and "text/richtext".
std::unique_ptr<QMimeData> SelectionMimeData(const QByteArray &rtf, const QString &plain);

// What a paste or a drop of `data` hands to SelRTF, from the first format
// that has something, in this order: RTF ("text/rtf", "text/richtext"),
// HTML (turned into RTF), text (RTF markup in it keeps its formatting), a
// PNG or JPEG picture (as RTF). Nothing when it holds none of them.
std::optional<QString> PastedText(const QMimeData &data);

// The local files a drop names, in its order, at most MaxDroppedFiles of
// them. Empty when it names none: its text, if any, is what is dropped.
QStringList DroppedFiles(const QMimeData &data);

// Makes a widget open the files dropped on it: `open` runs after the drop
// has ended, so the program that dragged them is not kept waiting. Any
// other drop goes on to the widget as before.
class FileDropTarget : public QObject {
public:
    FileDropTarget(QWidget *widget, std::function<void(const QStringList &)> open);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void(const QStringList &)> m_open;
};

} // namespace plinder
