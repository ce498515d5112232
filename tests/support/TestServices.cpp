/*
 * Settings live in the private temporary folder; services() dereferences the pointer members at
 * each call, so earlier retargeting counts.
 */
#include "TestServices.h"

#include "platform/registry/Registry.h"

namespace plinder::test {

TestServices::TestServices() : settings(configDir.path()), registry(&registry::SystemRegistry()) {}

Services TestServices::services()
{
    return Services{messages, clipboard, dialogs, settings, *registry, *launcher, *urls, *random};
}

} // namespace plinder::test
