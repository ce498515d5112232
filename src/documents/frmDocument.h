#pragma once

#include <QWidget>

#include <functional>

namespace plinder {

class FormatButtons;
class RichTextBox;

// The window of one open document. Its caption is the only record of its
// file: "Document N" while untitled, the file's full path afterwards. The
// title adds the desktop's mark for unsaved changes; the caption never does.
class frmDocument : public QWidget {
    Q_OBJECT
public:
    // `buttons` (not owned, may be null) show the formatting at the insertion
    // point.
    explicit frmDocument(FormatButtons *buttons = nullptr, QWidget *parent = nullptr);

    QString Caption() const { return m_caption; }
    void setCaption(const QString &caption);

    // Asked before the window closes; false keeps it open. Unset, it closes.
    void setCloseQuery(std::function<bool()> query) { m_closeQuery = std::move(query); }

    // Client area in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;

    // Two thirds of the workspace the window sits in, so a cascaded or
    // restored document shows several lines; the design size elsewhere.
    QSize sizeHint() const override;

    RichTextBox *rtfText;

    // Keeps the editor filling the window; public so tests can run it.
    void Form_Resize();
    void rtfText_SelChange();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();

    FormatButtons *m_buttons;
    QString m_caption;
    std::function<bool()> m_closeQuery;
};

// "Document 1", "Document 2", ... (the word in the user's language)
QString UntitledCaption(qint32 number);

// A caption names a file unless it starts with that word: "Document" in
// English, its first 8 characters.
bool IsUntitledCaption(const QString &caption);

} // namespace plinder
