#pragma once

#include "platform/Clipboard.h"
#include "platform/CommonDialog.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"

#include <QList>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>

namespace plinder::test {

// Records every message and question instead of showing it. Questions take
// the scripted answers in turn; with none left the answer is Discard, so a
// test that does not care closes its documents as before.
class RecordingMessageBox : public MessageBoxService {
public:
    void show(const QString &prompt) override;
    SaveAnswer question(const QString &prompt) override;
    bool confirm(const QString &prompt) override;

    QStringList shown;
    std::function<void(const QString &)> onShow; // runs while the box would be open
    std::function<void(const QString &)> onQuestion; // runs while the question is open
    QStringList asked;                           // the questions, in order
    QList<SaveAnswer> answers;
    // Yes/No questions, in order; they take the scripted answers in turn,
    // and with none left the answer is the box's default, No.
    QStringList confirmations;
    QList<bool> confirmAnswers;
    std::function<void(const QString &)> onConfirm; // runs while the box would be open
};

// Opens nothing: records each link it is asked to open.
class RecordingUrlOpener : public UrlOpener {
public:
    bool OpenUrl(const QUrl &url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

// The system clipboard, until a test puts another one in its place.
class ClipboardSwitch : public ClipboardService {
public:
    void setText(const QString &text) override { current().setText(text); }
    QString text() const override { return current().text(); }
    void setMimeData(QMimeData *data) override { current().setMimeData(data); }
    const QMimeData &mimeData() const override { return current().mimeData(); }
    // Not owned; nullptr goes back to the system clipboard.
    void use(ClipboardService *clipboard) { m_other = clipboard; }

private:
    ClipboardService &current() const { return m_other ? *m_other : m_system; }

    mutable SystemClipboard m_system; // stateless; only forwards
    ClipboardService *m_other = nullptr;
};

// A clipboard of the test's own: holds whatever formats were put there.
class ScriptedClipboard : public ClipboardService {
public:
    ScriptedClipboard();
    ~ScriptedClipboard() override;
    void setText(const QString &text) override;
    QString text() const override;
    void setMimeData(QMimeData *data) override;
    const QMimeData &mimeData() const override { return *m_data; }

private:
    std::unique_ptr<QMimeData> m_data;
};

// Answers the common dialogs from a script: each question takes the next
// answer; an empty answer (or none left) is a cancel.
class ScriptedDialogs : public DialogBackend {
public:
    struct Asked {
        QString kind; // "open", "save", "printer" or "page setup"
        DialogRequest request;
    };

    QString getOpenFileName(const DialogRequest &request) override;
    QString getSaveFileName(const DialogRequest &request) override;
    bool choosePrinter(const DialogRequest &request, QPrinter &printer) override;
    bool setUpPage(const DialogRequest &request, QPrinter &printer) override;

    QStringList fileAnswers;   // paths for open/save, "" cancels
    QList<bool> printerAnswers; // true accepts, false cancels
    QString printToPdf;        // when set, an accepted print dialog prints to this PDF file
    // Runs on the printer of an accepted print dialog, as the user's own
    // choices in it would.
    std::function<void(QPrinter &)> onPrinterAccepted;
    QList<bool> pageSetupAnswers; // true accepts, false cancels
    // Runs on the printer of every page set-up dialog, before its answer.
    std::function<void(QPrinter &)> onPageSetup;
    QList<Asked> asked;

private:
    QString nextFile();
};

} // namespace plinder::test
