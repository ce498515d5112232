#pragma once

#include "platform/Clipboard.h"
#include "platform/CommonDialog.h"
#include "platform/Launcher.h"
#include "platform/MessageBox.h"
#include "platform/Random.h"
#include "platform/Services.h"
#include "platform/SettingsStore.h"

namespace plinder {

// The real implementation of every seam: the desktop's message box,
// clipboard and dialogs, the user's settings, the system registry, detached
// processes, the desktop's link handlers and a clock-seeded generator.
class SystemServices {
public:
    SystemServices();
    SystemServices(const SystemServices &) = delete;
    SystemServices &operator=(const SystemServices &) = delete;

    const Services &services() const { return m_services; }

private:
    QtMessageBox m_messages;
    SystemClipboard m_clipboard;
    QtDialogBackend m_dialogs;
    SettingsStore m_settings;
    DetachedLauncher m_launcher;
    DesktopUrlOpener m_urls;
    ClockSeededRandom m_random;
    Services m_services;
};

} // namespace plinder
