#include "documents/RichTextBox.h"

#include "documents/rtf/RtfDocument.h"
#include "shell/AppError.h"
#include "shell/DeviceContext.h"
#include "shell/Twips.h"

#include <QKeyEvent>
#include <QPrinter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <optional>

namespace plinder {
namespace {

bool isBold(const QTextCharFormat &f)
{
    return f.fontWeight() > QFont::Medium;
}
bool isItalic(const QTextCharFormat &f)
{
    return f.fontItalic();
}
bool isUnderlined(const QTextCharFormat &f)
{
    return f.fontUnderline() || f.underlineStyle() != QTextCharFormat::NoUnderline;
}

int alignmentCode(Qt::Alignment a)
{
    const Qt::Alignment h = a & Qt::AlignHorizontal_Mask;
    if (h & Qt::AlignJustify)
        return Alignment::Mixed;
    if (h & Qt::AlignHCenter)
        return Alignment::Center;
    if (h & (Qt::AlignRight | Qt::AlignTrailing))
        return Alignment::Right;
    return Alignment::Left; // unset reads as left
}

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
    // One move often raises both signals; raise SelChange once for it.
    connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::selectionMoved);
    connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::selectionMoved);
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

template <typename Pred>
SelAttr RichTextBox::readAttribute(Pred isSet) const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return isSet(cursor.charFormat()) || isSet(currentCharFormat()) ? SelAttr::Set : SelAttr::NotSet;

    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    std::optional<bool> first;
    // Walk the fragments the selection touches; stop at the first difference
    // so a large mixed selection answers at once.
    for (QTextBlock block = document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int fragmentEnd = fragment.position() + fragment.length();
            if (fragmentEnd <= start)
                continue;
            if (fragment.position() >= end)
                break;
            const bool value = isSet(fragment.charFormat());
            if (!first)
                first = value;
            else if (*first != value)
                return SelAttr::Mixed;
        }
    }
    // A selection of paragraph ends only has no characters to read.
    if (!first)
        first = isSet(cursor.charFormat());
    return *first ? SelAttr::Set : SelAttr::NotSet;
}

SelAttr RichTextBox::SelBold() const
{
    return readAttribute(isBold);
}
SelAttr RichTextBox::SelItalic() const
{
    return readAttribute(isItalic);
}
SelAttr RichTextBox::SelUnderline() const
{
    return readAttribute(isUnderlined);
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
    writeAttribute(f);
}

int RichTextBox::SelAlignment() const
{
    const QTextCursor cursor = textCursor();
    QTextBlock block = document()->findBlock(cursor.selectionStart());
    const QTextBlock last = document()->findBlock(cursor.selectionEnd());
    const int first = alignmentCode(block.blockFormat().alignment());
    if (first == Alignment::Mixed)
        return Alignment::Mixed;
    while (block.isValid() && block != last) {
        block = block.next();
        if (block.isValid() && alignmentCode(block.blockFormat().alignment()) != first)
            return Alignment::Mixed;
    }
    return first;
}

void RichTextBox::setSelAlignment(int alignment)
{
    switch (alignment) {
    case Alignment::Left: setAlignment(Qt::AlignLeft | Qt::AlignAbsolute); break;
    case Alignment::Right: setAlignment(Qt::AlignRight | Qt::AlignAbsolute); break;
    case Alignment::Center: setAlignment(Qt::AlignHCenter); break;
    default: throw AppError(ErrorNumber::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    }
}

QString RichTextBox::SelRTF() const
{
    return QString::fromLatin1(rtf::SelectionToRtf(textCursor()));
}

void RichTextBox::setSelRTF(const QString &text)
{
    QTextCursor cursor = textCursor();
    rtf::InsertRtf(cursor, text);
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

void RichTextBox::LoadFile(const QString &path)
{
    // Built detached and handed over whole: much faster than filling the
    // document on screen, and the load stays out of the undo history.
    std::unique_ptr<QTextDocument> loaded = rtf::LoadDocument(path);
    QTextDocument *old = document();
    loaded->setParent(this);
    loaded->setUndoRedoEnabled(true);
    setDocument(loaded.release());
    if (old && old->parent() == this)
        old->deleteLater();
    setRightMargin(m_rightMargin);
    m_lastSelection = {-1, -1};
    selectionMoved();
}

void RichTextBox::SaveFile(const QString &path)
{
    rtf::SaveDocument(*document(), path);
}

void RichTextBox::SelPrint(qint32 hDC)
{
    QPrinter *printer = DeviceContext::find(hDC);
    if (!printer)
        throw AppError(ErrorNumber::InvalidPropertyValue, QStringLiteral("No printer for this device context"));
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        document()->print(printer);
        return;
    }
    // Print a copy holding just the selection, with its formatting.
    QTextDocument selection;
    selection.setDefaultFont(document()->defaultFont());
    QTextCursor(&selection).insertFragment(cursor.selection());
    selection.print(printer);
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
    if (isClipboardKey(e)) {
        e->ignore();
        return;
    }
    QTextEdit::keyPressEvent(e);
}

} // namespace plinder
