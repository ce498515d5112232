// regopen HIVE SUBKEY MASK [MAXSIZE]: prints the status of opening SUBKEY of
// HKEY_LOCAL_MACHINE in HIVE with MASK (hexadecimal), reading hives of up to
// MAXSIZE bytes (the reader's own limit by default).
#include "platform/registry/HiveRegistry.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    using namespace plinder::registry;
    if (argc != 4 && argc != 5)
        return 2;
    const std::size_t maxSize = argc == 5 ? std::strtoull(argv[4], nullptr, 10) : HiveRegistry::MaxHiveSize;
    HiveRegistry hive{std::string(argv[1]), maxSize};
    RegKey key = 0;
    const LSTATUS status = hive.RegOpenKeyExA(RootKey(HKeyLocalMachine), argv[2], 0,
                                              static_cast<DWORD>(std::strtoul(argv[3], nullptr, 16)), &key);
    if (status == err::Success)
        hive.RegCloseKey(key);
    std::printf("%d\n", static_cast<int>(status));
    return 0;
}
