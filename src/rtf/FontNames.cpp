#include "rtf/FontNames.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>

#include <array>

namespace plinder::rtf {
namespace {

// The words font tables append to a family for one of its scripts.
constexpr std::array ScriptSuffixes{u" CYR", u" CE", u" Greek", u" Tur", u" Baltic", u" (Hebrew)",
                                    u" (Arabic)", u" (Vietnamese)", u" Western"};

QString installedFamily(const QString &family)
{
    QFont font;
    font.setFamilies({family});
    return QFontInfo(font).family();
}

} // namespace

QStringList ShownFontFamilies(const QString &name)
{
    // Which fonts are installed is known to a GUI application only.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return {name};
    for (const char16_t *suffix : ScriptSuffixes) {
        const QString word = QString::fromUtf16(suffix);
        if (name.size() <= word.size() || !name.endsWith(word, Qt::CaseInsensitive))
            continue;
        const QString bare = installedFamily(name.chopped(word.size()));
        if (bare.compare(installedFamily(name), Qt::CaseInsensitive) != 0)
            return {name, bare};
        break;
    }
    return {name};
}

} // namespace plinder::rtf
