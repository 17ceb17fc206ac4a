#include "WidgetsLog.h"

Q_LOGGING_CATEGORY(lcWidgets, "qvx.widgets")
// Debug lines off until the debug switch turns them on.
Q_LOGGING_CATEGORY(lcWidgetsVerbose, "qvx.verbose.widgets", QtInfoMsg)
