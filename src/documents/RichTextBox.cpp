#include "documents/RichTextBox.h"

#include "documents/DocumentFile.h"
#include "documents/KeptMarkers.h"
#include "documents/Links.h"
#include "documents/PagePrinter.h"
#include "documents/TransferData.h"
#include "documents/PicturePlaceholder.h"
#include "documents/QueuedTyping.h"
#include "platform/AppError.h"
#include "platform/DeviceContext.h"
#include "platform/Launcher.h"
#include "platform/Twips.h"
#include "rtf/CharAttributes.h"
#include "rtf/RtfClipboard.h"
#include "rtf/RtfError.h"

#include <QAbstractTextDocumentLayout>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QPointer>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QToolTip>


namespace plinder {
namespace {

bool isClipboardKey(const QKeyEvent *e)
{
    return e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Paste);
}

} // namespace

RichTextBox::RichTextBox(QWidget *parent) : QTextEdit(parent)
{
    setObjectName(QStringLiteral("rtfText"));
    setAcceptRichText(true);
    setTabChangesFocus(false);
    viewport()->setMouseTracking(true); // the pointer shows what a Ctrl+click would follow
    // One move often raises both signals; raise SelChange once for it.
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::selectionMoved);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::selectionMoved);
    ShowPicturePlaceholders(*document());
    ShowKeptMarkers(*document());
    followDocument();
    new FileDropTarget(viewport(), [this](const QStringList &paths) { Q_EMIT FilesDropped(paths); });
    m_typing = new QueuedTyping(*this, [this](QKeyEvent *e) { QTextEdit::keyPressEvent(e); });
}

void RichTextBox::followDocument()
{
    connect(document(), &QTextDocument::modificationChanged, this, &RichTextBox::ModifiedChanged);
    connect(document(), &QTextDocument::contentsChange, this, &RichTextBox::layOutLargeChangeLater);
}

void RichTextBox::layOutLargeChangeLater(int, int, int added)
{
    // Qt lays all of a changed range out again before the next paint: for
    // a change over much of a large document (Bold on all of it, its undo,
    // a long paste), seconds. This runs just before it does; on a null page
    // it lays nothing out. Given its page back, it lays out what shows first
    // and the rest in the background, as when the document was opened.
    QTextDocument *doc = document();
    if (added < LargeChange || m_relayoutPending || doc->pageSize().isNull())
        return;
    m_relayoutPending = true;
    const int shown = verticalScrollBar()->value();
    doc->setPageSize(QSizeF(0, 0));
    QMetaObject::invokeMethod(
        this,
        [this, shown, doc = QPointer<QTextDocument>(doc)] {
            m_relayoutPending = false;
            // The document may have been replaced meanwhile.
            if (!doc || doc != document())
                return;
            // The editor gives the page its width again (it may have been
            // resized meanwhile), unless it did so itself.
            if (doc->pageSize().isNull())
                setLineWrapColumnOrWidth(lineWrapColumnOrWidth());
            // The view stays where it was: laid out down to it first.
            doc->documentLayout()->hitTest(QPointF(0, shown + viewport()->height()), Qt::FuzzyHit);
            verticalScrollBar()->setValue(shown);
        },
        Qt::QueuedConnection);
}

bool RichTextBox::IsModified() const
{
    return document()->isModified();
}

void RichTextBox::selectionMoved()
{
    const QTextCursor cursor = textCursor();
    const std::pair<int, int> now{cursor.anchor(), cursor.position()};
    if (now == m_lastSelection && document()->revision() == m_lastRevision)
        return;
    m_lastSelection = now;
    m_lastRevision = document()->revision();
    Q_EMIT SelChange();
}

SelectionFormat RichTextBox::SelFormatting() const
{
    return ReadSelectionFormat(textCursor(), currentCharFormat());
}

SelAttr RichTextBox::SelBold() const
{
    return SelFormatting().bold;
}
SelAttr RichTextBox::SelItalic() const
{
    return SelFormatting().italic;
}
SelAttr RichTextBox::SelUnderline() const
{
    return SelFormatting().underline;
}

void RichTextBox::writeAttribute(const QTextCharFormat &format)
{
    // Applies to the selection, or without one to the text typed next.
    mergeCurrentCharFormat(format);
}

void RichTextBox::setSelBold(SelAttr value)
{
    QTextCharFormat f;
    f.setFontWeight(value == SelAttr::NotSet ? QFont::Normal : QFont::Bold);
    writeAttribute(f);
}

void RichTextBox::setSelItalic(SelAttr value)
{
    QTextCharFormat f;
    f.setFontItalic(value != SelAttr::NotSet);
    writeAttribute(f);
}

void RichTextBox::setSelUnderline(SelAttr value)
{
    QTextCharFormat f;
    f.setUnderlineStyle(value == SelAttr::NotSet ? QTextCharFormat::NoUnderline : QTextCharFormat::SingleUnderline);
    // The underline is the text's own now, also where it showed a tracked
    // insertion.
    f.setProperty(rtf::RevisionUnderline, false);
    writeAttribute(f);
}

std::optional<ParagraphAlignment> RichTextBox::SelAlignment() const
{
    return SelFormatting().alignment;
}

void RichTextBox::setSelAlignment(ParagraphAlignment alignment)
{
    // The editor sets the three alignments it reports, as the toolbar does.
    switch (alignment) {
    case ParagraphAlignment::Left:
    case ParagraphAlignment::Right:
    case ParagraphAlignment::Center: m_aligner.align(*this, alignment); return;
    case ParagraphAlignment::Justify: break;
    }
    throw AppError(ErrorNumber::InvalidPropertyValue, QStringLiteral("Invalid property value"));
}

QString RichTextBox::SelRTF() const
{
    return QString::fromLatin1(rtf::SelectionToRtf(textCursor()));
}

void RichTextBox::setSelRTF(const QString &text)
{
    QTextCursor cursor = textCursor();
    try {
        rtf::InsertRtf(cursor, text);
    } catch (const rtf::Error &e) {
        throw AppError(ErrorNumber::OutOfMemory, CodecFailureText(e.reason()));
    }
    setTextCursor(cursor);
}

void RichTextBox::setSelText(const QString &text)
{
    QTextCursor cursor = textCursor();
    if (text.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(text);
    setTextCursor(cursor);
}

int RichTextBox::SelLength() const
{
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void RichTextBox::LoadFile(const QString &path, const FileLimits &limits)
{
    // Built detached and handed over whole: much faster than filling the
    // document on screen, and the load stays out of the undo history.
    // Taken before the read: a change while reading counts as one after it.
    const DiskStamp stamp = plinder::StampOf(path);
    adopt(LoadDocument(path, limits));
    m_filePath = path;
    m_fileStamp = stamp;
}

void RichTextBox::Restore(std::unique_ptr<QTextDocument> document, const QString &path, const DiskStamp &stamp)
{
    adopt(std::move(document));
    m_filePath = path;
    m_fileStamp = stamp;
    this->document()->setModified(true);
}

DiskStamp RichTextBox::StampOf(const QString &path) const
{
    return path == m_filePath ? m_fileStamp : DiskStamp{};
}

void RichTextBox::adopt(std::unique_ptr<QTextDocument> loaded)
{
    QTextDocument *old = document();
    // Ask before the swap: QTextEdit deletes the document it made itself
    // inside setDocument, so `old` may be gone afterwards.
    const bool oldIsOurs = old && old->parent() == this;
    loaded->setParent(this);
    loaded->setUndoRedoEnabled(true);
    loaded->setModified(false);
    // Nothing is laid out before the editor gives the document its width:
    // on a null page, making the layout and the marks' handlers lay nothing
    // out, where they would each lay out all of it (a large table took
    // seconds each). The editor sets the page as it takes the document.
    loaded->setPageSize(QSizeF(0, 0));
    ShowPicturePlaceholders(*loaded);
    ShowKeptMarkers(*loaded);
    const bool wasModified = old && old->isModified();
    if (old)
        disconnect(old, &QTextDocument::modificationChanged, this, &RichTextBox::ModifiedChanged);
    setDocument(loaded.release());
    // The editor's cursor keeps a typing format of its own across the swap;
    // a new one types in the format of the text where it stands.
    setTextCursor(QTextCursor(document()));
    if (oldIsOurs)
        old->deleteLater();
    followDocument();
    if (wasModified)
        Q_EMIT ModifiedChanged(false);
    m_lastSelection = {-1, -1};
    selectionMoved();
}

void RichTextBox::SaveFile(const QString &path, const FileLimits &limits)
{
    SaveDocument(*document(), path, limits);
    document()->setModified(false);
    m_filePath = path;
    m_fileStamp = plinder::StampOf(path);
}

DiskChange RichTextBox::ChangeOnDisk(const QString &path) const
{
    return path == m_filePath ? ChangeSince(m_fileStamp, path) : DiskChange::None;
}

void RichTextBox::PrintTo(qint32 hDC)
{
    QPrinter *printer = DeviceContext::find(hDC);
    if (!printer)
        throw AppError(ErrorNumber::InvalidPropertyValue, QStringLiteral("No printer for this device context"));
    PrintRange(textCursor(), *printer);
}

void RichTextBox::Move(double left, double top, double width, double height)
{
    if (width < 0 || height < 0)
        throw AppError(ErrorNumber::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    const double tx = TwipsPerPixelX(this);
    const double ty = TwipsPerPixelY(this);
    setGeometry(qRound(left / tx), qRound(top / ty), qRound(width / tx), qRound(height / ty));
}

double RichTextBox::Width() const
{
    return width() * TwipsPerPixelX(this);
}

void RichTextBox::setRightMargin(double twips)
{
    m_rightMargin = twips;
    const int pixels = qRound(twips / TwipsPerPixelX(this));
    if (pixels <= 0) {
        // No room for a line width of its own: wrap at the editor's edge.
        setLineWrapMode(QTextEdit::WidgetWidth);
    } else {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(pixels);
    }
}

bool RichTextBox::event(QEvent *e)
{
    // Cut, copy and paste belong to the Edit menu, whose shortcuts must win
    // over the editor's own clipboard handling.
    if (e->type() == QEvent::ShortcutOverride && isClipboardKey(static_cast<QKeyEvent *>(e))) {
        e->ignore();
        return true;
    }
    return QTextEdit::event(e);
}

void RichTextBox::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Control)
        showLinkPointer(viewport()->mapFromGlobal(QCursor::pos()), e->modifiers() | Qt::ControlModifier);
    if (isClipboardKey(e)) {
        e->ignore();
        return;
    }
    if (m_typing->hold(e))
        return;
    QTextEdit::keyPressEvent(e);
}

void RichTextBox::keyReleaseEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Control)
        showLinkPointer(viewport()->mapFromGlobal(QCursor::pos()), e->modifiers() & ~Qt::ControlModifier);
    QTextEdit::keyReleaseEvent(e);
}

void RichTextBox::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton && (e->modifiers() & Qt::ControlModifier)) {
        const QString href = anchorAt(e->position().toPoint());
        if (!href.isEmpty()) {
            Q_EMIT LinkActivated(href);
            e->accept();
            return;
        }
    }
    QTextEdit::mousePressEvent(e);
}

void RichTextBox::mouseMoveEvent(QMouseEvent *e)
{
    QTextEdit::mouseMoveEvent(e);
    showLinkPointer(e->position().toPoint(), e->modifiers());
}

void RichTextBox::showLinkPointer(const QPoint &at, Qt::KeyboardModifiers modifiers)
{
    // A link that a click would refuse promises nothing.
    const bool link = (modifiers & Qt::ControlModifier) && ResolveLink(anchorAt(at)).kind != LinkTarget::Kind::Refused;
    viewport()->setCursor(link ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

bool RichTextBox::viewportEvent(QEvent *e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(e);
        const LinkTarget target = ResolveLink(anchorAt(help->pos()));
        if (target.kind != LinkTarget::Kind::Refused) {
            // Where the link really leads, however its text reads; a target
            // is never markup.
            const QString text = tr("%1 (Ctrl+click to follow)").arg(target.shown);
            QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal), viewport());
            return true;
        }
        // A note or comment: what it says. The point may be on either half of its mark.
        const QPointF at = help->pos() + QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
        const int position = document()->documentLayout()->hitTest(at, Qt::ExactHit);
        for (const int p : {position, position - 1}) {
            const QString tip = KeptMarkerTip(*document(), p);
            if (!tip.isEmpty()) {
                QToolTip::showText(help->globalPos(), Qt::convertFromPlainText(tip, Qt::WhiteSpaceNormal), viewport());
                return true;
            }
        }
    }
    return QTextEdit::viewportEvent(e);
}

bool RichTextBox::FollowLink(const QString &href, UrlOpener &opener, MessageBoxService &messages)
{
    const LinkTarget target = ResolveLink(href);
    switch (target.kind) {
    case LinkTarget::Kind::External:
    case LinkTarget::Kind::AskFirst:
    case LinkTarget::Kind::Blocked: return OpenOutside(target, opener, messages);
    case LinkTarget::Kind::Bookmark: {
        const int position = FindBookmark(*document(), target.bookmark);
        if (position < 0)
            return false;
        QTextCursor cursor = textCursor();
        cursor.setPosition(position);
        setTextCursor(cursor);
        ensureCursorVisible();
        return true;
    }
    case LinkTarget::Kind::Refused: break;
    }
    return false;
}

void RichTextBox::contextMenuEvent(QContextMenuEvent *e)
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu(e->pos()));
    // Cut, Copy and Paste here are the Edit menu's commands; Undo, Redo,
    // Delete and Select All stay the editor's own.
    const struct {
        const char *name;
        EditCommand command;
    } commands[] = {{"edit-cut", EditCommand::Cut}, {"edit-copy", EditCommand::Copy}, {"edit-paste", EditCommand::Paste}};
    for (const auto &c : commands) {
        QAction *action = menu->findChild<QAction *>(QLatin1String(c.name));
        if (!action)
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, [this, command = c.command] { Q_EMIT EditCommandRequested(command); });
    }
    menu->exec(e->globalPos());
}

bool RichTextBox::PasteMimeData(const QMimeData &data)
{
    const std::optional<QString> text = PastedText(data);
    if (!text)
        return false;
    setSelRTF(*text);
    return true;
}

QMimeData *RichTextBox::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    QString plain = cursor.selectedText();
    plain.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    plain.remove(QChar::ObjectReplacementCharacter);
    return SelectionMimeData(rtf::SelectionToRtf(cursor), plain).release();
}

bool RichTextBox::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText() || source->hasHtml() || source->hasImage() ||
           source->hasFormat(QStringLiteral("text/rtf")) || source->hasFormat(QStringLiteral("text/richtext")) ||
           source->hasFormat(QStringLiteral("image/png")) || source->hasFormat(QStringLiteral("image/jpeg"));
}

void RichTextBox::insertFromMimeData(const QMimeData *source)
{
    PasteMimeData(*source);
}

void RichTextBox::copyUnlessOwn(QDropEvent *e) const
{
    if (!e->isAccepted() || e->source() == this || e->source() == viewport())
        return;
    if (e->possibleActions() & Qt::CopyAction)
        e->setDropAction(Qt::CopyAction);
    else
        e->ignore();
}

void RichTextBox::dragEnterEvent(QDragEnterEvent *e)
{
    QTextEdit::dragEnterEvent(e);
    copyUnlessOwn(e);
}

void RichTextBox::dragMoveEvent(QDragMoveEvent *e)
{
    QTextEdit::dragMoveEvent(e);
    copyUnlessOwn(e);
}

void RichTextBox::dropEvent(QDropEvent *e)
{
    // A source that offers only a move gives nothing here.
    if (e->source() != this && e->source() != viewport() && !(e->possibleActions() & Qt::CopyAction)) {
        e->ignore();
        return;
    }
    QTextEdit::dropEvent(e);
    copyUnlessOwn(e);
}

} // namespace plinder
