#pragma once

#include "documents/DocumentSearch.h"

#include <QDockWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace plinder {

class RichTextBox;
class Workspace;

// The find bar at the foot of the main window: finds and replaces in the
// active document without a dialog in the way. One bar serves every
// document, so the text and options stay for the session. Failures show in
// the bar itself (the field tinted, a note beside it), never in a box; Esc
// hides it and gives the document back its focus.
class FindBar : public QDockWidget {
    Q_OBJECT
public:
    explicit FindBar(Workspace &workspace, QWidget *parent = nullptr);

    // Shows the bar without or with the replace row, the find field focused
    // and filled from a selection within one line.
    void showFind();
    void showReplace();
    // Find Next and Find Previous: show the bar (as it was) and move to the
    // next or previous match, wrapping round at the ends.
    void findNext();
    void findPrevious();
    // Replaces the selection when it is a match, then finds the next one.
    void replaceNext();
    void replaceAll();

    SearchOptions options() const;
    QString message() const;
    bool failed() const { return m_failed; }

    QLineEdit *txtFind, *txtReplace;
    QCheckBox *chkMatchCase, *chkWholeWords, *chkRegularExpression;
    QPushButton *cmdPrevious, *cmdNext, *cmdReplace, *cmdReplaceAll;
    QToolButton *cmdClose;
    QLabel *lblMessage;

private:
    void txtFind_TextEdited();
    void txtFind_ReturnPressed();
    void cmdClose_Click();

    RichTextBox *editor() const;
    // Finds forwards from `from`, or backwards from the selection's start.
    void find(bool forward, bool fromSelectionStart);
    void step(bool forward);
    void setReplaceShown(bool shown);
    void present(bool focusField);
    void showMessage(const QString &text, bool failure);

    Workspace &m_workspace;
    QList<QWidget *> m_replaceRow;
    bool m_failed = false;
};

} // namespace plinder
