/*
 * Sets up the content and selection of a RichTextBox through a QTextCursor on its document, so
 * tests start from a known state.
 */
#include "EditorSetup.h"

#include "documents/RichTextBox.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

namespace plinder::test {

void FillEditor(RichTextBox *editor, const QList<Para> &paras)
{
    editor->clear();
    QTextCursor c(editor->document());
    for (qsizetype i = 0; i < paras.size(); ++i) {
        // A new block is inserted only between paragraphs, so the first paragraph uses the single
        // empty block that clear() leaves.
        if (i)
            c.insertBlock();
        QTextBlockFormat bf;
        // 2 gives centre, 1 gives right, and any other value, out-of-range ones included, gives
        // left.
        bf.setAlignment(paras[i].align == 2 ? Qt::AlignHCenter : paras[i].align == 1 ? Qt::AlignRight : Qt::AlignLeft);
        c.setBlockFormat(bf);
        QTextCharFormat cf;
        cf.setFontWeight(paras[i].bold ? QFont::Bold : QFont::Normal);
        c.insertText(paras[i].text, cf);
    }
}

void AppendText(RichTextBox *editor, const QString &text, bool bold)
{
    QTextCursor c(editor->document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat cf;
    cf.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    // "a\nb" makes two paragraphs; a trailing "\n" adds an empty last paragraph.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i)
            c.insertBlock();
        c.insertText(paragraphs[i], cf);
    }
}

void SelectRange(RichTextBox *editor, int from, int to)
{
    QTextCursor c(editor->document());
    c.setPosition(from);
    // The anchor stays at `from`, so when `from` is greater than `to` the selection runs
    // backwards.
    c.setPosition(to, QTextCursor::KeepAnchor);
    editor->setTextCursor(c);
}

} // namespace plinder::test
