#pragma once

#include <QCoreApplication>
#include <QString>
#include <QUrl>

class QTextDocument;

namespace plinder {

class MessageBoxService;
class UrlOpener;

// What following a link's target does. A file may name any target: web and
// mail links go out to the desktop, a file on this computer only once the
// user agreed, and a "#name" target stays in the document. Everything else
// is refused; some refusals are told (Blocked), the rest are quiet.
struct LinkTarget {
    enum class Kind { Refused, Bookmark, External, AskFirst, Blocked };
    Kind kind = Kind::Refused;
    QString bookmark; // Bookmark: the anchor's name
    QUrl url;         // External, AskFirst: what the desktop opens
    QString shown;    // the target as the user is shown it: a file's path, decoded
    QString reason;   // Blocked: why, in the user's language
};

// Reads a target without looking at the disk, so it can run on every move
// of the pointer.
LinkTarget ResolveLink(const QString &href);

// Follows an External or AskFirst target: a file link asks first (No is the
// default) and is never handed over when it names a folder, a program, a
// launcher or anything but an ordinary file; a Blocked one says why. True
// when the desktop was handed the target.
bool OpenOutside(const LinkTarget &target, UrlOpener &opener, MessageBoxService &messages);

// Why a local file is not handed to the desktop from a link: a folder, not
// an ordinary file, a program or a launcher. Empty when it may be opened
// (also when it does not exist: the desktop then says so).
QString RefusedLocalFile(const QString &path);

// `text` with the characters that would not show, or would reorder what is
// shown around them (controls, bidirectional marks), percent-encoded.
QString VisibleText(const QString &text);

// Where the anchor named `name` stands in the document, or -1.
int FindBookmark(const QTextDocument &document, const QString &name);

class LinkText {
    Q_DECLARE_TR_FUNCTIONS(plinder::LinkText)
};

} // namespace plinder
