#pragma once

// The three registry functions the About window needs, behind an interface of
// our own. Plain C++: no Qt here, so the same code builds for Windows with a
// cross compiler and runs against the real advapi32.

#include <cstdint>
#include <memory>

namespace plinder::registry {

using DWORD = std::uint32_t;
using LSTATUS = std::int32_t;
// A key handle. Wide enough for a Windows HKEY.
using RegKey = std::uintptr_t;

// Windows error codes, returned unchanged by every implementation. (Named
// apart from the Windows macros so both can meet in one file.)
namespace err {
constexpr LSTATUS Success = 0;
constexpr LSTATUS FileNotFound = 2;
constexpr LSTATUS AccessDenied = 5;
constexpr LSTATUS InvalidHandle = 6;
constexpr LSTATUS NotEnoughMemory = 8;
constexpr LSTATUS InvalidParameter = 87;
constexpr LSTATUS MoreData = 234;
constexpr LSTATUS BadDb = 1009; // the registry file cannot be read as a hive
} // namespace err

// Value types.
namespace regtype {
constexpr DWORD None = 0;
constexpr DWORD Sz = 1;
constexpr DWORD ExpandSz = 2;
constexpr DWORD Binary = 3;
constexpr DWORD Dword = 4;
constexpr DWORD MultiSz = 7;
constexpr DWORD Qword = 11;
} // namespace regtype

// Access rights.
namespace access {
constexpr DWORD QueryValue = 0x0001;
constexpr DWORD SetValue = 0x0002;
constexpr DWORD CreateSubKey = 0x0004;
constexpr DWORD EnumerateSubKeys = 0x0008;
constexpr DWORD CreateLink = 0x0020;
constexpr DWORD Read = 0x20019;
// Rights that change the key or what it holds: DELETE, WRITE_DAC and
// WRITE_OWNER besides the three above.
constexpr DWORD WriteRights = SetValue | CreateSubKey | CreateLink | 0x00010000 | 0x00040000 | 0x00080000;
} // namespace access

// A predefined root as the 32-bit number the registry documents it by. Like
// the Windows headers, the number is sign-extended into a handle.
constexpr RegKey RootKey(std::uint32_t root)
{
    return static_cast<RegKey>(static_cast<std::intptr_t>(static_cast<std::int32_t>(root)));
}
constexpr std::uint32_t HKeyClassesRoot = 0x80000000u;
constexpr std::uint32_t HKeyCurrentUser = 0x80000001u;
constexpr std::uint32_t HKeyLocalMachine = 0x80000002u;
constexpr std::uint32_t HKeyUsers = 0x80000003u;
constexpr std::uint32_t HKeyCurrentConfig = 0x80000005u;

// RegOpenKeyExA, RegQueryValueExA and RegCloseKey with the Windows
// contracts: ANSI names, sizes in bytes, Windows error codes.
class RegistryApi {
public:
    virtual ~RegistryApi() = default;
    virtual LSTATUS RegOpenKeyExA(RegKey key, const char *subKey, DWORD options, DWORD samDesired,
                                  RegKey *result) = 0;
    virtual LSTATUS RegQueryValueExA(RegKey key, const char *valueName, DWORD *reserved, DWORD *type,
                                     unsigned char *data, DWORD *dataSize) = 0;
    virtual LSTATUS RegCloseKey(RegKey key) = 0;
};

// The machine's registry: advapi32 on Windows, the hive file of
// HiveRegistry.h elsewhere. Lives for the whole run.
RegistryApi &SystemRegistry();

} // namespace plinder::registry
