/*
 * Gives fixed facts about the running program: its title, its executable's name and folder from
 * QCoreApplication, and the build-time version as numbers and as dotted text.
 */
#include "platform/AppInfo.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace plinder {

QString ApplicationTitle()
{
    return QStringLiteral("Plinder");
}

QString ExecutableBaseName(const QString &executablePath)
{
    // Only the last extension is dropped: "plinder.exe" gives "plinder", and "a.b.exe" gives
    // "a.b".
    return QFileInfo(executablePath).completeBaseName();
}

QString ExecutableBaseName()
{
    return ExecutableBaseName(QCoreApplication::applicationFilePath());
}

QString ApplicationDirectory()
{
    return QCoreApplication::applicationDirPath();
}

Version ApplicationVersion()
{
    return {PLINDER_VERSION_MAJOR, PLINDER_VERSION_MINOR, PLINDER_VERSION_PATCH};
}

QString VersionText(const Version &v)
{
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision);
}

} // namespace plinder
