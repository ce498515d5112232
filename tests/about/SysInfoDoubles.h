#pragma once

#include "platform/Launcher.h"
#include "platform/registry/Registry.h"

#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <set>

namespace plinder::test {

// A split command line as one list: the program, then its arguments; empty
// when it names no program.
inline QStringList Words(const std::optional<CommandLine> &command)
{
    return command ? QStringList{command->program} + command->arguments : QStringList();
}

// Starts nothing: records what the real splitter makes of each command line
// and answers as the real launcher would: it succeeds when the program is an
// executable file.
class RecordingLauncher : public ProcessLauncher {
public:
    bool Start(const QString &commandLine) override
    {
        const std::optional<CommandLine> command = SplitCommandLine(commandLine);
        started << Words(command);
        return command && QFileInfo(command->program).isFile() && QFileInfo(command->program).isExecutable();
    }
    QList<QStringList> started;
};

// Passes every call on to another registry and notes what was asked.
class RecordingRegistry : public registry::RegistryApi {
public:
    explicit RecordingRegistry(registry::RegistryApi &inner) : m_inner(inner) {}

    registry::LSTATUS RegOpenKeyExA(registry::RegKey key, const char *subKey, registry::DWORD options,
                                    registry::DWORD samDesired, registry::RegKey *result) override
    {
        opened << QString::fromLocal8Bit(subKey);
        masks << samDesired;
        optionsSeen << options;
        const auto status = m_inner.RegOpenKeyExA(key, subKey, options, samDesired, result);
        if (status == 0)
            open.insert(*result);
        return status;
    }
    registry::LSTATUS RegQueryValueExA(registry::RegKey key, const char *valueName, registry::DWORD *reserved,
                                       registry::DWORD *type, unsigned char *data, registry::DWORD *dataSize) override
    {
        queried << QString::fromLocal8Bit(valueName);
        bufferSizes << (dataSize ? *dataSize : 0u);
        return m_inner.RegQueryValueExA(key, valueName, reserved, type, data, dataSize);
    }
    registry::LSTATUS RegCloseKey(registry::RegKey key) override
    {
        open.erase(key);
        return m_inner.RegCloseKey(key);
    }

    QStringList opened;
    QList<registry::DWORD> masks;
    QList<registry::DWORD> optionsSeen;
    QStringList queried;
    QList<registry::DWORD> bufferSizes;
    std::set<registry::RegKey> open; // opened and not yet closed

private:
    registry::RegistryApi &m_inner;
};

} // namespace plinder::test
