/*
 * Serves the refresh rate, screen size and diagonal to any thread from values last read on the GUI
 * thread. Each getter first calls refreshCache(), which reads Qt's screens on the GUI thread and
 * returns at once elsewhere. Before the first such read the stored values are 60, 0 x 0 and 0.
 */
#include "WindowDeviceInfo.h"
#include "FoundationLog.h"

#include "Utils.h"

#include <QApplication>
#include <QDebug>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QScreen>
#include <QThread>

#include <atomic>
#include <cmath>

namespace {

std::atomic<int> gCachedRefreshRate{60};
std::atomic<float> gCachedScreenInches{0.0f};
// The size is two numbers, so a lock keeps a reader from getting the width of one reading with the
// height of another.
QMutex gCachedSizeMutex;
QSize gCachedScreenSize(0, 0);
QMutex gRefreshProbeMutex;

WindowDeviceInfo::RefreshRateProbe& refreshRateProbe()
{
    static WindowDeviceInfo::RefreshRateProbe probe;
    return probe;
}

} // namespace

void WindowDeviceInfo::setRefreshRateProbe(RefreshRateProbe probe)
{
    QMutexLocker lock(&gRefreshProbeMutex);
    refreshRateProbe() = std::move(probe);
}

bool WindowDeviceInfo::onGuiThread()
{
    // The cast comes first: it also fails when no application object exists, which keeps thread()
    // from being called on null.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

int WindowDeviceInfo::roundRefreshRate(double rate)
{
    // 59.94 becomes 60 and 143.86 becomes 144, while 0.4 or an infinite rate gives 60. The lower
    // bound keeps the rounded result at 1 or more.
    if (!std::isfinite(rate) || rate < 0.5 || rate > 10000.0)
        return 60;
    return int(std::lround(rate));
}

void WindowDeviceInfo::refreshCache()
{
    if (!onGuiThread())
        return;
    const QScreen* primary = QGuiApplication::primaryScreen();
    gCachedRefreshRate.store(primary ? roundRefreshRate(primary->refreshRate()) : 60);
    const QList<QScreen*> screens = QGuiApplication::screens();
    const QSize size = screens.isEmpty() ? QSize(0, 0) : screens.first()->size();
    {
        QMutexLocker lock(&gCachedSizeMutex);
        gCachedScreenSize = size;
    }
    // The desktop widget spans all screens; it exists only with widgets.
    const QDesktopWidget* desktop =
        qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::desktop() : nullptr;
    gCachedScreenInches.store(desktop ? Utils::diagonalInches(desktop->width(), desktop->height(),
                                                              desktop->physicalDpiX(), desktop->physicalDpiY())
                                      : 0.0f);
}

int WindowDeviceInfo::getRefreshRate()
{
    RefreshRateProbe probe;
    {
        QMutexLocker lock(&gRefreshProbeMutex);
        // The probe is copied under the lock and called after its release, so a probe that calls
        // setRefreshRateProbe() does not deadlock.
        probe = refreshRateProbe();
    }
    refreshCache();
    // A probe's number is returned as it is, without roundRefreshRate().
    const int rate = probe ? probe() : gCachedRefreshRate.load();
    qCDebug(lcFoundation) << " WindowDeviceInfo refreshRate == " << rate;
    return rate;
}

QSize WindowDeviceInfo::getScreenSize()
{
    refreshCache();
    QMutexLocker lock(&gCachedSizeMutex);
    return gCachedScreenSize;
}

float WindowDeviceInfo::screenInches()
{
    refreshCache();
    return gCachedScreenInches.load();
}
