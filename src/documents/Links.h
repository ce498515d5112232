#pragma once

#include <QString>
#include <QUrl>

class QTextDocument;

namespace plinder {

// What following a link's target does. A file may name any target; only the
// web, mail and files go out to the desktop, and a "#name" target stays in
// the document.
struct LinkTarget {
    enum class Kind { Refused, Bookmark, External };
    Kind kind = Kind::Refused;
    QString bookmark; // Bookmark: the anchor's name
    QUrl url;         // External: what the desktop opens
};

LinkTarget ResolveLink(const QString &href);

// Where the anchor named `name` stands in the document, or -1.
int FindBookmark(const QTextDocument &document, const QString &name);

} // namespace plinder
