#pragma once

#include "rtf/writer/FreeNumbers.h"

#include <QByteArray>
#include <QHash>
#include <QTextListFormat>

class QTextList;

namespace plinder::rtf {

class Emitter;
struct TextEncoding;

// List items, and the definitions of the lists made in the editor.
class ListWriter {
public:
    // `documentGroups`: the kept groups, whose list tables the lists read
    // from the file are in.
    ListWriter(Emitter &out, const QByteArray &documentGroups);

    // A list item's list, its level, and for readers without lists the
    // number or bullet as text, in the encoding of the text before it.
    void item(const QTextList &list, TextEncoding encoding);
    // Adds the definitions of the lists made here to the kept list tables,
    // or the tables themselves when there are none.
    void addDefinitions(QByteArray &documentGroups);

private:
    struct ListState {
        int number = 0; // its \ls
        int level = 0;
        QTextListFormat::Style style = QTextListFormat::ListStyleUndefined;
        int items = 0; // written so far
    };

    void takeKeptNumbers();

    Emitter &m_out;
    const QByteArray &m_documentGroups;
    QHash<const QTextList *, ListState> m_lists;
    QHash<const QTextList *, int> m_madeLists; // lists made here: their \ls
    bool m_keptTaken = false;
    FreeNumbers m_listNumbers{1}; // \ls
    FreeNumbers m_listIds{1};     // \listid
};

} // namespace plinder::rtf
