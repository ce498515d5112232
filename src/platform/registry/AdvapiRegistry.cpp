/*
 * Passes the registry calls straight to the Windows functions, converting the program's key
 * handles to HKEY and back; on other systems it compiles to nothing.
 */
#include "platform/registry/AdvapiRegistry.h"

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace plinder::registry {
namespace {
HKEY toHkey(RegKey key)
{
    return reinterpret_cast<HKEY>(key);
}
} // namespace

LSTATUS AdvapiRegistry::RegOpenKeyExA(RegKey key, const char *subKey, DWORD options, DWORD samDesired,
                                      RegKey *result)
{
    // A null result pointer is refused before anything is opened.
    if (!result)
        return ERROR_INVALID_PARAMETER;
    HKEY opened = nullptr;
    // The result is set on every path: the opened key on success, 0 on any failure.
    const LSTATUS status = ::RegOpenKeyExA(toHkey(key), subKey, options, samDesired, &opened);
    *result = status == ERROR_SUCCESS ? reinterpret_cast<RegKey>(opened) : 0;
    return status;
}

LSTATUS AdvapiRegistry::RegQueryValueExA(RegKey key, const char *valueName, DWORD *reserved, DWORD *type,
                                         unsigned char *data, DWORD *dataSize)
{
    // The pointer casts below rely on the program's DWORD having the same size as the system's.
    static_assert(sizeof(::DWORD) == sizeof(DWORD));
    return ::RegQueryValueExA(toHkey(key), valueName, reinterpret_cast<::DWORD *>(reserved),
                              reinterpret_cast<::DWORD *>(type), data, reinterpret_cast<::DWORD *>(dataSize));
}

LSTATUS AdvapiRegistry::RegCloseKey(RegKey key)
{
    return ::RegCloseKey(toHkey(key));
}

} // namespace plinder::registry
#endif
