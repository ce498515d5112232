#include "frame/Placement.h"

#include "platform/AppInfo.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "frame/frmMain.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <limits>

namespace plinder {
namespace {

const QString kSection = QStringLiteral("Settings");

QString readPlacement(const SettingsStore &store, const PlacementKey &key)
{
    return store.GetSetting(ApplicationTitle(), kSection, QLatin1String(key.key),
                      QString::number(static_cast<int>(key.defaultValue)));
}

void writePlacement(SettingsStore &store, const PlacementKey &key, float twips)
{
    store.SaveSetting(ApplicationTitle(), kSection, QLatin1String(key.key), SettingFromSingle(twips));
}

float readTwips(const SettingsStore &store, const PlacementKey &key)
{
    return SingleFromSetting(readPlacement(store, key), key.defaultValue);
}

int clampedPixels(double pixels)
{
    // Far-off values are applied as they are, but must stay within what a
    // widget's geometry (an int, bounded by QWIDGETSIZE_MAX) can hold.
    constexpr double limit = QWIDGETSIZE_MAX;
    return static_cast<int>(std::lround(std::clamp(pixels, -limit, limit)));
}

// What each screen leaves for windows, the primary first.
QList<QRect> availableAreas()
{
    QList<QRect> areas;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (const QScreen *screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    }
    return areas;
}

// Before the window is first shown its frame is unknown (taken as none), so
// the client area it gets is the stored outer size. When the user first
// restores it from maximised, the stored outer rectangle is applied again
// with the frame the window then has, so a restored window sits exactly where
// it was left and does not grow by its frame from run to run. The window
// system reports the restored state, geometry and frame one after another, so
// the rectangle is applied again as each arrives, until it holds with the
// restored frame, or for a second at most: then the user has the window.
class RestoreFixup : public QObject {
public:
    // `normalFrame` receives the frame the restored window has.
    RestoreFixup(QWidget *window, const QRect &outer, QMargins &normalFrame)
        : QObject(window), m_window(window), m_outer(outer), m_normalFrame(normalFrame)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_window)
            return false;
        if (m_armed) {
            if (apply() || m_since.hasExpired(1000)) {
                m_normalFrame = frame();
                m_window->removeEventFilter(this);
                deleteLater();
            }
        } else if (event->type() == QEvent::WindowStateChange
                   && !(m_window->windowState()
                        & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
            m_armed = true;
            m_since.start();
            m_maximisedFrame = frame();
            apply();
        }
        return false;
    }

private:
    // The window system's margins: the widget's own frame geometry may still
    // hold the maximised window's.
    QMargins frame() const
    {
        const QWindow *handle = m_window->windowHandle();
        return handle ? handle->frameMargins() : QMargins();
    }

    // True when the window is at its place with its restored frame.
    bool apply()
    {
        const QMargins margins = frame();
        const QRect client = m_outer.marginsRemoved(margins);
        if (m_window->geometry() != client) {
            m_window->setGeometry(client);
            return false;
        }
        return margins != m_maximisedFrame || margins.isNull();
    }

    QWidget *m_window;
    QRect m_outer;
    QMargins &m_normalFrame;
    QMargins m_maximisedFrame;
    QElapsedTimer m_since;
    bool m_armed = false;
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

QRect FitToScreens(const QRect &outer, const QList<QRect> &available)
{
    if (available.isEmpty())
        return outer;
    const auto overlap = [&](const QRect &area) {
        const QRect common = area.intersected(outer.normalized());
        return common.isEmpty() ? 0LL : qint64(common.width()) * common.height();
    };
    const QRect area = *std::max_element(available.cbegin(), available.cend(), [&](const QRect &a, const QRect &b) {
        return overlap(a) < overlap(b); // the first of equals: the primary when on none
    });
    const int width = std::min(outer.width(), area.width());
    const int height = std::min(outer.height(), area.height());
    // A size below one pixel is left to the toolkit's minimum, placed as one.
    const int left = std::clamp(outer.x(), area.x(), area.x() + area.width() - std::max(width, 1));
    const int top = std::clamp(outer.y(), area.y(), area.y() + area.height() - std::max(height, 1));
    return QRect(left, top, width, height);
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
    // The stored rectangle is brought onto the desktop as it is now: a
    // monitor may have gone, and a window far larger than any screen costs
    // memory for nothing. Positions are the outer frame's (a move before the
    // first show places the frame); sizes are outer sizes less the frame, as
    // far as it is known yet.
    const int left = PixelsFromTwipsX(readTwips(m_services.settings, kMainLeft), this);
    const int top = PixelsFromTwipsY(readTwips(m_services.settings, kMainTop), this);
    const int width = PixelsFromTwipsX(readTwips(m_services.settings, kMainWidth), this);
    const int height = PixelsFromTwipsY(readTwips(m_services.settings, kMainHeight), this);
    const QRect outer = FitToScreens(QRect(left, top, width, height), availableAreas());
    move(outer.topLeft());
    resize(outer.width() - (frameGeometry().width() - geometry().width()),
           outer.height() - (frameGeometry().height() - geometry().height()));

    m_placedOuter = outer;
    m_placedClient = geometry();
    new RestoreFixup(this, outer, m_normalFrame);
}

void frmMain::SavePlacement()
{
    // A minimised window keeps what an earlier run stored.
    if (isMinimized())
        return;
    // The outer rectangle of the normal window: maximised or full screen, the
    // one it goes back to, with the frame it had when restored (a maximised
    // window's frame is thinner), or failing that the frame it has. Never
    // restored in this run, that is still the placed one, whose frame was not
    // known when it was applied.
    QRect outer = frameGeometry();
    const QRect normal = normalGeometry();
    if ((isMaximized() || isFullScreen()) && normal.isValid()) {
        const QRect client = geometry();
        const QMargins frame = !m_normalFrame.isNull()
                                   ? m_normalFrame
                                   : QMargins(client.left() - outer.left(), client.top() - outer.top(),
                                              outer.right() - client.right(), outer.bottom() - client.bottom());
        outer = normal == m_placedClient ? m_placedOuter : normal.marginsAdded(frame);
    }
    writePlacement(m_services.settings, kMainLeft, TwipsFromPixelsX(outer.x(), this));
    writePlacement(m_services.settings, kMainTop, TwipsFromPixelsY(outer.y(), this));
    writePlacement(m_services.settings, kMainWidth, TwipsFromPixelsX(outer.width(), this));
    writePlacement(m_services.settings, kMainHeight, TwipsFromPixelsY(outer.height(), this));
}

} // namespace plinder
