#pragma once

#include <atomic>

// True while the current session is a wireless one (start value true). The
// main window sets it before every connection; the heartbeat delay
// indicator (GUI thread) and the recorder's thread read it.
extern std::atomic<bool> gIsWireless;
