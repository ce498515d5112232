#pragma once

#include "platform/registry/Registry.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace plinder::registry {

// The machine registry where there is no Windows registry: a hive kept as a
// text file in the registry export format, the one that begins with the line
// "Windows Registry Editor Version 5.00" (or "REGEDIT4"):
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\MSINFO]
//   "PATH"="/usr/bin/hardinfo"
//   @="the key's default value"
//   "Count"=dword:0000000a
//   "Blob"=hex:01,02,03,04
//   "Expand"=hex(2):25,00,41,00,25,00,00,00
//
// UTF-16LE (with its byte order mark) and UTF-8 files are read; key and value
// names compare without regard to ASCII case; `\\` and `\"` are escapes inside
// quotes; a line ending in a backslash goes on in the next line; `[-key]` and
// `"name"=-` delete what came before. Keys named only as part of a longer path
// exist too. String data given as `hex(1)`, `hex(2)` or `hex(7)` is UTF-16LE,
// as exported; like the real ANSI functions, queries give strings as 8-bit
// text (UTF-8).
//
// The file is read afresh on each open of a root key, so an open handle sees
// the hive as it was when it was opened. Only a regular file of at most
// MaxHiveSize bytes is read; time and memory grow in step with its size.
//
// Error codes: no hive file, no such key and no such value give
// ERROR_FILE_NOT_FOUND; a hive file that cannot be read, or is not a regular
// file, gives ERROR_ACCESS_DENIED, one that is not in the export format or
// larger than the limit ERROR_BADDB; a buffer too small for the data
// ERROR_MORE_DATA with the size needed; no memory ERROR_NOT_ENOUGH_MEMORY. No
// exception leaves the class. An open
// that asks for any right to change the key (KEY_SET_VALUE,
// KEY_CREATE_SUB_KEY, ...) is refused with ERROR_ACCESS_DENIED unless the user
// may write the hive file: access(W_OK) must allow it, and the file must carry
// at least one write permission bit, so that a read-only hive stays read-only
// for root as well.
class HiveRegistry final : public RegistryApi {
public:
    // Plenty for a machine's hive of a few keys; the worst shape of file
    // (one part of a key path for every two bytes) then takes about 100 MB.
    static constexpr std::size_t MaxHiveSize = 2 * 1024 * 1024;

    // Reads the hive at the path that `locate` gives at each root open; an
    // empty path means there is no hive.
    explicit HiveRegistry(std::function<std::string()> locate, std::size_t maxHiveSize = MaxHiveSize);
    explicit HiveRegistry(std::string path, std::size_t maxHiveSize = MaxHiveSize);
    ~HiveRegistry() override;

    LSTATUS RegOpenKeyExA(RegKey key, const char *subKey, DWORD options, DWORD samDesired,
                          RegKey *result) override;
    LSTATUS RegQueryValueExA(RegKey key, const char *valueName, DWORD *reserved, DWORD *type,
                             unsigned char *data, DWORD *dataSize) override;
    LSTATUS RegCloseKey(RegKey key) override;

    // Handles currently open (tests check that every open is closed).
    std::size_t openHandles() const { return m_handles.size(); }

    struct Hive;

private:
    struct Handle {
        std::shared_ptr<const Hive> hive;
        std::uint32_t key; // in the hive's tree; none for the root of an empty hive
        bool writable;
    };

    std::function<std::string()> m_locate;
    std::size_t m_maxHiveSize;
    std::map<RegKey, Handle> m_handles;
    RegKey m_nextHandle = 0x1000;
};

// Where the machine hive is looked for, in this order:
//   1. the file named by the environment variable PLINDER_REGISTRY_HIVE, when
//      it is set and not empty;
//   2. $XDG_CONFIG_HOME/Plinder/machine.reg, when XDG_CONFIG_HOME is an
//      absolute path;
//   3. $HOME/.config/Plinder/machine.reg.
// Empty when none of them can be formed (no HOME).
std::string DefaultHivePath();

} // namespace plinder::registry
