/*
 * Returns the one registry the program reads: an AdvapiRegistry on Windows, elsewhere a
 * HiveRegistry built with DefaultHivePath.
 */
#include "about/registry/Registry.h"

#ifdef _WIN32
#include "about/registry/AdvapiRegistry.h"
#else
#include "about/registry/HiveRegistry.h"
#endif

namespace plinder::registry {

// Each call returns the same object, constructed on the first call.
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
