#pragma once

#include "TestDoubles.h"

#include "platform/Launcher.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"

#include <QTemporaryDir>

namespace plinder::registry {
class RegistryApi;
}

namespace plinder::test {

// The seams a test hands down instead of the system's: messages are recorded,
// dialogs follow a script, settings live in a private folder. The registry,
// the launcher and the generator are the real ones unless a test points them
// at its own before asking for services(). Links are only recorded: no test
// opens a browser.
class TestServices {
public:
    TestServices();
    TestServices(const TestServices &) = delete;
    TestServices &operator=(const TestServices &) = delete;

    Services services();

    RecordingMessageBox messages;
    ScriptedDialogs dialogs;
    ClipboardSwitch clipboard;
    QTemporaryDir configDir;
    SettingsStore settings;
    registry::RegistryApi *registry;
    ProcessLauncher *launcher = &m_detached;
    RecordingUrlOpener openedUrls;
    UrlOpener *urls = &openedUrls;
    RandomSource *random = &m_clock;

private:
    DetachedLauncher m_detached;
    ClockSeededRandom m_clock;
};

} // namespace plinder::test
