#include "documents/Links.h"

#include <QTextBlock>
#include <QTextDocument>

namespace plinder {

LinkTarget ResolveLink(const QString &href)
{
    const QString target = href.trimmed();
    if (target.startsWith(u'#')) {
        const QString name = target.mid(1);
        return name.isEmpty() ? LinkTarget{} : LinkTarget{LinkTarget::Kind::Bookmark, name, {}};
    }
    const QUrl url(target, QUrl::StrictMode);
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    const bool web = scheme == QLatin1String("http") || scheme == QLatin1String("https");
    const bool opens = (web && !url.host().isEmpty()) || (scheme == QLatin1String("mailto") && !url.path().isEmpty())
        || (scheme == QLatin1String("file") && !url.path().isEmpty());
    return opens ? LinkTarget{LinkTarget::Kind::External, {}, url} : LinkTarget{};
}

int FindBookmark(const QTextDocument &document, const QString &name)
{
    // The writer percent-encodes a target; its bookmark keeps the plain name.
    const QString decoded = QUrl::fromPercentEncoding(name.toUtf8());
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QStringList names = it.fragment().charFormat().anchorNames();
            if (names.contains(name) || names.contains(decoded))
                return it.fragment().position();
        }
    }
    return -1;
}

} // namespace plinder
