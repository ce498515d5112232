/*
 * Sorts a link's target into a kind before anything is followed, then follows it. ResolveLink
 * reads only the target's text: web and mail URLs go out, a file URL becomes AskFirst, a "#name"
 * becomes a bookmark, and the rest is refused, told or quietly. OpenOutside hands External targets
 * straight to the opener. An AskFirst path passes RefusedLocalFile, the user's confirmation and
 * RefusedLocalFile again, since only there is the disk looked at. VisibleText shapes every string
 * the user is shown, and FindBookmark turns a bookmark's name into a document position.
 */
#include "documents/Links.h"

#include "platform/Launcher.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <iterator>

namespace plinder {
namespace {

// Longer than any path the system takes: a question this long would not fit
// on the screen.
constexpr qsizetype MaxPathLength = 4096;

// The caller passes the scheme already lowered, so "HTTPS" counts too.
bool isWeb(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Percent-decoded until nothing changes, so that an encoded "attach" (also
// encoded twice) is seen as what the mail program makes of it.
QString fullyDecoded(QString text)
{
    // At most eight rounds: "%2561ttach" turns to "%61ttach", then "attach", and the third round
    // changes nothing and stops.
    for (int i = 0; i < 8; ++i) {
        const QString decoded = QUrl::fromPercentEncoding(text.toUtf8());
        if (decoded == text)
            break;
        text = decoded;
    }
    return text;
}

// Mail programs take "attach" or "attachment" (any case) to mean a file of
// this computer sent along.
bool asksToAttach(const QUrl &mail)
{
    // The whole URL is decoded first, so an encoded "?" or "&" separates parameters as it will
    // once the mail program decodes it.
    const QString text = fullyDecoded(mail.toString(QUrl::FullyEncoded));
    const qsizetype query = text.indexOf(u'?');
    if (query < 0)
        return false;
    static const QRegularExpression separators(QStringLiteral("[&;]"));
    // Both "&" and ";" split parameters: in "subject=x;Attach=notes.txt" the second name starts
    // with "attach" in any case, so the link is blocked.
    const QStringList parameters = text.mid(query + 1).split(separators);
    return std::any_of(parameters.begin(), parameters.end(), [](const QString &parameter) {
        return parameter.section(u'=', 0, 0).trimmed().startsWith(QLatin1String("attach"), Qt::CaseInsensitive);
    });
}

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

LinkTarget blocked(const QString &shown, const QString &reason)
{
    return LinkTarget{LinkTarget::Kind::Blocked, {}, {}, shown, reason};
}

LinkTarget resolveFile(const QUrl &url)
{
    // The decoded path is checked, and a relative one, one over MaxPathLength characters or one
    // holding a control character gives the default, quiet Refused target.
    const QString path = url.path(QUrl::FullyDecoded);
    if (!QDir::isAbsolutePath(path) || path.size() > MaxPathLength || hasControlCharacter(path))
        return {};
    const QString host = url.host();
    // An empty host and "localhost" both mean this computer; any other host is blocked and told,
    // shown with the host so the user sees where it pointed.
    if (!host.isEmpty() && host != QLatin1String("localhost")) {
        const QString shown = VisibleText(QStringLiteral("//") + host + path);
        return blocked(shown, LinkText::tr("%1 is on another computer").arg(shown));
    }
    // The desktop gets the path as checked, without host, query or fragment.
    return LinkTarget{LinkTarget::Kind::AskFirst, {}, QUrl::fromLocalFile(path), VisibleText(path), {}};
}

// Names the desktop runs rather than shows, whatever their mode.
bool hasLauncherName(const QString &path)
{
    static const QStringList suffixes = {
        QStringLiteral("desktop"), QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"),
        QStringLiteral("cmd"),     QStringLiteral("msi"), QStringLiteral("lnk"), QStringLiteral("scr"),
        QStringLiteral("pif"),     QStringLiteral("vbs"), QStringLiteral("wsf"), QStringLiteral("ps1"),
        QStringLiteral("jar"),     QStringLiteral("appimage"), QStringLiteral("sh"), QStringLiteral("run"),
    };
    // Only the last suffix counts, case ignored: "notes.sh.txt" passes here, "report.PDF.EXE" does
    // not.
    return suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

// What the content says, for a program or launcher under another name.
bool isProgramType(const QFileInfo &file)
{
    static const char *const types[] = {
        "application/x-desktop",      "application/x-executable",      "application/x-sharedlib",
        "application/x-shellscript",  "application/x-ms-dos-executable", "application/x-msdownload",
        "application/x-ms-shortcut",  "application/x-msi",             "application/x-java-archive",
        "application/vnd.microsoft.portable-executable",
    };
    // Reads the file's content as well as its name, so a program renamed to ".txt" is still
    // caught; inherits also matches types derived from those listed.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    return std::any_of(std::begin(types), std::end(types),
                       [&](const char *name) { return type.inherits(QLatin1String(name)); });
}

} // namespace

QString VisibleText(const QString &text)
{
    QString visible;
    visible.reserve(text.size());
    for (const QChar c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Other_Format
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph) {
            // Each hidden or reordering character becomes the percent-encoding of its UTF-8 bytes,
            // e.g. a right-to-left override U+202E shows as "%E2%80%AE".
            visible += QString::fromLatin1(QString(c).toUtf8().toPercentEncoding());
        } else {
            visible += c;
        }
    }
    return visible;
}

LinkTarget ResolveLink(const QString &href)
{
    const QString target = href.trimmed();
    // "#" alone names nothing and is refused quietly.
    if (target.startsWith(u'#')) {
        const QString name = target.mid(1);
        return name.isEmpty() ? LinkTarget{} : LinkTarget{LinkTarget::Kind::Bookmark, name, {}, VisibleText(target), {}};
    }
    // StrictMode makes a malformed target invalid instead of corrected, and an invalid target is
    // refused.
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    // A web link without a host, such as "http:/x", is refused.
    if (isWeb(scheme))
        return url.host().isEmpty() ? LinkTarget{}
                                    : LinkTarget{LinkTarget::Kind::External, {}, url, VisibleText(target), {}};
    if (scheme == QLatin1String("mailto")) {
        if (url.path().isEmpty())
            return {};
        if (asksToAttach(url))
            return blocked(VisibleText(target), LinkText::tr("it asks the mail program to attach a file"));
        return LinkTarget{LinkTarget::Kind::External, {}, url, VisibleText(target), {}};
    }
    if (scheme == QLatin1String("file"))
        return resolveFile(url);
    // Any other scheme, or a target without one, is refused quietly.
    return {};
}

QString RefusedLocalFile(const QString &path)
{
    const QFileInfo file(path);
    const QString shown = VisibleText(path);
    // A folder is refused before the existence check; a missing file is refused only when its name
    // looks like a launcher, else left for the desktop to report.
    if (file.isDir())
        return LinkText::tr("%1 is a folder, and links in a document never open folders").arg(shown);
    if (!file.exists())
        return hasLauncherName(path) ? LinkText::tr("%1 names a program or a launcher").arg(shown) : QString();
    if (!file.isFile())
        return LinkText::tr("%1 is not an ordinary file").arg(shown);
    // A link may lead through symbolic links: what counts is where it ends.
    constexpr QFileDevice::Permissions runnable = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    // Any execute bit counts, and both the given name and the name symbolic links resolve to are
    // checked before the content type.
    if ((file.permissions() & runnable) || hasLauncherName(path) || hasLauncherName(file.canonicalFilePath())
        || isProgramType(file))
        return LinkText::tr("%1 is a program or a launcher, and links in a document never start programs").arg(shown);
    return {};
}

bool OpenOutside(const LinkTarget &target, UrlOpener &opener, MessageBoxService &messages)
{
    // Every refusal is told to the user and reports false, since nothing was handed over.
    const auto refuse = [&](const QString &reason) {
        messages.show(LinkText::tr("This link is not followed: %1.").arg(reason));
        return false;
    };
    switch (target.kind) {
    case LinkTarget::Kind::External: return opener.OpenUrl(target.url);
    case LinkTarget::Kind::Blocked: return refuse(target.reason);
    case LinkTarget::Kind::AskFirst: {
        const QString path = target.url.toLocalFile();
        // Checked before asking, so the user is never asked about a file that would be refused
        // anyway.
        if (const QString reason = RefusedLocalFile(path); !reason.isEmpty())
            return refuse(reason);
        if (!messages.confirm(LinkText::tr("Open %1?").arg(target.shown)))
            return false;
        // The question may have stood open a long while: look again.
        if (const QString reason = RefusedLocalFile(path); !reason.isEmpty())
            return refuse(reason);
        return opener.OpenUrl(target.url);
    }
    // Refused and Bookmark targets are not followed here and report false without a message.
    case LinkTarget::Kind::Refused:
    case LinkTarget::Kind::Bookmark: break;
    }
    return false;
}

int FindBookmark(const QTextDocument &document, const QString &name)
{
    // The writer percent-encodes a target; its bookmark keeps the plain name.
    const QString decoded = QUrl::fromPercentEncoding(name.toUtf8());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QStringList names = it.fragment().charFormat().anchorNames();
            // Fragments are scanned in document order and the first match wins; a target
            // "my%20note" finds a bookmark named "my note", and a name holding "%" is still found
            // raw.
            if (names.contains(name) || names.contains(decoded))
                return it.fragment().position();
        }
    }
    return -1;
}

} // namespace plinder
