#pragma once

#include <QString>
#include <QStringList>

namespace plinder {

// The per-user store of text values under an application name, a section and
// a key. On Linux each application name is one INI file in the user's
// configuration folder, $XDG_CONFIG_HOME/Plinder/<application>.ini (by
// default ~/.config/Plinder/Plinder.ini); on Windows it is the registry under
// HKEY_CURRENT_USER\Software\Plinder\<application>.
class SettingsStore {
public:
    // The user's own store.
    SettingsStore() = default;
    // INI files in `folder` instead (tests keep their settings apart).
    explicit SettingsStore(const QString &folder) : m_folder(folder) {}

    // The stored text, or `defaultValue` when the application, section or
    // key is missing or the store cannot be read. Never creates anything.
    QString GetSetting(const QString &application, const QString &section, const QString &key,
                       const QString &defaultValue) const;

    // Stores `value`, replacing any earlier one. A store that cannot be
    // written leaves everything as it was, silently.
    void SaveSetting(const QString &application, const QString &section, const QString &key,
                     const QString &value);

    // Several keys of one section at once, read or written in one go (one
    // file write instead of one a key).
    QStringList GetSettings(const QString &application, const QString &section, const QStringList &keys) const;
    void SaveSettings(const QString &application, const QString &section, const QStringList &keys,
                      const QStringList &values);

private:
    QString m_folder;
};

} // namespace plinder
