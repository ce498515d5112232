#pragma once

#include "platform/CommonDialog.h"
#include "platform/MessageBox.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace plinder::test {

// Records every message instead of showing it; installed for its lifetime.
class RecordingMessageBox : public MessageBoxService {
public:
    RecordingMessageBox();
    ~RecordingMessageBox() override;
    void show(const QString &prompt) override;

    QStringList shown;
    std::function<void(const QString &)> onShow; // runs while the box would be open

private:
    MessageBoxService *m_previous;
};

// Answers the common dialogs from a script: each question takes the next
// answer; an empty answer (or none left) is a cancel.
class ScriptedDialogs : public DialogBackend {
public:
    struct Asked {
        QString kind; // "open", "save" or "printer"
        DialogRequest request;
    };

    QString getOpenFileName(const DialogRequest &request) override;
    QString getSaveFileName(const DialogRequest &request) override;
    bool choosePrinter(const DialogRequest &request, QPrinter &printer) override;

    QStringList fileAnswers;   // paths for open/save, "" cancels
    QList<bool> printerAnswers; // true accepts, false cancels
    QString printToPdf;        // when set, an accepted print dialog prints to this PDF file
    QList<Asked> asked;

private:
    QString nextFile();
};

} // namespace plinder::test
