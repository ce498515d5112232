#include "platform/CommonDialog.h"

#include "platform/AppError.h"
#include "platform/DeviceContext.h"

#include <QAbstractPrintDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace plinder {

QString QtDialogBackend::getOpenFileName(const DialogRequest &r)
{
    return QFileDialog::getOpenFileName(r.parent, r.title, QString(), r.nameFilters.join(QStringLiteral(";;")));
}

QString QtDialogBackend::getSaveFileName(const DialogRequest &r)
{
    // The dialog adds the suffix itself, so that it asks before replacing the
    // file that will really be written.
    QFileDialog dialog(r.parent, r.title, QString(), r.nameFilters.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(r.defaultSuffix);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

bool QtDialogBackend::choosePrinter(const DialogRequest &r, QPrinter &printer)
{
    QPrintDialog dialog(&printer, r.parent);
    dialog.setWindowTitle(r.title);
    QAbstractPrintDialog::PrintDialogOptions options = dialog.options();
    options.setFlag(QAbstractPrintDialog::PrintPageRange, !(r.flags & PrintFlags::NoPageNums));
    options.setFlag(QAbstractPrintDialog::PrintSelection, true);
    dialog.setOptions(options);
    return dialog.exec() == QDialog::Accepted;
}

bool QtDialogBackend::setUpPage(const DialogRequest &r, QPrinter &printer)
{
    QPageSetupDialog dialog(&printer, r.parent);
    dialog.setWindowTitle(r.title);
    return dialog.exec() == QDialog::Accepted;
}

QString WithDefaultSuffix(const QString &path, const QString &suffix)
{
    if (path.isEmpty() || suffix.isEmpty() || QFileInfo(path).fileName().contains(QLatin1Char('.')))
        return path;
    return path + QLatin1Char('.') + suffix;
}

QStringList QtNameFilters(const QString &filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString patterns = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')).trimmed();
        // Qt reads the patterns from the last parentheses; add them only when
        // the description does not already show exactly these.
        if (!description.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
            description += QStringLiteral(" (") + patterns + QLatin1Char(')');
        result << description;
    }
    return result;
}

CommonDialog::CommonDialog(DialogBackend &backend, QWidget *parent) : m_parent(parent), m_backend(backend) {}

CommonDialog::~CommonDialog()
{
    DeviceContext::release(hDC);
}

DialogRequest CommonDialog::request() const
{
    return DialogRequest{DialogTitle, QtNameFilters(Filter), DefaultExt, Flags, m_parent};
}

void CommonDialog::cancelled()
{
    if (CancelError)
        throw AppError(ErrorNumber::Cancel, QStringLiteral("Cancel was selected."));
}

void CommonDialog::ShowOpen()
{
    FileName = m_backend.getOpenFileName(request());
    if (FileName.isEmpty())
        cancelled();
}

void CommonDialog::ShowSave()
{
    // Also when the dialog did not add it itself.
    FileName = WithDefaultSuffix(m_backend.getSaveFileName(request()), DefaultExt);
    if (FileName.isEmpty())
        cancelled();
}

// The page Page Setup confirmed last; before that, the document's own page,
// or the printer's paper with 2 cm margins all round, as Page Setup then
// offers them.
void CommonDialog::startPage(QPrinter &printer) const
{
    if (m_pageLayout)
        printer.setPageLayout(*m_pageLayout);
    else if (DocumentPage)
        printer.setPageLayout(*DocumentPage);
    else
        printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
}

void CommonDialog::ShowPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    startPage(*printer);
    // The range the dialog offers first.
    printer->setPrintRange((Flags & PrintFlags::Selection) ? QPrinter::Selection : QPrinter::AllPages);
    if (!m_backend.choosePrinter(request(), *printer)) {
        cancelled();
        return;
    }
    DeviceContext::release(hDC);
    m_printer = std::move(printer);
    hDC = DeviceContext::attach(m_printer.get());
}

void CommonDialog::ShowPageSetup()
{
    QPrinter printer(QPrinter::HighResolution);
    startPage(printer);
    if (!m_backend.setUpPage(request(), printer)) {
        cancelled();
        return;
    }
    m_pageLayout = printer.pageLayout();
}

} // namespace plinder
