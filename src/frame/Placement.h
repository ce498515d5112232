#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace plinder {

// The main window's placement keys, all under the application title and
// section "Settings", in twips.
struct PlacementKey {
    const char *key;
    float defaultValue;
};
inline constexpr PlacementKey kMainLeft{"MainLeft", 1000};
inline constexpr PlacementKey kMainTop{"MainTop", 1000};
inline constexpr PlacementKey kMainWidth{"MainWidth", 6500};
inline constexpr PlacementKey kMainHeight{"MainHeight", 6500};

// A stored text as a single-precision number, read in the user's locale (or,
// failing that, the C locale, for a file written under another locale).
// `fallback` when the text is not a finite number in the range of a float.
float SingleFromSetting(const QString &text, float fallback);

// A single-precision number as stored text: at most seven significant digits,
// whole numbers as plain digits, the user's decimal separator.
QString SettingFromSingle(float value);

// Twips to whole pixels of `widget`'s screen, limited to what a window
// geometry can hold.
int PixelsFromTwipsX(double twips, const QWidget *widget);
int PixelsFromTwipsY(double twips, const QWidget *widget);

// A stored outer window rectangle brought onto the desktop, whose screens
// have the `available` areas (the primary first): onto the screen it
// overlaps most, or the primary when it is on none (its monitor has gone),
// no larger than that screen and wholly on it. Unchanged with no screens.
QRect FitToScreens(const QRect &outer, const QList<QRect> &available);

// Pixels of `widget`'s screen to twips.
float TwipsFromPixelsX(int pixels, const QWidget *widget);
float TwipsFromPixelsY(int pixels, const QWidget *widget);

} // namespace plinder
