#pragma once

#include <QString>
#include <QStringList>

namespace plinder::rtf {

// The families text in the font `name` is shown in: `name` first (what is
// saved), then, where `name` is a font's name with a script word appended
// ("Times New Roman CYR", "Arial CE") that no installed font answers, the
// installed family that the bare name stands for, so the text shows in that
// font and not in the system's default one.
QStringList ShownFontFamilies(const QString &name);

} // namespace plinder::rtf
