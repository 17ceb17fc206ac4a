#pragma once
// Log categories of the shared widgets.
// "qvx.widgets" carries what is always written; "qvx.verbose.widgets" carries the
// lines written only while the debug switch is on. The log file holds the
// message text alone, so the category changes nothing in it.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcWidgets)
Q_DECLARE_LOGGING_CATEGORY(lcWidgetsVerbose)
