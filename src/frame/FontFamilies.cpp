/*
 * Picks the first wanted font family present in a supplied list of installed family names,
 * matching case-insensitively and returning the wanted spelling.
 */
#include "frame/FontFamilies.h"

#include <algorithm>

namespace plinder {

QString FirstInstalledFamily(const QStringList &installed, std::initializer_list<const char *> wanted)
{
    for (const char *name : wanted) {
        const QLatin1String family(name);
        const auto isFamily = [&](const QString &listed) {
            // The name must match whole or be followed by a foundry: "Sans" matches "Sans [Foo]"
            // but not "Sans Mono".
            return listed.startsWith(family, Qt::CaseInsensitive) &&
                   (listed.size() == family.size() || QStringView(listed).mid(family.size()).startsWith(u" ["));
        };
        if (std::any_of(installed.begin(), installed.end(), isFamily))
            return family;
    }
    return {};
}

} // namespace plinder
