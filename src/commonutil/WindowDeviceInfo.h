#pragma once
// The desktop's refresh rate and the first screen's size, from Qt's screens.
// Thread: Qt's screen objects belong to the GUI thread. Called there, both
// methods read the screens and remember the values; called on any other
// thread they return what was last read on the GUI thread (60 Hz and (0, 0)
// before the first read). Start-up calls refreshCache() on the GUI thread.
// Ownership: none; a plain class made on the stack.
// Units: Hz, pixels (device-independent, as QScreen reports them).

#include <QSize>

class WindowDeviceInfo
{
public:
    int getRefreshRate();
    // (0, 0) without a screen.
    QSize getScreenSize();

    // Reads the screens now when on the GUI thread; otherwise does nothing.
    static void refreshCache();
    // True when the caller is the GUI thread of a running QGuiApplication.
    static bool onGuiThread();

    // 60 for a rate that is not a positive finite number, else the rate rounded.
    static int roundRefreshRate(double rate);
};
