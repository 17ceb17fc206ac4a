#pragma once
// Leaving the event loop: every end or restart of the program goes through
// here, so that the program can first end its sessions (the phone's tunnels
// are removed and a running recording gets its trailer) and sync its
// settings. A restart leaves with kRestartCode, which main answers by
// starting a new copy of the program. Tests replace the handler to watch the
// request instead of leaving their own event loop.
//
// Thread: GUI.

#include <functional>

namespace AppExit {

constexpr int kRestartCode = 1024;

using Handler = std::function<void(int code)>;

// Set by main (the clean-up, then QCoreApplication::exit); an empty handler
// leaves the loop at once.
void setHandler(Handler handler);
void request(int code);
inline void requestRestart() { request(kRestartCode); }

} // namespace AppExit
