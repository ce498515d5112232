/*
 * Test doubles for the message box, the common dialogs and the clipboard. Each call appends its
 * prompt or request to a public list, runs the test's hook if one is set, and takes the next
 * scripted answer from the front of its queue. Answers are consumed in the order the code asks for
 * them.
 */
#include "TestDoubles.h"

#include <QPrinter>

namespace plinder::test {

void RecordingMessageBox::show(const QString &prompt)
{
    shown << prompt;
    if (onShow)
        onShow(prompt);
}

SaveAnswer RecordingMessageBox::question(const QString &prompt)
{
    asked << prompt;
    if (onQuestion)
        onQuestion(prompt);
    // With the queue empty the answer is Discard.
    return answers.isEmpty() ? SaveAnswer::Discard : answers.takeFirst();
}

bool RecordingMessageBox::confirm(const QString &prompt)
{
    confirmations << prompt;
    if (onConfirm)
        onConfirm(prompt);
    // With no answers left confirm returns false.
    return !confirmAnswers.isEmpty() && confirmAnswers.takeFirst();
}

QString ScriptedDialogs::nextFile()
{
    // Open and save share one queue, so answers are used in the order the dialogs are asked,
    // whatever their kind.
    return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
}

QString ScriptedDialogs::getOpenFileName(const DialogRequest &request)
{
    asked << Asked{QStringLiteral("open"), request};
    return nextFile();
}

QString ScriptedDialogs::getSaveFileName(const DialogRequest &request)
{
    asked << Asked{QStringLiteral("save"), request};
    return nextFile();
}

bool ScriptedDialogs::choosePrinter(const DialogRequest &request, QPrinter &printer)
{
    asked << Asked{QStringLiteral("printer"), request};
    const bool accept = printerAnswers.isEmpty() ? false : printerAnswers.takeFirst();
    // The PDF output is set before onPrinterAccepted runs, so the hook sees it and can change it;
    // a cancelled dialog leaves the printer untouched.
    if (accept && !printToPdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printToPdf);
    }
    if (accept && onPrinterAccepted)
        onPrinterAccepted(printer);
    return accept;
}

bool ScriptedDialogs::setUpPage(const DialogRequest &request, QPrinter &printer)
{
    asked << Asked{QStringLiteral("page setup"), request};
    // The user's changes reach the printer even when the dialog is cancelled.
    if (onPageSetup)
        onPageSetup(printer);
    return pageSetupAnswers.isEmpty() ? false : pageSetupAnswers.takeFirst();
}

ScriptedClipboard::ScriptedClipboard() : m_data(std::make_unique<QMimeData>()) {}
ScriptedClipboard::~ScriptedClipboard() = default;

void ScriptedClipboard::setText(const QString &text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    // A fresh QMimeData replaces the old one, so formats set before are dropped.
    m_data = std::move(data);
}

QString ScriptedClipboard::text() const
{
    return m_data->text();
}

void ScriptedClipboard::setMimeData(QMimeData *data)
{
    // Takes ownership of `data`; null becomes an empty QMimeData, so mimeData() always has an
    // object to return.
    m_data.reset(data ? data : new QMimeData);
}

} // namespace plinder::test
