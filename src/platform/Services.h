#pragma once

namespace plinder {

class ClipboardService;
class DialogBackend;
class MessageBoxService;
class ProcessLauncher;
class RandomSource;
class SettingsStore;
class UrlOpener;
namespace registry {
class RegistryApi;
}

// The platform seams one run of the program uses. The composition root builds
// them once and hands them down; tests hand down their doubles the same way.
struct Services {
    MessageBoxService &messages;
    ClipboardService &clipboard;
    DialogBackend &dialogs;
    SettingsStore &settings;
    registry::RegistryApi &registry;
    ProcessLauncher &launcher;
    UrlOpener &urls;
    RandomSource &random;
};

} // namespace plinder
