#include "UiLog.h"

Q_LOGGING_CATEGORY(lcUi, "qvx.ui")
// Debug lines off until the debug switch turns them on.
Q_LOGGING_CATEGORY(lcUiVerbose, "qvx.verbose.ui", QtInfoMsg)
