#pragma once

#include "documents/DocumentFile.h"
#include "documents/ParagraphAligner.h"
#include "documents/SelectionFormat.h"

#include <QTextEdit>

#include <optional>

#include <utility>

class QPrinter;
class QTextCharFormat;

namespace plinder {

class MessageBoxService;
class QueuedTyping;
class UrlOpener;

// The clipboard commands the editor leaves to the Edit menu.
enum class EditCommand { Cut, Copy, Paste };

// rtfText: the document window's rich-text editor. It keeps input, links,
// the clipboard's data and the swap of a loaded document; reading the
// selection's format, files and printing are done beside it. Sizes are in
// twips. Failures are thrown as AppError.
class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget *parent = nullptr);

    // All four readings in one walk over the selection; what SelBold,
    // SelItalic, SelUnderline and SelAlignment each return.
    SelectionFormat SelFormatting() const;

    SelAttr SelBold() const;
    SelAttr SelItalic() const;
    SelAttr SelUnderline() const;
    // Mixed sets the attribute on the whole selection. With nothing selected
    // the write applies to the text typed next.
    void setSelBold(SelAttr value);
    void setSelItalic(SelAttr value);
    void setSelUnderline(SelAttr value);

    // Empty when the paragraphs differ (see SelectionFormat).
    std::optional<ParagraphAlignment> SelAlignment() const;
    // Left, right or centre; justified fails as an invalid value.
    void setSelAlignment(ParagraphAlignment alignment);

    QString SelRTF() const;
    void setSelRTF(const QString &text);
    // Pastes what `data` offers (see PastedText); false, changing nothing,
    // when it offers nothing the editor takes.
    bool PasteMimeData(const QMimeData &data);
    void setSelText(const QString &text);
    int SelLength() const;

    // Both leave the text unmodified once they succeed, and remember the
    // file as it then was.
    void LoadFile(const QString &path, const FileLimits &limits = {});
    void SaveFile(const QString &path, const FileLimits &limits = {});
    // What became of `path` since this editor last loaded or saved it;
    // None for a file it has not read or written.
    DiskChange ChangeOnDisk(const QString &path) const;
    // The file `path` as this editor last loaded or saved it; a stamp of no
    // file when it has not.
    DiskStamp StampOf(const QString &path) const;
    // Takes `document` (a kept copy of unsaved work) as its text, modified,
    // as if `path` had been loaded when the file was as `stamp` tells: Save
    // then asks before it writes over a file changed since. An empty path
    // leaves the editor without a file.
    void Restore(std::unique_ptr<QTextDocument> document, const QString &path, const DiskStamp &stamp);

    // Changed since made, loaded or last saved; undoing back to that state
    // makes it unmodified again.
    bool IsModified() const;
    // Prints on the printer behind `hDC` what its print range asks for: the
    // selection, the chosen pages or the whole document.
    void PrintTo(qint32 hDC);

    // Follows a link's target: a "#name" one moves the insertion point to
    // that bookmark; a web or mail one goes to `opener`, a file one only
    // once the user agreed (see OpenOutside); any other does nothing. True
    // when it went somewhere.
    bool FollowLink(const QString &href, UrlOpener &opener, MessageBoxService &messages);

    void Move(double left, double top, double width, double height);
    double Width() const;
    double RightMargin() const { return m_rightMargin; }
    void setRightMargin(double twips);

Q_SIGNALS:
    // After every change of the selection or the insertion point.
    void SelChange();
    // The context menu's Cut, Copy or Paste was chosen: the Edit menu's
    // commands run them, so the clipboard gets what they put there.
    void EditCommandRequested(plinder::EditCommand command);
    // The text became modified or unmodified, whichever document it is in.
    void ModifiedChanged(bool modified);
    // A link was Ctrl+clicked; its target, as the document holds it.
    void LinkActivated(const QString &href);
    // Local files were dropped on the editor, to be opened; raised once the
    // drop has ended.
    void FilesDropped(const QStringList &paths);

protected:
    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    // Drags and the mouse selection offer the plain text as text and the
    // RTF beside it; drops and the middle button paste as Paste does.
    QMimeData *createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    // Text dragged here from elsewhere is copied, never moved: the source
    // keeps it. A drag within the editor still moves its text.
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void writeAttribute(const QTextCharFormat &format);
    void adopt(std::unique_ptr<QTextDocument> loaded);
    void selectionMoved();
    void followDocument();
    // Characters added or changed past which the change is laid out as an
    // open is: what shows first, the rest in the background.
    static constexpr int LargeChange = 100'000;
    void layOutLargeChangeLater(int position, int removed, int added);
    // The pointing hand over a link while Ctrl is held; `at` in the viewport.
    void showLinkPointer(const QPoint &at, Qt::KeyboardModifiers modifiers);
    void copyUnlessOwn(QDropEvent *e) const;

    double m_rightMargin = 0;
    QString m_filePath;    // the file last loaded or saved
    DiskStamp m_fileStamp; // ... as it was then
    std::pair<int, int> m_lastSelection{-1, -1}; // anchor, position last reported
    int m_lastRevision = -1;
    ParagraphAligner m_aligner;
    bool m_relayoutPending = false;
    QueuedTyping *m_typing = nullptr; // child
};

} // namespace plinder
