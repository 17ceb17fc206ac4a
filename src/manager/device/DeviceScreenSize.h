#pragma once
// The phone's screen size as it last reported it: width the shorter side,
// height the longer one, in pixels; 0 until the first report. The session
// writes them on the GUI thread; the key-map folders, which are per screen
// size, are worked out from them, also on the choice store's writer thread.

#include <atomic>

extern std::atomic<int> gDeviceWidth;
extern std::atomic<int> gDeviceHeight;
