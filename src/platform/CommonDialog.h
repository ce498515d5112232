#pragma once

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QPrinter;
class QWidget;

namespace plinder {

// Print dialog option bits, with the values the dialog's callers store.
namespace PrintFlags {
constexpr qint32 Selection = 0x1;
constexpr qint32 NoPageNums = 0x8;
constexpr qint32 ReturnDC = 0x100;
} // namespace PrintFlags

// What one modal question asks; handed to the dialog backend.
struct DialogRequest {
    QString title;
    QStringList nameFilters; // in Qt's "Description (*.ext)" form
    QString defaultSuffix;   // a save dialog adds it to a name without one ("cfg")
    qint32 flags = 0;
    QWidget *parent = nullptr;
};

// The modal dialogs behind CommonDialog. The real one shows Qt's dialogs;
// tests install a scripted one.
class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    // The chosen path, or an empty string when the user cancelled.
    virtual QString getOpenFileName(const DialogRequest &request) = 0;
    virtual QString getSaveFileName(const DialogRequest &request) = 0;
    // Configures `printer` with the user's choice; false when cancelled.
    virtual bool choosePrinter(const DialogRequest &request, QPrinter &printer) = 0;
    // Sets `printer`'s paper, orientation and margins; false when cancelled.
    virtual bool setUpPage(const DialogRequest &request, QPrinter &printer) = 0;
};

// Qt's own dialogs.
class QtDialogBackend final : public DialogBackend {
public:
    QString getOpenFileName(const DialogRequest &request) override;
    QString getSaveFileName(const DialogRequest &request) override;
    bool choosePrinter(const DialogRequest &request, QPrinter &printer) override;
    bool setUpPage(const DialogRequest &request, QPrinter &printer) override;
};

// `path` with ".suffix" added when its file name has no extension (no dot);
// unchanged when `suffix` is empty.
QString WithDefaultSuffix(const QString &path, const QString &suffix);

// "Configuration (*.cfg)|*.cfg" -> {"Configuration (*.cfg)"}.
QStringList QtNameFilters(const QString &filter);

// One shared dialog object whose properties keep their values between uses:
// each caller sets only what it needs.
class CommonDialog {
public:
    CommonDialog(DialogBackend &backend, QWidget *parent = nullptr);
    ~CommonDialog();
    CommonDialog(const CommonDialog &) = delete;
    CommonDialog &operator=(const CommonDialog &) = delete;

    QString DialogTitle;
    bool CancelError = false;
    QString Filter;
    QString DefaultExt; // without the dot; ShowSave adds it to a name without an extension
    qint32 Flags = 0;
    QString FileName;
    qint32 hDC = 0; // device context of the printer the last ShowPrinter chose
    // The page of the document at hand: ShowPrinter and ShowPageSetup start
    // from it until a page set-up is confirmed.
    std::optional<QPageLayout> DocumentPage;

    // Each returns when the dialog has closed. A cancel with CancelError set
    // throws AppError(ErrorNumber::Cancel); without it, FileName is emptied.
    void ShowOpen();
    void ShowSave();
    void ShowPrinter();
    // The page set-up dialog; the page it confirms is the one every later
    // ShowPrinter starts from.
    void ShowPageSetup();

private:
    DialogRequest request() const;
    void startPage(QPrinter &printer) const;
    void cancelled();

    QWidget *m_parent;
    DialogBackend &m_backend;
    std::unique_ptr<QPrinter> m_printer;
    std::optional<QPageLayout> m_pageLayout; // set by a confirmed page set-up
};

} // namespace plinder
