#include "documents/frmDocument.h"

#include "documents/FormatButtons.h"
#include "documents/RichTextBox.h"
#include "platform/Guarded.h"
#include "platform/Twips.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace plinder {

namespace {
// "Document" in the user's language.
QString UntitledWord()
{
    return frmDocument::tr("Document");
}
} // namespace

QString UntitledCaption(qint32 number)
{
    return UntitledWord() + QLatin1Char(' ') + QString::number(number);
}

bool IsUntitledCaption(const QString &caption)
{
    return caption.startsWith(UntitledWord());
}

frmDocument::frmDocument(FormatButtons *buttons, QWidget *parent)
    : QWidget(parent), rtfText(new RichTextBox(this)), m_buttons(buttons)
{
    setObjectName(QStringLiteral("frmDocument"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Until the first layout, as laid out at design time.
    rtfText->Move(100, 100, 3000, 2000);
    connect(rtfText, &RichTextBox::SelChange, this, [this] { RunGuarded([this] { rtfText_SelChange(); }); });
    connect(rtfText, &RichTextBox::ModifiedChanged, this, &QWidget::setWindowModified);
    setCaption(QString());
    Form_Load();
}

void frmDocument::setCaption(const QString &caption)
{
    m_caption = caption;
    // "[*]" is where the mark goes; one already in a path is doubled so it
    // stays text.
    QString title = caption;
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(title + QLatin1String("[*]"));
}

void frmDocument::closeEvent(QCloseEvent *event)
{
    if (m_closeQuery && !m_closeQuery()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

double frmDocument::ScaleWidth() const
{
    return width() * TwipsPerPixelX(this);
}

double frmDocument::ScaleHeight() const
{
    return height() * TwipsPerPixelY(this);
}

QSize frmDocument::sizeHint() const
{
    if (const auto *sub = qobject_cast<const QMdiSubWindow *>(parentWidget())) {
        if (const QMdiArea *area = sub->mdiArea())
            return area->viewport()->size() * 2 / 3;
    }
    return TwipsRect(this, 0, 0, 4680, 3195).size();
}

void frmDocument::Form_Load()
{
    Form_Resize();
}

void frmDocument::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmDocument::Form_Resize()
{
    // Each step that fails is skipped: a window smaller than the margins
    // leaves the editor where it was.
    RunGuarded([this] {
        const float width = float(ScaleWidth()) - 200.0f;
        const float height = float(ScaleHeight()) - 200.0f;
        rtfText->Move(100, 100, width, height);
    });
    RunGuarded([this] { rtfText->setRightMargin(float(rtfText->Width()) - 400.0f); });
}

void frmDocument::rtfText_SelChange()
{
    if (m_buttons)
        m_buttons->showFormat(rtfText->SelFormatting());
}

} // namespace plinder
