#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <functional>

namespace plinder {

class MessageBoxService;
class SettingsStore;

// The files last opened or saved, newest first, kept in the settings store
// under the application name, section "RecentFiles", keys "File1" to "File8"
// (an empty text is no file). Nothing is cached: each call reads the store,
// so every running copy sees what the others wrote.
class RecentFiles {
    Q_DECLARE_TR_FUNCTIONS(plinder::RecentFiles)
public:
    static constexpr int kMaxFiles = 8;
    // A longer stored text is no path of this system and is passed over.
    static constexpr qsizetype kMaxPathLength = 4096;
    static inline const QString kSection = QStringLiteral("RecentFiles");

    RecentFiles(SettingsStore &store, QString application) : m_store(store), m_application(std::move(application)) {}

    // The stored files, newest first: at most kMaxFiles, each once.
    QStringList files() const;
    // Puts `path` at the top, taking out any entry for the same file; the
    // oldest beyond kMaxFiles drops off.
    void add(const QString &path);
    // Takes out every entry for the same file as `path`.
    void remove(const QString &path);
    void clear();

    // Opens `path` through `open` when it is still there; a file that is gone
    // is taken off the list and the user is told. True when `open` ran.
    bool reopen(const QString &path, MessageBoxService &messages, const std::function<void(const QString &)> &open);

    // The same file for two paths: their canonical forms (absolute, with
    // links resolved where the file exists).
    static QString identity(const QString &path);
    // "&3 name.cfg": the position as mnemonic, the file name with its "&"s
    // kept as text.
    static QString menuText(int index, const QString &path);

private:
    void store(const QStringList &files);

    SettingsStore &m_store;
    QString m_application;
};

} // namespace plinder
