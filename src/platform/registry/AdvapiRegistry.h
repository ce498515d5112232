/*
 * Declares the RegistryApi that works on the real Windows registry; its three calls keep the Win32
 * names and argument order, so callers read like the system API.
 */
#pragma once

#include "platform/registry/Registry.h"

namespace plinder::registry {

// The Windows registry itself, through advapi32. Windows only.
class AdvapiRegistry final : public RegistryApi {
public:
    LSTATUS RegOpenKeyExA(RegKey key, const char *subKey, DWORD options, DWORD samDesired,
                          RegKey *result) override;
    LSTATUS RegQueryValueExA(RegKey key, const char *valueName, DWORD *reserved, DWORD *type,
                             unsigned char *data, DWORD *dataSize) override;
    LSTATUS RegCloseKey(RegKey key) override;
};

} // namespace plinder::registry
