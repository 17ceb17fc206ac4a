#pragma once
// The desktop's refresh rate, the first screen's size and the desktop's
// diagonal, from Qt's screens.
// Thread: Qt's screen objects belong to the GUI thread. Called there, the
// methods read the screens and remember the values; called on any other
// thread they return what was last read on the GUI thread (60 Hz, (0, 0) and
// 0 inches before the first read). Start-up calls refreshCache() on the GUI
// thread.
// Ownership: none; a plain class made on the stack.
// Units: Hz, pixels (device-independent, as QScreen reports them), inches.

#include <QSize>

#include <functional>

class WindowDeviceInfo
{
public:
    // Gives the desktop's refresh rate instead of Qt's primary screen.
    using RefreshRateProbe = std::function<int()>;

    int getRefreshRate();
    // Replaces the refresh-rate reading (tests of the rules that depend on a
    // fast monitor, which Xvfb does not have); an empty probe restores Qt's
    // screens. Any thread.
    static void setRefreshRateProbe(RefreshRateProbe probe);
    // (0, 0) without a screen.
    QSize getScreenSize();

    // The desktop widget's diagonal in inches (Utils::getScreenInches); 0 when
    // a physical DPI is unknown or there is no widget application.
    static float screenInches();

    // Reads the screens now when on the GUI thread; otherwise does nothing.
    static void refreshCache();
    // True when the caller is the GUI thread of a running QGuiApplication.
    static bool onGuiThread();

    // 60 for a rate that is not a positive finite number, else the rate rounded.
    static int roundRefreshRate(double rate);
};
