/*
 * Chooses the machine registry once per run: advapi32 on Windows, otherwise a hive file whose path
 * DefaultHivePath gives anew.
 */
#include "platform/registry/Registry.h"

#ifdef _WIN32
#include "platform/registry/AdvapiRegistry.h"
#else
#include "platform/registry/HiveRegistry.h"
#endif

namespace plinder::registry {

RegistryApi &SystemRegistry()
{
#ifdef _WIN32
    static AdvapiRegistry registry;
#else
    static HiveRegistry registry(&DefaultHivePath);
#endif
    return registry;
}

} // namespace plinder::registry
