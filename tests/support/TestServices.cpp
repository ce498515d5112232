#include "TestServices.h"

#include "platform/registry/Registry.h"

namespace plinder::test {

TestServices::TestServices() : settings(configDir.path()), registry(&registry::SystemRegistry()) {}

Services TestServices::services() const
{
    auto &self = const_cast<TestServices &>(*this);
    return Services{self.messages, self.clipboard, self.dialogs, self.settings, *registry, *launcher, *random};
}

} // namespace plinder::test
