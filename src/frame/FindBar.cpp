/*
 * Builds a bottom dock bar of fields, option boxes and buttons, and runs find and replace in
 * whichever document the workspace reports as active at each action. Every signal reaches its
 * handler through RunGuarded. Each search builds a fresh DocumentSearch from the field's text and
 * the three options, checks that it is valid, runs from the editor's current selection and selects
 * the match it finds. Notes and failures pass through showMessage, which sets the note, its
 * tooltip, the field's tint and the flag that failed() reports.
 */
#include "frame/FindBar.h"

#include "documents/RichTextBox.h"
#include "documents/Workspace.h"
#include "documents/frmDocument.h"
#include "platform/Guarded.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>

namespace plinder {
namespace {

// A selection longer than this is no find text.
constexpr int kLongestPrefill = 1000;

} // namespace

// The widgets are made without a parent; the grid's content widget takes them over once they are
// added to its layout.
FindBar::FindBar(Workspace &workspace, QWidget *parent)
    : QDockWidget(parent),
      txtFind(new QLineEdit),
      txtReplace(new QLineEdit),
      chkMatchCase(new QCheckBox(tr("Match &case"))),
      chkWholeWords(new QCheckBox(tr("Wh&ole words"))),
      chkRegularExpression(new QCheckBox(tr("Re&gular expression"))),
      cmdPrevious(new QPushButton(tr("P&revious"))),
      cmdNext(new QPushButton(tr("&Next"))),
      cmdReplace(new QPushButton(tr("Re&place"))),
      cmdReplaceAll(new QPushButton(tr("Replace A&ll"))),
      cmdClose(new QToolButton),
      lblMessage(new QLabel),
      m_workspace(workspace)
{
    setObjectName(QStringLiteral("fndFindBar"));
    setWindowTitle(tr("Find"));
    // A bar, not a window: no title, never floats, moves or closes on its own.
    setTitleBarWidget(new QWidget(this));
    setFeatures(QDockWidget::NoDockWidgetFeatures);
    setAllowedAreas(Qt::BottomDockWidgetArea);
    // Hides the bar's own show/hide action wherever it is listed, so only the find commands can
    // open the bar.
    toggleViewAction()->setVisible(false);

    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtReplace->setObjectName(QStringLiteral("txtReplace"));
    chkMatchCase->setObjectName(QStringLiteral("chkMatchCase"));
    chkWholeWords->setObjectName(QStringLiteral("chkWholeWords"));
    chkRegularExpression->setObjectName(QStringLiteral("chkRegularExpression"));
    cmdPrevious->setObjectName(QStringLiteral("cmdPrevious"));
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdReplace->setObjectName(QStringLiteral("cmdReplace"));
    cmdReplaceAll->setObjectName(QStringLiteral("cmdReplaceAll"));
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    // The close button has only an icon, so its tooltip and accessible name carry its meaning.
    cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdClose->setAutoRaise(true);
    cmdClose->setToolTip(tr("Close"));
    cmdClose->setAccessibleName(tr("Close"));
    // Auto-default is off so that no button takes Return for itself, because Return in each field
    // has its own handler.
    for (QPushButton *button : {cmdPrevious, cmdNext, cmdReplace, cmdReplaceAll}) {
        button->setAutoDefault(false);
        // Tab focus only: clicking Next or Previous leaves the focus, and with it the visible
        // selection, where it was.
        button->setFocusPolicy(Qt::TabFocus);
    }
    txtFind->setClearButtonEnabled(true);
    txtFind->setMinimumWidth(160);
    // Plain text keeps a message such as a pattern's error showing its characters literally
    // instead of reading them as markup.
    lblMessage->setTextFormat(Qt::PlainText);

    // The access keys keep clear of the menu bar's (File, Edit, View,
    // Window, Help): a key both claim would run neither.
    auto *content = new QWidget(this);
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(6, 3, 6, 3);
    grid->setVerticalSpacing(3);
    auto *findLabel = new QLabel(tr("Fin&d:"));
    findLabel->setBuddy(txtFind);
    auto *replaceLabel = new QLabel(tr("Replace wi&th:"));
    replaceLabel->setBuddy(txtReplace);
    // The fields, and the buttons after them, line up in columns.
    int column = 0;
    // The columns run 0 to 6: the Find label, the field, Previous, Next and the three options,
    // which leaves `column` at 7.
    for (QWidget *widget : std::initializer_list<QWidget *>{findLabel, txtFind, cmdPrevious, cmdNext, chkMatchCase,
                                                            chkWholeWords, chkRegularExpression})
        grid->addWidget(widget, 0, column++);
    // The close button goes in column 8, so column 7 stays empty and its stretch pushes the button
    // to the right edge.
    grid->addWidget(cmdClose, 0, column + 1, Qt::AlignRight);
    // The replace row sits under the first four columns, with Replace under Previous and Replace
    // All under Next.
    m_replaceRow = {replaceLabel, txtReplace, cmdReplace, cmdReplaceAll};
    for (int i = 0; i < int(m_replaceRow.size()); ++i)
        grid->addWidget(m_replaceRow[i], 1, i);
    // The note goes under the options, on the replace row; a long one is cut
    // short (its tooltip holds all of it) rather than widen the window.
    grid->addWidget(lblMessage, 1, 4, 1, 4);
    // An ignored horizontal policy keeps the note's text width out of the bar's size hint; its
    // span on the replace row runs over columns 4 to 7.
    lblMessage->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The note stays hidden until showMessage is given text.
    lblMessage->hide();
    // Extra width is split 2:1 between the find field and the gap before the close button.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(7, 1);
    // A narrow window clips the bar instead of growing to fit it.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    content->setMinimumWidth(1);
    setWidget(content);
    // Focusing the bar focuses the find field.
    setFocusProxy(txtFind);

    // Wraps a handler so that a failure inside it is caught by RunGuarded rather than escaping the
    // signal.
    const auto guarded = [this](void (FindBar::*handler)()) {
        return [this, handler] { RunGuarded([&] { (this->*handler)(); }); };
    };
    // textEdited fires only for the user's typing, not for setText, so filling the field in
    // showFind starts no search.
    connect(txtFind, &QLineEdit::textEdited, this, guarded(&FindBar::txtFind_TextEdited));
    connect(txtFind, &QLineEdit::returnPressed, this, guarded(&FindBar::txtFind_ReturnPressed));
    // Return in the replace field replaces, just as the Replace button does.
    connect(txtReplace, &QLineEdit::returnPressed, this, guarded(&FindBar::replaceNext));
    connect(cmdNext, &QPushButton::clicked, this, guarded(&FindBar::findNext));
    connect(cmdPrevious, &QPushButton::clicked, this, guarded(&FindBar::findPrevious));
    connect(cmdReplace, &QPushButton::clicked, this, guarded(&FindBar::replaceNext));
    connect(cmdReplaceAll, &QPushButton::clicked, this, guarded(&FindBar::replaceAll));
    connect(cmdClose, &QToolButton::clicked, this, guarded(&FindBar::cmdClose_Click));
    // A changed option searches again from where the match started.
    for (QCheckBox *box : {chkMatchCase, chkWholeWords, chkRegularExpression})
        connect(box, &QCheckBox::toggled, this, guarded(&FindBar::txtFind_TextEdited));
    // The shortcut works only while the focus is inside the bar, so Esc in the document does not
    // close it.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, guarded(&FindBar::cmdClose_Click));
}

SearchOptions FindBar::options() const
{
    return {chkMatchCase->isChecked(), chkWholeWords->isChecked(), chkRegularExpression->isChecked()};
}

QString FindBar::message() const
{
    return lblMessage->text();
}

// Null when no document is active; each action then returns without a note.
RichTextBox *FindBar::editor() const
{
    frmDocument *document = m_workspace.ActiveForm();
    return document ? document->rtfText : nullptr;
}

// The message label is not part of this row, so it keeps its own visibility.
void FindBar::setReplaceShown(bool shown)
{
    for (QWidget *widget : m_replaceRow)
        widget->setVisible(shown);
}

void FindBar::present(bool focusField)
{
    show();
    if (focusField) {
        txtFind->setFocus(Qt::ShortcutFocusReason);
        // Selecting the whole field lets typing replace the old text.
        txtFind->selectAll();
    }
}

void FindBar::showFind()
{
    // A selection within one line is what the user means to find.
    if (RichTextBox *edit = editor()) {
        const QTextCursor cursor = edit->textCursor();
        // The length check comes first, so a long selection is never copied. An example: a
        // selection of 1001 characters is ignored and leaves the field as it was.
        if (cursor.hasSelection() && cursor.selectionEnd() - cursor.selectionStart() <= kLongestPrefill) {
            QString text = cursor.selectedText();
            if (IsWithinOneLine(text)) {
                // Non-breaking spaces are turned into plain ones so the text matches the way it
                // looks.
                text.replace(QChar::Nbsp, QLatin1Char(' '));
                // With the regular expression option on, the text is escaped to match literally:
                // "a.b" fills in as "a\.b".
                txtFind->setText(chkRegularExpression->isChecked() ? QRegularExpression::escape(text) : text);
            }
        }
    }
    // Find always starts without the replace row and with no old note.
    setReplaceShown(false);
    showMessage({}, false);
    present(true);
}

void FindBar::showReplace()
{
    showFind();
    // The row is shown after showFind has hidden it.
    setReplaceShown(true);
}

void FindBar::findNext()
{
    step(true);
}

void FindBar::findPrevious()
{
    step(false);
}

// With nothing to find, the bar opens for it.
void FindBar::step(bool forward)
{
    // An empty field opens the bar, focused, and searches nothing.
    if (txtFind->text().isEmpty()) {
        present(true);
        return;
    }
    // The bar is shown without taking the focus, which stays in the document.
    present(false);
    find(forward, false);
}

void FindBar::txtFind_TextEdited()
{
    // Clearing the field clears the note and the tint but leaves the selection alone.
    if (txtFind->text().isEmpty()) {
        showMessage({}, false);
        return;
    }
    // Typing on keeps the match it extends.
    find(true, true);
}

void FindBar::txtFind_ReturnPressed()
{
    // Shift+Return searches backwards; a plain Return searches forwards.
    find(!(QApplication::keyboardModifiers() & Qt::ShiftModifier), false);
}

void FindBar::cmdClose_Click()
{
    hide();
    // Handing the focus back makes Esc return the user to their text.
    if (RichTextBox *edit = editor())
        edit->setFocus(Qt::OtherFocusReason);
}

void FindBar::find(bool forward, bool fromSelectionStart)
{
    RichTextBox *edit = editor();
    if (!edit)
        return;
    const DocumentSearch search(txtFind->text(), options());
    // An invalid search, such as a broken pattern, reports its own error and moves nothing.
    if (!search.isValid()) {
        showMessage(search.errorString(), true);
        return;
    }
    QTextCursor cursor = edit->textCursor();
    const QTextDocument &document = *edit->document();
    // With the selection at 10 to 13, Next searches from 13, Previous from 10, and typing from 10,
    // so a match that is being extended stays where it is.
    const SearchResult result = forward ? search.findNext(document, fromSelectionStart ? cursor.selectionStart()
                                                                                       : cursor.selectionEnd())
                                        : search.findPrevious(document, cursor.selectionStart());
    if (!result.found()) {
        showMessage(tr("Not found"), true);
        return;
    }
    // Anchor at the start and position at the end, so the match shows selected.
    cursor.setPosition(result.match.start);
    cursor.setPosition(result.match.end, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    // A wrap is a note, not a failure: the field keeps its normal colour, and the status bar shows
    // the note as well.
    if (result.wrapped) {
        const QString note = forward ? tr("Search wrapped round to the start of the document")
                                     : tr("Search wrapped round to the end of the document");
        showMessage(note, false);
        m_workspace.ShowStatus(note);
    } else {
        showMessage({}, false);
    }
}

void FindBar::replaceNext()
{
    RichTextBox *edit = editor();
    if (!edit)
        return;
    const DocumentSearch search(txtFind->text(), options());
    if (!search.isValid()) {
        showMessage(search.errorString(), true);
        return;
    }
    QTextCursor cursor = edit->textCursor();
    // The cursor is written back only when replace reports success.
    if (search.replace(cursor, txtReplace->text()))
        edit->setTextCursor(cursor);
    // The search then goes on from the cursor's selection end, whether or not anything was
    // replaced.
    find(true, false);
}

void FindBar::replaceAll()
{
    RichTextBox *edit = editor();
    if (!edit)
        return;
    const DocumentSearch search(txtFind->text(), options());
    if (!search.isValid()) {
        showMessage(search.errorString(), true);
        return;
    }
    const int count = search.replaceAll(*edit->document(), txtReplace->text());
    // A negative count means the whole replacement was refused, and the document is left as it
    // was.
    if (count < 0) {
        showMessage(tr("The document would grow too large: nothing was replaced"), true);
        return;
    }
    if (count == 0) {
        showMessage(tr("Not found"), true);
        return;
    }
    // Without a plural: the program has no English translation to give one.
    const QString note = tr("Replaced: %1").arg(QLocale().toString(count));
    // The count is written in the locale's digits, for example 1234 as "1,234" in an English
    // locale.
    showMessage(note, false);
    m_workspace.ShowStatus(note);
}

void FindBar::showMessage(const QString &text, bool failure)
{
    // Kept so that failed() can report whether the last note was a failure.
    m_failed = failure;
    lblMessage->setText(text);
    lblMessage->setToolTip(text);
    // An empty text hides the note altogether.
    lblMessage->setVisible(!text.isEmpty());
    // The field turns pale red while its text finds nothing.
    if (failure) {
        QPalette palette = txtFind->palette();
        palette.setColor(QPalette::Base, QColor(0xff, 0xd6, 0xd6));
        // Black text stays readable on the pale red even under a dark theme.
        palette.setColor(QPalette::Text, Qt::black);
        txtFind->setPalette(palette);
    } else {
        // An empty palette takes the window's again.
        txtFind->setPalette(QPalette());
    }
}

} // namespace plinder
