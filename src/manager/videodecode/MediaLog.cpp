#include "MediaLog.h"

Q_LOGGING_CATEGORY(lcMedia, "qvx.media")
// Debug lines off until the debug switch turns them on.
Q_LOGGING_CATEGORY(lcMediaVerbose, "qvx.verbose.media", QtInfoMsg)
