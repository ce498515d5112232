#pragma once

#include <QList>
#include <QString>

namespace plinder {
class RichTextBox;
}

namespace plinder::test {

// One paragraph of a test document: its text, whether it is bold, and its
// alignment as the editor reports it (0 left, 1 right, 2 centre).
struct Para {
    QString text;
    bool bold = false;
    int align = 0;
};

// Replaces the editor's content with `paras`.
void FillEditor(RichTextBox *editor, const QList<Para> &paras);

// Appends `text` at the end of the editor's content, bold or not; each "\n"
// starts a new paragraph.
void AppendText(RichTextBox *editor, const QString &text, bool bold = false);

// Selects from `from` to `to`, leaving the insertion point at `to`.
void SelectRange(RichTextBox *editor, int from, int to);

} // namespace plinder::test
