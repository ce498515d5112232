#pragma once

#include <QString>

namespace plinder {

// The application title, fixed at build time. Placement settings live under it.
QString ApplicationTitle();

// The running executable's file name without its extension. Read each time,
// so a renamed program finds its own options.
QString ExecutableBaseName();
QString ExecutableBaseName(const QString &executablePath);

// The folder that holds the running executable.
QString ApplicationDirectory();

struct Version {
    int major;
    int minor;
    int revision;
};
Version ApplicationVersion();

// "1.0.0": the version numbers in decimal joined by ".".
QString VersionText(const Version &v);

} // namespace plinder
