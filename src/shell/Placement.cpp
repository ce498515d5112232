#include "shell/Placement.h"

#include "shell/AppInfo.h"
#include "shell/SettingsStore.h"
#include "shell/Twips.h"
#include "shell/frmMain.h"

#include <QEvent>
#include <QLocale>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace plinder {
namespace {

const QString kSection = QStringLiteral("Settings");

QString readPlacement(const PlacementKey &key)
{
    return GetSetting(ApplicationTitle(), kSection, QLatin1String(key.key),
                      QString::number(static_cast<int>(key.defaultValue)));
}

void writePlacement(const PlacementKey &key, float twips)
{
    SaveSetting(ApplicationTitle(), kSection, QLatin1String(key.key), SettingFromSingle(twips));
}

float readTwips(const PlacementKey &key)
{
    return SingleFromSetting(readPlacement(key), key.defaultValue);
}

int clampedPixels(double pixels)
{
    // Far-off values are applied as they are, but must stay within what a
    // widget's geometry (an int, bounded by QWIDGETSIZE_MAX) can hold.
    constexpr double limit = QWIDGETSIZE_MAX;
    return static_cast<int>(std::lround(std::clamp(pixels, -limit, limit)));
}

// Before the window is first shown its frame is unknown (taken as none), so
// the client area it gets is the stored outer size. When the user first
// restores it from maximised, the frame is known: the stored outer rectangle
// is applied again, so a restored window sits exactly where it was left and
// does not grow by its frame from run to run.
class RestoreFixup : public QObject {
public:
    RestoreFixup(QWidget *window, const QRect &outer) : QObject(window), m_window(window), m_outer(outer)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::WindowStateChange) {
            const Qt::WindowStates state = m_window->windowState();
            if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
                apply();
                deleteLater();
                m_window->removeEventFilter(this);
            }
        }
        return false;
    }

private:
    void apply()
    {
        const QRect frame = m_window->frameGeometry();
        const QRect client = m_window->geometry();
        if (frame == m_outer)
            return;
        m_window->resize(m_outer.width() - (frame.width() - client.width()),
                         m_outer.height() - (frame.height() - client.height()));
        m_window->move(m_outer.topLeft());
    }

    QWidget *m_window;
    QRect m_outer;
};

} // namespace

float SingleFromSetting(const QString &text, float fallback)
{
    bool ok = false;
    QLocale locale;
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    double value = locale.toDouble(text, &ok);
    if (!ok) {
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        value = c.toDouble(text, &ok);
    }
    if (!ok || !std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max())
        return fallback;
    return static_cast<float>(value);
}

QString SettingFromSingle(float value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(static_cast<double>(value), 'g', 7);
}

int PixelsFromTwipsX(double twips, const QWidget *widget)
{
    return clampedPixels(twips / TwipsPerPixelX(widget));
}

int PixelsFromTwipsY(double twips, const QWidget *widget)
{
    return clampedPixels(twips / TwipsPerPixelY(widget));
}

float TwipsFromPixelsX(int pixels, const QWidget *widget)
{
    return static_cast<float>(pixels * TwipsPerPixelX(widget));
}

float TwipsFromPixelsY(int pixels, const QWidget *widget)
{
    return static_cast<float>(pixels * TwipsPerPixelY(widget));
}

void frmMain::RestorePlacement()
{
    // Each value is read and applied before the next is read. Positions are
    // the outer frame's (a move before the first show places the frame);
    // sizes are outer sizes less the frame, as far as it is known yet.
    const int left = PixelsFromTwipsX(readTwips(kMainLeft), this);
    move(left, y());
    const int top = PixelsFromTwipsY(readTwips(kMainTop), this);
    move(x(), top);
    const int width = PixelsFromTwipsX(readTwips(kMainWidth), this);
    resize(width - (frameGeometry().width() - geometry().width()), this->height());
    const int height = PixelsFromTwipsY(readTwips(kMainHeight), this);
    resize(this->width(), height - (frameGeometry().height() - geometry().height()));

    new RestoreFixup(this, QRect(left, top, width, height));
}

void frmMain::SavePlacement()
{
    // A minimised window keeps what an earlier run stored.
    if (isMinimized())
        return;
    // The outer rectangle in whatever state: maximised saves the maximised one.
    const QRect outer = frameGeometry();
    writePlacement(kMainLeft, TwipsFromPixelsX(outer.x(), this));
    writePlacement(kMainTop, TwipsFromPixelsY(outer.y(), this));
    writePlacement(kMainWidth, TwipsFromPixelsX(outer.width(), this));
    writePlacement(kMainHeight, TwipsFromPixelsY(outer.height(), this));
}

} // namespace plinder
