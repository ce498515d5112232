#include "platform/CommonDialog.h"

#include "platform/AppError.h"
#include "platform/DeviceContext.h"

#include <QAbstractPrintDialog>
#include <QFileDialog>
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
    return QFileDialog::getSaveFileName(r.parent, r.title, QString(), r.nameFilters.join(QStringLiteral(";;")));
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
    return DialogRequest{DialogTitle, QtNameFilters(Filter), Flags, m_parent};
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
    FileName = m_backend.getSaveFileName(request());
    if (FileName.isEmpty())
        cancelled();
}

void CommonDialog::ShowPrinter()
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (m_pageLayout)
        printer->setPageLayout(*m_pageLayout);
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
    if (m_pageLayout)
        printer.setPageLayout(*m_pageLayout);
    if (!m_backend.setUpPage(request(), printer)) {
        cancelled();
        return;
    }
    m_pageLayout = printer.pageLayout();
}

} // namespace plinder
