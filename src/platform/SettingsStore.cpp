#include "platform/SettingsStore.h"

#include <QSettings>

#include <memory>

namespace plinder {
namespace {

// The folder (Linux) or registry key (Windows) that holds every application
// name's settings.
const QString kOrganization = QStringLiteral("Plinder");

QSettings::Format storeFormat()
{
#ifdef Q_OS_WIN
    return QSettings::NativeFormat;
#else
    return QSettings::IniFormat;
#endif
}

QString settingPath(const QString &section, const QString &key)
{
    return section + QLatin1Char('/') + key;
}

// A new QSettings each time: the application name is taken afresh by the
// caller, and another running copy may have written in between.
std::unique_ptr<QSettings> openStore(const QString &folder, const QString &application)
{
    if (folder.isEmpty())
        return std::make_unique<QSettings>(storeFormat(), QSettings::UserScope, kOrganization, application);
    return std::make_unique<QSettings>(folder + QLatin1Char('/') + kOrganization + QLatin1Char('/') + application +
                                           QStringLiteral(".ini"),
                                       QSettings::IniFormat);
}

// The stored text of `path`, or `defaultValue`.
QString textOf(const QSettings &settings, const QString &path, const QString &defaultValue)
{
    const QVariant value = settings.value(path);
    if (!value.isValid())
        return defaultValue;
    // A hand-edited INI line "a, b" reads back as a list; it is still one text.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

} // namespace

QString SettingsStore::GetSetting(const QString &application, const QString &section, const QString &key,
                                  const QString &defaultValue) const
{
    // A store that cannot be read holds nothing, so every key reads as missing.
    const auto settings = openStore(m_folder, application);
    return textOf(*settings, settingPath(section, key), defaultValue);
}

QStringList SettingsStore::GetSettings(const QString &application, const QString &section,
                                       const QStringList &keys) const
{
    const auto settings = openStore(m_folder, application);
    QStringList values;
    for (const QString &key : keys)
        values << textOf(*settings, settingPath(section, key), QString());
    return values;
}

void SettingsStore::SaveSettings(const QString &application, const QString &section, const QStringList &keys,
                                 const QStringList &values)
{
    const auto settings = openStore(m_folder, application);
    for (qsizetype i = 0; i < keys.size(); ++i)
        settings->setValue(settingPath(section, keys[i]), values.value(i));
    settings->sync();
}

void SettingsStore::SaveSetting(const QString &application, const QString &section, const QString &key,
                                const QString &value)
{
    const auto settings = openStore(m_folder, application);
    settings->setValue(settingPath(section, key), value);
    // An unwritable store (read-only file or folder, a file standing where
    // the folder should be) is not the user's concern: nothing is saved and
    // nothing is said.
    settings->sync();
}

} // namespace plinder
