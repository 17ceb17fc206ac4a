#pragma once
// Log categories of the device session (bridge, phone side, controller, messages).
// "qvx.session" carries what is always written; "qvx.verbose.session" carries the
// lines written only while the debug switch is on. The log file holds the
// message text alone, so the category changes nothing in it.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSession)
Q_DECLARE_LOGGING_CATEGORY(lcSessionVerbose)
