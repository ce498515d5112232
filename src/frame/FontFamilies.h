#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace plinder {

// The first of the wanted families that is installed, by its wanted name, or
// an empty string. Searches the font database's list of families (where a
// family that several foundries make reads "Family [Foundry]"), because
// asking for each name by itself runs the font configuration's substitution
// rules once per name.
QString FirstInstalledFamily(const QStringList &installed, std::initializer_list<const char *> wanted);

} // namespace plinder
