/*
 * Binds the services bundle to this object's members, so the bundle is valid only while the object
 * lives.
 */
#include "platform/SystemServices.h"

#include "platform/registry/Registry.h"

namespace plinder {

SystemServices::SystemServices()
    : m_services{m_messages, m_clipboard, m_dialogs, m_settings, registry::SystemRegistry(), m_launcher, m_urls, m_random}
{
}

} // namespace plinder
