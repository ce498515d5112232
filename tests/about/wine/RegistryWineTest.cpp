// Cross-compiled with MinGW and run under Wine: stores the rows of the shared
// table with RegSetValueExA and reads them back through our advapi32 layer,
// which must give what our hive-file reader gives.

#include "../RegistryCases.h"

#include "platform/registry/AdvapiRegistry.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace plinder;

int main()
{
    HKEY key = nullptr;
    RegDeleteTreeA(HKEY_CURRENT_USER, test::kCaseKey.c_str());
    if (RegCreateKeyExA(HKEY_CURRENT_USER, test::kCaseKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr)
        != ERROR_SUCCESS) {
        std::printf("FAIL cannot create the test key\n");
        return 1;
    }
    const std::vector<test::RegistryCase> cases = test::RegistryCases();
    for (const test::RegistryCase &c : cases) {
        if (c.regLine.empty())
            continue;
        // A byte past the data that is not zero keeps the ANSI function from
        // adding a terminator the row does not have.
        std::string data = c.data + 'X';
        if (RegSetValueExA(key, c.storedName.c_str(), 0, c.type, reinterpret_cast<const BYTE *>(data.data()),
                           static_cast<DWORD>(c.data.size()))
            != ERROR_SUCCESS) {
            std::printf("FAIL cannot store %s\n", c.name.c_str());
            return 1;
        }
    }
    RegCloseKey(key);

    // The predefined roots are sign-extended 32-bit numbers.
    int failures = 0;
    if (registry::RootKey(registry::HKeyCurrentUser) != reinterpret_cast<registry::RegKey>(HKEY_CURRENT_USER)
        || registry::RootKey(registry::HKeyLocalMachine) != reinterpret_cast<registry::RegKey>(HKEY_LOCAL_MACHINE)) {
        std::printf("FAIL root handles differ from the Windows headers\n");
        ++failures;
    }

    registry::AdvapiRegistry api;
    for (const test::RegistryCase &c : cases) {
        const std::string why = test::RunRegistryCase(api, c);
        std::printf("%s %s%s%s\n", why.empty() ? "ok  " : "FAIL", c.name.c_str(), why.empty() ? "" : ": ",
                    why.c_str());
        failures += why.empty() ? 0 : 1;
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, test::kCaseKey.c_str());
    std::printf("%d of %d rows failed\n", failures, static_cast<int>(cases.size()));
    return failures ? 1 : 0;
}
