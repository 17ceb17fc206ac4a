#include "SessionLog.h"

Q_LOGGING_CATEGORY(lcSession, "qvx.session")
// Debug lines off until the debug switch turns them on.
Q_LOGGING_CATEGORY(lcSessionVerbose, "qvx.verbose.session", QtInfoMsg)
