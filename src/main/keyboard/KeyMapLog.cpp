#include "KeyMapLog.h"

Q_LOGGING_CATEGORY(lcKeyMap, "qvx.keymap")
// Debug lines off until the debug switch turns them on.
Q_LOGGING_CATEGORY(lcKeyMapVerbose, "qvx.verbose.keymap", QtInfoMsg)
