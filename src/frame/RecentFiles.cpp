/*
 * Keeps the recent-files list only in the settings store. files() reads the keys and skips empty
 * texts, over-long texts and repeats of one file by identity. add, remove and clear each rebuild
 * from files() and write back every key. reopen either hands the path on or takes it off the list
 * and tells the user.
 */
#include "frame/RecentFiles.h"

#include "platform/MessageBox.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFileInfo>

namespace plinder {
namespace {

// "File1" to "File8", derived from kMaxFiles so the keys follow that count.
QStringList keys()
{
    QStringList result;
    for (int i = 0; i < RecentFiles::kMaxFiles; ++i)
        result << QStringLiteral("File%1").arg(i + 1);
    return result;
}

} // namespace

QString RecentFiles::identity(const QString &path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // For a missing file canonicalFilePath is empty, so the cleaned absolute path stands in and a
    // deleted file still matches its own entry.
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString RecentFiles::menuText(int index, const QString &path)
{
    QString name = QFileInfo(path).fileName();
    // Index 2 with "a&b.cfg" gives "&3 a&&b.cfg": the doubled ampersand shows as one and is no
    // mnemonic.
    return QStringLiteral("&%1 %2").arg(index + 1).arg(name.replace(QLatin1Char('&'), QLatin1String("&&")));
}

QStringList RecentFiles::files() const
{
    // A hand-edited store may repeat a file or leave gaps; the list shows
    // each file once, in the order stored.
    QStringList result, seen;
    for (const QString &path : m_store.GetSettings(m_application, kSection, keys())) {
        if (path.isEmpty() || path.size() > kMaxPathLength)
            continue;
        const QString id = identity(path);
        if (seen.contains(id))
            continue;
        seen << id;
        result << path;
    }
    return result;
}

void RecentFiles::store(const QStringList &files)
{
    // Every key, so that no older entry outlives the list.
    m_store.SaveSettings(m_application, kSection, keys(), files);
}

void RecentFiles::add(const QString &path)
{
    if (path.isEmpty() || path.size() > kMaxPathLength)
        return;
    const QString id = identity(path);
    QStringList list = files();
    list.removeIf([&](const QString &p) { return identity(p) == id; });
    // What is stored is the identity, not the path as given, so the list holds canonical paths.
    list.prepend(id);
    store(list.mid(0, kMaxFiles));
}

void RecentFiles::remove(const QString &path)
{
    const QString id = identity(path);
    QStringList list = files();
    // The store is written only when at least one entry was taken out.
    if (list.removeIf([&](const QString &p) { return identity(p) == id; }) > 0)
        store(list);
}

void RecentFiles::clear()
{
    if (!files().isEmpty())
        store({});
}

bool RecentFiles::reopen(const QString &path, MessageBoxService &messages,
                         const std::function<void(const QString &)> &open)
{
    if (!QFileInfo::exists(path)) {
        remove(path);
        messages.show(tr("%1 no longer exists. It has been taken off the list of recent files.")
                          .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    open(path);
    return true;
}

} // namespace plinder
